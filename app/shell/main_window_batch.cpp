// The main window's batch operations on listed pages: turns by a chosen angle or upright by each
// page's text direction, blank-page removal, cutting pages into halves, and the FTP, HTTP and SMB
// uploads. The worker dialogs run modally with the window as their host: new page files go into
// the run's cache folder as scanned pages do (getCacheFileName), settings into config.ini, and
// result codes read as the shell's own texts.
#include <QAction>
#include <QCoreApplication>

#include "app_config.h"
#include "blank/dialog_discard_blank.h"
#include "main_window.h"
#include "prompts.h"
#include "rotate/dialog_multi_rotate.h"
#include "rotate/dialog_multi_rotate_image_file.h"
#include "split/dialog_split.h"
#include "upload/dialog_ftp_upload.h"
#include "upload/dialog_http_upload.h"
#include "upload/dialog_samba_upload.h"

namespace qarn::app {

namespace {

// Looks texts up under the MainWindow context, so free functions here share the window's
// translation entries. Where no translation is loaded, Qt returns the key itself, which is why the
// keys are complete English sentences.
QString trMain(const char* key) { return QCoreApplication::translate("MainWindow", key); }

// Rotation choice of the automatic run: unused there, the worker takes each page's direction.
constexpr int kAutomaticRotation = 0;

}  // namespace

// ---- Host of the worker dialogs ---------------------------------------------------------------

namespace {

// Adapter that lets the worker dialogs reach the window's cache naming and the shell's
// configuration through the LumoPageHost interface. It holds no state beyond a reference to the
// window, so it must not outlive that window.
class WindowPageHost : public LumoPageHost {
public:
    explicit WindowPageHost(MainWindow& window) : window_(window) {}
    QString getCacheFileName(LumoImage image) override { return window_.getCacheFileName(image); }
    QString getCfgValueString(const char* section, const char* key,
                              const QString& defaultValue) override {
        // The qualified name is needed: inside this class the plain name finds the member itself,
        // and the call would recurse without end. The same holds for the three forwards below.
        return qarn::app::getCfgValueString(section, key, defaultValue);
    }
    int getCfgValueInt(const char* section, const char* key, int defaultValue) override {
        return qarn::app::getCfgValueInt(section, key, defaultValue);
    }
    bool saveCfgValueString(const char* section, const char* key, const QString& value) override {
        return qarn::app::saveCfgValueString(section, key, value);
    }
    QString getResultMessage(int code) override {
        // The interface carries result codes as int while the shell's lookup takes LumoUInt, hence
        // the conversion.
        return qarn::app::getResultMessage(LumoUInt(code));
    }

private:
    MainWindow& window_;
};

}  // namespace

// Built on first use and then reused by the later dialogs. The window keeps ownership through
// m_pageHost; callers get a borrowed pointer and must not delete it.
LumoPageHost* MainWindow::pageHost() {
    if (!m_pageHost) m_pageHost = std::make_unique<WindowPageHost>(*this);
    return m_pageHost.get();
}

// ---- Turns ------------------------------------------------------------------------------------

void MainWindow::runMultiRotate(const std::vector<LumoThumbItemInfo>& pages, int rotation,
                                bool automatic) {
    // An empty range or selection ends here, so callers pass on whatever pageRecordsFor returned
    // without checking it.
    if (pages.empty()) return;
    Dialog_MultiRotateImageFile dialog(pages, rotation, automatic, pageHost(), this);
    connect(&dialog, &Dialog_MultiRotateImageFile::refreshImageFile, this,
            &MainWindow::on_dialog_multirotate_refreshImgFile);
    // exec blocks until the dialog closes, and refresh signals reach the window meanwhile. The
    // connection therefore has to be made before this call.
    dialog.exec();
    disconnect(&dialog, &Dialog_MultiRotateImageFile::refreshImageFile, this,
               &MainWindow::on_dialog_multirotate_refreshImgFile);
}

void MainWindow::on_act_multiRotate_triggered() {
    // With no pages listed, the angle and range are not even asked for.
    if (m_thumbnail->getItemCount() == 0) return;
    Dialog_MultiRotate choice(this);
    if (choice.exec() != QDialog::Accepted) return;
    runMultiRotate(pageRecordsFor(*m_thumbnail, choice.getPageRange()), choice.getRotation(),
                   false);
}

void MainWindow::on_act_autoRotateAll_triggered() {
    runMultiRotate(pageRecordsFor(*m_thumbnail, kPagesAll), kAutomaticRotation, true);
}

void MainWindow::on_act_autoRotateSelected_triggered() {
    runMultiRotate(pageRecordsFor(*m_thumbnail, kPagesSelected), kAutomaticRotation, true);
}

void MainWindow::on_dialog_multirotate_refreshImgFile(const QString& fileName, int imgIndex) {
    // Refreshes the single thumbnail named by file and index as the worker reports it, so the list
    // follows the run page by page.
    m_thumbnail->refreshItem(fileName, imgIndex, true);
}

// ---- Blank pages and halves -------------------------------------------------------------------

bool MainWindow::confirmIrreversible() {
    // Passes the user's answer straight back. Callers ask this before touching any page and stop
    // on false.
    return prompts().askYesNo(
        this, PromptKind::Warning, trMain("Prompt"),
        trMain("This action cannot be undone. Please confirm whether you wish to proceed?"), false);
}

void MainWindow::on_act_discardBlank_triggered() {
    if (!confirmIrreversible()) return;
    // The selection is read after the question has been answered, so the list matches the window
    // at the moment the work starts.
    const std::vector<LumoThumbItemInfo> pages = pageRecordsFor(*m_thumbnail, kPagesSelected);
    if (pages.empty()) return;
    // Unlike the other workers here, this dialog is given no page host, only the pages and its
    // parent.
    Dialog_DiscardBlank dialog(pages, this);
    connect(&dialog, &Dialog_DiscardBlank::fresh, this, &MainWindow::on_discarcblank_fresh);
    dialog.exec();
    disconnect(&dialog, &Dialog_DiscardBlank::fresh, this, &MainWindow::on_discarcblank_fresh);
}

// Shared by both split actions, which differ only in the flag: true cuts into left and right
// halves. The host is passed along because the halves become new page files.
void MainWindow::runSplit(bool leftAndRight) {
    if (!confirmIrreversible()) return;
    const std::vector<LumoThumbItemInfo> pages = pageRecordsFor(*m_thumbnail, kPagesSelected);
    if (pages.empty()) return;
    Dialog_Split dialog(leftAndRight, pages, pageHost(), this);
    connect(&dialog, &Dialog_Split::fresh, this, &MainWindow::on_split_fresh);
    dialog.exec();
    disconnect(&dialog, &Dialog_Split::fresh, this, &MainWindow::on_split_fresh);
}

void MainWindow::on_act_splitImage_triggered() { runSplit(false); }

void MainWindow::on_act_splitImage_h_triggered() { runSplit(true); }

// ---- Uploads ----------------------------------------------------------------------------------

void MainWindow::on_act_ftpUpload_triggered() {
    const std::vector<LumoThumbItemInfo> pages = pageRecordsFor(*m_thumbnail, kPagesSelected);
    if (pages.empty()) return;
    // The dialog is a temporary that lives until the end of this statement, so it outlasts the
    // blocking exec, and pages outlives both. No signal is connected, as an upload leaves the
    // thumbnails as they are.
    Dialog_ftpUpload(pages, pageHost(), this).exec();
}

void MainWindow::on_act_httpUpload_triggered() {
    const std::vector<LumoThumbItemInfo> pages = pageRecordsFor(*m_thumbnail, kPagesSelected);
    if (pages.empty()) return;
    Dialog_httpUpload(pages, pageHost(), this).exec();
}

void MainWindow::on_act_sambaUpload_triggered() {
    const std::vector<LumoThumbItemInfo> pages = pageRecordsFor(*m_thumbnail, kPagesSelected);
    if (pages.empty()) return;
    Dialog_sambaUpload(pages, pageHost(), this).exec();
}

}  // namespace qarn::app
