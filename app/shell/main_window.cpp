// The main window's construction, device connection, close handling and teardown.
#include "main_window.h"

#include <unistd.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "action_icons.h"
#include "action_table.h"
#include "admin_password.h"
#include "app_config.h"
#include "app_log.h"
#include "device_user.h"
#include "message_pump.h"
#include "mqtt_report.h"
#include "prompts.h"
#include "qarnbase/image.h"
#include "qarnbase/path.h"
#include "shell_build_settings.h"
#include "status_bar.h"
#include "window_placement.h"

namespace qarn::app {

namespace {

// Kept as the translation key; trMain looks it up at the moment the text is shown.
constexpr char kSelectDeviceText[] = "Please go to 'Menu Bar ->Scan' to select a device";
constexpr char kNoScannerText[] = "No scanner of the installed sources is attached";
constexpr char kFlatbedModel[] = "MORVANE ADF+FLAT";
// How often the open device's presence is asked while it is idle (the source asks the device).
constexpr int kOnlineWatchMs = 2000;

// The context is fixed to "MainWindow", so free functions such as getResultMessage share the
// window's translations. A key without a translation comes back unchanged, so a menu would then
// show its raw key.
QString trMain(const char* key) { return QCoreApplication::translate("MainWindow", key); }

QString newUuid() {
    // Zero-filled, so a call that writes nothing gives an empty string and not stray bytes.
    char uuid[64] = {};
    LumoBase_GetUuid(uuid, sizeof uuid);
    return QString::fromLatin1(uuid);
}

}  // namespace

// For codes already known to be errors: a code without its own case, 0 included, gives the general
// "Failed".
QString getResultMessage(LumoUInt code) {
    switch (code) {
        case 2:
            return trMain("Out of memory");
        case 4:
            return trMain("Insufficient access rights");
        case 9:
            return trMain("File does not exist");
        case 10:
            return trMain("Failed to load dynamic library");
        case 11:
            return trMain("File data error");
        case 0x2001:
            return trMain("Image format processing error");
        case 0x3001:
            return trMain("Image processing failed");
        case 0x3002:
            return trMain("Ocr init failed");
        case 0x3003:
            return trMain("Ocr failed");
        default:
            return trMain("Failed");
    }
}

// Builds in order of dependence: the actions first, because menus and tool bar fetch them by name,
// then the views, and the status widget before the first showStatus, which uses it without a
// check. The device is opened only when all of these stand, and the action states are refreshed
// last, when device and settings are known.
MainWindow::MainWindow(const QString& language, QWidget* parent)
    : QMainWindow(parent), m_language(language) {
    setObjectName("MainWindow");
    resize(800, 600);
    setContextMenuPolicy(Qt::NoContextMenu);
    installPageHooks();
    buildActions();
    buildMenus();
    auto* central = new QWidget(this);
    central->setObjectName("centralwidget");
    auto* layout = new QVBoxLayout(central);
    layout->setObjectName("verticalLayout");
    layout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(central);
    statusBar()->setObjectName("statusBar");
    buildToolBar();
    applyActionIcons(*this);
    m_dock = new QDockWidget(this);
    m_dock->setObjectName("dockWidget");
    m_dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    addDockWidget(Qt::LeftDockWidgetArea, m_dock);
    // Connects slots named on_<objectName>_<signal> to the children that exist now, so the actions
    // must have their object names by this point. The language actions, the viewer and the
    // thumbnails are made later and are not covered by this call.
    QMetaObject::connectSlotsByName(this);

    // Names this run's subfolder of the cache path, which closeEvent removes.
    m_sessionId = newUuid();
    LumoBase_CreateLock(&m_previewLock);

    // Leftover program files of an update in the settings folder.
    const QDir configDir(QFileInfo(configFilePath()).absolutePath());
    // Looks at this folder only, not at subfolders, and takes in hidden files but no symbolic
    // links. The suffix comparison is case-sensitive: "a.exe" is deleted, "a.EXE" stays.
    for (const QFileInfo& file :
         configDir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden))
        if (file.suffix() == "exe") LumoBase_DeleteFile(file.absoluteFilePath().toUtf8());

