// The local firmware upgrade against the real access layer and the simulated families: the
// archive is confirmed and checked before any device sees it, the waiting dialog cannot be
// escaped, a refusal shows the driver's text, and a device leaving mid-upgrade ends it cleanly.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "QarnSaneXY.h"
#include "firmware_class.h"
#include "firmware_versions.h"
#include "main_window.h"
#include "qarnbase/path.h"
#include "support/tool_test_env.h"
#include "tool_config.h"
#include "tool_startup.h"
#include "update_progress_dialog.h"
#include "upgrade_firmware_dialog.h"

using namespace qarn::fwtool;

namespace {

template <class W>
W* child(QWidget& w, const char* name) {
    W* c = w.findChild<W*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Watches for the waiting dialog: whether one opened, and whether Escape and a close request
// left it open while it ran.
class WaitingDialogWatch {
public:
    WaitingDialogWatch() {
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* d = qobject_cast<Dialog_upgradeFirmware*>(QApplication::activeModalWidget());
            if (!d) return;
            seen = true;
            if (!d->running() || pressed) return;
            pressed = true;
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(d, &escape);
            d->close();
            survivedEscape = d->isVisible() && d->result() == 0;
        });
        timer_.start();
    }
    bool seen = false, pressed = false, survivedEscape = false;

private:
    QTimer timer_;
};

}  // namespace

class Upgrade : public ::testing::Test {
protected:
    void SetUp() override {
        test::useFreshFolders();
        folder_ = QString::fromUtf8(qgetenv("XDG_CONFIG_HOME"));
    }
    // Opens the window on the simulated device and puts `archive` into the path field.
    void open(MainWindow& window, const QString& archive) {
        ASSERT_TRUE(test::waitFor(
            [&] { return child<QPushButton>(window, "btnOpenFilePath")->isEnabled(); }));
        EXPECT_FALSE(child<QPushButton>(window, "btnUpgrade")->isEnabled());
        // What the open-file dialog puts there.
        child<QLineEdit>(window, "editFilePath")->setText(archive);
        EXPECT_EQ(child<QLineEdit>(window, "editFilePath")->text(), archive);
        EXPECT_TRUE(child<QPushButton>(window, "btnUpgrade")->isEnabled());
    }
    QString zipFor(const char* entry) {
        const QString path = folder_ + "/firmware.zip";
        EXPECT_TRUE(test::writeZip(path, {{entry, QByteArray(3000, 'u')}}));
        return path;
    }
    QString folder_;
    Translators english = installTranslators(languageChoice("english"));
};

