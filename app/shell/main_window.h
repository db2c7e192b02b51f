// The scanning application's only top-level window: its menus, actions and tool bar, the page
// list and viewer, the status bar, the TWAIN manager and the open device, and the road of a scan
// from the acquire action through the bridge's image thread into the cache and the page list.
#ifndef QARN_APP_SHELL_MAIN_WINDOW_H
#define QARN_APP_SHELL_MAIN_WINDOW_H

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

#include "QarnImgFmt.h"
#include "QarnTwainUser.h"
#include "aquire_into.h"
#include "dialogs/page_dialog_host.h"
#include "host/lumo_page_host.h"
#include "page_views.h"
#include "qarnbase/pump.h"
#include "qarnbase/thread.h"

class QAction;
class Widget_Imgproc_SideBar;
class QPropertyAnimation;
class QPushButton;
class QResizeEvent;
class QComboBox;
class QDockWidget;
class QMenu;
class Dialog_WaitingOcr;

namespace qarn::app {

class DeviceUser;
class DeviceUserMgr;
class MessagePump;
class Widget_StatusBar;

// The translated text of a base-library result code.
QString getResultMessage(LumoUInt code);

// The page widgets' message boxes, config.ini, write settings and command-line OCR run through
// the shell's own (once; the main window does it when it is made).
void installPageHooks();

class MainWindow : public QMainWindow, public PageDialogHost {
    Q_OBJECT
public:
    explicit MainWindow(const QString& language, QWidget* parent = nullptr);
    ~MainWindow() override;

    void closeDevice();
    // Recomputes the enabled state of every state-dependent action and widget.
    void updateActionStatus();
    void setShortcutsEnabled(bool enabled);

    // What the tests and the later parts of the window look at.
    QAction* action(const QString& objectName) const;
    QMenu* scanMenu() const { return m_menuScan; }
    QComboBox* acquireIntoBox() const { return m_acquireIntoCfg; }
    LumoThumbnail* thumbnail() const { return m_thumbnail; }
    LumoViewer* viewer() const { return m_viewer; }
    Widget_StatusBar* statusBarWidget() const { return m_statusBar; }
    DeviceUser* device() const { return m_devUser; }
    bool isScanning() const { return m_isScanning; }
    QString sessionId() const { return m_sessionId; }
    QString currentFile() const { return m_currFile; }
    int failedPages() const { return m_failedPages; }
    // The lines the end-of-scan box adds for what the scan lost (empty after a normal end).
    QString scanLossText() const;
    QString getCacheFileName(LumoImage image);

    // File actions: loads a page of a listed file into the viewer and makes it the current page
    // (what the page switch does); false when the page cannot be read. markModified: the viewed
    // page was changed and not saved (the editors call it). The chooser of Open and Insert
    // (caption, filter) is replaceable for tests.
    bool showPageInViewer(const QString& file, int pageCount, int pageIndex);
    void markModified() { m_modify = true; }
    bool isModified() const { return m_modify; }
    bool isAutoSave() const { return m_autoSave; }
    static void setOpenFileChooser(
        std::function<QStringList(const QString& caption, const QString& filter)> chooser);

    // Page navigation and view actions: the page grid, the full-screen view and its end.
    LumoFragment* fragment() const { return m_fragment; }
    Dialog_FullScreen* fullScreenDialog() const { return m_dlgFullScreen; }
    void showAfterFullScreen() override;

signals:
    void post_new_image(const QString& fileName);
    void preview_image();
    // A page the image thread could not write into the cache (file name, imgfmt result).
    void page_save_failed(const QString& fileName, unsigned result);

    // Scan into a folder: a page the image thread could not write (file or folder, result); a
    // file the recognition could not turn into its document (its name, the name it keeps).
    void acquire_into_page_failed(const QString& fileName, unsigned result);
    void ocr_file_kept(const QString& fileName, const QString& keptAs);

public slots:
    void on_act_acquire_triggered();
    void on_act_reacquire_triggered();
    void on_act_acquireSingle_triggered();
    void on_act_exit_triggered();