    setWindowTitle(trMain("TervanaScan"));
    setAutoFillBackground(true);
    setPalette(QPalette(QColor(230, 230, 230, 255)));

    // Hidden, not removed: both stay in m_actions and in their menus, so lookups by name still
    // find them.
    action("act_clearRoller")->setVisible(false);
    action("act_feedback")->setVisible(false);
    buildLanguageMenu(language);
    connectDeviceMenus();
    buildViews();
    buildSideBar();

    m_statusBar = new Widget_StatusBar(action("act_zoomIn"), action("act_zoomOut"), statusBar());
    statusBar()->addWidget(m_statusBar, 1);
    statusBar()->setStyleSheet("QStatusBar::item{border: 0px}");
    statusBar()->setSizeGripEnabled(false);

    // Queued, so these three slots run later from the window's event loop, even when the signal is
    // emitted in another thread.
    connect(this, &MainWindow::post_new_image, this, &MainWindow::on_post_new_image,
            Qt::QueuedConnection);
    connect(this, &MainWindow::preview_image, this, &MainWindow::on_preview_image,
            Qt::QueuedConnection);
    connect(this, &MainWindow::page_save_failed, this, &MainWindow::on_page_save_failed,
            Qt::QueuedConnection);
    showStatus(trMain(kSelectDeviceText), false);

    // The count is held back until connectDefaultDevice has run, because its own status messages
    // would otherwise replace the notice about the kept files.
    const int keptPages = clearInterruptedRunFiles();
    connectDefaultDevice();
    if (keptPages)
        showStatus(trMain("%1 scanned file(s) of an interrupted text recognition were kept as TIFF "
                          "images beside their documents.")
                       .arg(keptPages),
                   true);
    readAdminPassword();

    QAction* autoSave = action("act_autoSave");
    // The setting goes into the action first and m_autoSave is read back from it, so the menu tick
    // and the flag start out equal.
    autoSave->setChecked(getCfgValueBool("save", "autoSave", false));
    m_autoSave = autoSave->isChecked();
    autoSave->setText(trMain("auto save"));
    autoSave->setToolTip(
        trMain("when switching pictures, save the edited pictures directly without reminding"));

    updatePageInfo();
    updateActionStatus();
    fitToScreen();
}

// Both limits must be exceeded: a 1920x1080 screen gives 1000x750, while 1280x900 gives 800x600
// because its height is not above 900. The call below needs its full qualification, since this
// method hides the free function of the same name.
void MainWindow::fitToScreen() {
    const QScreen* screen = this->screen();
    const bool large = screen && screen->size().width() > 1200 && screen->size().height() > 900;
    // Never narrower than the whole tool bar and status bar need.
    qarn::app::fitToScreen(*this, large ? QSize(1000, 750) : QSize(800, 600));
}

// Takes the device down first, while everything its slots might touch still exists. The device is
// reported as closing while the object is alive, then disconnected so that deleting it calls no
// slot of this window. The manager follows, and the pump goes after both, because the manager was
// given the pump's owner window.
MainWindow::~MainWindow() {
    if (m_devUser) {
        reportDeviceClosing();
        disconnectDevice();
        delete m_devUser;
        m_devUser = nullptr;
        m_settingsShown = false;
    }
    delete m_devUserMgr;
    m_devUserMgr = nullptr;
    mqttLibCleanup();
    // The lock guards m_previewImage, so taking it waits for a thread that still holds the image.
    // The pointer is cleared inside the lock, and the lock is destroyed only after it has been
    // left.
    LumoBase_EnterLock(m_previewLock);
    if (m_previewImage) LumoBase_DestroyImage(m_previewImage);
    m_previewImage = nullptr;
    LumoBase_LeaveLock(m_previewLock);
    LumoBase_DestroyLock(m_previewLock);
    // Deleted by hand ahead of the base class's clean-up of children. A deleted QObject leaves its
    // parent's list, so those with a parent are not deleted twice.
    delete m_dlgFullScreen;
    delete m_fragment;
    delete m_thumbnail;
    delete m_viewer;
    delete m_pump;
    // A negative value means that no descriptor is held; 0 is a valid one, hence the >= test.
    if (m_instanceLock >= 0) ::close(m_instanceLock);
}

