/*
 * Drives the tool's main window: it builds the tabs, follows scanners as they come and go, opens
 * the selected one through the access layer and shows or changes its data. The layer's callback
 * turns events into queued signals, so that widgets are touched in the window's own thread. A new
 * selection in the device list closes the previous device, resets what belonged to it, then reads
 * the new one and enables what it supports. While a job runs, arrivals and removals are held back
 * instead of changing the list.
 */
#include "main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <vector>

#include "QarnSaneXY.h"
#include "firmware_class.h"
#include "password_store.h"
#include "tool_config.h"
#include "tool_log.h"
#include "tool_settings.h"
#include "tool_startup.h"

// The pictures live in the tool's static library: make sure its resources are registered.
static void registerToolImages() { Q_INIT_RESOURCE(images); }

namespace qarn::fwtool {

namespace {

// Io-control codes and fixed option ids of the access layer the tool uses.
constexpr unsigned kIoClearRoller = 0xC0DE11A;
constexpr unsigned kIoScanCount = 0xC0DE12C;
constexpr unsigned kIoRollerCount = 0xC0DE12E;
constexpr unsigned kIoSerial = 0xC0DE155;
constexpr unsigned kIoFirmware = 0xC0DE156;
constexpr unsigned kIoRestore = 0xC0DE15D;
constexpr unsigned kIoDeviceCode = 0xC0DE153;
constexpr int kOptionMotorVersion = 0x885D;
constexpr int kOptionCpuModel = 0x8875;
constexpr int kOptionFixedDpis = 0x9909;
constexpr int kDpiListBytes = 160;
// The count takes one of the 160 / 4 = 40 integers, which leaves room for 39 resolutions.
constexpr int kDpiListMax = kDpiListBytes / 4 - 1;

constexpr int kEventArrived = 4;
constexpr int kEventRemoved = 5;
constexpr int kEventProgress = 6;
constexpr int kEventScanFinished = 12;
// Place of the opened flag in an arrival record, whose first bytes are a pointer to the device's
// name.
constexpr int kOpenedFlagOffset = 32;

// The tabs at index 0 to 3 need a device. The password tab at index 4 stays usable without one, so
// a further device tab has to be added before it and counted here.
constexpr int kDeviceTabs = 4;

// Creates a widget under the object name that the slots are bound by. The text becomes a label's
// or button's caption or a group box's title; for other types it is dropped.
template <class W>
W* place(QWidget* parent, const char* name, const QRect& geometry, const QString& text = {}) {
    auto* w = new W(parent);
    w->setObjectName(name);
    w->setGeometry(geometry);
    // Decided at compile time, because a plain QWidget or a QComboBox has no setText and the
    // template would not compile for them.
    if constexpr (std::is_base_of_v<QLabel, W> || std::is_base_of_v<QAbstractButton, W>)
        w->setText(text);
    if constexpr (std::is_base_of_v<QGroupBox, W>) w->setTitle(text);
    return w;
}

// The record begins with a pointer to the name, copied out bytewise so that `data` needs no
// alignment. The name is converted at once, so the result does not refer to the layer's memory. No
// record or no name gives an empty text.
QString nameOfRecord(const void* data) {
    if (!data) return QString();
    const char* name = nullptr;
    std::memcpy(&name, data, sizeof name);
    return name ? QString::fromUtf8(name) : QString();
}

QString notSupported() { return MainWindow::tr("do not support"); }

}  // namespace

// Packs the layer's start arguments into 16 bytes: 0 to 3 stay zero, 4 to 11 hold the callback's
// context pointer and 12 to 15 the code page. The pointer is not aligned at 4, hence the memcpy.
// The layout needs 8-byte pointers.
std::array<unsigned char, 16> accessStartRecord(void* param, uint32_t codePage) {
    std::array<unsigned char, 16> record{};
    std::memcpy(record.data() + 4, &param, sizeof param);
    std::memcpy(record.data() + 12, &codePage, sizeof codePage);
    return record;
}

MainWindow::MainWindow(uint32_t codePage, QWidget* parent)
    : QMainWindow(parent), m_codePage(codePage) {
    // Has to come before the icon is loaded. The helper stands outside the namespace because
    // Q_INIT_RESOURCE does not work inside one.
    registerToolImages();
    buildForm();
    // Binds slots named on_<object>_<signal> to the children of that name, so the form has to
    // exist already.
    QMetaObject::connectSlotsByName(this);
    setWindowIcon(QIcon(":images/image_rsc/logo/logo.ico"));
    disableDeviceControls();
    m_filePath->setEnabled(false);
    appendLog(m_flatLog,
              tr("Please confirm that the device has correctly placed the calibration paper!"),
              false);
    appendLog(m_flatLog, tr("Prompt of Zorvale device"), false);
    appendLog(m_distortionLog,
              tr("Please confirm that the device has placed a special scanning test paper for "
                 "distortion correction!"),
              false);
    // The signals come from the layer's callback, which runs on the layer's threads. Queuing moves
    // the slots to the window's thread and lets the callback return without waiting for them.
    connect(this, &MainWindow::sane_dev_arrive, this, &MainWindow::on_sane_dev_arrive,
            Qt::QueuedConnection);
    connect(this, &MainWindow::sane_dev_remove, this, &MainWindow::on_sane_dev_remove,
            Qt::QueuedConnection);
    connect(this, &MainWindow::correctInfo, this, &MainWindow::on_correctInfo,
            Qt::QueuedConnection);
    connect(this, &MainWindow::scan_finish, this, &MainWindow::on_scan_finish,
            Qt::QueuedConnection);
    // Only prepared here; being single-shot, it has to be started anew for each calibration.
    m_calibrationClock = new QTimer(this);
    m_calibrationClock->setSingleShot(true);
    connect(m_calibrationClock, &QTimer::timeout, this, &MainWindow::onCalibrationTimedOut);
    const auto record = accessStartRecord(this, m_codePage);
    SANE_Int version = 0;
    // Started last, since the callback may run as soon as the layer does, and it needs the
    // window's widgets and connections in place.
    const SANE_Status status =
        sane_qarnsane_init_ex(&version, &FwToolSaneEventCallback, record.data());
    // Remembered so that the destructor ends only a layer that has started.
    m_layerStarted = status == SANE_STATUS_GOOD;
    if (!m_layerStarted) {
        toolLog(QStringLiteral("the access layer did not start: %1").arg(int(status)));
        m_deviceError->setText(tr("no device opened"));
    }
}

MainWindow::~MainWindow() {
    // The layer's threads call back into this window: end them before anything goes.
    if (m_device) sane_qarnsane_close(m_device);
    m_device = nullptr;
    if (m_layerStarted) sane_qarnsane_exit();
    m_layerStarted = false;
}

// Creates the widgets and gives them the object names that bind their slots; a renamed object
// loses its slot without a compile error. Widgets made without a parent get one when a layout or
// the tab widget takes them in. The order of the addTab calls matters, because
// disableDeviceControls and readDeviceInfo switch tabs by index.
void MainWindow::buildForm() {
    setObjectName("MainWindow");
    resize(750, 705);
    setWindowTitle(tr("MainWindow"));
    auto* central = new QWidget(this);
    central->setObjectName("centralwidget");
    auto* column = new QVBoxLayout(central);
    column->setObjectName("verticalLayout");

    auto* top = new QHBoxLayout;
    top->setObjectName("horizontalLayout_2");
    auto* listLabel = new QLabel(tr("device list"));
    listLabel->setObjectName("label");
    listLabel->setMinimumHeight(51);
    m_devList = new QComboBox;
    m_devList->setObjectName("comboDevList");
    m_devList->setMinimumSize(181, 20);
    m_deviceError = new QLabel;
    m_deviceError->setObjectName("label_deviceError");
    top->addWidget(listLabel);
    top->addWidget(m_devList);
    top->addWidget(m_deviceError);
    top->addStretch();
    column->addLayout(top);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName("tabWidget");
    column->addWidget(m_tabs);

    auto* info = new QWidget;
    info->setObjectName("tab_2");
    m_sn = place<QLabel>(info, "label_sn", {230, 40, 480, 20}, tr("Serial number:"));
    m_fw = place<QLabel>(info, "label_fwNum", {230, 90, 480, 20}, tr("Firmware number:"));
    m_roller = place<QLabel>(info, "label_rollerCout", {230, 140, 480, 20}, tr("roll count:"));
    m_scans = place<QLabel>(info, "label_scanCount", {230, 190, 480, 20}, tr("scan count:"));
    m_scans->setMinimumSize(81, 20);
    m_motor = place<QLabel>(info, "label_motorVersion", {230, 240, 480, 20}, tr("motor version:"));
    m_cpu = place<QLabel>(info, "label_cpuModel", {230, 290, 480, 20}, tr("cpu model:"));
    m_clearRoller =
        place<QPushButton>(info, "btnClearRollCount", {120, 380, 171, 31}, tr("clear roll count"));
    m_restore = place<QPushButton>(info, "pushButton_restoreSettings", {360, 380, 171, 31},
                                   tr("Restore settings"));
    m_tabs->addTab(info, tr("device information"));

    auto* flat = new QWidget;
    flat->setObjectName("tab_5");
    auto* correct = m_correct =
        place<QPushButton>(flat, "pushButton_correct", {30, 20, 151, 23}, tr("Correct"));
    auto* colourCorrect = m_colourCorrect = place<QCheckBox>(
        flat, "checkBox_colorCorrect", {190, 20, 201, 21}, tr("Color correct(Zorvale)"));
    m_correctState =
        place<QLabel>(flat, "label_correct", {400, 20, 121, 21}, tr("Have not corrected"));
    m_flatLog = place<QTextBrowser>(flat, "textBrowser_flatcorrect", {30, 70, 431, 261});
    m_tabs->addTab(flat, tr("flat correct"));

    auto* distortion = new QWidget;
    distortion->setObjectName("tab_4");
    auto* settingsRow = place<QWidget>(distortion, "layoutWidget", {31, 20, 581, 41});
    auto* settingsLayout = new QHBoxLayout(settingsRow);
    settingsLayout->setObjectName("horizontalLayout_6");
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    auto* colourMode = m_colourMode = new QComboBox;
    colourMode->setObjectName("comboBox_colorMode");
    colourMode->setMinimumSize(121, 22);
    colourMode->addItems({tr("Color"), tr("Gray")});
    auto* dpi = m_dpi = new QComboBox;
    dpi->setObjectName("comboBox_dpi");
    dpi->setMinimumSize(121, 22);
    // Starting choices, replaced by fillDpiList when a device is opened.
    dpi->addItems({"200", "300", "600"});
    auto* modeLabel = new QLabel(tr("Color mode:"));
    modeLabel->setObjectName("label_10");
    auto* dpiLabel = new QLabel(tr("Dpi:"));
    dpiLabel->setObjectName("label_11");
    settingsLayout->addWidget(modeLabel);
    settingsLayout->addWidget(colourMode);
    settingsLayout->addStretch();
    settingsLayout->addWidget(dpiLabel);
    settingsLayout->addWidget(dpi);
    auto* getDistortion = m_getDistortion = place<QPushButton>(
        distortion, "pushButton_getDistortion", {30, 90, 191, 31}, tr("Get distortion"));
    auto* getValue = m_getValue =
        place<QLineEdit>(distortion, "lineEdit_getDistortion", {260, 90, 131, 31});
    auto* setDistortion = m_setDistortion = place<QPushButton>(
        distortion, "pushButton_setDistortion", {420, 90, 201, 31}, tr("Set distortion"));
    auto* countBox =
        place<QGroupBox>(distortion, "groupBox_3", {20, 140, 561, 81}, tr("Count distortion:"));
    auto* count = m_count = place<QPushButton>(countBox, "pushButton_countDistortion",
                                               {10, 30, 191, 31}, tr("Start scan"));
    auto* countValue = m_countValue =
        place<QLineEdit>(countBox, "lineEdit_countDistortion", {240, 30, 131, 31});
    m_distortionLog =
        place<QTextBrowser>(distortion, "textBrowser_disCorrect", {30, 230, 591, 201});
    // Absent from the device controls below, so it is usable whenever its tab is enabled, even
    // where calibration is not allowed.
    place<QPushButton>(distortion, "pushButton_exportTestPaper", {240, 460, 291, 31},
                       tr("Export test paper"));
    m_tabs->addTab(distortion, tr("distortion correct"));

    auto* upgrade = new QWidget;
    upgrade->setObjectName("tab");
    m_devInfo = place<QLabel>(upgrade, "labelDevInfo", {50, 20, 591, 31});
    auto* online = place<QGroupBox>(upgrade, "groupBox", {40, 70, 641, 121}, tr("online upgrade"));
    place<QLabel>(online, "label_3", {10, 30, 101, 20}, tr("version list"));
    m_versionList = place<QComboBox>(online, "comboVersionList", {120, 30, 281, 22});
    auto* getList = m_getVersions =
        place<QPushButton>(online, "btnGetVersionList", {420, 30, 201, 23}, tr("get version list"));
    auto* download = m_download = place<QPushButton>(
        online, "btnDownloadUpgrade", {420, 70, 201, 23}, tr("download and upgrade"));
    auto* local = place<QGroupBox>(upgrade, "groupBox_2", {40, 220, 641, 141}, tr("local upgrade"));
    place<QLabel>(local, "label_4", {10, 30, 111, 20}, tr("file path"));
    m_filePath = place<QLineEdit>(local, "editFilePath", {120, 30, 281, 20});
    m_openFile =
        place<QPushButton>(local, "btnOpenFilePath", {420, 30, 201, 23}, tr("open file path"));
    auto* flash = m_upgrade =
        place<QPushButton>(local, "btnUpgrade", {420, 70, 201, 23}, tr("upgrade"));
    m_tabs->addTab(upgrade, tr("update firmware"));

    auto* password = new QWidget;
    password->setObjectName("tab_3");
    place<QLabel>(password, "label_7", {90, 90, 190, 21}, tr("old password"))
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_oldPassword = place<QLineEdit>(password, "editOldPassword", {290, 90, 191, 20});
    place<QLabel>(password, "label_8", {90, 140, 190, 21}, tr("new password"))
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_newPassword = place<QLineEdit>(password, "editNewPassword", {290, 140, 191, 20});
    place<QLabel>(password, "label_9", {90, 190, 190, 21}, tr("confirm new password"))
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_newPassword2 = place<QLineEdit>(password, "editNewPassword_2", {290, 190, 191, 20});
    for (QLineEdit* e : {m_oldPassword, m_newPassword, m_newPassword2})
        e->setEchoMode(QLineEdit::Password);
    place<QPushButton>(password, "btnModifyPassword", {310, 260, 151, 31}, tr("modify password"));
    m_tabs->addTab(password, tr("password change"));
    m_tabs->setCurrentIndex(0);

    auto* bottom = new QHBoxLayout;
    bottom->setObjectName("horizontalLayout");
    bottom->addStretch();
    auto* exit = new QPushButton(tr("exit"));
    exit->setObjectName("btnExit");
    bottom->addWidget(exit);
    column->addLayout(bottom);

    setCentralWidget(central);
    auto* menu = new QMenuBar(this);
    menu->setObjectName("menubar");
    menu->setGeometry(0, 0, 750, 22);
    setMenuBar(menu);
    auto* status = new QStatusBar(this);
    status->setObjectName("statusbar");
    setStatusBar(status);

    // These are switched off together when the device closes. A new control that needs a device
    // belongs in this list, or it keeps its state from one device to the next.
    m_deviceControls = {getList,   download,   m_openFile,    flash,         m_clearRoller,
                        m_restore, colourMode, dpi,           getDistortion, setDistortion,
                        getValue,  correct,    colourCorrect, count,         countValue};
    // The part of the device controls that also depends on the product; enableCalibration switches
    // them, and handles the colour mode and resolution boxes itself.
    m_calibrationControls = {getDistortion, setDistortion, getValue,  correct,
                             colourCorrect, count,         countValue};
}

void MainWindow::disableDeviceControls() {
    for (int i = 0; i < kDeviceTabs; ++i) m_tabs->setTabEnabled(i, false);
    for (QWidget* w : m_deviceControls) {
        w->setEnabled(false);
        // Removes the explanation that offerWhatTheFamilySupports may have left for the previous
        // scanner.
        w->setToolTip(QString());
    }
}

// Only takes away: it disables what the family lacks, with a tooltip giving the reason, and never
// enables anything. For a t72 scanner both flags are false, so the four upgrade buttons and the
// restore button go off. A name the device table does not hold loses nothing.
void MainWindow::offerWhatTheFamilySupports() {
    m_offer = familyOffer(m_deviceName);
    if (!m_offer.firmwareUpgrade) {
        const QString why = tr("This scanner family does not support firmware upgrades");
        for (QPushButton* b : {m_getVersions, m_download, m_openFile, m_upgrade}) {
            b->setEnabled(false);
            b->setToolTip(why);
        }
    }
    if (!m_offer.factoryRestore) {
        m_restore->setEnabled(false);
        m_restore->setToolTip(
            tr("This scanner family does not support restoring the factory "
               "settings"));
    }
}

void MainWindow::showOnlineUpgradeSupport() {
    m_devInfo->setText(
        tr("online upgrade: %1").arg(m_firmwareClass.isEmpty() ? notSupported() : tr("support")));
}

// Runs on the layer's threads, so it touches no widget and only emits signals. Names and texts are
// copied into QString objects before it returns, so the queued slots never look at `data`. `param`
// is the window given in the start record; the answer is 0 for every event, known or not.
int MainWindow::FwToolSaneEventCallback(void*, unsigned int code, void* data, unsigned int* length,
                                        void* param) {
    auto* window = static_cast<MainWindow*>(param);
    if (!window) return 0;
    switch (int(code)) {
        case kEventArrived: {
            // Stays 0 when no record came, so such an arrival counts as not opened.
            int opened = 0;
            if (data)
                std::memcpy(&opened, static_cast<const char*>(data) + kOpenedFlagOffset,
                            sizeof opened);
            emit window->sane_dev_arrive(nameOfRecord(data), opened == 1);
            break;
        }
        case kEventRemoved:
            emit window->sane_dev_remove(nameOfRecord(data));
            break;
        case kEventProgress:
            if (data) emit window->correctInfo(QString::fromUtf8(static_cast<const char*>(data)));
            break;
        // The text is needed for the signal, but the status is not: a missing one is passed as 0,
        // which scanEndOf reads as a normal end.
        case kEventScanFinished:
            // The driver hands the end's status beside its text.
            if (data)
                emit window->scan_finish(QString::fromUtf8(static_cast<const char*>(data)),
                                         length ? *length : 0u);
            break;
        default:
            break;
    }
    return 0;
}

void MainWindow::on_sane_dev_arrive(const QString& devName, bool opened) {
    // Changing the list now could close the device the job is using, because the selection may
    // move with it. The events are kept in their order, so that a removal followed by an arrival
    // stays distinguishable from the reverse.
    if (m_jobRunning) {
        m_heldEvents.append({true, devName, opened});
        return;
    }
    const int index = m_devList->findText(devName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        if (opened) {
            // Setting the index the box already has emits nothing. Going through -1 first makes
            // the index slot run in any case: it closes the current device, then opens this one.
            m_devList->setCurrentIndex(-1);
            m_devList->setCurrentIndex(index);
        }
        return;
    }
    // The first entry added to an empty box becomes the current one, so that device is opened at
    // once through the index slot.
    m_devList->addItem(devName);
}

void MainWindow::on_sane_dev_remove(const QString& devName) {
    if (m_jobRunning) {
        m_heldEvents.append({false, devName, false});
        return;
    }
    const int index = m_devList->findText(devName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // When the selected entry goes, the box moves to another entry or to -1, and the index slot
    // closes the lost device and opens the new choice, if there is one.
    if (index >= 0) m_devList->removeItem(index);
}

void MainWindow::on_btnExit_clicked() { close(); }

// Runs for a user's choice and for changes of the list alike, with -1 when nothing is selected.
// The members tied to the old device are reset before the new open, so either early return leaves
// m_device null and the device controls off.
void MainWindow::on_comboDevList_currentIndexChanged(int index) {
    // A calibration of the device going away never reports its end.
    if (m_correcting || m_countingDistortion)
        abandonCalibration(tr("The device was closed before the calibration ended."));
    m_versions.clear();
    m_versionList->clear();
    m_filePath->clear();
    m_roller->setText(tr("roll count: %1").arg(0));
    m_scans->setText(tr("scan count: %1").arg(0));
    m_deviceError->clear();
    m_devInfo->clear();
    m_correctState->setText(tr("Have not corrected"));
    // Closed before the next open, so that the window holds one handle at a time.
    if (m_device) sane_qarnsane_close(m_device);
    m_device = nullptr;
    m_firmware.clear();
    m_serial.clear();
    m_deviceName.clear();
    m_firmwareClass.clear();
    // A default offer allows everything; it is disableDeviceControls below that keeps the buttons
    // off until a device has been read.
    m_offer = {};
    m_calibrationAllowed = false;
    disableDeviceControls();
    if (index < 0) {
        m_deviceError->setText(tr("no device opened"));
        return;
    }
    const QString name = m_devList->itemText(index);
    SANE_Handle handle = nullptr;
    const int status = sane_qarnsane_open(name.toUtf8().constData(), &handle);
    // A good status without a handle is a failure too, because the rest of the window takes a
    // non-null m_device as an open device.
    if (status != SANE_STATUS_GOOD || !handle) {
        // This access layer answers a device that another process holds with "busy".
        const bool held = status == kStatusHeldElsewhere || status == SANE_STATUS_DEVICE_BUSY;
        m_deviceError->setText(held ? tr("Device is opened by other process")
                                    : tr("open device error"));
        return;
    }
    m_device = handle;
    // Set before readDeviceInfo, which looks up the family's offer by this name.
    m_deviceName = name;
    readDeviceInfo();
}

// Asks twice: a call without a buffer has to answer SANE_STATUS_NO_MEM along with the length
// needed, and the second call fills a buffer of that size. Any other answer, a length of 0 or one
// above 4096 gives an empty text. Needs an open device.
QString MainWindow::readIoText(unsigned int code) {
    unsigned int length = 0;
    if (sane_qarnsane_io_control(m_device, code, nullptr, &length) != SANE_STATUS_NO_MEM ||
        length == 0 || length > 4096)
        return QString();
    // One byte longer than asked for and filled with zeros, so the text ends even when the reply
    // has no terminator, and reads as empty when the second call writes nothing.
    std::vector<char> buffer(length + 1, 0);
    sane_qarnsane_io_control(m_device, code, buffer.data(), &length);
    return QString::fromUtf8(buffer.data());
}

QString MainWindow::readOptionText(int option) {
    char buffer[257] = {};
    // The status is not looked at: a buffer left untouched reads as an empty text, which
    // readDeviceInfo shows as not supported.
    sane_qarnsane_control_option(m_device, option, SANE_ACTION_GET_VALUE, buffer, nullptr);
    // Ends a text that fills the whole buffer.
    buffer[256] = 0;
    return QString::fromUtf8(buffer);
}

// Fills the information tab from the open device and enables the controls, starting from the state
// disableDeviceControls left. The firmware text is read first because its class decides about the
// version list and the restore button.
void MainWindow::readDeviceInfo() {
    m_firmware = readIoText(kIoFirmware);
    m_serial = readIoText(kIoSerial);
    m_firmwareClass = FwToolParseFwVersion(m_firmware);
    const auto orNotSupported = [](const QString& s) { return s.isEmpty() ? notSupported() : s; };
    showOnlineUpgradeSupport();
    m_fw->setText(tr("FirmWare number: %1").arg(orNotSupported(m_firmware)));
    m_sn->setText(tr("Serial number: %1").arg(orNotSupported(m_serial)));
    // Gives the counter as text. A refused request or a negative value becomes the "not supported"
    // text, while 0 is shown as a real count.
    const auto counter = [this](unsigned int code) {
        int32_t value = 0;
        unsigned int length = sizeof value;
        if (sane_qarnsane_io_control(m_device, code, &value, &length) != SANE_STATUS_GOOD ||
            value < 0)
            return notSupported();
        return QString::number(value);
    };
    m_roller->setText(tr("roll count: %1").arg(counter(kIoRollerCount)));
    m_scans->setText(tr("scan count: %1").arg(counter(kIoScanCount)));
    m_motor->setText(
        tr("Motor Version: %1").arg(orNotSupported(readOptionText(kOptionMotorVersion))));
    m_cpu->setText(tr("CPU model: %1").arg(orNotSupported(readOptionText(kOptionCpuModel))));
    // Without a class there is no list to fetch. The download and upgrade buttons stay off at this
    // point, as neither a version nor a file has been chosen for this device.
    m_getVersions->setEnabled(!m_firmwareClass.isEmpty());
    m_openFile->setEnabled(true);
    m_clearRoller->setEnabled(true);

    uint32_t code = 0;
    unsigned int length = sizeof code;
    // A code that cannot be read counts as 0, and the calibration rule then decides on that value.
    if (sane_qarnsane_io_control(m_device, kIoDeviceCode, &code, &length) != SANE_STATUS_GOOD)
        code = 0;
    enableCalibration(calibrationAllowed(code, noCalibrationProducts()));

    for (int i = 0; i < kDeviceTabs; ++i) m_tabs->setTabEnabled(i, true);
    m_tabs->setCurrentIndex(0);
    // That firmware line keeps its factory settings.
    m_restore->setEnabled(m_firmwareClass != QLatin1String("DV"));
    // Has to come last, because it only switches controls off: placed earlier, the lines above
    // would turn the restore and file buttons on again for a family without them.
    offerWhatTheFamilySupports();
}

void MainWindow::enableCalibration(bool allowed) {
    m_calibrationAllowed = allowed;
    m_colourMode->setEnabled(allowed);
    m_dpi->setEnabled(allowed);
    // Done even when calibration is not allowed, so the box never keeps the resolutions of the
    // previous device.
    fillDpiList();
    for (QWidget* w : m_calibrationControls) w->setEnabled(allowed);
}

// Reads the device's resolutions as a 32-bit count followed by that many 32-bit values: with a
// count of 3 they lie at bytes 4, 8 and 12. When the device does not answer the option, the three
// standard choices return.
void MainWindow::fillDpiList() {
    m_dpi->clear();
    unsigned char list[kDpiListBytes] = {};
    if (sane_qarnsane_control_option(m_device, kOptionFixedDpis, SANE_ACTION_GET_VALUE, list,
                                     nullptr) != SANE_STATUS_GOOD) {
        m_dpi->addItems({"200", "300", "600"});
        return;
    }
    int32_t count = 0;
    std::memcpy(&count, list, sizeof count);
    // Bounds the reads below: the 39th value occupies bytes 156 to 159, the last of the list. A
    // negative count becomes 0 and leaves the box empty.
    count = std::clamp(count, 0, kDpiListMax);
    for (int32_t i = 0; i < count; ++i) {
        int32_t dpi = 0;
        std::memcpy(&dpi, list + 4 * (i + 1), sizeof dpi);
        m_dpi->addItem(QString::number(dpi));
    }
}

void MainWindow::showTip(const QString& text) {
    QMessageBox box(QMessageBox::Information, tr("tips"), text, QMessageBox::Ok, this);
    // exec() runs its own event loop, so queued device events can reach the slots while the box is
    // open, and m_device may have changed when it returns. The callers here therefore show it as
    // their last step.
    box.exec();
}

void MainWindow::showPrompt(const QString& text) {
    QMessageBox box(QMessageBox::Information, tr("Prompt"), text, QMessageBox::Ok, this);
    box.exec();
}

void MainWindow::on_btnClearRollCount_clicked() {
    if (!m_device) return;
    unsigned int length = 0;
    const int status = sane_qarnsane_io_control(m_device, kIoClearRoller, nullptr, &length);
    if (status == SANE_STATUS_GOOD) {
        // Set from the successful answer, without reading the counter back.
        m_roller->setText(tr("roll count: %1").arg(0));
        showTip(tr("Roller scanned count has been set to 0."));
    } else if (status == SANE_STATUS_UNSUPPORTED) {
        showTip(tr("Do not supported"));
    } else {
        showTip(tr("Roller scanned count reset failed."));
    }
}

void MainWindow::on_pushButton_restoreSettings_clicked() {
    // The family's offer is checked here as well as in the button's state, so the request does not
    // depend on the button alone.
    if (!m_device || !m_offer.factoryRestore) return;
    // Restoring throws away the device's settings: ask first.
    if (QMessageBox::question(this, tr("Prompt"), tr("Restore the factory settings of the device?"),
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
        return;
    uint32_t value = 0;
    unsigned int length = 0;
    const int status = sane_qarnsane_io_control(m_device, kIoRestore, &value, &length);
    QString text;
    if (status == SANE_STATUS_GOOD)
        text = tr("Restore succeed");
    else if (status == SANE_STATUS_UNSUPPORTED)
        text = tr("do not support");
    else if (status == SANE_STATUS_ACCESS_DENIED)
        text = tr("Restore failed");
    else
        text = tr("Other error:%1").arg(status);
    QMessageBox::information(this, tr("Prompt"), text, QMessageBox::Ok);
}

void MainWindow::on_btnModifyPassword_clicked() {
    // Read from the configuration at each attempt, because the sign-in or an earlier change may
    // have replaced the stored value since the window opened.
    const PasswordCheck current(readConfigValue("login", "password"), defaultPassword());
    const QString fresh = m_newPassword->text();
    if (!current.matches(m_oldPassword->text())) {
        showTip(tr("old password is wrong"));
        return;
    }
    if (fresh.isEmpty()) {
        showTip(tr("new password can not be empty"));
        return;
    }
    if (fresh != m_newPassword2->text()) {
        showTip(tr("new password is inconsistent"));
        return;
    }
    if (!passwordFollowsRules(fresh)) {
        showTip(
            tr("Password only allowed to use numbers, English and special characters.\n"
               "Password length should between 8-20 charactors."));
        return;
    }
    const QString record = recordForNewPassword(fresh);
    // An empty record means that none could be made; writing it would overwrite the stored
    // password with nothing.
    if (record.isEmpty() || !writeConfigValue("login", "password", record)) {
        showTip(tr("modify password fail"));
        return;
    }
    // Cleared only once the new record is stored; a refused change leaves the typed text in place.
    m_oldPassword->clear();
    m_newPassword->clear();
    m_newPassword2->clear();
    showTip(tr("modify password success"));
}

// Adds a line at the end of a log view. With `plain` false the text is red and gets a second line
// break, which leaves a blank line after it.
void MainWindow::appendLog(QTextBrowser* view, const QString& text, bool plain) {
    QTextCursor cursor = view->textCursor();
    // insertPlainText writes at the cursor, which a click into the view may have moved away from
    // the end.
    cursor.movePosition(QTextCursor::End);
    view->setTextCursor(cursor);
    if (plain) {
        view->insertPlainText(text);
    } else {
        view->setTextColor(Qt::red);
        view->insertPlainText(text);
        view->insertPlainText("\n");
    }
    // Back to black, or the next plain line would be red as well.
    view->setTextColor(Qt::black);
    view->insertPlainText("\n");
}

// Refuses to close during a calibration, since the destructor would close the device while it
// still runs. The exit button passes through here too, by way of close().
void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_correcting || m_countingDistortion) {
        QMessageBox::warning(this, tr("Warning"),
                             tr("Device is Running! please wait for the process to end."),
                             QMessageBox::Ok);
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace qarn::fwtool