TEST_F(Upgrade, AZipArchiveUpgradesEachFamily) {
    const struct {
        const char* device;
        const char* entry;
    } cases[] = {{"t81:t81", "t81a_firmware.bin"},
                 {"t74:t74", "t74_firmware.bin"},
                 {"t86:t86", "t86d_firmware.bin"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        test::useFreshFolders();
        folder_ = QString::fromUtf8(qgetenv("XDG_CONFIG_HOME"));
        test::Simulator sim(c.device);
        ASSERT_TRUE(sim.plugged());
        MainWindow window(20127);
        open(window, zipFor(c.entry));
        test::MessageBoxAnswerer answerer;
        answerer.answerWith(QMessageBox::Yes);
        WaitingDialogWatch watch;
        child<QPushButton>(window, "btnUpgrade")->click();
        const QStringList texts = answerer.texts().split('\n', Qt::SkipEmptyParts);
        ASSERT_GE(texts.size(), 2) << answerer.texts().toStdString();
        EXPECT_TRUE(answerer.texts().contains("firmware.zip"));
        EXPECT_TRUE(texts.last().endsWith("Firmware upgrade successful"))
            << texts.last().toStdString();
        EXPECT_TRUE(watch.seen);
        EXPECT_TRUE(watch.survivedEscape);
    }
}

TEST_F(Upgrade, AFailedUpgradeShowsTheDriversText) {
    // The board refuses the upgrade, or the archive holds nothing the board can take: the
    // failure text carries what the driver said.
    const struct {
        const char* device;
        const char* entry;
    } cases[] = {{"t81:t81,upgrade=refuse", "t81a_firmware.bin"}, {"t81:t81", "someone_else.bin"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        test::useFreshFolders();
        folder_ = QString::fromUtf8(qgetenv("XDG_CONFIG_HOME"));
        test::Simulator sim(c.device);
        ASSERT_TRUE(sim.plugged());
        MainWindow window(20127);
        open(window, zipFor(c.entry));
        test::MessageBoxAnswerer answerer;
        answerer.answerWith(QMessageBox::Yes);
        child<QPushButton>(window, "btnUpgrade")->click();
        const QString last = answerer.texts().split('\n', Qt::SkipEmptyParts).last();
        EXPECT_TRUE(last.contains("Firmware upgrade failed: ")) << last.toStdString();
        EXPECT_FALSE(last.endsWith("failed: ")) << last.toStdString();
    }
}

// An archive for another board is refused by the family before any of it is sent, and the
// technician reads that it is not for this device, not of an input/output fault.
TEST_F(Upgrade, AnArchiveForAnotherBoardIsRefusedOnEachFamily) {
    const struct {
        const char* device;
        const char* entry;
    } cases[] = {{"t81:t81", "t74_firmware.bin"},
                 {"t81:t81", "someone_else.bin"},
                 {"t74:t74", "t81a_firmware.bin"},
                 {"t86:t86", "t74_firmware.bin"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.entry);
        test::useFreshFolders();
        folder_ = QString::fromUtf8(qgetenv("XDG_CONFIG_HOME"));
        test::Simulator sim(c.device);
        ASSERT_TRUE(sim.plugged());
        MainWindow window(20127);
        open(window, zipFor(c.entry));
        test::MessageBoxAnswerer answerer;
        answerer.answerWith(QMessageBox::Yes);
        child<QPushButton>(window, "btnUpgrade")->click();
        const QString last = answerer.texts().split('\n', Qt::SkipEmptyParts).last();
        EXPECT_TRUE(last.endsWith("Firmware upgrade failed: the archive is not for this device"))
            << last.toStdString();
        if (QString(c.device).startsWith("t81")) {
            EXPECT_EQ(sim.command("send t81 upgrades"), "ok announced=0 bytes=0");
        }
    }
}

// Each archive refused before the device is touched is refused for its own reason.
TEST_F(Upgrade, ARefusedArchiveNamesItsReason) {
    test::Simulator sim("t81:t81");
    ASSERT_TRUE(sim.plugged());
    const QString whole = zipFor("t81a_firmware.bin");
    QFile wholeFile(whole);
    ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
    const QByteArray good = wholeFile.readAll();
    wholeFile.close();
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"cut.zip", good.left(good.size() / 2), "the archive is incomplete: its end is missing"},
        {"no-files.zip", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'),
         "the archive holds no files"},
        {"text.zip", "release notes, not an archive", "the file is not a ZIP archive"},
        {"empty.zip", QByteArray(), "the file is empty"},
    };
    MainWindow window(20127);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder_ + "/" + c.name;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        child<QLineEdit>(window, "editFilePath")->clear();
        open(window, path);
        test::MessageBoxAnswerer answerer;
        answerer.answerWith(QMessageBox::Yes);
        WaitingDialogWatch watch;
        child<QPushButton>(window, "btnUpgrade")->click();
        EXPECT_FALSE(watch.seen);
        const QString last = answerer.texts().split('\n', Qt::SkipEmptyParts).last();
        EXPECT_TRUE(last.endsWith(QString("Firmware upgrade failed: ") + c.reason))
            << last.toStdString();
    }
    EXPECT_EQ(sim.command("send t81 upgrades"), "ok announced=0 bytes=0");
}

TEST_F(Upgrade, ACorruptArchiveNeverReachesTheDevice) {
    test::Simulator sim("t81:t81");
    ASSERT_TRUE(sim.plugged());
    MainWindow window(20127);
    const QString path = zipFor("t81a_firmware.bin");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        bytes[bytes.indexOf(QByteArray(8, 'u')) + 3] = 'x';
        f.seek(0);
        f.write(bytes);
    }
    open(window, path);
    test::MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::Yes);
    WaitingDialogWatch watch;
    child<QPushButton>(window, "btnUpgrade")->click();
    EXPECT_FALSE(watch.seen);
    EXPECT_TRUE(answerer.texts().contains("Firmware upgrade failed: the archive is damaged"))
        << answerer.texts().toStdString();
}