    void on_scanWorkingEvent();
    void on_scanFinishEvent();
    void on_clearRes();
    // Runs on the TWAIN bridge's image thread.
    void on_newImage(void* image);
    void on_post_new_image(const QString& fileName);
    void on_preview_image();
    void on_page_save_failed(const QString& fileName, unsigned result);

    // The page field shows what the page list's signal reports.
    void on_itemCountChanged(int oldCount, int newCount);
    void on_curItemIndexChanged(int oldIndex, int newIndex);
    void on_selectedItemsIndexsChanged();
    void on_viewerScaleChanged(double scale);
    void on_viewerMousePos(int x, int y);

    // File actions: open, insert, save, save as, export, automatic saving, close, delete.
    void on_act_open_triggered();
    void on_act_insert_triggered();
    void on_act_save_triggered();
    void on_act_saveAs_triggered();
    void on_act_Export_triggered();
    void on_act_autoSave_triggered();
    void on_act_closeFile_triggered();
    void on_act_closeAll_triggered();
    void on_act_deleteFile_triggered();
    // Device actions, administrator, cache and log dialogs, language, About, Help, feedback.
    void on_act_selectDevice_triggered();
    void on_act_scannerSettings_triggered();
    void on_act_clearRoller_triggered();
    void on_act_device_log_triggered();
    void on_act_driver_log_triggered();
    void on_act_signIn_triggered();
    void on_act_signOut_triggered();
    void on_act_passwordChange_triggered();
    void on_act_clrCache_triggered();
    void on_clearCache();
    void on_act_log_triggered();
    void on_act_feedback_triggered();
    void on_abnormalImage(void* image, LumoUInt* result);
    void on_act_simpCN_triggered();
    void on_act_tradCN_triggered();
    void on_act_English_triggered();
    void on_act_Vietnam_triggered();
    void on_act_about_triggered();
    void on_act_help_triggered();
    // Scan into a folder: the scheme, the pages written into its files, OCR while scanning.
    void on_act_acquireInto_triggered();
    void on_act_acquireIntoLocal_triggered();
    void on_act_acquireIntoTool_triggered();
    void on_AcquireInto2();
    void on_reloadAcquireIntoCfg();
    void on_act_insertFromScanner_triggered();
    void on_m_acquireIntoCfg_changed(const QString& name);
    void showAcquireIntoPageFailed(const QString& fileName, unsigned result);
    void noteOcrFileKept(const QString& fileName, const QString& keptAs);

    // Page navigation and view actions.
    void on_act_first_triggered();
    void on_act_previous_triggered();
    void on_act_next_triggered();
    void on_act_last_triggered();
    void on_act_openPageNum_triggered();
    void on_act_zoomIn_triggered();
    void on_act_zoomOut_triggered();
    void on_act_fitWindowSize_triggered();
    void on_act_fitWindowWidth_triggered();
    void on_act_realSize_triggered();
    void on_act_fullscreen_triggered();
    void on_act_thumbGrid_triggered(bool checked);
    void on_act_frag1x1_triggered();
    void on_act_frag2x2_triggered();
    void on_act_frag4x4_triggered();
    void on_act_fragCustom_triggered();
    void on_act_toolBar_triggered(bool checked);
    void on_act_statusBar_triggered(bool checked);
    void on_act_thumbnailBar_triggered(bool checked);
    void on_act_colorInfo_triggered(bool checked);