// Gives null for an unknown name. Callers here use the result without a check, so each name they
// pass must be in kActionRows or, for the languages, have been added by buildLanguageMenu.
QAction* MainWindow::action(const QString& objectName) const {
    return m_actions.value(objectName, nullptr);
}

void MainWindow::buildActions() {
    for (std::size_t i = 0; i < kActionRowCount; ++i) {
        const ActionRow& row = kActionRows[i];
        auto* act = new QAction(this);
        act->setObjectName(row.name);
        act->setText(trMain(row.key));
        // The shortcut goes through the translation too, so a language can set its own keys; an
        // empty one leaves the action without a shortcut.
        if (*row.shortcut) act->setShortcut(QKeySequence(trMain(row.shortcut)));
        // row.check holds two facts: 0 is a plain action, 1 is checkable and starts off, 2 is
        // checkable and starts on. Checkable must be set first, because Qt ignores setChecked on
        // an action that is not checkable.
        act->setCheckable(row.check != 0);
        act->setChecked(row.check == 2);
        act->setEnabled(row.handled);
        m_actions.insert(row.name, act);
    }
    action("act_acquireIntoLocal")->setStatusTip(QString());
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("menubar");
    bar->setGeometry(0, 0, 800, 22);
    // A null parent makes a top-level menu, any other a submenu. The keys reach trMain as
    // variables, which Qt's text extraction cannot see, so callers mark each literal with
    // QT_TRANSLATE_NOOP.
    const auto addMenu = [&](QMenu* parentMenu, const char* name, const char* key) {
        QMenu* menu = parentMenu ? parentMenu->addMenu(trMain(key)) : bar->addMenu(trMain(key));
        menu->setObjectName(name);
        return menu;
    };
    // A "|" entry is a separator.
    const auto fill = [&](QMenu* menu, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (std::string(name) == "|")
                menu->addSeparator();
            else
                menu->addAction(action(name));
        }
    };
    QMenu* file = addMenu(nullptr, "menu_file", QT_TRANSLATE_NOOP("MainWindow", "menu_file"));
    file->setToolTipsVisible(true);
    fill(file, {"act_open",
                "act_insert",
                "|",
                "act_save",
                "act_saveAs",
                "act_Export",
                "|",
                "act_ftpUpload",
                "act_httpUpload",
                "act_sambaUpload",
                "|",
                "act_autoSave",
                "|",
                "act_deleteFile",
                "act_closeFile",
                "act_closeAll",
                "|",
                "act_imageInfo",
                "|",
                "act_exit"});
    m_menuScan = addMenu(nullptr, "menu_scan", QT_TRANSLATE_NOOP("MainWindow", "menu_scan"));
    fill(m_menuScan, {"act_selectDevice", "act_scannerSettings", "|", "act_acquire", "|",
                      "act_reacquire", "|", "act_acquireSingle", "act_acquireInto",
                      "act_acquireIntoLocal", "|", "act_insertFromScanner"});
    QMenu* view = addMenu(nullptr, "menu_view", QT_TRANSLATE_NOOP("MainWindow", "menu_view"));
    fill(view, {"act_fullscreen"});
    // Entries appear in the order of the calls, so the view menu is filled in two steps to place
    // this submenu between act_fullscreen and the separator.
    m_menuAutoImageSize = addMenu(view, "menu_Auto_Image_Size",
                                  QT_TRANSLATE_NOOP("MainWindow", "menu_Auto_Image_Size"));
    fill(m_menuAutoImageSize, {"act_fitWindowSize", "act_fitWindowWidth"});
    fill(view, {"|", "act_realSize", "act_zoomIn", "act_zoomOut", "|", "act_frag1x1", "act_frag2x2",
                "act_frag4x4", "act_fragCustom", "|", "act_toolBar", "act_statusBar",
                "act_thumbnailBar", "|", "act_colorInfo"});
    QMenu* page = addMenu(nullptr, "menu_page", QT_TRANSLATE_NOOP("MainWindow", "menu_page"));
    fill(page, {"act_previous", "act_next", "act_first", "act_last", "act_openPageNum", "|",
                "act_sortPages"});
    QMenu* image = addMenu(nullptr, "menu_image", QT_TRANSLATE_NOOP("MainWindow", "menu_image"));
    fill(image, {"act_adjust"});
    m_menuRotate = addMenu(image, "menu_Rotate", QT_TRANSLATE_NOOP("MainWindow", "menuRotate"));
    fill(m_menuRotate, {"act_90Left", "act_90Right", "act_180", "act_multiRotate", "|",
                        "act_autoRotateSelected", "act_autoRotateAll"});
    fill(image, {"act_autoCrop", "act_imageEdit", "|", "act_discardBlank", "act_splitImage_h",
                 "act_splitImage"});
    QMenu* user = addMenu(nullptr, "menu_user", QT_TRANSLATE_NOOP("MainWindow", "menu_user"));
    fill(user, {"act_signIn", "act_passwordChange", "act_signOut", "|", "act_log", "act_device_log",
                "act_driver_log", "|", "act_clrCache", "|", "act_clearRoller"});
    // buildLanguageMenu finds this menu by its object name, so the name must stay the same in both
    // places.
    QMenu* info = addMenu(nullptr, "menu_info", QT_TRANSLATE_NOOP("MainWindow", "menu_info"));
    fill(info, {"act_feedback", "|", "act_help", "act_about"});
}