TEST_F(Upgrade, NoToTheQuestionTouchesNothing) {
    test::Simulator sim("t81:t81");
    ASSERT_TRUE(sim.plugged());
    MainWindow window(20127);
    open(window, zipFor("t81a_firmware.bin"));
    test::MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::No);
    WaitingDialogWatch watch;
    child<QPushButton>(window, "btnUpgrade")->click();
    EXPECT_FALSE(watch.seen);
    // The question alone: no report of an upgrade follows.
    EXPECT_TRUE(answerer.texts().startsWith("Upgrade the firmware of this device?"));
    EXPECT_FALSE(answerer.texts().contains("Firmware upgrade")) << answerer.texts().toStdString();
}

// A device that leaves before it confirmed the upgrade is not reported upgraded: the t81 leaves
// with the first chunk, the t86 when told to apply the package.
TEST_F(Upgrade, ADeviceLeavingMidUpgradeEndsItCleanly) {
    const struct {
        const char* device;
        const char* entry;
    } cases[] = {{"t81:t81,upgrade=vanish", "t81a_firmware.bin"},
                 {"t86:t86,upgrade=restart", "t86d_firmware.bin"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        test::useFreshFolders();
        folder_ = QString::fromUtf8(qgetenv("XDG_CONFIG_HOME"));
        test::Simulator sim(c.device);
        ASSERT_TRUE(sim.plugged());
        MainWindow window(20127);
        open(window, zipFor(c.entry));
        test::MessageBoxAnswerer answerer;
        answerer.answerWith(QMessageBox::Yes);
        child<QPushButton>(window, "btnUpgrade")->click();
        const QString last = answerer.texts().split('\n', Qt::SkipEmptyParts).last();
        EXPECT_TRUE(last.contains("Firmware upgrade failed: ")) << last.toStdString();
        // The removal held during the upgrade is applied afterwards.
        ASSERT_TRUE(test::waitFor([&] {
            return child<QLabel>(window, "label_deviceError")->text() == "No device opened";
        }));
        EXPECT_EQ(child<QComboBox>(window, "comboDevList")->count(), 0);
        EXPECT_FALSE(child<QPushButton>(window, "btnUpgrade")->isEnabled());
    }
}

TEST_F(Upgrade, ChangingTheDeviceClearsThePath) {
    test::Simulator sim("t81:t81");
    ASSERT_TRUE(sim.plugged());
    MainWindow window(20127);
    open(window, zipFor("t81a_firmware.bin"));
    auto* list = child<QComboBox>(window, "comboDevList");
    list->setCurrentIndex(-1);
    list->setCurrentIndex(0);
    ASSERT_TRUE(
        test::waitFor([&] { return child<QPushButton>(window, "btnOpenFilePath")->isEnabled(); }));
    EXPECT_TRUE(child<QLineEdit>(window, "editFilePath")->text().isEmpty());
    EXPECT_FALSE(child<QPushButton>(window, "btnUpgrade")->isEnabled());
}

TEST_F(Upgrade, DeviceListChangesWaitUntilTheUpgradeEnds) {
    test::Simulator sim("t81:t81");
    ASSERT_TRUE(sim.plugged());
    MainWindow window(20127);
    open(window, zipFor("t81a_firmware.bin"));
    auto* list = child<QComboBox>(window, "comboDevList");
    // The device leaves while the question is open; the list keeps it until the upgrade ended.
    int listedWhileAsked = -1;
    bool busy = false;
    QString texts;
    QTimer boxes;
    boxes.setInterval(20);
    QObject::connect(&boxes, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || busy) return;
        busy = true;
        texts += box->text() + "\n";
        if (listedWhileAsked == -1 && box->text().startsWith("Upgrade the firmware")) {
            EXPECT_EQ(sim.command("unplug t81").rfind("ok", 0), 0u);
            test::waitFor([] { return false; }, std::chrono::seconds(3));
            listedWhileAsked = list->count();
            box->button(QMessageBox::Yes)->click();
        } else {
            box->done(QMessageBox::Ok);
        }
        busy = false;
    });
    boxes.start();
    child<QPushButton>(window, "btnUpgrade")->click();
    EXPECT_EQ(listedWhileAsked, 1);
    EXPECT_TRUE(texts.contains("Firmware upgrade failed: ")) << texts.toStdString();
    ASSERT_TRUE(test::waitFor([&] { return list->count() == 0; }));
    EXPECT_EQ(child<QLabel>(window, "label_deviceError")->text(), QString("No device opened"));
}