    // Page operations: turns, colour adjustment, automatic crop and the editor of the viewed
    // page; book sorting of the list.
    void on_act_90Left_triggered();
    void on_act_90Right_triggered();
    void on_act_180_triggered();
    void on_act_adjust_triggered();
    void on_act_autoCrop_triggered();
    void on_act_imageEdit_triggered();
    void on_act_sortPages_triggered();
    // Page events.
    void on_curItemInfoChanged(LumoThumbItemInfo oldInfo, LumoThumbItemInfo newInfo);
    void on_itemFileModified(int index, LumoThumbItemInfo info);
    void on_thumbDropFiles(const QObject* source, std::vector<QString> fileNames);
    void on_viewerDropFiles(const QObject* source, std::vector<QString> fileNames);
    void on_keyDeleteDown();
    // The side panel's handle: slides the panel in or out.
    void on_m_pbtn_push_clicked();
    // Grid and viewer, the page context menu, page information and moving a page.
    void on_fragmentDoubleClicked(int index, LumoThumbItemInfo info);
    void on_fragmentContextMenu(int index, LumoThumbItemInfo info);
    void on_itemDoubleClicked(int index, LumoThumbItemInfo info);
    void on_viewerDblClick();
    void on_viewerEscape();
    void on_thumbContextMenu(int index, LumoThumbItemInfo info);
    void on_act_imageInfo_triggered();
    void on_act_moveTo_triggered();
    // Batch page operations: turns, blank removal, splitting and uploads of listed pages.
    void on_act_multiRotate_triggered();
    void on_act_autoRotateAll_triggered();
    void on_act_autoRotateSelected_triggered();
    void on_act_discardBlank_triggered();
    void on_act_splitImage_triggered();
    void on_act_splitImage_h_triggered();
    void on_act_ftpUpload_triggered();
    void on_act_httpUpload_triggered();
    void on_act_sambaUpload_triggered();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildLanguageMenu(const QString& language);
    void buildViews();
    void fillAcquireIntoBox();
    // Sizes the window to what it shows, within the available room of its screen, and centres it.
    void fitToScreen();
    void connectDefaultDevice();
    void connectDevice();
    void disconnectDevice();
    // The status line follows the open device's scanner leaving and coming back.
    void watchDeviceOnline();
    void readAdminPassword();

    // Scan control.
    int askClearBeforeScan();
    void askSaveModified();
    bool checkFolderAccess();
    void showLowSpaceMessage();
    // Starts the device in the current mode; false when no scan runs.
    bool startDevice();
    void endScan();
    // The status bar's message, also written to the log.
    void showStatus(const QString& text, bool error);
    void updatePageInfo();
    void updateImageSizeInfo();
    void showPreviewInViewer(const QString& file, int pageCount, int pageIndex);

    QHash<QString, QAction*> m_actions;
    QMenu* m_menuScan = nullptr;
    QMenu* m_menuAutoImageSize = nullptr;
    QMenu* m_menuRotate = nullptr;
    QAction* m_acquireIntoAction = nullptr;
    QAction* m_thumbGridAction = nullptr;
    QAction* m_moveToAction = nullptr;
    QComboBox* m_acquireIntoCfg = nullptr;
    QDockWidget* m_dock = nullptr;

    MessagePump* m_pump = nullptr;
    QString m_language;
    QString m_sessionId;
    bool m_closeAllowed = true;
    DeviceUserMgr* m_devUserMgr = nullptr;
    DeviceUser* m_devUser = nullptr;
    bool m_settingsShown = false;
    QTimer* m_onlineWatch = nullptr;
    bool m_deviceOnline = true;
    QString m_deviceName;
    std::string m_adminPasswordRecord;
    bool m_signedIn = false;
    LumoViewer* m_viewer = nullptr;
    LumoThumbnail* m_thumbnail = nullptr;
    bool m_autoSave = false;
    QString m_currFile;
    int m_currPageCount = 0;
    int m_currPageIndex = -1;
    bool m_modify = false;
    int m_scanMode = 0;
    LumoLock m_previewLock = nullptr;
    LumoImage m_previewImage = nullptr;
    QString m_scanFileName;
    // The cache folder of the running scan, taken on the GUI thread when the device starts.
    QString m_scanCachePath;
    bool m_isScanning = false;
    std::atomic<int> m_currScanCount{0};
    std::atomic<bool> m_stoppedForSpace{false};
    std::atomic<int> m_failedPages{0};
    bool m_flatbedModel = false;
    Widget_StatusBar* m_statusBar = nullptr;