void MainWindow::buildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName("toolBar");
    bar->setWindowTitle(trMain("toolBar"));
    addToolBar(Qt::TopToolBarArea, bar);
    bar->addAction(action("act_scannerSettings"));
    bar->addSeparator();
    bar->addAction(action("act_acquire"));
    bar->addAction(action("act_insertFromScanner"));
    // A separate action that only borrows the text of act_acquireIntoLocal. It is not put into
    // m_actions, so action() does not find it; m_acquireIntoAction is the way to reach it.
    m_acquireIntoAction = bar->addAction(trMain("act_acquireIntoLocal"));
    m_acquireIntoAction->setObjectName("act_acquireIntoTool");
    m_acquireIntoCfg = new QComboBox(bar);
    m_acquireIntoCfg->setObjectName("m_acquireIntoCfg");
    // As wide as its longest scheme name; a name longer than a third of the screen is elided
    // and shown whole in the tool tip.
    m_acquireIntoCfg->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    if (const QScreen* screen = this->screen())
        m_acquireIntoCfg->setMaximumWidth(screen->availableGeometry().width() / 3);
    bar->addWidget(m_acquireIntoCfg);
    // Filled before the signals are connected, so building the box does not run the slot for a
    // changed scheme. A refill after this point does emit currentTextChanged.
    fillAcquireIntoBox();
    connect(m_acquireIntoCfg, &QComboBox::currentTextChanged, this,
            &MainWindow::on_m_acquireIntoCfg_changed);
    connect(m_acquireIntoCfg, &QComboBox::currentTextChanged, m_acquireIntoCfg,
            &QWidget::setToolTip);
    bar->addSeparator();
    bar->addSeparator();
    for (const char* name :
         {"act_discardBlank", "act_splitImage", "act_splitImage_h", "act_autoRotateSelected"})
        bar->addAction(action(name));
    bar->addSeparator();
    bar->addAction(action("act_Export"));
    bar->addSeparator();
    for (const char* name :
         {"act_fitWindowWidth", "act_fitWindowSize", "act_zoomIn", "act_zoomOut", "act_realSize"})
        bar->addAction(action(name));
    bar->addSeparator();
    for (const char* name : {"act_90Left", "act_90Right", "act_imageEdit"})
        bar->addAction(action(name));
    bar->addSeparator();
    for (const char* name : {"act_previous", "act_next", "act_sortPages"})
        bar->addAction(action(name));
    bar->addSeparator();
    bar->addAction(action("act_help"));
    bar->setStyleSheet("QToolBar::item{border: 0px}");
}