// A published version whose download is already cached with the published digest is flashed
// from the cache, without a download, and its end is told in the device line, not in a box (the
// only box is the question before the flash). The cache is gone afterwards.
TEST_F(Upgrade, ACachedDownloadWithItsDigestIsFlashedAndToldInTheDeviceLine) {
    const struct {
        const char* device;
        const char* told;
    } cases[] = {{"t81:t81,firmware=T840230306", "Device: %1 Firmware upgrade successful"},
                 {"t81:t81,firmware=T840230306,upgrade=refuse",
                  "Device: %1 Firmware upgrade failed: IO error"}};
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        test::useFreshFolders();
        folder_ = QString::fromUtf8(qgetenv("XDG_CONFIG_HOME"));
        QDir().mkpath(folder_ + "/tmp");
        qputenv("TMPDIR", (folder_ + "/tmp").toUtf8());
        test::Simulator sim(c.device);
        ASSERT_TRUE(sim.plugged());
        MainWindow window(20127);
        ASSERT_TRUE(test::waitFor([&] {
            return child<QPushButton>(window, "btnGetVersionList")->isEnabled();
        })) << child<QLabel>(window, "label_fwNum")->text().toStdString();
        const QString firmware =
            child<QLabel>(window, "label_fwNum")->text().section(": ", 1).trimmed();
        const QString firmwareClass = FwToolParseFwVersion(firmware);
        ASSERT_FALSE(firmwareClass.isEmpty()) << firmware.toStdString();

        // The cached download, where the tool keeps it, and the list publishing it.
        char tmp[512] = {};
        LumoBase_GetTmpPath(tmp, sizeof tmp);
        LumoBase_CreateDir(tmp);
        const QString cached =
            QString::fromUtf8(tmp) + "{644759d6-7e4e-47c7-b42e-5105bb2de4a3}.zip";
        // The board takes the entry named after its family.
        const QString entry = firmware.left(4).toLower() + "_firmware.bin";
        ASSERT_TRUE(test::writeZip(cached, {{entry, QByteArray(3000, 'u')}}));
        const QString list = folder_ + "/versions.txt";
        QFile listFile(list);
        ASSERT_TRUE(listFile.open(QIODevice::WriteOnly));
        listFile.write(QStringLiteral("# published\n%1 %2~ https://127.0.0.1/fw/%1.zip %3\n")
                           .arg(firmwareClass, firmware, QString::fromUtf8(fileMd5(cached)))
                           .toUtf8());
        listFile.close();
        ASSERT_TRUE(writeConfigValue("fwtool", "versionList", list));

        test::MessageBoxAnswerer answerer;
        answerer.answerWith(QMessageBox::Yes);
        child<QPushButton>(window, "btnGetVersionList")->click();
        ASSERT_EQ(child<QComboBox>(window, "comboVersionList")->count(), 1);
        ASSERT_TRUE(child<QPushButton>(window, "btnDownloadUpgrade")->isEnabled());
        bool downloaded = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (qobject_cast<Dialog_updateProgress*>(QApplication::activeModalWidget()))
                downloaded = true;
        });
        watch.start(10);
        child<QPushButton>(window, "btnDownloadUpgrade")->click();
        const QStringList boxes = answerer.texts().split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_TRUE(boxes.first().startsWith("Upgrade the firmware"))
            << boxes.first().toStdString();
        EXPECT_FALSE(answerer.texts().contains("Firmware upgrade"))
            << answerer.texts().toStdString();
        EXPECT_FALSE(downloaded);
        const QString line = child<QLabel>(window, "labelDevInfo")->text();
        EXPECT_TRUE(line.startsWith(QString(c.told).section("%1", 0, 0))) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QString(c.told).section("%1", 1))) << line.toStdString();
        EXPECT_FALSE(QFile::exists(cached));
    }
    qputenv("TMPDIR", tmpBefore);
}

