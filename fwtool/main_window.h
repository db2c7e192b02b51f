// The tool's main window: the device list fed by the access layer's arrival and removal
// events, one open device at a time, its information and counters, and the password change.
#ifndef QARN_FWTOOL_MAIN_WINDOW_H
#define QARN_FWTOOL_MAIN_WINDOW_H

#include <QList>
#include <QMainWindow>
#include <array>
#include <cstdint>

#include "calibration_values.h"
#include "family_offer.h"
#include "firmware_versions.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QTimer;

namespace qarn::fwtool {

// The 16-byte start record of the access layer: reserved 0, the callback's parameter at byte 4,
// the code page at byte 12.
std::array<unsigned char, 16> accessStartRecord(void* param, uint32_t codePage);

// The access layer's status for a device that another process holds.
constexpr int kStatusHeldElsewhere = 275;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(uint32_t codePage, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The access layer's event callback; it only copies the event's text and emits.
    static int FwToolSaneEventCallback(void* handle, unsigned int code, void* data,
                                       unsigned int* length, void* param);

signals:
    void sane_dev_arrive(const QString& devName, bool opened);
    void sane_dev_remove(const QString& devName);
    void correctInfo(const QString& info);
    // `status`: the driver's status of the scan's end; `info`: its text in the driver's language.
    void scan_finish(const QString& info, unsigned status);

private slots:
    void on_sane_dev_arrive(const QString& devName, bool opened);
    void on_sane_dev_remove(const QString& devName);
    void on_correctInfo(const QString& info);
    void on_scan_finish(const QString& info, unsigned status);
    void on_btnExit_clicked();
    void on_comboDevList_currentIndexChanged(int index);
    void on_btnGetVersionList_clicked();
    void on_comboVersionList_currentIndexChanged(int index);
    void on_editFilePath_textChanged(const QString& text);
    void on_btnOpenFilePath_clicked();
    void on_btnDownloadUpgrade_clicked();
    void on_btnUpgrade_clicked();
    void on_btnClearRollCount_clicked();
    void on_btnModifyPassword_clicked();
    void on_pushButton_getDistortion_clicked();
    void on_pushButton_setDistortion_clicked();
    void on_pushButton_correct_clicked();
    void on_pushButton_exportTestPaper_clicked();
    void on_pushButton_countDistortion_clicked();
    void on_pushButton_restoreSettings_clicked();
    void onCalibrationTimedOut();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildForm();
    void disableDeviceControls();
    void readDeviceInfo();
    QString readIoText(unsigned int code);
    QString readOptionText(int option);
    void showTip(const QString& text);
    void showPrompt(const QString& text);
    void fillDpiList();
    void enableCalibration(bool allowed);
    // The upgrade and restore controls as far as the device's family offers them; what it does
    // not offer is disabled with the reason as tool tip.
    void offerWhatTheFamilySupports();
    // The upgrade tab's device line as a new attempt finds it: whether the online upgrade is
    // offered, no earlier attempt's end.
    void showOnlineUpgradeSupport();
    static void appendLog(QTextBrowser* view, const QString& text, bool plain);

    // Calibration (main_window_calibration.cpp).
    void applyScanSettings();
    void startCalibrationClock();
    // Ends a running calibration that will not report its end: flags cleared, controls back,
    // `reason` logged and shown.
    void abandonCalibration(const QString& reason);
    void finishCount(bool ok, double factor);
    void restoreFactorAfterCount();

    // Upgrade (main_window_upgrade.cpp).
    // Runs the waiting dialog over `archive`; the upgrade status.
    uint32_t runUpgrade(const QByteArray& archive);
    // Confirms, checks and flashes the archive with device-list changes held until the end.
    // Where an upgrade tells its end: message boxes, or the device line of the upgrade tab.
    enum class UpgradeReport { Boxes, DeviceLine };
    void upgradeFromArchive(const QString& path, UpgradeReport report = UpgradeReport::Boxes);
    void upgradeHoldingDeviceEvents(const QString& path, UpgradeReport report);
    void replayHeldDeviceEvents();

    uint32_t m_codePage;
    void* m_device = nullptr;
    QString m_deviceName, m_firmware, m_serial;
    QString m_firmwareClass;
    FamilyOffer m_offer;
    bool m_correcting = false;
    bool m_countingDistortion = false;
    bool m_layerStarted = false;
    bool m_calibrationAllowed = false;
    bool m_haveFactorBeforeCount = false;
    DistortionFactor m_factorBeforeCount = 1;
    QTimer* m_calibrationClock = nullptr;

    // Device arrivals and removals that came while a job ran, replayed once it has ended.
    struct HeldDeviceEvent {
        bool arrived;
        QString name;
        bool opened;
    };
    bool m_jobRunning = false;
    QList<HeldDeviceEvent> m_heldEvents;
    QList<FirmwareVersion> m_versions;

    QComboBox* m_devList = nullptr;
    QLabel* m_deviceError = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLabel *m_sn = nullptr, *m_fw = nullptr, *m_roller = nullptr, *m_scans = nullptr;
    QLabel *m_motor = nullptr, *m_cpu = nullptr, *m_correctState = nullptr, *m_devInfo = nullptr;
    QTextBrowser *m_flatLog = nullptr, *m_distortionLog = nullptr;
    QLineEdit *m_filePath = nullptr, *m_oldPassword = nullptr, *m_newPassword = nullptr,
              *m_newPassword2 = nullptr;
    QList<QWidget*> m_deviceControls;
    QList<QWidget*> m_calibrationControls;
    QPushButton *m_clearRoller = nullptr, *m_restore = nullptr, *m_openFile = nullptr;
    QPushButton *m_correct = nullptr, *m_getDistortion = nullptr, *m_setDistortion = nullptr,
                *m_count = nullptr, *m_getVersions = nullptr, *m_download = nullptr,
                *m_upgrade = nullptr;
    QCheckBox* m_colourCorrect = nullptr;
    QComboBox *m_colourMode = nullptr, *m_dpi = nullptr, *m_versionList = nullptr;
    QLineEdit *m_getValue = nullptr, *m_countValue = nullptr;
};

}  // namespace qarn::fwtool

#endif