// Entry 0 is always the default scheme and the stored names follow it. With names "a,b" and "b" as
// the current one the box holds three entries and index 2 is chosen.
void MainWindow::fillAcquireIntoBox() {
    m_acquireIntoCfg->clear();
    m_acquireIntoCfg->addItem(trMain("default scheme"));
    const QStringList names = getCfgValueString("aquire", "cfgNameList", "").split(',');
    int current = 0;
    // Splitting an empty setting gives one empty string, not an empty list, so this test also
    // catches "no schemes stored". A list with a gap such as "a,,b" is not taken over either, and
    // only the default scheme remains.
    if (!names.contains(QString())) {
        m_acquireIntoCfg->addItems(names);
        // findText gives -1 for a name that is not in the box, which the maximum turns into 0, the
        // default scheme.
        current = std::max(
            0, m_acquireIntoCfg->findText(getCfgValueString("aquire", "currentKeyName", "aquire")));
    }
    m_acquireIntoCfg->setCurrentIndex(current);
    // Set directly, because on the first fill the connection that keeps the tool tip up to date
    // does not exist yet.
    m_acquireIntoCfg->setToolTip(m_acquireIntoCfg->currentText());
    // Never squeezed below its names (up to its maximum): a tool bar short of room would
    // otherwise keep the box at its old width for a name added later and cut it, where it moves
    // buttons into its extension menu at a start.
    m_acquireIntoCfg->setMinimumWidth(0);
    // Capped so that the minimum does not pass the maximum: with a limit of 640 a hint of 700
    // gives 640, a hint of 200 stays 200.
    m_acquireIntoCfg->setMinimumWidth(
        std::min(m_acquireIntoCfg->sizeHint().width(), m_acquireIntoCfg->maximumWidth()));
}

// Must run after buildMenus, which makes the info menu it extends. Each language is written in its
// own script and is not translated, so a user can find it whatever language is set. The actions
// join m_actions, so action() finds them as well.
void MainWindow::buildLanguageMenu(const QString& language) {
    QMenu* info = findChild<QMenu*>("menu_info");
    QMenu* menu = info->addMenu(trMain("menu_language"));
    menu->setObjectName("menu_language");
    const struct {
        const char* name;
        const char* text;
        const char* value;
    } languages[] = {{"act_simpCN", "简体中文", "chinese"},
                     {"act_traCN", "繁體中文", "chinese-trad"},
                     {"act_Vietnam", "Tiếng Việt", "vietnam"},
                     {"act_English", "English", "english"}};
    bool anyChecked = false;
    for (const auto& l : languages) {
        QAction* act = menu->addAction(QString::fromUtf8(l.text));
        act->setObjectName(l.name);
        act->setCheckable(true);
        act->setChecked(language == QLatin1String(l.value));
        anyChecked = anyChecked || act->isChecked();
        m_actions.insert(l.name, act);
    }
    // A language value that matches none of the four still leaves one entry ticked, the simplified
    // Chinese one.
    if (!anyChecked) m_actions.value("act_simpCN")->setChecked(true);
}

void MainWindow::buildViews() {
    QWidget* central = centralWidget();
    central->setMinimumWidth(160);
    m_viewer = new LumoViewer(central);
    m_viewer->setObjectName("m_viewer");
    // The page grid is later work: until it comes the viewer holds the central place.
    central->layout()->addWidget(m_viewer);
    m_thumbnail = new LumoThumbnail(m_dock);
    m_thumbnail->setObjectName("m_thumbnail");
    m_thumbnail->setItemSize(120);
    m_thumbnail->setLayoutType(1);
    m_thumbnail->setCacheFolder(getCachePath());
    m_dock->setMinimumWidth(200);
    resizeDocks({m_dock}, {200}, Qt::Horizontal);
    m_dock->setWidget(m_thumbnail);
    // An empty widget in place of the title bar hides the dock's own title bar.
    auto* emptyTitle = new QWidget(m_dock);
    emptyTitle->hide();
    m_dock->setTitleBarWidget(emptyTitle);

    connect(m_thumbnail, &LumoThumbnail::itemCountChanged, this, &MainWindow::on_itemCountChanged);
    connect(m_thumbnail, &LumoThumbnail::curItemIndexChanged, this,
            &MainWindow::on_curItemIndexChanged);
    connect(m_thumbnail, &LumoThumbnail::selectedItemsIndexsChanged, this,
            &MainWindow::on_selectedItemsIndexsChanged);
    connect(m_viewer, &LumoViewer::scaleChanged, this, &MainWindow::on_viewerScaleChanged);
    connect(m_viewer, &LumoViewer::mousePos, this, &MainWindow::on_viewerMousePos);
    connectPageEvents();

    // The page context menu and its entries.
    m_thumbGridAction = new QAction(trMain("Grid"), this);
    m_thumbGridAction->setCheckable(true);
    m_thumbGridAction->setEnabled(false);
    m_moveToAction = new QAction(trMain("Move To..."), this);
    buildPageGrid();
    buildPageMenu();
    connectViewEvents();
}