// A published version that is not newer than the device's firmware, or whose download is not
// the file published (its digest differs), gets its tip and no upgrade reaches the device.
TEST_F(Upgrade, APublishedVersionThatIsNotNewerOrNotWholeReachesNoDevice) {
    const struct {
        const char* what;
        bool sameVersion;  // the list publishes the device's own version
        bool sameDigest;   // the list's digest is that of the file there
        const char* tip;
    } cases[] = {
        {"another digest", false, false, "Firmware download failed"},
        {"the same version", true, true,
         "The selected firmware is not newer than the current version"},
    };
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::useFreshFolders();
        folder_ = QString::fromUtf8(qgetenv("XDG_CONFIG_HOME"));
        QDir().mkpath(folder_ + "/tmp");
        qputenv("TMPDIR", (folder_ + "/tmp").toUtf8());
        test::Simulator sim("t81:t81,firmware=T840230306");
        ASSERT_TRUE(sim.plugged());
        MainWindow window(20127);
        ASSERT_TRUE(test::waitFor(
            [&] { return child<QPushButton>(window, "btnGetVersionList")->isEnabled(); }));
        const QString firmware =
            child<QLabel>(window, "label_fwNum")->text().section(": ", 1).trimmed();
        const QString firmwareClass = FwToolParseFwVersion(firmware);
        ASSERT_FALSE(firmwareClass.isEmpty()) << firmware.toStdString();

        // What the download leaves where the tool keeps it: an archive the board would take.
        char tmp[512] = {};
        LumoBase_GetTmpPath(tmp, sizeof tmp);
        LumoBase_CreateDir(tmp);
        const QString served =
            QString::fromUtf8(tmp) + "{644759d6-7e4e-47c7-b42e-5105bb2de4a3}.zip";
        ASSERT_TRUE(test::writeZip(served, {{"t840_firmware.bin", QByteArray(3000, 'u')}}));
        const QByteArray digest =
            c.sameDigest ? fileMd5(served) : QByteArray("0123456789abcdef0123456789abcdef");
        const QString list = folder_ + "/versions.txt";
        QFile listFile(list);
        ASSERT_TRUE(listFile.open(QIODevice::WriteOnly));
        listFile.write(QStringLiteral("%1 %2 https://127.0.0.1/fw/%1.zip %3\n")
                           .arg(firmwareClass, c.sameVersion ? firmware : firmware + "~",
                                QString::fromUtf8(digest))
                           .toUtf8());
        listFile.close();
        ASSERT_TRUE(writeConfigValue("fwtool", "versionList", list));

        test::MessageBoxAnswerer answerer;
        answerer.answerWith(QMessageBox::Yes);
        WaitingDialogWatch watch;
        child<QPushButton>(window, "btnGetVersionList")->click();
        ASSERT_EQ(child<QComboBox>(window, "comboVersionList")->count(), 1);
        child<QPushButton>(window, "btnDownloadUpgrade")->click();
        EXPECT_EQ(answerer.texts().toStdString(), std::string(c.tip) + "\n");
        EXPECT_FALSE(watch.seen);
        EXPECT_EQ(sim.command("send t81 upgrades"), "ok announced=0 bytes=0");
        QFile::remove(served);
    }
    qputenv("TMPDIR", tmpBefore);
}