    // File actions.
    struct SaveParam {
        int jpegQuality = 80;
        int jp2Ratio = 10;
        int tiffCompBW = 1;
        int tiffCompClr = 1;
        int tiffQuality = 80;
    };
    static SaveParam readSaveParam();
    // A listed page's file equals the target (cleaned absolute paths, compared exactly).
    bool isListedFile(const QString& target) const;
    void addChosenFiles(const QString& caption, int insertPos);
    void saveScannedPage(LumoImage image);
    void saveOpenedFile(LumoImage image);
    void showSaveFailure(LumoUInt code);
    QString m_saveFilePath;
    SaveParam m_saveParam;
    // Device actions, administrator, MQTT report, language.
    void connectDeviceMenus();
    void reportDeviceOpened();
    void reportDeviceClosing();
    void openSavedLog(const QString& answer);
    void switchLanguage(const char* value);
    // Scan into a folder.
    // Mode 3 (into the folder) or 4 (also inserted into the list at insertPos, -1 the end).
    bool beginAcquireIntoRun(const AcquireIntoParam& param, bool checkSpace, int mode = 3,
                             int insertPos = -1);
    bool probeSchemeFolder();
    // The current scheme's parameters for a scan without the dialog; false (the user told why)
    // when its stored format names no entry.
    bool currentSchemeParam(AcquireIntoParam* param);
    // Image thread.
    void writeAcquireIntoPage(LumoImage image);
    void writeSinglePage(LumoImage image, const LumoImgFmtSaveInfo& save);
    void writeMultiPage(LumoImage image, const LumoImgFmtSaveInfo& save);
    void lostFolderPage(const QString& name, unsigned result);
    QString nextFreeFileName(const QString& folder);
    // GUI thread, when the scan ends (before the question, after it, with its report).
    void storeAcquireIntoIndex();
    void finishAcquireIntoRun();
    QString acquireIntoReport() const;
    void startOcrWorker();
    void stopOcrWorker();
    // Hands a scanned TIFF (under its temporary name) to the recognition worker, which makes the
    // document under the final name and only then lists it.
    void postOcrFile(const QString& scannedTiff, const QString& fileName);
    // A written file of the run: listed at once, or recognised first for an OCR scheme (its
    // TIFF removed when the write failed).
    void fileWritten(const QString& writtenAs, const QString& fileName);
    static void ocrThreadProc(LumoThread thread, void* param);
    static void ocrPumpHandler(LumoMsgPump pump, LumoMsg* msg, void* param);
    void recogniseFile(const QString& scannedTiff, const QString& fileName);
    void keepScannedTiff(const QString& scannedTiff, const QString& fileName);
    // Closes the run's open file and hands it on (listed at once when on the GUI thread).
    void closeScanWriter(bool onGuiThread);
    // The box that tells why a scan or a chosen source did nothing: no scanner is attached.
    void showNoScannerAttached();
    // Clears what a run ended by a kill left in the schemes' folders, when no other window of the
    // program is open (its runs may be under way): the scanned pages that waited for recognition
    // are kept as TIFF files, its other temporaries go. Answers how many pages were kept.
    int clearInterruptedRunFiles();
    int m_instanceLock = -1;  // held for the window's life
    AcquireIntoParam m_acquireIntoParam;
    bool m_acquireIntoStarted = false;
    bool m_prevBlank = true;
    int m_batchIndex = 0;
    int m_pageCounter = 0;
    int m_pagesInFile = 0;
    LumoImageWriter m_scanWriter = nullptr;
    // What m_scanWriter writes into: m_scanFileName, or for an OCR scheme a temporary TIFF.
    QString m_scanWrittenAs;
    std::atomic<int> m_folderFailedPages{0};
    LumoMsgPump m_ocrPump = nullptr;
    LumoThread m_ocrThread = nullptr;
    Dialog_WaitingOcr* m_waitingOcr = nullptr;
    std::atomic<bool> m_ocrStop{false};
    QStringList m_ocrKeptFiles;

    // Page navigation and view actions.
    void buildPageGrid();
    void goToItem(int index);
    void setPageGrid(int rows, int cols);
    LumoFragment* m_fragment = nullptr;
    QPointer<Dialog_FullScreen> m_dlgFullScreen;

