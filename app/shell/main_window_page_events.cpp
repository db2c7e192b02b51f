// The main window between its page grid and its viewer: a double click on a grid page opens it
// in the viewer, a double click or Escape in the viewer goes back to the grid (an edited page is
// offered for saving first, as at a page switch); the page context menu over the page list, the
// current page's information and moving it to another position.
#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QFileInfo>
#include <QMenu>
#include <algorithm>

#include "QarnImgFmt.h"
#include "app_log.h"
#include "dialogs/dialog_image_info.h"
#include "dialogs/dialog_move_to.h"
#include "main_window.h"
#include "pagelist/size_text.h"

namespace qarn::app {

namespace {

QString trMain(const char* key) { return QCoreApplication::translate("MainWindow", key); }

constexpr char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

QString colourModel(LumoUInt bitsPerPixel) {
    switch (bitsPerPixel) {
        case 0:
            return trMain("None");
        case 1:
            return trMain("Mono");
        case 8:
            return trMain("Gray");
        default:
            return trMain("Color");
    }
}

// Formats whose files carry no resolution the reader hands over.
bool hasNoResolution(LumoUInt type) {
    return type == LUMO_IMGFMT_PDF || type == LUMO_IMGFMT_GIF || type == LUMO_IMGFMT_PNM;
}

double centimetres(LumoUInt pixels, LumoUInt dpi) { return dpi ? pixels * 2.54 / dpi : 0.0; }

QString printSize(const LumoImgFmtLoadInfo& load) {
    const double w = centimetres(load.width, load.xDpi);
    const double h = centimetres(load.height, load.yDpi);
    return QString("%1 x %2 cm, %3 x %4 inches")
        .arg(w, 0, 'f', 2)
        .arg(h, 0, 'f', 2)
        .arg(w / 2.54, 0, 'f', 2)
        .arg(h / 2.54, 0, 'f', 2);
}

// The file's creation time where the file system keeps one, else its last status change.
QDateTime creationTime(const QFileInfo& file) {
    const QDateTime birth = file.birthTime();
    return birth.isValid() ? birth : file.metadataChangeTime();
}

}  // namespace

PageInfoRows pageInfoRows(const LumoThumbItemInfo& page) {
    const std::string path = toLocal8BitString(page.fileName);
    LumoImgFmtLoadInfo load{};
    LumoImageReader reader = nullptr;
    if (LumoImgFmt_OpenImageReader(path.c_str(), 0, &reader) == LUMO_OK) {
        // Without an image asked for, the reader gives the page's information only.
        if (LumoImgFmt_LoadImageFromReader(reader, LumoUInt(page.pageIndex), &load, 0, 0,
                                           nullptr) != LUMO_OK)
            load = LumoImgFmtLoadInfo{};
        LumoImgFmt_CloseImageReader(reader);
    }
    LumoUInt type = 0;
    LumoImgFmt_GetImgFmtType(path.c_str(), &type);

    const QFileInfo file(page.fileName);
    PageInfoRows rows;
    rows.fileKeys = QStringList{trMain("File name"),          trMain("File path"),
                                trMain("File size"),          trMain("Creation date/time"),
                                trMain("Modified date/time"), trMain("Accessed date/time")};
    rows.fileValues = QStringList{file.completeBaseName(),
                                  file.absoluteFilePath(),
                                  fileSizeInfoText(std::uint64_t(std::max<qint64>(file.size(), 0))),
                                  creationTime(file).toString(kTimeFormat),
                                  file.lastModified().toString(kTimeFormat),
                                  file.lastRead().toString(kTimeFormat)};
    rows.imageKeys =
        QStringList{trMain("Format"),      trMain("Width"), trMain("Height"),     trMain("depth"),
                    trMain("Color model"), trMain("DPI"),   trMain("Print size"), trMain("Frame")};
    const bool noResolution = hasNoResolution(type);
    rows.imageValues = QStringList{
        file.suffix(),
        QString::number(load.width),
        QString::number(load.height),
        QString::number(load.bpp),
        colourModel(load.bpp),
        noResolution ? trMain("Not supported") : QString("%1 x %2").arg(load.xDpi).arg(load.yDpi),
        noResolution ? trMain("Not supported") : printSize(load),
        QString("%1/%2").arg(page.pageIndex + 1).arg(page.pageCount)};
    return rows;
}

// ---- Page context menu ------------------------------------------------------------------------

void MainWindow::buildPageMenu() {
    m_pageMenu = new QMenu(this);
    m_pageMenu->setObjectName("m_pageMenu");
    for (const char* name : {"act_deleteFile", "act_closeFile", "act_closeAll", "act_Export"})
        m_pageMenu->addAction(action(name));
    m_pageMenu->addSeparator();
    m_pageMenu->addAction(m_moveToAction);
    m_pageMenu->addSeparator();
    QMenu* insert = m_pageMenu->addMenu(trMain("Insert files"));
    insert->setObjectName("menu_insertFiles");
    insert->addAction(action("act_insert"));
    insert->addAction(action("act_insertFromScanner"));
    m_pageMenu->addSeparator();
    m_pageMenu->addAction(m_thumbGridAction);
    connect(m_moveToAction, &QAction::triggered, this, &MainWindow::on_act_moveTo_triggered);
}

void MainWindow::connectViewEvents() {
    connect(m_thumbnail, &LumoThumbnail::contextMenu, this, &MainWindow::on_thumbContextMenu);
    connect(m_thumbnail, &LumoThumbnail::itemDoubleClicked, this,
            &MainWindow::on_itemDoubleClicked);
    connect(m_fragment, &LumoFragment::itemDoubleClicked, this,
            &MainWindow::on_fragmentDoubleClicked);
    connect(m_fragment, &LumoFragment::contextMenu, this, &MainWindow::on_fragmentContextMenu);
    connect(m_fragment, &LumoFragment::dropFiles, this, &MainWindow::on_viewerDropFiles);
    connect(m_viewer, &LumoViewer::doubleClicked, this, &MainWindow::on_viewerDblClick);
    connect(m_viewer, &LumoViewer::escape, this, &MainWindow::on_viewerEscape);
}

void MainWindow::on_thumbContextMenu(int index, LumoThumbItemInfo) {
    DebugLog(g_logHandle, "thumbnail menu index=%d", index);
    m_pageMenu->popup(QCursor::pos());
    DebugLog(g_logHandle, "show menu");
}

// A right click on the page grid and a double click on a thumbnail do nothing.
void MainWindow::on_fragmentContextMenu(int, LumoThumbItemInfo) {}

void MainWindow::on_itemDoubleClicked(int, LumoThumbItemInfo) {}

// ---- Grid and viewer --------------------------------------------------------------------------

void MainWindow::on_fragmentDoubleClicked(int, LumoThumbItemInfo info) {
    m_viewer->show();
    m_viewer->setFocus();
    m_fragment->hide();
    loadPageIntoViewer(info);
}

void MainWindow::leaveViewerForGrid() {
    // An edited page is dealt with as at a page switch before the viewer lets it go.
    saveEditedPageBeforeLeaving();
    m_fragment->show();
    m_fragment->setFocus();
    m_viewer->hide();
    emptyViewer();
}

void MainWindow::on_viewerDblClick() { leaveViewerForGrid(); }

void MainWindow::on_viewerEscape() { leaveViewerForGrid(); }

// ---- Page information and moving a page
// ----------------------------------------------------------

void MainWindow::on_act_imageInfo_triggered() {
    LumoThumbItemInfo info;
    if (!m_thumbnail->getCurrItemInfo(info)) return;
    const PageInfoRows rows = pageInfoRows(info);
    Dialog_ImageInfo dialog(rows.fileKeys, rows.fileValues, rows.imageKeys, rows.imageValues, this);
    dialog.exec();
}

void MainWindow::on_act_moveTo_triggered() {
    const int count = m_thumbnail->getItemCount();
    const int current = m_thumbnail->getCurrItemIndex();
    if (count == 0) return;
    Dialog_MoveTo dialog(count, current == -1 ? 0 : current, this);
    if (dialog.exec() != QDialog::Accepted || current == -1) return;
    m_thumbnail->moveItem(current, dialog.getIndex());
    updateActionStatus();
}

}  // namespace qarn::app