// The device line tells the end of an upgrade from the cache only until the next attempt: a
// later failed upgrade, failed download or refused version leaves no "successful" there beside
// its own report.
TEST_F(Upgrade, EveryNewAttemptReplacesTheLastUpgradesLine) {
    enum class Next { FailedUpgrade, FailedDownload, NotNewer };
    const struct {
        const char* what;
        Next next;
        const char* told;  // the end of the last box
    } cases[] = {
        {"a failed upgrade", Next::FailedUpgrade,
         "Firmware upgrade failed: the archive is not for this device"},
        {"a failed download", Next::FailedDownload, "Firmware download failed"},
        {"a version that is not newer", Next::NotNewer,
         "The selected firmware is not newer than the current version"},
    };
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case's folders beside the first's, not inside the last one's (socket paths are
        // short).
        qputenv("TMPDIR", tmpBefore);
        test::useFreshFolders();
        folder_ = QString::fromUtf8(qgetenv("XDG_CONFIG_HOME"));
        QDir().mkpath(folder_ + "/tmp");
        qputenv("TMPDIR", (folder_ + "/tmp").toUtf8());
        test::Simulator sim("t81:t81,firmware=T840230306");
        ASSERT_TRUE(sim.plugged());
        MainWindow window(20127);
        ASSERT_TRUE(test::waitFor(
            [&] { return child<QPushButton>(window, "btnGetVersionList")->isEnabled(); }));
        const QString firmware =
            child<QLabel>(window, "label_fwNum")->text().section(": ", 1).trimmed();
        const QString firmwareClass = FwToolParseFwVersion(firmware);
        char tmp[512] = {};
        LumoBase_GetTmpPath(tmp, sizeof tmp);
        LumoBase_CreateDir(tmp);
        const QString cached =
            QString::fromUtf8(tmp) + "{644759d6-7e4e-47c7-b42e-5105bb2de4a3}.zip";
        // The cached download and the list publishing `version` with `digest`.
        const auto publish = [&](const QString& version, const QByteArray& digest) {
            ASSERT_TRUE(test::writeZip(cached, {{"t840_firmware.bin", QByteArray(3000, 'u')}}));
            const QString list = folder_ + "/versions.txt";
            QFile listFile(list);
            ASSERT_TRUE(listFile.open(QIODevice::WriteOnly));
            listFile.write(QStringLiteral("%1 %2 https://127.0.0.1/fw/%1.zip %3\n")
                               .arg(firmwareClass, version,
                                    QString::fromUtf8(digest.isEmpty() ? fileMd5(cached) : digest))
                               .toUtf8());
            listFile.close();
            ASSERT_TRUE(writeConfigValue("fwtool", "versionList", list));
            child<QPushButton>(window, "btnGetVersionList")->click();
            ASSERT_EQ(child<QComboBox>(window, "comboVersionList")->count(), 1);
        };
        test::MessageBoxAnswerer answerer;
        answerer.answerWith(QMessageBox::Yes);
        publish(firmware + "~", QByteArray());
        child<QPushButton>(window, "btnDownloadUpgrade")->click();
        auto* line = child<QLabel>(window, "labelDevInfo");
        ASSERT_TRUE(line->text().endsWith("Firmware upgrade successful"))
            << line->text().toStdString();

        switch (c.next) {
            case Next::FailedUpgrade:
                child<QLineEdit>(window, "editFilePath")->setText(zipFor("someone_else.bin"));
                child<QPushButton>(window, "btnUpgrade")->click();
                break;
            case Next::FailedDownload:
                publish(firmware + "~", "0123456789abcdef0123456789abcdef");
                child<QPushButton>(window, "btnDownloadUpgrade")->click();
                break;
            case Next::NotNewer:
                publish(firmware, QByteArray());
                child<QPushButton>(window, "btnDownloadUpgrade")->click();
                break;
        }
        const QString last = answerer.texts().split('\n', Qt::SkipEmptyParts).last();
        EXPECT_TRUE(last.endsWith(c.told)) << last.toStdString();
        EXPECT_EQ(line->text(), QString("Online upgrade: Supported"));
        QFile::remove(cached);
    }
    qputenv("TMPDIR", tmpBefore);
}

TEST_F(Upgrade, TheVersionListOffersTheWholeLinesOfTheDevicesClass) {
    EXPECT_TRUE(publishedFirmwareVersions("t86").isEmpty());  // no list named
    const QString list = folder_ + "/versions.txt";
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "# class version address md5\n"
        "t86 T86D250101 https://127.0.0.1/a.zip ABCDEF\n"
        "  t86\tT86D250202   https://127.0.0.1/b.zip  0123  \n"
        "t86 T86D250303 https://127.0.0.1/c.zip\n"
        "DV T72AL002 https://127.0.0.1/d.zip 4567\n");
    file.close();
    ASSERT_TRUE(writeConfigValue("fwtool", "versionList", list));
    const QList<FirmwareVersion> versions = publishedFirmwareVersions("t86");
    ASSERT_EQ(versions.size(), 2);
    EXPECT_EQ(versions[0].version, QByteArray("T86D250101"));
    EXPECT_EQ(versions[0].address, QByteArray("https://127.0.0.1/a.zip"));
    EXPECT_EQ(versions[0].md5, QByteArray("abcdef"));
    EXPECT_EQ(versions[1].version, QByteArray("T86D250202"));
    EXPECT_EQ(versions[1].md5, QByteArray("0123"));
    EXPECT_TRUE(publishedFirmwareVersions("").isEmpty());
    ASSERT_TRUE(writeConfigValue("fwtool", "versionList", folder_ + "/missing.txt"));
    EXPECT_TRUE(publishedFirmwareVersions("t86").isEmpty());
}