    // Page operations.
    void finishPageEdit();
    void turnViewedPage(bool (LumoViewer::*turn)(), bool quarterTurn);
    void showAdjustPreview(LumoImage image);
    void connectPageEvents();
    // Loads the record's page into the viewer (an empty record or an unreadable page empties
    // it); the viewed page counts as unmodified afterwards.
    void loadPageIntoViewer(const LumoThumbItemInfo& info);
    // The viewer without a page: no current file, no mouse position, nothing modified.
    void emptyViewer();
    // Before the viewed page is replaced: saves an edited single-page file, asking first unless
    // automatic saving is on.
    void saveEditedPageBeforeLeaving();
    bool m_saveOnSwitch = false;
    int listPositionOf(const QString& fileName, int pageIndex) const;
    void removeListedPage(const QString& fileName, int pageIndex);

public:
    // Results of the split and blank-removal workers, queued from their threads (plain members,
    // connected by pointer when the dialogs run): the page's halves take its place; a blank page
    // leaves the list. A page's file is deleted only when it is a cache file.
    void on_split_fresh(QString fileName, int imgIndex, QString fileName1, QString fileName2);
    void on_discarcblank_fresh(QString fileName, int imgIndex);

    // The adjustment side panel and its handle, over the window's right edge.
public:
    Widget_Imgproc_SideBar* sideBar() const { return m_sideBar; }
    QPushButton* sideBarHandle() const { return m_pbtn_push; }
    bool isSideBarShown() const { return m_sideBarShown; }
    // The viewer shows the panel's values, not yet confirmed by its OK or Cancel.
    bool isSideBarPreview() const { return m_sideBarPreview; }
    // The panel's answers (connected by pointer when it is made): a preview of its kept copy
    // with its values; OK keeps the preview as an edit of the page, Cancel leaves the page as
    // the panel found it.
    void on_dialog_sideBar_applyToImage(LumoImage img, int brightness, int contrast, double gamma,
                                        bool enhanceText);
    void on_dialog_sideBar_finish(bool ok);

private:
    void buildSideBar();
    void placeSideBar();
    // Whenever the viewer takes a new image: the panel keeps a copy of it as its base, its
    // controls back at their defaults and its OK off.
    void handViewerImageToSideBar();
    bool m_sideBarPreview = false;
    Widget_Imgproc_SideBar* m_sideBar = nullptr;
    QPushButton* m_pbtn_push = nullptr;
    QPropertyAnimation* m_sideBarAnimation = nullptr;
    QPropertyAnimation* m_pushAnimation = nullptr;
    bool m_sideBarShown = false;

    // Grid and viewer, the page context menu, page information and moving a page.
public:
    QMenu* pageMenu() const { return m_pageMenu; }
    QAction* moveToAction() const { return m_moveToAction; }

private:
    void buildPageMenu();
    void connectViewEvents();
    // Back to the page grid: the viewer is emptied once an edited page was offered for saving.
    void leaveViewerForGrid();
    QMenu* m_pageMenu = nullptr;

    // Batch page operations: the worker dialogs' host and their runs.
public:
    // A page file the rotate worker rewrote: its item is reloaded even with an unchanged
    // modification time, and the viewer follows when it shows that page.
    void on_dialog_multirotate_refreshImgFile(const QString& fileName, int imgIndex);
    // What the page dialogs ask of the window: cache names as for scanned pages
    // (getCacheFileName), config.ini through app_config, the shell's result texts. A separate
    // object, so that its member names do not hide the free config.ini accessors here.
    LumoPageHost* pageHost();

private:
    std::unique_ptr<LumoPageHost> m_pageHost;
    void runMultiRotate(const std::vector<LumoThumbItemInfo>& pages, int rotation, bool automatic);
    void runSplit(bool leftAndRight);
    bool confirmIrreversible();
};

// Page choices of the batch dialogs; odd and even count list positions from 1.
enum PageChoice {
    kPagesCurrent = 0,
    kPagesSelected = 1,
    kPagesOdd = 2,
    kPagesEven = 3,
    kPagesAll = 4,
};
std::vector<LumoThumbItemInfo> pageRecordsFor(const LumoThumbnail& list, int choice);

// The rows of the image information of a listed page: file labels and values, image labels and
// values. A page that cannot be read shows zeros and the colour model "None".
struct PageInfoRows {
    QStringList fileKeys, fileValues, imageKeys, imageValues;
};
PageInfoRows pageInfoRows(const LumoThumbItemInfo& page);

}  // namespace qarn::app

#endif
