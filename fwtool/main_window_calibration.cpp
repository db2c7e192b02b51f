// The flat-field correction and the distortion commands of the main window, and the end of
// their scans as the device reports it.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>

#include "QarnSaneXY.h"
#include "main_window.h"
#include "tool_log.h"
#include "tool_settings.h"

namespace qarn::fwtool {

namespace {

// Runs the flat-field correction and the distortion read, set and count through control calls on
// the one open device. Reading and setting a factor are over when their call returns, but a
// correction or a count only starts there, and its end comes later through on_scan_finish. Between
// the two, m_correcting and m_countingDistortion record what is pending, and one shared clock
// limits the wait. A job whose end does not come is closed by abandonCalibration. A count also
// replaces the device's factor while it runs, so the earlier one is kept and put back on failure.
constexpr unsigned kIoDistortionTest = 0xC0DE138;
constexpr unsigned kIoDistortionResult = 0xC0DE139;
constexpr unsigned kIoSetDistortion = 0xC0DE13A;
constexpr unsigned kIoGetDistortion = 0xC0DE13B;
constexpr unsigned kIoAutoFlat = 0xC0DE13E;
constexpr unsigned kIoTestColourMode = 0xC0DE13F;
constexpr unsigned kIoTestResolution = 0xC0DE140;

// The driver's own option texts of the two colour modes, never translated.
const char kColourText[] = "24位彩色";
const char kGreyText[] = "256级灰度";

// The leading colon makes this a Qt resource path, so the sheet comes out of the program itself
// and not from the disk.
const char kTestSheet[] = ":images/image_rsc/distortion/testPaper.jpg";

QString statusText(int status) {
    return QString::fromUtf8(sane_qarnsane_strstatus(SANE_Status(status)));
}

}  // namespace

// Sends the chosen mode and resolution ahead of a distortion command. It does not test m_device,
// so callers must have done so. Index 0 sends the colour text; any other index, even -1 for no
// selection, sends the grey one.
void MainWindow::applyScanSettings() {
    QByteArray mode(m_colourMode->currentIndex() == 0 ? kColourText : kGreyText);
    // The length counts bytes, not characters, and leaves out the terminating zero: in UTF-8 the
    // colour text has 8 characters but 2 + 3 * 3 = 11 bytes.
    unsigned int length = unsigned(mode.size());
    sane_qarnsane_io_control(m_device, kIoTestColourMode, mode.data(), &length);
    int32_t dpi = m_dpi->currentText().toInt();
    length = sizeof dpi;
    sane_qarnsane_io_control(m_device, kIoTestResolution, &dpi, &length);
}

// The setting is in seconds and QTimer takes milliseconds, so 90 becomes 90000. Starting a timer
// that already runs begins its interval anew.
void MainWindow::startCalibrationClock() {
    m_calibrationClock->start(calibrationTimeoutSeconds() * 1000);
}

void MainWindow::on_pushButton_correct_clicked() {
    if (!m_device) return;
    if (QMessageBox::information(
            this, tr("Prompt"),
            tr("Please confirm that the device has correctly placed the calibration paper!"),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    m_flatLog->clear();
    // Set before the command goes out, so that an end reported while the call is still running
    // already finds the correction marked as pending.
    m_correcting = true;
    int32_t colour = m_colourCorrect->isChecked() ? 1 : 0;
    unsigned int length = sizeof colour;
    const int status = sane_qarnsane_io_control(m_device, kIoAutoFlat, &colour, &length);
    if (status == SANE_STATUS_GOOD) {
        // Both controls stay disabled after this slot returns; on_scan_finish or
        // abandonCalibration enables them again.
        m_correct->setEnabled(false);
        m_colourCorrect->setEnabled(false);
        m_correctState->setText(tr("correcting..."));
        startCalibrationClock();
        return;
    }
    // A refused command brings no end event, so the mark is taken back here and the clock is not
    // started.
    m_correcting = false;
    if (status == SANE_STATUS_UNSUPPORTED) {
        showPrompt(tr("do not support"));
        m_correctState->setText(tr("do not support"));
    } else {
        showPrompt(statusText(status));
    }
}

void MainWindow::on_correctInfo(const QString& info) { appendLog(m_flatLog, info, true); }

void MainWindow::on_pushButton_getDistortion_clicked() {
    if (!m_device) return;
    // Cleared first so that a failed read leaves the field empty; the set command takes its value
    // from this same field and does nothing when it is empty.
    m_getValue->clear();
    applyScanSettings();
    DistortionFactor factor = 1;
    unsigned int length = sizeof factor;
    const int status = sane_qarnsane_io_control(m_device, kIoGetDistortion, &factor, &length);
    if (status == SANE_STATUS_GOOD) {
        const QString text = formatDistortionFactor(factor);
        appendLog(m_distortionLog, tr("Get distortion succeed: %1").arg(text), true);
        m_getValue->setText(text);
    } else if (status == SANE_STATUS_UNSUPPORTED) {
        appendLog(m_distortionLog, tr("do not support"), false);
        showPrompt(tr("do not support"));
    } else {
        appendLog(m_distortionLog, tr("Get distortion failed"), false);
        showPrompt(tr("Get failed"));
    }
}

void MainWindow::on_pushButton_setDistortion_clicked() {
    if (!m_device) return;
    const QString text = m_getValue->text();
    if (text.isEmpty()) return;
    // A factor of 0 or a non-number would spoil every later scan: only real factors are sent.
    DistortionFactor factor = 0;
    // Parsed before anything is sent: a text such as "abc" leaves the device's mode, resolution
    // and factor as they were.
    if (!parseDistortionFactor(text, factor)) {
        appendLog(m_distortionLog, tr("The distortion value must be a number above 0."), false);
        showPrompt(tr("The distortion value must be a number above 0."));
        return;
    }
    applyScanSettings();
    unsigned int length = sizeof factor;
    const int status = sane_qarnsane_io_control(m_device, kIoSetDistortion, &factor, &length);
    if (status == SANE_STATUS_GOOD) {
        appendLog(m_distortionLog, tr("Set succeed"), true);
    } else if (status == SANE_STATUS_UNSUPPORTED) {
        appendLog(m_distortionLog, tr("do not support"), false);
        showPrompt(tr("do not support"));
    } else {
        appendLog(m_distortionLog, tr("Set failed"), true);
        showPrompt(tr("Set failed"));
    }
}

// Starts a count in a fixed order: settings, reading the present factor, setting 1.0, then the
// test scan. The result is fetched in on_scan_finish once that scan has ended.
void MainWindow::on_pushButton_countDistortion_clicked() {
    if (!m_device) return;
    m_countValue->clear();
    applyScanSettings();
    // The count measures with the factor 1.0 in place; the factor in place now goes back
    // when the count fails, so it is read first.
    DistortionFactor before = 1;
    unsigned int length = sizeof before;
    const int read = sane_qarnsane_io_control(m_device, kIoGetDistortion, &before, &length);
    // Nothing has been replaced yet at this point, so the slot can return without finishCount and
    // without restoring a factor.
    if (read != SANE_STATUS_GOOD) {
        appendLog(m_distortionLog, tr("Count distortion failed"), false);
        appendLog(m_distortionLog, statusText(read), true);
        showPrompt(tr("Count distortion failed"));
        return;
    }
    // From here on a failure has to go through finishCount(false, 0), which puts this factor back.
    // With 1.02 in the device, the count runs at 1.0 and a failed one sends 1.02 again.
    m_factorBeforeCount = before;
    m_haveFactorBeforeCount = true;
    m_countingDistortion = true;
    appendLog(m_distortionLog,
              tr("Color mode: %1, Dpi: %2").arg(m_colourMode->currentText(), m_dpi->currentText()),
              true);
    DistortionFactor neutral = 1;
    length = sizeof neutral;
    sane_qarnsane_io_control(m_device, kIoSetDistortion, &neutral, &length);
    uint32_t test = 1;
    length = sizeof test;
    const int started = sane_qarnsane_io_control(m_device, kIoDistortionTest, &test, &length);
    if (started != SANE_STATUS_GOOD) {
        // No scan runs, so no end will come.
        finishCount(false, 0);
        appendLog(m_distortionLog, statusText(started), true);
        showPrompt(tr("Count distortion failed"));
        return;
    }
    startCalibrationClock();
}

// Closes a count either way. On failure `factor` is ignored and the earlier one restored; on
// success the remembered factor is dropped and the measured one is only displayed, not sent to the
// device.
void MainWindow::finishCount(bool ok, double factor) {
    m_countingDistortion = false;
    if (!ok) {
        appendLog(m_distortionLog, tr("Count distortion failed"), false);
        restoreFactorAfterCount();
        return;
    }
    m_haveFactorBeforeCount = false;
    const QString text = formatDistortionFactor(factor);
    appendLog(m_distortionLog, tr("Count distortion succeed: %1").arg(text), true);
    m_countValue->setText(text);
}

void MainWindow::restoreFactorAfterCount() {
    if (!m_haveFactorBeforeCount) return;
    // Cleared before the attempt, so one count leads to at most one restore, even if that restore
    // fails.
    m_haveFactorBeforeCount = false;
    DistortionFactor factor = m_factorBeforeCount;
    // Stands as the result when no device is open, so that case is reported and logged like a
    // failed command.
    int status = SANE_STATUS_IO_ERROR;
    if (m_device) {
        applyScanSettings();
        unsigned int length = sizeof factor;
        status = sane_qarnsane_io_control(m_device, kIoSetDistortion, &factor, &length);
    }
    const QString text = formatDistortionFactor(factor);
    if (status == SANE_STATUS_GOOD) {
        appendLog(m_distortionLog, tr("The distortion value %1 is back in place.").arg(text), true);
    } else {
        appendLog(
            m_distortionLog,
            tr("The distortion value %1 could not be put back: %2").arg(text, statusText(status)),
            false);
        toolLog(QStringLiteral("the distortion value %1 could not be put back: %2")
                    .arg(text)
                    .arg(status));
    }
}

// Takes the end of any scan, sorted by scanEndOf. Apart from a count without a usable result,
// which returns early, every case runs on into the common ending that clears both marks, stops the
// clock and enables the controls.
void MainWindow::on_scan_finish(const QString& info, unsigned status) {
    switch (scanEndOf(status)) {
        case ScanEnd::Finished:
            if (m_countingDistortion) {
                DistortionRecord record{};
                unsigned int length = unsigned(record.size());
                // The device may have been closed before this end is handled; the count then fails
                // as on a read error instead of passing a null handle.
                const int read = m_device ? sane_qarnsane_io_control(m_device, kIoDistortionResult,
                                                                     record.data(), &length)
                                          : SANE_STATUS_IO_ERROR;
                const DistortionCount count =
                    read == SANE_STATUS_GOOD ? distortionCountOf(record) : DistortionCount{};
                if (!count.ok) {
                    finishCount(false, 0);
                    // This path returns before the common ending, so it stops the clock itself,
                    // unless a correction is still waiting on it.
                    if (!m_correcting) m_calibrationClock->stop();
                    showPrompt(tr("Count distortion failed"));
                    return;
                }
                finishCount(true, count.factor);
            }
            break;
        case ScanEnd::FlatFieldFinished:
            m_correctState->setText(tr("Have already corrected"));
            break;
        case ScanEnd::DeviceGone:
            // This end and the device's departure come on threads of their own, in either
            // order: the calibration ends the same way whichever comes first.
            abandonCalibration(tr("The device was closed before the calibration ended."));
            showPrompt(info);
            break;
        case ScanEnd::Failed:
            if (m_countingDistortion) finishCount(false, 0);
            if (m_correcting) m_correctState->setText(info);
            showPrompt(info);
            break;
    }
    m_correcting = false;
    m_countingDistortion = false;
    m_calibrationClock->stop();
    // Needs both the permission and an open device: after a departure the controls stay disabled
    // although the calibration is over.
    m_correct->setEnabled(m_calibrationAllowed && m_device);
    m_colourCorrect->setEnabled(m_calibrationAllowed && m_device);
}

void MainWindow::abandonCalibration(const QString& reason) {
    m_calibrationClock->stop();
    if (m_countingDistortion) {
        // Logged ahead of finishCount, so the log gives the reason first, then the failure, then
        // what became of the old factor.
        appendLog(m_distortionLog, reason, false);
        finishCount(false, 0);
    }
    if (m_correcting) {
        appendLog(m_flatLog, reason, false);
        m_correctState->setText(tr("Have not corrected"));
    }
    m_correcting = false;
    m_countingDistortion = false;
    m_correct->setEnabled(m_calibrationAllowed && m_device);
    m_colourCorrect->setEnabled(m_calibrationAllowed && m_device);
    statusBar()->showMessage(reason);
    toolLog(QStringLiteral("calibration ended without its end event: %1").arg(reason));
}

void MainWindow::onCalibrationTimedOut() {
    // A timeout that is handled after the job has already ended must not report that job as
    // abandoned.
    if (!m_correcting && !m_countingDistortion) return;
    abandonCalibration(tr("The calibration did not end in time."));
}

void MainWindow::on_pushButton_exportTestPaper_clicked() {
    const QString target =
        QFileDialog::getSaveFileName(this, tr("Export special test paper"), ".", tr("jpg(*.jpg)"));
    if (target.isEmpty()) return;
    // The save dialog has asked before an existing file is replaced; the new file takes its
    // place whole, or not at all.
    QFile sheet(kTestSheet);
    QSaveFile out(target);
    // The order matters: commit is reached only when the sheet was opened and written in full. If
    // an earlier step fails, QSaveFile discards its temporary data and a file already at the
    // target keeps its content.
    const bool copied = sheet.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly) &&
                        out.write(sheet.readAll()) == sheet.size() && out.commit();
    if (!copied) {
        const QString why = out.errorString().isEmpty() ? sheet.errorString() : out.errorString();
        showPrompt(tr("Export test paper failed: %1").arg(why));
    }
}

}  // namespace qarn::fwtool