// Leaves m_devUser either null or pointing to an open, connected device. The pump comes first
// because the manager takes its owner window. Where no device could be created or opened the
// method returns early, and the window goes on without one.
void MainWindow::connectDefaultDevice() {
    m_pump = new MessagePump();
    m_devUserMgr =
        new DeviceUserMgr(QString::fromUtf8(kDeviceLoginPassword), this, m_pump->ownerWindow());
    bool noScanner = false;
    m_devUser = m_devUserMgr->createDefaultDevice(&noScanner);
    if (noScanner) showStatus(trMain(kNoScannerText), false);
    if (!m_devUser) return;
    if (m_devUser->open() != 0) {
        // A null m_devUser is the mark for "no device" in the other methods, so it is cleared with
        // the deletion. Nothing has to be disconnected here, as connectDevice has not run yet.
        delete m_devUser;
        m_devUser = nullptr;
        m_settingsShown = false;
        return;
    }
    // Zeroed first, so if the call fills in nothing the model does not match and m_flatbedModel
    // becomes false.
    LumoTwainDeviceCustomInfo info{};
    m_devUser->getDeviceCustomInfo(&info);
    m_flatbedModel = qstrncmp(info.model, kFlatbedModel, sizeof info.model) == 0;
    reportDeviceOpened();
    showStatus(trMain("Device %1 is open").arg(m_devUser->getDeviceName()), false);
    connectDevice();
}

void MainWindow::connectDevice() {
    // The one direct connection: the slot runs at once in the thread that emits, and the device
    // goes on only when it returns. on_newImage must therefore not assume that it is in the
    // window's thread, unlike the queued slots below.
    connect(m_devUser, &DeviceUser::newImage, this, &MainWindow::on_newImage, Qt::DirectConnection);
    connect(m_devUser, &DeviceUser::scanWorkingEvent, this, &MainWindow::on_scanWorkingEvent,
            Qt::QueuedConnection);
    connect(m_devUser, &DeviceUser::scanFinishEvent, this, &MainWindow::on_scanFinishEvent,
            Qt::QueuedConnection);
    connect(m_devUser, &DeviceUser::clearRes, this, &MainWindow::on_clearRes, Qt::QueuedConnection);
    m_deviceOnline = true;
    // Asked now: a scanner that has left no longer tells its name.
    m_deviceName = m_devUser->getDeviceName();
    // Made once and reused for later devices; a second timer or connection would ask the device
    // twice per interval.
    if (!m_onlineWatch) {
        m_onlineWatch = new QTimer(this);
        connect(m_onlineWatch, &QTimer::timeout, this, &MainWindow::watchDeviceOnline);
    }
    m_onlineWatch->start(kOnlineWatchMs);
}

void MainWindow::disconnectDevice() {
    // Drops every connection from the device to this window, but none to other receivers. Needs a
    // non-null m_devUser, which both callers check beforehand.
    disconnect(m_devUser, nullptr, this, nullptr);
    if (m_onlineWatch) m_onlineWatch->stop();
}

void MainWindow::watchDeviceOnline() {
    // A scan or the source's own window holds the source: its answers then tell the user.
    if (!m_devUser || m_isScanning || m_settingsShown) return;
    const bool online = m_devUser->isOnline();
    // Only a change is reported. The answers yes, yes, no, no, yes, starting from online, give two
    // messages: one at the first no and one at the last yes.
    if (online == m_deviceOnline) return;
    m_deviceOnline = online;
    if (online)
        showStatus(trMain("Device %1 is open").arg(m_deviceName), false);
    else
        showStatus(trMain("Device %1 is no longer connected").arg(m_deviceName), true);
}

