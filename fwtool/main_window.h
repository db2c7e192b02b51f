// The tool's main window: the device list fed by the access layer's arrival and removal
// events, one open device at a time, its information and counters, and the password change.
#ifndef QARN_FWTOOL_MAIN_WINDOW_H
#define QARN_FWTOOL_MAIN_WINDOW_H

#include <QMainWindow>
#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextBrowser;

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
    void scan_finish(const QString& info);

private slots:
    void on_sane_dev_arrive(const QString& devName, bool opened);
    void on_sane_dev_remove(const QString& devName);
    void on_correctInfo(const QString& info);
    void on_scan_finish(const QString& info);
    void on_btnExit_clicked();
    void on_comboDevList_currentIndexChanged(int index);
    void on_btnClearRollCount_clicked();
    void on_btnModifyPassword_clicked();
    void on_pushButton_restoreSettings_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildForm();
    void disableDeviceControls();
    void readDeviceInfo();
    QString readIoText(unsigned int code);
    QString readOptionText(int option);
    void showTip(const QString& text);
    static void appendLog(QTextBrowser* view, const QString& text, bool plain);

    uint32_t m_codePage;
    void* m_device = nullptr;
    QString m_deviceName, m_firmware, m_serial;
    bool m_correcting = false;
    bool m_countingDistortion = false;
    bool m_layerStarted = false;

    QComboBox* m_devList = nullptr;
    QLabel* m_deviceError = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLabel *m_sn = nullptr, *m_fw = nullptr, *m_roller = nullptr, *m_scans = nullptr;
    QLabel *m_motor = nullptr, *m_cpu = nullptr, *m_correctState = nullptr, *m_devInfo = nullptr;
    QTextBrowser *m_flatLog = nullptr, *m_distortionLog = nullptr;
    QLineEdit *m_filePath = nullptr, *m_oldPassword = nullptr, *m_newPassword = nullptr,
              *m_newPassword2 = nullptr;
    QList<QWidget*> m_deviceControls;
    QPushButton *m_clearRoller = nullptr, *m_restore = nullptr, *m_openFile = nullptr;
};

}  // namespace qarn::fwtool

#endif
