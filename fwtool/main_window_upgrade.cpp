// The firmware upgrade of the main window: the local archive, checked and flashed from a private
// copy behind the waiting dialog, and the online flow over the published versions (none).
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "QarnSaneXY.h"
#include "firmware_archive.h"
#include "main_window.h"
#include "qarnbase/path.h"
#include "tool_config.h"
#include "tool_log.h"
#include "update_progress_dialog.h"
#include "upgrade_firmware_dialog.h"

namespace qarn::fwtool {

namespace {

constexpr char kDownloadName[] = "{644759d6-7e4e-47c7-b42e-5105bb2de4a3}";
constexpr LumoUInt kTmpPathBuffer = 512;
constexpr LumoUInt kSuffixBuffer = 64;

QString archiveProblem(ArchiveCheck check) {
    switch (check) {
        case ArchiveCheck::Ok:
            return QString();
        case ArchiveCheck::Unreadable:
            return MainWindow::tr("the file cannot be read");
        case ArchiveCheck::Empty:
            return MainWindow::tr("the file is empty");
        case ArchiveCheck::TooLarge:
            return MainWindow::tr("the file is too large for a firmware archive");
        case ArchiveCheck::NotZip:
            return MainWindow::tr("the file is not a ZIP archive");
        case ArchiveCheck::Cut:
            return MainWindow::tr("the archive is incomplete: its end is missing");
        case ArchiveCheck::NoEntries:
            return MainWindow::tr("the archive holds no files");
        case ArchiveCheck::Damaged:
            return MainWindow::tr("the archive is damaged");
    }
    return QString();
}

QString statusText(uint32_t status) {
    return QString::fromUtf8(sane_qarnsane_strstatus(SANE_Status(status)));
}

}  // namespace

void MainWindow::on_editFilePath_textChanged(const QString& text) {
    m_upgrade->setEnabled(!text.isEmpty() && m_device && m_offer.firmwareUpgrade);
}

void MainWindow::on_btnOpenFilePath_clicked() {
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Open File"), ".", tr("ZIP Files(*.zip *.zip)"));
    if (!path.isEmpty()) m_filePath->setText(path);
}

void MainWindow::on_btnUpgrade_clicked() {
    showOnlineUpgradeSupport();
    upgradeFromArchive(m_filePath->text());
}

uint32_t MainWindow::runUpgrade(const QByteArray& archive) {
    Dialog_upgradeFirmware dialog(m_device, archive, this);
    dialog.exec();
    return dialog.getUpgradeResult();
}

void MainWindow::upgradeFromArchive(const QString& path, UpgradeReport report) {
    if (!m_device || path.isEmpty() || !m_offer.firmwareUpgrade) return;
    // From the question on, the boxes' and the dialog's loops deliver the device events: a
    // removal would close the handle about to be flashed, so they wait until the end.
    m_jobRunning = true;
    upgradeHoldingDeviceEvents(path, report);
    replayHeldDeviceEvents();
}

void MainWindow::upgradeHoldingDeviceEvents(const QString& path, UpgradeReport report) {
    const auto tell = [this, report](const QString& text) {
        if (report == UpgradeReport::DeviceLine)
            m_devInfo->setText(text);
        else
            showPrompt(text);
    };
    const QString question =
        tr("Upgrade the firmware of this device?\nDevice: %1\nFirmware: %2\nFile: %3")
            .arg(m_deviceName, m_firmware.isEmpty() ? tr("do not support") : m_firmware,
                 QDir::toNativeSeparators(path));
    if (QMessageBox::question(this, tr("Prompt"), question, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
        return;
    // Nothing reaches the device before the archive proved whole; the device is flashed from a
    // copy of the very bytes checked.
    const CheckedArchive archive = checkFirmwareArchive(path);
    if (archive.result != ArchiveCheck::Ok) {
        tell(tr("device: %1 upgrade firmware failed: %2")
                 .arg(m_deviceName, archiveProblem(archive.result)));
        return;
    }
    const QByteArray copy = writePrivateCopy(archive.bytes);
    if (copy.isEmpty()) {
        tell(tr("device: %1 upgrade firmware failed: %2")
                 .arg(m_deviceName, tr("the archive could not be copied")));
        return;
    }
    const uint32_t status = runUpgrade(FwToolUtf8ToAnsi(copy));
    LumoBase_DeleteFile(copy.constData());
    if (status == 0) {
        tell(tr("device: %1 upgrade firmware success").arg(m_deviceName));
    } else if (status == SANE_STATUS_INVAL) {
        // The archive proved whole here; the driver found nothing in it for this board.
        toolLog(QStringLiteral("upgrade of %1 refused: the archive is for another device")
                    .arg(m_deviceName));
        tell(tr("device: %1 upgrade firmware failed: %2")
                 .arg(m_deviceName, tr("the archive is not for this device")));
    } else {
        toolLog(QStringLiteral("upgrade of %1 failed: %2").arg(m_deviceName).arg(status));
        tell(report == UpgradeReport::DeviceLine
                 ? tr("device: %1 upgrade firmware failed, io error").arg(m_deviceName)
                 : tr("device: %1 upgrade firmware failed: %2")
                       .arg(m_deviceName, statusText(status)));
    }
}

void MainWindow::replayHeldDeviceEvents() {
    m_jobRunning = false;
    const QList<HeldDeviceEvent> held = std::move(m_heldEvents);
    m_heldEvents.clear();
    for (const HeldDeviceEvent& e : held) {
        if (e.arrived)
            on_sane_dev_arrive(e.name, e.opened);
        else
            on_sane_dev_remove(e.name);
    }
}

void MainWindow::on_btnGetVersionList_clicked() {
    m_versions.clear();
    m_versionList->clear();
    m_versions = publishedFirmwareVersions(m_firmwareClass);
    for (const FirmwareVersion& v : m_versions)
        m_versionList->addItem(QString::fromUtf8(v.version));
    if (m_versions.isEmpty()) showTip(tr("no version available"));
}

void MainWindow::on_comboVersionList_currentIndexChanged(int index) {
    m_download->setEnabled(index != -1 && m_offer.firmwareUpgrade);
}

void MainWindow::on_btnDownloadUpgrade_clicked() {
    const int index = m_versionList->currentIndex();
    if (!m_device || index < 0 || index >= m_versions.size()) return;
    // A new attempt: the end of an earlier one no longer stands in the device line.
    showOnlineUpgradeSupport();
    const FirmwareVersion entry = m_versions.at(index);
    if (!(m_firmware.toUtf8() < entry.version)) {
        showTip(tr("the selected firmware is not newer than the current version"));
        return;
    }
    char folder[kTmpPathBuffer] = {};
    LumoBase_GetTmpPath(folder, sizeof folder);
    LumoBase_CreateDir(folder);
    char suffix[kSuffixBuffer] = {};
    LumoBase_GetFileSuffix(entry.address.constData(), suffix, sizeof suffix);
    const QString file = QString::fromUtf8(FwToolAnsiToUtf8(folder)) + kDownloadName + "." +
                         QString::fromUtf8(FwToolAnsiToUtf8(suffix));
    const QByteArray cached = fileMd5(file);
    if (!cached.isEmpty() && cached == entry.md5) {
        upgradeFromArchive(file, UpgradeReport::DeviceLine);
    } else {
        Dialog_updateProgress progress(nullptr, entry.address, FwToolUtf8ToAnsi(file.toUtf8()),
                                       this);
        if (progress.exec() == QDialog::Accepted) {
            if (fileMd5(file) == entry.md5 && !entry.md5.isEmpty())
                upgradeFromArchive(file);
            else
                showTip(tr("download firmware fail"));
        }
    }
    LumoBase_DeleteFile(FwToolUtf8ToAnsi(file.toUtf8()).constData());
}

}  // namespace qarn::fwtool
