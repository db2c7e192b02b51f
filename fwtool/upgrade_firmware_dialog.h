// The waiting dialog of a firmware upgrade: the upgrade io control runs on its worker thread
// from construction; the dialog ends when the call returns and cannot be closed before.
#ifndef QARN_FWTOOL_UPGRADE_FIRMWARE_DIALOG_H
#define QARN_FWTOOL_UPGRADE_FIRMWARE_DIALOG_H

#include <QByteArray>
#include <QDialog>
#include <atomic>
#include <cstdint>

#include "qarnbase/thread.h"

class QLabel;

namespace qarn::fwtool {

class Dialog_upgradeFirmware : public QDialog {
    Q_OBJECT
public:
    // `archivePath`: the archive's path as the driver takes it (NUL-terminated when passed).
    Dialog_upgradeFirmware(void* device, const QByteArray& archivePath, QWidget* parent = nullptr);
    ~Dialog_upgradeFirmware() override;

    // The access layer's status of the upgrade once the dialog has ended: 0 success.
    uint32_t getUpgradeResult() const { return m_status; }
    bool running() const { return m_running; }

signals:
    void finish();

private slots:
    void on_finish();

protected:
    // Escape and closing do nothing while the upgrade runs.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    static void work(LumoThread thread, void* param);

    void* m_device;
    QByteArray m_path;
    std::atomic<uint32_t> m_status{1};
    std::atomic<bool> m_running{true};
    LumoThread m_worker = nullptr;
    QLabel* m_text = nullptr;
};

}  // namespace qarn::fwtool

#endif
