// The main window's scan road: the acquire actions, the start of the device, the bridge's
// working and finished events, every page on the image thread into the cache, and on the GUI
// thread into the page list and the viewer; with the action states that follow it.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMenu>
#include <QPushButton>

#include "QarnImgFmt.h"
#include "action_table.h"
#include "adjust/widget_imgproc_sidebar.h"
#include "app_config.h"
#include "app_log.h"
#include "device_user.h"
#include "disk_space.h"
#include "main_window.h"
#include "prompts.h"
#include "qarnbase/image.h"
#include "qarnbase/path.h"
#include "shell_paths.h"
#include "source_conditions.h"
#include "status_bar.h"

namespace qarn::app {

namespace {

// Besides sentences, this also translates the shortcuts of the action table and menu item names,
// so the keys may be identifiers such as "menu_scan".
QString trMain(const char* key) { return QCoreApplication::translate("MainWindow", key); }

// Cache files: JPEG of quality 100, the format taken from the name.
constexpr LumoImgFmtSaveInfo kCacheSaveInfo = {100, 5, 0, 1.0f};

int bitsOf(LumoUInt type) {
    switch (type) {
        case LUMO_IMAGE_BINARY:
            return 1;
        case LUMO_IMAGE_GRAY:
            return 8;
        case LUMO_IMAGE_BGR:
        case LUMO_IMAGE_RGB:
            return 24;
        // Types not listed above are counted as 32 bits.
        default:
            return 32;
    }
}

}  // namespace

// Recomputes the action states from the present facts instead of adjusting them step by step, so
// it can be called at any time on the GUI thread. Whoever changes the viewer's image,
// m_currPageCount, m_isScanning or m_sideBarPreview has to call it afterwards, or the menus keep
// the old state.
void MainWindow::updateActionStatus() {
    const bool I = m_viewer->getImage() != nullptr;
    const int N = m_thumbnail->getItemCount();
    const int C = m_thumbnail->getCurrItemIndex();
    std::vector<int> selected;
    m_thumbnail->getSelectedItemIndexs(selected);
    const bool S = !selected.empty();
    const bool B = m_isScanning;
    const bool D = m_devUser != nullptr;
    const bool A = m_signedIn;
    // Saving writes back to the page's own file, which is allowed for a single-page file only;
    // saving under another name does not depend on this.
    const bool P = m_currPageCount == 1;
    const bool V = !m_viewer->isHidden();
    const bool F = m_flatbedModel;
    // While a panel preview awaits its OK or Cancel, the adjust dialog is barred, as it would
    // otherwise take the preview for the page.
    const bool J = m_sideBarPreview;

    // The stepping rows treat C == -1, no current page, as free to go anywhere. With five pages
    // and C = 0, previous and first are off while next and last are on; with C = 4 it is the other
    // way round; with C = -1 all four are on.
    const struct {
        std::initializer_list<const char*> names;
        bool enabled;
    } rows[] = {
        {{"act_open", "act_insert"}, !B},
        {{"act_save"}, I && P && !B},
        {{"act_saveAs"}, I},
        {{"act_Export", "act_closeAll", "act_sortPages", "act_multiRotate", "act_autoRotateAll"},
         N != 0 && !B},
        {{"act_deleteFile", "act_closeFile", "act_autoRotateSelected", "act_discardBlank",
          "act_splitImage", "act_splitImage_h", "act_ftpUpload", "act_httpUpload",
          "act_sambaUpload"},
         S && !B},
        {{"act_imageInfo"}, C != -1 && !B},
        {{"act_previous"}, N > 0 && (C == -1 || C > 0) && !B},
        {{"act_next"}, N > 0 && (C == -1 || C < N - 1) && !B},
        {{"act_first"}, N > 0 && C != 0 && !B},
        {{"act_last"}, N > 0 && C != N - 1 && !B},
        {{"act_openPageNum"}, N > 1 && !B},
        {{"act_fullscreen"}, I && N > 0 && C != -1 && !B},
        {{"act_imageEdit", "act_zoomIn", "act_zoomOut", "act_fitWindowSize", "act_fitWindowWidth",
          "act_realSize", "act_90Left", "act_90Right", "act_180", "act_autoCrop"},
         I},
        {{"act_frag1x1", "act_frag2x2", "act_frag4x4", "act_fragCustom"}, !V},
        {{"act_colorInfo"}, V},
        {{"act_adjust"}, I && !J},
        {{"act_signIn"}, !A},
        {{"act_passwordChange", "act_signOut", "act_log", "act_clrCache"}, A},
        {{"act_acquire", "act_reacquire", "act_acquireInto", "act_acquireIntoLocal",
          "act_scannerSettings"},
         D && !B},
        {{"act_acquireSingle"}, D && !B && !F},
        {{"act_insertFromScanner"}, (N != 0 || I) && D && !B},
        {{"act_device_log"}, A && D && !B},
        {{"act_driver_log"}, A && D},
    };
    for (const auto& row : rows)
        for (const char* name : row.names) {
            // An action without a table row, or whose row is not marked as handled, stays disabled
            // whatever the state says.
            const ActionRow* table = findActionRow(name);
            action(name)->setEnabled(row.enabled && table && table->handled);
        }
    m_menuScan->setEnabled(!B);
    m_acquireIntoCfg->setEnabled(!B);
    m_thumbnail->setAcceptDrops(!B);
    m_menuAutoImageSize->setEnabled(I);
    m_menuRotate->setEnabled((N != 0 || I) && !B);
    m_acquireIntoAction->setEnabled(D && !B);
    m_moveToAction->setEnabled(S && !B);
    // The side panel and its handle are there while an image is shown (their slide state stays).
    if (m_sideBar) {
        // buildSideBar creates the panel and the handle together, so the one null test covers
        // both.
        m_sideBar->setVisible(I);
        m_pbtn_push->setVisible(I);
    }
}

// Taking the shortcuts away keeps a key press from starting another scan while a question is open
// or the device runs. Each name in kScanShortcutActions needs a row in the action table, since the
// row is used without a test.
void MainWindow::setShortcutsEnabled(bool enabled) {
    for (std::size_t i = 0; i < kScanShortcutActionCount; ++i) {
        const ActionRow* row = findActionRow(kScanShortcutActions[i]);
        action(row->name)->setShortcut(enabled ? QKeySequence(trMain(row->shortcut))
                                               : QKeySequence());
    }
}

void MainWindow::updatePageInfo() {
    m_statusBar->setPageInfo(m_thumbnail->getItemCount(), m_thumbnail->getCurrItemIndex());
}

void MainWindow::on_itemCountChanged(int, int newCount) {
    // The new count is taken from the signal, as on_curItemIndexChanged takes the new index; only
    // the other value is asked of the list.
    m_statusBar->setPageInfo(newCount, m_thumbnail->getCurrItemIndex());
    updateActionStatus();
}

void MainWindow::on_curItemIndexChanged(int, int newIndex) {
    m_statusBar->setPageInfo(m_thumbnail->getItemCount(), newIndex);
    updateActionStatus();
}

void MainWindow::on_selectedItemsIndexsChanged() { updateActionStatus(); }

void MainWindow::on_viewerScaleChanged(double scale) { m_statusBar->setZoom(scale); }

void MainWindow::on_viewerMousePos(int x, int y) { m_statusBar->setMousePos(x, y); }

void MainWindow::updateImageSizeInfo() {
    LumoImage image = m_viewer->getImage();
    LumoImageInfo info{};
    // With no image, or one whose data cannot be read, the status bar gets zeros rather than the
    // figures of the page before.
    if (image && LumoBase_GetImageInfo(image, &info) == 0)
        m_statusBar->setImageSize(int(info.width), int(info.height), bitsOf(info.type));
    else
        m_statusBar->setImageSize(0, 0, 0);
}

// ---- Starting a scan --------------------------------------------------------------------------

int MainWindow::askClearBeforeScan() {
    const int answer = prompts().show(
        this, PromptKind::Question, trMain("Question"),
        trMain("Already exist images in image list.\nDo you want to clear?"),
        {trMain("Clear, then start scan"), trMain("Do NOT clear, then start scan"), kButtonCancel},
        -1, trMain("cancel"));
    if (answer == 1) return 2;
    if (answer != 0) return 0;
    m_saveFilePath.clear();
    // An edited page is offered for saving while it is still listed; after removeAllItems it would
    // be too late.
    askSaveModified();
    m_thumbnail->removeAllItems(false);
    return 1;
}

// Asks only where an edit could be written back: an image shown, marked as modified, and belonging
// to a single-page file. The edit is kept in the viewer after a No, but no longer counts as one,
// so a second call on the same road to a scan does not ask again.
void MainWindow::askSaveModified() {
    if (!m_viewer->getImage() || !m_modify || m_currFile.isEmpty() || m_currPageCount != 1) return;
    const int answer =
        prompts().show(this, PromptKind::Question, trMain("Question"), trMain("modified, save it?"),
                       {kButtonYes, kButtonNo}, 0, QString());
    if (answer == 0) {
        on_act_save_triggered();
        return;
    }
    m_modify = false;
    updateActionStatus();
}

bool MainWindow::checkFolderAccess() {
    const QString folder = getCachePath();
    // Tries the cache folder by creating a directory in it and deleting that again. The probe's
    // name is the session id with a suffix, so it differs from the session's own folder. The id is
    // appended directly, which needs a cache path that ends in a separator.
    const QByteArray probe = utf8ToAnsi((folder + m_sessionId + "probe").toUtf8());
    if (LumoBase_CreateDir(probe.constData()) == 0) {
        LumoBase_DeleteDir(probe.constData());
        return true;
    }
    const QString text = trMain("cache path folder limit:%1").arg(folder);
    prompts().critical(this, trMain("error"), text);
    showStatus(text, true);
    return false;
}

void MainWindow::showLowSpaceMessage() {
    // The figure in this text is fixed wording; the limit itself is tested by isDiskSpaceEnough,
    // so the two have to be changed together.
    prompts().warning(this, trMain("tips"),
                      trMain("Detected that the cache directory disk space is less than 500MB, "
                             "scanning failed to start, please clear the disk space and retry."));
}

namespace {

// A menu item's text as a sentence names it: without the dots of an item that opens a dialog.
QString menuItemName(const char* action) {
    QString text = trMain(action);
    // A text such as "Choose scanner..." is shortened to "Choose scanner"; one without the three
    // dots is returned whole.
    if (text.endsWith(QLatin1String("..."))) text.chop(3);
    return text;
}

}  // namespace

void MainWindow::showNoScannerAttached() {
    // Both names go into one arg call, which fills the two places in a single pass, so a percent
    // sign inside a menu text is not taken for a place to fill.
    prompts().warning(this, trMain("tips"),
                      trMain("No scanner is attached, so nothing was scanned. Connect the "
                             "scanner, switch it on, then choose it in %1 > %2.")
                          .arg(trMain("menu_scan"), menuItemName("act_selectDevice")));
}

// Returns true only if the device accepted the start; on false the user has been told the reason,
// except when there is no device user at all. The caller sets m_scanMode first, as it selects the
// kind of start here and where on_newImage puts the pages. It serves first starts and continued
// scans alike.
bool MainWindow::startDevice() {
    if (!m_devUser) return false;
    // Taken here, on the GUI thread: the image thread sets them from the first page on, possibly
    // before the queued working event arrives.
    m_scanCachePath = getCachePath();
    m_stoppedForSpace = false;
    m_failedPages = 0;
    // A fault line of an earlier start or scan does not stand over this one.
    if (m_statusBar->statusIsError()) showStatus(QString(), false);
    const LumoUInt result = m_scanMode == 2 ? m_devUser->startSingleScan() : m_devUser->startScan();
    if (result == 0) return true;
    // An offline source is closed before the message appears, so the action states no longer offer
    // a device that is not there.
    if (result == LUMO_TWAIN_OFFLINE) {
        closeDevice();
        // The scan did nothing: the user is told why where he looks, not only in the status line.
        showNoScannerAttached();
    } else if (result == LUMO_TWAIN_NOT_SUPPORTED) {
        prompts().information(this, trMain("Prompt"), trMain("Not supported"));
    } else {
        // A start that failed is a failure, not a finished scan to continue; the source's reason
        // is told in words where there are words for it.
        const QString reason = sourceConditionText(m_devUser->refusalCondition());
        // The code is shown in hexadecimal: a result of 26 reads as 0x1a. It appears only where
        // the condition has no words of its own.
        const QString text = reason.isEmpty()
                                 ? trMain("The scan could not be started (error 0x%1).")
                                       .arg(QString::number(result, 16))
                                 : trMain("The scan could not be started: %1.").arg(reason);
        prompts().critical(this, trMain("error"), text);
        showStatus(text, true);
    }
    return false;
}

void MainWindow::on_act_acquire_triggered() {
    // Switched off before the first check, because the prompts below run their own event loop. A
    // start that comes to nothing restores them at the end; after a successful one they stay off
    // until endScan.
    setShortcutsEnabled(false);
    bool started = false;
    if (checkFolderAccess()) {
        if (!isDiskSpaceEnough(getCachePath())) {
            showLowSpaceMessage();
        } else if (!m_isScanning &&
                   (m_thumbnail->getItemCount() == 0 || askClearBeforeScan() != 0)) {
            // Reached with an empty list or after any answer but cancel; the question is skipped
            // when there is nothing to clear. If the list was cleared, askSaveModified has already
            // run once inside askClearBeforeScan.
            m_scanMode = 1;
            m_thumbnail->setInsertPos(-1);
            askSaveModified();
            started = startDevice();
        }
    }
    if (!started) setShortcutsEnabled(true);
}

void MainWindow::on_act_reacquire_triggered() {
    setShortcutsEnabled(false);
    bool started = false;
    if (checkFolderAccess()) {
        if (!isDiskSpaceEnough(getCachePath())) {
            showLowSpaceMessage();
        } else if (!m_isScanning) {
            // Clears without the question on_act_acquire_triggered asks, but only after the folder
            // and disk space checks, so a scan refused by them leaves the list as it was.
            m_thumbnail->removeAllItems(false);
            m_scanMode = 1;
            m_thumbnail->setInsertPos(-1);
            started = startDevice();
        }
    }
    if (!started) setShortcutsEnabled(true);
}

void MainWindow::on_act_acquireSingle_triggered() {
    if (!checkFolderAccess() || m_isScanning) return;
    if (m_thumbnail->getItemCount() != 0 && askClearBeforeScan() == 0) return;
    // Mode 2 differs from mode 1 in the start call only; on_newImage stores the pages of both in
    // the cache.
    m_scanMode = 2;
    m_thumbnail->setInsertPos(-1);
    askSaveModified();
    startDevice();
}

// ---- The bridge's events ----------------------------------------------------------------------

void MainWindow::on_scanWorkingEvent() {
    m_viewer->setSmoothRender(false);
    // Set when the device reports that it works, not in startDevice, so a refused start leaves no
    // scanning state to undo.
    m_isScanning = true;
    updateActionStatus();
    // Text recognition belongs to the scans into a folder, modes 3 and 4; pages bound for the
    // cache do not start the worker.
    if (m_acquireIntoParam.isOcr && (m_scanMode == 3 || m_scanMode == 4)) startOcrWorker();
}

void MainWindow::on_scanFinishEvent() {
    if (m_devUser) m_devUser->stopScan();
    m_settingsShown = false;
    // The image thread replaces m_previewImage in on_newImage, so the last preview is freed and
    // cleared under the same lock.
    LumoBase_EnterLock(m_previewLock);
    if (m_previewImage) LumoBase_DestroyImage(m_previewImage);
    m_previewImage = nullptr;
    LumoBase_LeaveLock(m_previewLock);
    m_viewer->setSmoothRender(true);
    const bool intoFolder = m_scanMode == 3 || m_scanMode == 4;
    if (intoFolder) storeAcquireIntoIndex();

    // Folder scans and cache scans count their failures separately. The count and the loss text
    // are gathered before the question, since startDevice resets m_failedPages for a continued
    // scan.
    const int failed = intoFolder ? m_folderFailedPages.load() : m_failedPages.load();
    QString lost =
        failed ? "\n" + (intoFolder ? trMain("%1 page(s) could not be written into the folder.")
                                    : trMain("%1 page(s) could not be saved to the cache."))
                            .arg(failed)
               : QString();
    lost += scanLossText();
    bool again = false;
    // A scan stopped for lack of space is not offered for continuation: again stays false and the
    // scan is ended below.
    if (m_stoppedForSpace) {
        prompts().information(
            this, trMain("Prompt"),
            trMain("Due to insufficient disk space in the cache directory, this scan was forced "
                   "to stop. Please clean up the disk space and try again.") +
                lost);
    } else {
        again = prompts().askYesNo(
            this, PromptKind::Information, trMain("Prompt"),
            trMain("This scan is complete. Do you want to continue scanning?") + lost, true);
    }
    // A continued scan returns without endScan, so m_isScanning stays true and the shortcuts stay
    // off. If the restart fails, control falls through and the run is closed like any other.
    if (again && startDevice()) return;
    if (intoFolder) finishAcquireIntoRun();
    endScan();
}

// What the bridge reported of the scan: pages it could not read, and why the feed stopped
// when the source had no window of its own to say it. A normal end adds nothing.
QString MainWindow::scanLossText() const {
    if (!m_devUser) return QString();
    QString text;
    // Each part begins with a line break because the caller appends it to a finished sentence; a
    // count or condition of zero adds nothing.
    if (const int unreadable = m_devUser->unreadablePages())
        text += "\n" + trMain("%1 page(s) from the scanner could not be read and are missing.")
                           .arg(unreadable);
    if (const LumoUInt condition = m_devUser->faultCondition()) {
        const QString reason = sourceConditionText(condition);
        text += "\n" +
                (reason.isEmpty()
                     ? trMain("The scan stopped on a device fault (condition %1).").arg(condition)
                     : trMain("The scan stopped: %1.").arg(reason));
    }
    return text;
}

void MainWindow::endScan() {
    // Cleared first, since updateActionStatus reads it to release the actions.
    m_isScanning = false;
    updateActionStatus();
    setShortcutsEnabled(true);
}

// ---- Pages ------------------------------------------------------------------------------------

QString MainWindow::getCacheFileName(LumoImage image) {
    LumoImageInfo info{};
    LumoBase_GetImageInfo(image, &info);
    const QString cache = m_scanCachePath.isEmpty() ? getCachePath() : m_scanCachePath;
    const QString folder = cache + m_sessionId + "/";
    LumoBase_CreateDir(utf8ToAnsi(folder.toUtf8()).constData());
    char uuid[64] = {};
    LumoBase_GetUuid(uuid, sizeof uuid);
    // The extension decides the file format. Black-and-white pages become BMP, since JPEG has no
    // one-bit pixels; the others become JPEG.
    return standardisePath(folder + QString::fromLatin1(uuid) +
                           (info.type == LUMO_IMAGE_BINARY ? ".bmp" : ".jpg"));
}

void MainWindow::on_newImage(void* param) {
    auto image = static_cast<LumoImage>(param);
    if (!isDiskSpaceEnough(m_scanCachePath)) {
        // The stop concerns the pages to come: the page in hand still goes through the steps
        // below. The flag tells on_scanFinishEvent why the scan ended.
        m_stoppedForSpace = true;
        if (m_devUser) m_devUser->stopScan();
    }
    DebugLog(g_logHandle, "on_newImage start, m_currScanCount=%d", m_currScanCount.load());
    uint64_t start = 0;
    LumoBase_GetTickCount(&start);

    // The preview has to outlive this call, so it is a clone. If cloning fails, the slot is left
    // null and showPreviewInViewer shows nothing, while the page itself is still saved.
    LumoImage clone = nullptr;
    if (LumoBase_CloneImage(image, 0, 0, &clone) != 0) clone = nullptr;
    // The slot holds just the newest page. It is filled before post_new_image is emitted, so the
    // GUI side finds a preview when it handles the signal.
    LumoBase_EnterLock(m_previewLock);
    if (m_previewImage) LumoBase_DestroyImage(m_previewImage);
    m_previewImage = clone;
    LumoBase_LeaveLock(m_previewLock);

    if (m_scanMode == 1 || m_scanMode == 2) {
        m_scanFileName = getCacheFileName(image);
        const QByteArray path = utf8ToAnsi(m_scanFileName.toUtf8());
        const LumoUInt result = LumoImgFmt_SaveImage(image, 0, &kCacheSaveInfo, path.constData());
        if (result == 0) {
            // The list and the viewer are not touched on this thread; the signal carries the file
            // name to on_post_new_image.
            emit post_new_image(m_scanFileName);
        } else {
            // Never dropped silently: counted, shown, and reported when the scan ends.
            ++m_failedPages;
            ErrorLog(g_logHandle, "a scanned page could not be saved to %s (%u)", path.constData(),
                     result);
            emit page_save_failed(m_scanFileName, result);
        }
        m_scanFileName.clear();
    } else if (m_scanMode == 3 || m_scanMode == 4) {
        writeAcquireIntoPage(image);
    }
    uint64_t end = 0;
    LumoBase_GetTickCount(&end);
    double seconds = 0;
    LumoBase_GetIntervalSeconds(start, end, &seconds);
    DebugLog(g_logHandle, "on_newImage end, m_currScanCount=%d, seconds=%f", m_currScanCount.load(),
             seconds);
}

void MainWindow::showPreviewInViewer(const QString& file, int pageCount, int pageIndex) {
    // The lock is held until the viewer and the panel have taken the image, because the image
    // thread may destroy it as soon as the next page arrives.
    LumoBase_EnterLock(m_previewLock);
    if (m_previewImage && m_viewer->isVisible()) {
        m_viewer->setImage(m_previewImage);
        handViewerImageToSideBar();
        m_currFile = file;
        m_currPageCount = pageCount;
        m_currPageIndex = pageIndex;
        // A freshly scanned page has no edits yet. The action states are left to the callers,
        // which refresh them after the lock is released.
        m_modify = false;
        updateImageSizeInfo();
    }
    LumoBase_LeaveLock(m_previewLock);
}

void MainWindow::on_post_new_image(const QString& fileName) {
    uint64_t start = 0;
    LumoBase_GetTickCount(&start);
    DebugLog(g_logHandle, "on_post_new_image start, m_currScanCount=%d", m_currScanCount.load());
    // The new row may become the current page, but on_curItemInfoChanged ignores that during a
    // scan; the viewer gets the preview held in memory instead.
    m_thumbnail->addItem(fileName);
    showPreviewInViewer(fileName, 1, 0);
    updateActionStatus();
    uint64_t end = 0;
    LumoBase_GetTickCount(&end);
    double seconds = 0;
    LumoBase_GetIntervalSeconds(start, end, &seconds);
    DebugLog(g_logHandle, "on_post_new_image end, m_currScanCount=%d, seconds=%f",
             m_currScanCount.load(), seconds);
    // Counted last, so the start and end lines of the log carry the same number for one page,
    // beginning with the value before it was added.
    ++m_currScanCount;
}

void MainWindow::on_preview_image() {
    // No file name, count 0 and index -1: the shown page belongs to no listed file, so saving is
    // disabled and askSaveModified does not ask about it.
    showPreviewInViewer(QString(), 0, -1);
    updateActionStatus();
}

void MainWindow::on_page_save_failed(const QString& fileName, unsigned result) {
    // Shown as an error, so the line stands until other text replaces it or startDevice clears it
    // for the next scan.
    showStatus(trMain("A scanned page could not be saved to the cache: %1 (%2)")
                   .arg(getResultMessage(result), fileName),
               true);
}

}  // namespace qarn::app