// Fills m_adminPasswordRecord from one of three cases: nothing stored, a salted record, which is
// taken as it is, or the older form, which is converted.
void MainWindow::readAdminPassword() {
    const QString stored = getCfgValueString("login", "password", "");
    if (stored.isEmpty()) {
        // Held in memory only; the setting itself stays empty.
        m_adminPasswordRecord = hashAdminPassword(kAdminDefaultPassword);
        return;
    }
    const std::string text = stored.toStdString();
    if (isAdminPasswordRecord(text)) {
        m_adminPasswordRecord = text;
        return;
    }
    // The older reversible form: read once and replaced by the salted record. A value too short
    // to hold a password leaves no record, so nothing signs in with it (an empty password least
    // of all); it is kept for the administrator to mend.
    const std::string legacy = decodeLegacyAdminPassword(text);
    if (legacy.empty()) {
        m_adminPasswordRecord.clear();
        WarnLog(g_logHandle, "the stored administrator password holds no password");
        return;
    }
    m_adminPasswordRecord = hashAdminPassword(legacy);
    // An empty result is not saved, so the older value stays in the settings and the next start
    // can convert it again.
    if (!m_adminPasswordRecord.empty())
        saveCfgValueString("login", "password", QString::fromStdString(m_adminPasswordRecord));
}

// The device is reported and logged out while the object still exists, and disconnected before
// both logout and deletion so that no slot is called from them. The action states are updated
// last, once all device fields are reset.
void MainWindow::closeDevice() {
    if (!m_devUser) return;
    reportDeviceClosing();
    disconnectDevice();
    m_devUser->logout();
    delete m_devUser;
    m_devUser = nullptr;
    m_settingsShown = false;
    m_flatbedModel = false;
    showStatus(trMain(kSelectDeviceText), false);
    updateActionStatus();
}

void MainWindow::showStatus(const QString& text, bool error) {
    m_statusBar->setStatusInfo(text, error);
    // Kept in a local so that the pointer from constData stays valid during the log call. The text
    // is passed as an argument to "%s", so a percent sign in it is not read as a format.
    const QByteArray line = text.toUtf8();
    if (error)
        WarnLog(g_logHandle, "status: %s", line.constData());
    else
        InfoLog(g_logHandle, "status: %s", line.constData());
}

void MainWindow::on_clearRes() {
    // The connection is queued, so this can arrive after closeDevice has set the pointer to null.
    if (m_devUser) m_devUser->stopScan();
    m_settingsShown = false;
}

// Goes through close(), so the menu entry meets the same checks and questions in closeEvent as the
// window's close button.
void MainWindow::on_act_exit_triggered() { close(); }

// Each refusal ignores the event and returns, which keeps the window open: without a word while
// m_closeAllowed is false, with a warning during a scan, and when the user does not confirm.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (!m_closeAllowed) {
        event->ignore();
        return;
    }
    if (m_isScanning) {
        prompts().warning(this, trMain("Warning"),
                          trMain("Device is Running!\nPlease finish scanning first."));
        event->ignore();
        return;
    }
    std::vector<int> cached;
    m_thumbnail->getCacheItemIndexs(cached);
    // Either sign is enough: cached items in the thumbnail list or the m_modify flag. Without
    // both, the plain question about closing is asked.
    const bool unsaved = !cached.empty() || m_modify;
    const bool yes =
        unsaved
            ? prompts().askYesNo(
                  this, PromptKind::Question, trMain("Question"),
                  trMain("There are pictures that have not been saved.\nAre you sure to close?"),
                  false)
            : prompts().askYesNo(this, PromptKind::Question, trMain("tips"),
                                 trMain("Are you sure to close?"), false);
    if (!yes) {
        event->ignore();
        return;
    }
    // Reached only after a yes, so a refused close keeps the cached pages. Just this run's
    // subfolder goes; the rest of the cache path stays.
    QDir session(getCachePath() + m_sessionId + "/");
    if (session.exists()) session.removeRecursively();
    event->accept();
}

}  // namespace qarn::app
