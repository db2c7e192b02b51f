// The main window's operations on the viewed page: quarter and half turns, colour adjustment,
// automatic crop and the image editor; on the page list: book sorting and the page choices of
// the batch dialogs; and its answers to the page widgets' events: the viewer follows the current
// page (offering to save an edited one first), reloads a rewritten page, and dropped files are
// added.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include "QarnImgFmt.h"
#include "QarnScannerQd.h"
#include "adjust/dialog_imgproc_adjust.h"
#include "adjust/dialog_imgproc_autocrop.h"
#include "editor/dialog_image_editor.h"
#include "main_window.h"
#include "pagelist/thumb_decode.h"
#include "saveas/dialog_save_message_box.h"
#include "status_bar.h"

namespace qarn::app {

namespace {

// Types the editor takes and gives back; the viewer holds no others.
LumoUInt imageTypeOf(QImage::Format format) {
    switch (format) {
        case QImage::Format_Grayscale8:
            return LUMO_IMAGE_GRAY;
        case QImage::Format_RGB888:
            return LUMO_IMAGE_RGB;
        case QImage::Format_RGBA8888:
            return LUMO_IMAGE_RGBA;
        // Zero stands for a format the viewer cannot take; on_act_imageEdit_triggered tests for it
        // and drops the result rather than wrap the pixels under a wrong type.
        default:
            return 0;
    }
}

// A free function has no tr() of the class, so the context is spelled out. Qt hands the key back
// unchanged when it finds no translation.
QString trMain(const char* key) { return QCoreApplication::translate("MainWindow", key); }

}  // namespace

// Builds a fresh vector, in list order for odd, even and all. It is empty when the list is, when
// kPagesCurrent finds no current page, or when the choice is none of those handled, so a caller
// has to cope with no pages.
std::vector<LumoThumbItemInfo> pageRecordsFor(const LumoThumbnail& list, int choice) {
    std::vector<LumoThumbItemInfo> records;
    std::vector<LumoThumbItemInfo> all;
    list.getItemInfos(all);
    switch (choice) {
        case kPagesCurrent: {
            LumoThumbItemInfo info;
            if (list.getItemInfo(list.getCurrItemIndex(), info)) records.push_back(info);
            break;
        }
        case kPagesSelected:
            list.getSelectedItemInfos(records);
            break;
        // With five pages listed, odd takes indexes 0, 2 and 4, and even takes 1 and 3. With a
        // single page, even starts at index 1, past the end, and yields nothing.
        case kPagesOdd:
        case kPagesEven:
            // Positions count from 1: odd positions are the even list indexes.
            for (std::size_t i = choice == kPagesOdd ? 0 : 1; i < all.size(); i += 2)
                records.push_back(all[i]);
            break;
        case kPagesAll:
            records = all;
            break;
        default:
            break;
    }
    return records;
}

// Common end of the turns, the crop and the editor. The viewer must already hold the new image,
// because the size display and the action states are read from it; the automatic save comes last,
// once the page is marked as modified.
void MainWindow::finishPageEdit() {
    m_modify = true;
    updateImageSizeInfo();
    updateActionStatus();
    if (m_autoSave) on_act_save_triggered();
}

void MainWindow::turnViewedPage(bool (LumoViewer::*turn)(), bool quarterTurn) {
    // A turn that reports false leaves the page unmarked and the panel's base untouched.
    if (!(m_viewer->*turn)()) return;
    // A quarter turn exchanges the page's horizontal and vertical resolution.
    if (quarterTurn) {
        LumoImage turned = m_viewer->getImage();
        LumoUInt xDpi = 0, yDpi = 0;
        // A page of 2400 pixels across at 300 dpi and 1200 down at 150 dpi measures 8 by 8 inches.
        // Turned, it is 1200 across and 2400 down, and only the exchanged pair, 150 and 300, keeps
        // that size. If the resolution cannot be read, it is left alone.
        if (LumoBase_GetImageDpi(turned, &xDpi, &yDpi) == LUMO_OK)
            LumoBase_SetImageDpi(turned, yDpi, xDpi);
    }
    // The turned page becomes the panel's new base. This also clears m_sideBarPreview, so it has
    // to come before finishPageEdit, whose updateActionStatus reads that flag.
    handViewerImageToSideBar();
    finishPageEdit();
}

void MainWindow::on_act_90Left_triggered() { turnViewedPage(&LumoViewer::rotateLeft, true); }

void MainWindow::on_act_90Right_triggered() { turnViewedPage(&LumoViewer::rotateRight, true); }

void MainWindow::on_act_180_triggered() { turnViewedPage(&LumoViewer::rotate180, false); }

// Only the display changes here: m_modify stays as it is, since the dialog may still be cancelled.
void MainWindow::showAdjustPreview(LumoImage image) {
    m_viewer->setImage(image);
    updateImageSizeInfo();
}

void MainWindow::on_act_adjust_triggered() {
    LumoImage image = m_viewer->getImage();
    if (!image) return;
    LumoUInt xDpi = 0, yDpi = 0;
    // Read before the dialog opens, because previews replace the viewer's image while it runs; the
    // values are written back to whichever image is taken in the end.
    LumoBase_GetImageDpi(image, &xDpi, &yDpi);
    Dialog_ImgProc_Adjust dialog(image, this);
    connect(&dialog, &Dialog_ImgProc_Adjust::applyToImage, this, &MainWindow::showAdjustPreview);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    disconnect(&dialog, &Dialog_ImgProc_Adjust::applyToImage, this, &MainWindow::showAdjustPreview);
    // A cancel needs a new image too: the viewer may still show the last preview, so the original
    // is put back.
    LumoImage taken = accepted ? dialog.getAdjustedImage() : dialog.getOriginalImage();
    LumoBase_SetImageDpi(taken, xDpi, yDpi);
    m_viewer->setImage(taken);
    handViewerImageToSideBar();
    if (accepted) m_modify = true;
    updateImageSizeInfo();
    updateActionStatus();
    // A cancelled dialog leaves the page as it was: only a changed page is written again.
    if (m_autoSave && m_modify) on_act_save_triggered();
}

void MainWindow::on_act_autoCrop_triggered() {
    LumoImage image = m_viewer->getImage();
    if (!image) return;
    LumoUInt xDpi = 0, yDpi = 0;
    LumoBase_GetImageDpi(image, &xDpi, &yDpi);
    Dialog_ImgProc_AutoCrop dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    // Accepting with all three operations switched off leaves nothing to do, and the page is not
    // marked as modified.
    if (!dialog.crop && !dialog.deskew && !dialog.fillBlank) return;
    const LumoImgAutoCropParam param = dialog.operationParam();
    LumoImageInfo info{};
    if (LumoBase_GetImageInfo(image, &info) != LUMO_OK) return;
    LumoImage cropped = nullptr;
    LumoImgProc_ImageAutoCrop(image, dialog.crop, dialog.deskew, dialog.fillBlank, &param,
                              info.width, info.height, info.type, LUMO_ORIGIN_TOP_LEFT, &cropped);
    // Success is judged by the output handle, not by the returned code: it starts as null, and a
    // null here leaves the page as it was.
    if (!cropped) return;
    LumoBase_SetImageDpi(cropped, xDpi, yDpi);
    m_viewer->setImage(cropped);
    handViewerImageToSideBar();
    LumoBase_DestroyImage(cropped);
    finishPageEdit();
}

void MainWindow::on_act_imageEdit_triggered() {
    LumoImage image = m_viewer->getImage();
    if (!image) return;
    LumoUInt xDpi = 0, yDpi = 0;
    LumoBase_GetImageDpi(image, &xDpi, &yDpi);
    const QImage page = lumoImageToQImage(image);
    if (page.isNull()) return;
    Dialog_ImageEditor dialog(this);
    dialog.setImage(page);
    if (dialog.exec() != QDialog::Accepted) return;
    const QImage edited = dialog.getImage();
    const LumoUInt type = imageTypeOf(edited.format());
    if (edited.isNull() || !type) return;
    // The row stride comes from bytesPerLine, not from the width: Qt aligns the rows it allocates
    // to 4 bytes, so an RGB888 page 101 pixels wide has 303 bytes of pixels in a row of 304.
    // Counting 303 would shift each row by one more byte and shear the picture.
    const LumoImageInfo info{LumoUInt(edited.width()), LumoUInt(edited.height()), type,
                             LumoUInt(edited.bytesPerLine()), LUMO_ORIGIN_TOP_LEFT};
    LumoImage wrapped = nullptr;
    // constBits avoids the deep copy bits() could make of shared pixels. edited stays in scope
    // until after wrapped is destroyed, so the pixels remain valid for as long as the wrapper
    // could refer to them.
    if (LumoBase_CreateImageWithData(const_cast<uchar*>(edited.constBits()), &info, &wrapped) !=
            LUMO_OK ||
        !wrapped)
        return;
    LumoBase_SetImageDpi(wrapped, xDpi, yDpi);
    m_viewer->setImage(wrapped);
    handViewerImageToSideBar();
    LumoBase_DestroyImage(wrapped);
    finishPageEdit();
}

void MainWindow::on_act_sortPages_triggered() {
    if (m_isScanning) return;
    m_thumbnail->sortItems();
    updateActionStatus();
}

// ---- Results of the batch dialogs ---------------------------------------------------------------

int MainWindow::listPositionOf(const QString& fileName, int pageIndex) const {
    std::vector<LumoThumbItemInfo> infos;
    m_thumbnail->getItemInfos(infos);
    // Both sides are cleaned, so "a//b.jpg" matches "a/b.jpg"; the comparison still minds upper
    // and lower case. The page index is needed as well, because several pages can share one file
    // name.
    const QString clean = QDir::cleanPath(fileName);
    for (std::size_t i = 0; i < infos.size(); ++i)
        if (QDir::cleanPath(infos[i].fileName) == clean && infos[i].pageIndex == pageIndex)
            return int(i);
    return -1;
}

void MainWindow::removeListedPage(const QString& fileName, int pageIndex) {
    // Only a cache file goes with its page: a file of the user's own (a multi-page one may hold
    // pages that are not listed) stays on disk.
    const bool cacheFile = m_thumbnail->isCacheItem(fileName, pageIndex);
    m_thumbnail->removeItemFile(fileName, pageIndex, cacheFile);
}

void MainWindow::on_split_fresh(QString fileName, int imgIndex, QString fileName1,
                                QString fileName2) {
    if (fileName.isEmpty() || fileName1.isEmpty() || fileName2.isEmpty()) return;
    const int position = listPositionOf(fileName, imgIndex);
    if (position < 0) return;
    const int insertPos = m_thumbnail->getInsertPos();
    // The insert position is borrowed so that the two halves go in at the split page, then put
    // back for later additions.
    m_thumbnail->setInsertPos(position);
    m_thumbnail->addItems({fileName1, fileName2});
    m_thumbnail->setInsertPos(insertPos);
    // The original goes last: its position was needed for the halves, and removal works by name
    // and page index, so the rows just added do not disturb it.
    removeListedPage(fileName, imgIndex);
    updateActionStatus();
}

void MainWindow::on_discarcblank_fresh(QString fileName, int imgIndex) {
    if (fileName.isEmpty()) return;
    removeListedPage(fileName, imgIndex);
    updateActionStatus();
}

// ---- Page events ------------------------------------------------------------------------------

void MainWindow::connectPageEvents() {
    connect(m_thumbnail, &LumoThumbnail::curItemInfoChanged, this,
            &MainWindow::on_curItemInfoChanged);
    connect(m_thumbnail, &LumoThumbnail::itemFileModified, this, &MainWindow::on_itemFileModified);
    connect(m_thumbnail, &LumoThumbnail::dropFiles, this, &MainWindow::on_thumbDropFiles);
    connect(m_thumbnail, &LumoThumbnail::keyDeleteDown, this, &MainWindow::on_keyDeleteDown);
    connect(m_viewer, &LumoViewer::dropFiles, this, &MainWindow::on_viewerDropFiles);
}

void MainWindow::loadPageIntoViewer(const LumoThumbItemInfo& info) {
    LumoImage image = nullptr;
    if (!info.fileName.isEmpty()) {
        const std::string path = toLocal8BitString(info.fileName);
        LumoImageReader reader = nullptr;
        if (LumoImgFmt_OpenImageReader(path.c_str(), 0, &reader) == LUMO_OK) {
            if (LumoImgFmt_LoadImageFromReader(reader, LumoUInt(info.pageIndex), nullptr, 0,
                                               LUMO_ORIGIN_TOP_LEFT, &image) != LUMO_OK)
                image = nullptr;
            // The reader is closed whether or not the page loaded. A failed load then ends like a
            // file that cannot be opened, with an empty viewer.
            LumoImgFmt_CloseImageReader(reader);
        }
    }
    if (!image) {
        emptyViewer();
        return;
    }
    m_viewer->setImage(image);
    handViewerImageToSideBar();
    LumoBase_DestroyImage(image);
    // These fields tell the save functions which file the shown image belongs to. An edit of the
    // previous page must therefore be dealt with before this function runs.
    m_currFile = info.fileName;
    m_currPageCount = info.pageCount;
    m_currPageIndex = info.pageIndex;
    m_modify = false;
    updateImageSizeInfo();
    updateActionStatus();
}

void MainWindow::emptyViewer() {
    m_viewer->setImage(nullptr);
    m_statusBar->setMousePos(0, 0);
    m_currFile.clear();
    // Count 0 and index -1 stand for no page. With no image left, updateActionStatus also hides
    // the side panel and its handle.
    m_currPageCount = 0;
    m_currPageIndex = -1;
    m_modify = false;
    updateImageSizeInfo();
    updateActionStatus();
}

void MainWindow::saveEditedPageBeforeLeaving() {
    if (!m_viewer->getImage() || !m_modify || m_currFile.isEmpty() || m_currPageCount != 1) return;
    if (!m_autoSave) {
        Dialog_SaveMessageBox box(this);
        if (box.exec() != QDialog::Accepted) return;
        const int choice = box.getChoice();
        // No, like closing the box, leaves m_modify set; the edit is given up when the caller
        // loads the next page.
        if (choice == Dialog_SaveMessageBox::No) return;
        if (choice == Dialog_SaveMessageBox::YesToAll) {
            // For this run only: config.ini keeps what the action itself stored.
            m_autoSave = true;
            // setChecked emits toggled but not triggered, so a handler tied to triggered does not
            // run.
            action("act_autoSave")->setChecked(true);
        }
    } else {
        showStatus(trMain("Automatically save the edited the edited iamge when switching "
                          "pictures. To cancel, uncheck the menu item: image-> automatically save"),
                   false);
    }
    // Raised around this one save only, so that the save can be told from one the user asked for.
    m_saveOnSwitch = true;
    on_act_save_triggered();
    m_saveOnSwitch = false;
}

void MainWindow::on_curItemInfoChanged(LumoThumbItemInfo, LumoThumbItemInfo newInfo) {
    // During a scan the viewer is fed by showPreviewInViewer instead, so the current page changing
    // as pages arrive loads nothing from disk.
    if (m_viewer->isHidden() || m_isScanning) return;
    saveEditedPageBeforeLeaving();
    loadPageIntoViewer(newInfo);
}

void MainWindow::on_itemFileModified(int index, LumoThumbItemInfo info) {
    // A rewritten page that is not the current one needs no reload. For the current one there is
    // no save question: the viewer takes what the file now holds, and m_modify is cleared.
    if (m_viewer->isHidden() || index != m_thumbnail->getCurrItemIndex()) return;
    loadPageIntoViewer(info);
}

void MainWindow::on_thumbDropFiles(const QObject*, std::vector<QString> fileNames) {
    m_thumbnail->addItems(fileNames);
    updateActionStatus();
}

void MainWindow::on_viewerDropFiles(const QObject* source, std::vector<QString> fileNames) {
    // A thumbnail dragged onto the viewer or the grid is a page already listed.
    if (source == m_thumbnail) return;
    on_thumbDropFiles(source, std::move(fileNames));
}

void MainWindow::on_keyDeleteDown() { on_act_deleteFile_triggered(); }

}  // namespace qarn::app
