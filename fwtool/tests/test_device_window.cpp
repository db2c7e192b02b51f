// The main window against the real access layer and a simulated t72: the first device opens and
// shows its information, the roller counter clears on the device, a device held by another
// process is named so, and unplugging and replugging close and reopen it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <chrono>
#include <thread>
#include <vector>

#include "QarnSaneXY.h"
#include "main_window.h"
#include "support/tool_test_env.h"
#include "tool_startup.h"

using namespace qarn::fwtool;

namespace {

// The name must belong to a QLabel of this window: findChild gives null for any other, and the
// result is used at once.
QString labelText(QWidget& w, const char* name) { return w.findChild<QLabel*>(name)->text(); }

// Scans the feeder empty through the access layer, so that the device's counters move; the
// number of pages read.
int scanFeeder() {
    SANE_Int version = 0;
    // A failed start gives -1 and an empty feeder 0, so a caller that wants pages asks for more
    // than 0.
    if (sane_qarnsane_init(&version, nullptr) != SANE_STATUS_GOOD) return -1;
    const SANE_Device** devices = nullptr;
    // Asks up to 100 times with 100 ms between, about ten seconds in all, because the list may
    // still be empty right after the start. The loop can also run out, so the list is checked
    // again before the open.
    for (int i = 0; i < 100; ++i) {
        if (sane_qarnsane_get_devices(&devices, SANE_FALSE) == SANE_STATUS_GOOD && devices[0])
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    SANE_Handle h = nullptr;
    int pages = 0;
    if (devices && devices[0] && sane_qarnsane_open(devices[0]->name, &h) == SANE_STATUS_GOOD) {
        if (sane_qarnsane_start(h) == SANE_STATUS_GOOD) {
            SANE_Parameters p;
            std::vector<SANE_Byte> chunk(256 * 1024);
            // The scan is started once for the whole feeder; after each page the parameters are
            // asked for again, and any status but good ends the loop. The limit of 20 pages ends
            // it if that status does not come.
            while (pages < 20 && sane_qarnsane_get_parameters(h, &p) == SANE_STATUS_GOOD) {
                SANE_Int got = 0;
                // The image data is thrown away, each read overwriting the last, since only the
                // device's counters matter. End of page and a read error both end this loop, so
                // the page is counted either way.
                while (sane_qarnsane_read(h, chunk.data(), SANE_Int(chunk.size()), &got) ==
                       SANE_STATUS_GOOD) {
                }
                ++pages;
            }
        }
        // Cancel, close and exit come in this order and before the caller builds its window, so
        // the window finds the device free. The cancel also runs when the start was refused.
        sane_qarnsane_cancel(h);
        sane_qarnsane_close(h);
    }
    sane_qarnsane_exit();
    return pages;
}

}  // namespace

class DeviceWindow : public ::testing::Test {
protected:
    void SetUp() override { test::useFreshFolders(); }
    // Installed while the fixture is constructed, before SetUp, and kept until after the test
    // body, so the windows built there show the English texts the tests compare with.
    Translators english = installTranslators(languageChoice("english"));
};

TEST_F(DeviceWindow, TheFirstDeviceOpensAndShowsItsInformation) {
    test::Simulator sim("t72:t72,serial=SIM72001");
    ASSERT_TRUE(sim.plugged());
    MainWindow window(20127);
    auto* tabs = window.findChild<QTabWidget*>("tabWidget");
    // The window opens the device while Qt events run, so nothing about the device can be checked
    // before this tab comes on. On a time-out the error label tells why.
    ASSERT_TRUE(test::waitFor([&] { return tabs->isTabEnabled(0); }))
        << labelText(window, "label_deviceError").toStdString();
    EXPECT_EQ(window.findChild<QComboBox*>("comboDevList")->count(), 1);
    EXPECT_TRUE(labelText(window, "label_deviceError").isEmpty());
    EXPECT_EQ(labelText(window, "label_sn"), QString("Serial number: SIM72001"));
    EXPECT_TRUE(labelText(window, "label_fwNum").startsWith("FirmWare number: "));
    // The prefix is there even when the device gives no firmware number, so the check above would
    // not notice that case.
    EXPECT_NE(labelText(window, "label_fwNum"), QString("FirmWare number: Not supported"));
    EXPECT_TRUE(labelText(window, "label_rollerCout").contains(QRegExp("Roller count: \\d+")))
        << labelText(window, "label_rollerCout").toStdString();
    EXPECT_TRUE(labelText(window, "label_scanCount").contains(QRegExp("Scan count: \\d+")));
    EXPECT_TRUE(tabs->isTabEnabled(4));
}

TEST_F(DeviceWindow, ClearingTheRollerCounterZeroesTheDevicesCounter) {
    test::Simulator sim("t72:t72,sheets=2");
    ASSERT_TRUE(sim.plugged());
    // Without a scan the counter could already be 0, and the clearing below would prove nothing.
    ASSERT_GT(scanFeeder(), 0);
    MainWindow window(20127);
    auto* clear = window.findChild<QPushButton*>("btnClearRollCount");
    ASSERT_TRUE(test::waitFor([&] { return clear->isEnabled(); }));
    // The sheets just scanned are on the counter.
    EXPECT_NE(labelText(window, "label_rollerCout"), QString("Roller count: 0"));
    // Asks for a first digit from 1 to 9; the check above would also pass on a label without any
    // number.
    EXPECT_TRUE(labelText(window, "label_rollerCout").contains(QRegExp("Roller count: [1-9]")))
        << labelText(window, "label_rollerCout").toStdString();
    // Must exist before the click: the message box is modal and would otherwise wait for a user.
    // As click() returns only after its slots have run, the label can be checked right after it
    // without a wait.
    test::MessageBoxAnswerer answerer;
    clear->click();
    EXPECT_EQ(labelText(window, "label_rollerCout"), QString("Roller count: 0"));
    EXPECT_TRUE(answerer.texts().contains("Roller scan count has been reset"))
        << answerer.texts().toStdString();
    // Read again from the device: reopening shows what the device holds now.
    auto* list = window.findChild<QComboBox*>("comboDevList");
    // The device is already at index 0, and a combo box signals only a change of index. Going
    // through -1 makes the second call a real change, which opens the device again.
    list->setCurrentIndex(-1);
    list->setCurrentIndex(0);
    ASSERT_TRUE(test::waitFor([&] { return clear->isEnabled(); }));
    EXPECT_EQ(labelText(window, "label_rollerCout"), QString("Roller count: 0"));
}

TEST_F(DeviceWindow, ADeviceHeldByAnotherProcessIsNamedSo) {
    test::Simulator sim("t72:t72");
    ASSERT_TRUE(sim.plugged());
    // Declared before the window, so the device is taken before the window tries it and is let go
    // only after the window is destroyed.
    test::DeviceHolder holder;
    ASSERT_TRUE(holder.holding());
    MainWindow window(20127);
    // Waits for any error text, not for the expected one, so a wrong message shows up as a
    // difference below instead of as a time-out.
    ASSERT_TRUE(test::waitFor([&] { return !labelText(window, "label_deviceError").isEmpty(); }));
    EXPECT_EQ(labelText(window, "label_deviceError"),
              QString("Device is occupied by another application"));
    EXPECT_FALSE(window.findChild<QTabWidget*>("tabWidget")->isTabEnabled(0));
}

TEST_F(DeviceWindow, UnplugClosesTheDeviceAndReplugReopensIt) {
    test::Simulator sim("t72:t72");
    ASSERT_TRUE(sim.plugged());
    MainWindow window(20127);
    auto* tabs = window.findChild<QTabWidget*>("tabWidget");
    ASSERT_TRUE(test::waitFor([&] { return tabs->isTabEnabled(0); }));
    // rfind with position 0 looks only at the start of the answer: it gives 0 if the answer begins
    // with ok, and npos otherwise.
    EXPECT_EQ(sim.command("unplug t72").rfind("ok", 0), 0u);
    ASSERT_TRUE(test::waitFor([&] { return !tabs->isTabEnabled(0); }));
    ASSERT_TRUE(
        test::waitFor([&] { return window.findChild<QComboBox*>("comboDevList")->count() == 0; }));
    EXPECT_EQ(labelText(window, "label_deviceError"), QString("No device opened"));
    // This tab does not depend on an open device and must stay usable without one.
    EXPECT_TRUE(tabs->isTabEnabled(4));
    EXPECT_EQ(sim.command("replug t72").rfind("ok", 0), 0u);
    // Nothing is clicked or chosen after the replug: the window has to notice the device and open
    // it by itself.
    ASSERT_TRUE(test::waitFor([&] { return tabs->isTabEnabled(0); }));
    EXPECT_TRUE(labelText(window, "label_deviceError").isEmpty());
}

TEST_F(DeviceWindow, FactoryRestoreAsksFirstAndNoSendsNothing) {
    test::Simulator sim("t81:t81");
    ASSERT_TRUE(sim.plugged());
    MainWindow window(20127);
    auto* restore = window.findChild<QPushButton*>("pushButton_restoreSettings");
    ASSERT_TRUE(test::waitFor([&] { return restore->isEnabled(); }));
    {
        // The inner block ends this answerer before the next one starts, so the texts of the two
        // clicks are collected apart and no box is answered by both.
        test::MessageBoxAnswerer answerer;
        answerer.answerWith(QMessageBox::No);
        restore->click();
        // The question alone: no answer of the device follows.
        EXPECT_EQ(answerer.texts().count('\n'), 1) << answerer.texts().toStdString();
    }
    test::MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::Yes);
    restore->click();
    const QStringList texts = answerer.texts().split('\n', Qt::SkipEmptyParts);
    // Exactly the question and the result. It is an ASSERT because the next line reads the second
    // entry, which would not exist if only the question had come.
    ASSERT_EQ(texts.size(), 2) << answerer.texts().toStdString();
    EXPECT_EQ(texts[1], QString("Restore successful"));
}

// The tool offers a device what its family supports: the t72 takes no firmware upgrade and has
// no factory settings to restore, so those controls are off with the reason as tool tip, and
// nothing asks the technician to confirm what the device would refuse.
TEST_F(DeviceWindow, EachFamilyIsOfferedWhatItSupports) {
    const struct {
        const char* device;
        bool upgrade;
        bool restore;
    } cases[] = {{"t72:t72", false, false},
                 {"t74:t74", true, true},
                 {"t81:t81", true, true},
                 {"t86:t86", true, true}};
    const char* const upgradeControls[] = {"btnOpenFilePath", "btnUpgrade", "btnGetVersionList",
                                           "btnDownloadUpgrade"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // SetUp runs once for the whole test, not for each row, so every round needs its own
        // folders before its simulator starts.
        test::useFreshFolders();
        test::Simulator sim(c.device);
        ASSERT_TRUE(sim.plugged());
        MainWindow window(20127);
        auto* clear = window.findChild<QPushButton*>("btnClearRollCount");
        // The clear button serves as the sign that the device is open because all four families
        // enable it; the upgrade and restore buttons stay off on the t72 and could not be waited
        // for.
        ASSERT_TRUE(test::waitFor([&] { return clear->isEnabled(); }));
        auto* open = window.findChild<QPushButton*>("btnOpenFilePath");
        auto* restore = window.findChild<QPushButton*>("pushButton_restoreSettings");
        EXPECT_EQ(open->isEnabled(), c.upgrade);
        EXPECT_EQ(restore->isEnabled(), c.restore);
        // Where upgrades are supported the tool tip must be empty; a null and an empty QString
        // compare equal, so either will do.
        for (const char* name : upgradeControls)
            EXPECT_EQ(window.findChild<QPushButton*>(name)->toolTip(),
                      c.upgrade ? QString()
                                : QString("This scanner family does not support firmware upgrades"))
                << name;
        EXPECT_EQ(restore->toolTip(),
                  c.restore ? QString()
                            : QString("This scanner family does not support restoring the "
                                      "factory settings"));
        // A path typed in does not bring the upgrade where the family takes none.
        window.findChild<QLineEdit*>("editFilePath")->setText("/tmp/fw.zip");
        EXPECT_EQ(window.findChild<QPushButton*>("btnUpgrade")->isEnabled(), c.upgrade);
        // click() does nothing on a disabled button, so no box may open here. The supported
        // families are left out because their buttons are live and a click would begin the real
        // action.
        if (!c.upgrade) {
            test::MessageBoxAnswerer answerer;
            window.findChild<QPushButton*>("btnUpgrade")->click();
            restore->click();
            EXPECT_TRUE(answerer.texts().isEmpty()) << answerer.texts().toStdString();
        }
    }
}

namespace {

// Stores a device code on the first device through the access layer, as the factory does.
bool storeDeviceCode(int32_t code) {
    SANE_Int version = 0;
    // The caller must store the code before it builds its window, so that the window meets the new
    // code when it opens the device. False covers every failure, from the start of the layer to a
    // code that reads back differently.
    if (sane_qarnsane_init(&version, nullptr) != SANE_STATUS_GOOD) return false;
    const SANE_Device** devices = nullptr;
    for (int i = 0; i < 100; ++i) {
        if (sane_qarnsane_get_devices(&devices, SANE_FALSE) == SANE_STATUS_GOOD && devices[0])
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    SANE_Handle h = nullptr;
    bool stored = false;
    if (devices && devices[0] && sane_qarnsane_open(devices[0]->name, &h) == SANE_STATUS_GOOD) {
        // The length goes in by pointer, so the call can change it; it is set anew for the second
        // buffer.
        unsigned int length = sizeof code;
        stored = sane_qarnsane_io_control(h, 0xC0DE152, &code, &length) == SANE_STATUS_GOOD;
        uint32_t back = 0;
        length = sizeof back;
        // The code is read back only if storing it succeeded, and it must match as unsigned 32
        // bits. An accepted command alone would not show that the device kept the value.
        stored = stored &&
                 sane_qarnsane_io_control(h, 0xC0DE153, &back, &length) == SANE_STATUS_GOOD &&
                 back == uint32_t(code);
        sane_qarnsane_close(h);
    }
    sane_qarnsane_exit();
    return stored;
}

// Buttons, combo boxes, line edits and a check box together, so the tests look them up as plain
// QWidget. These are switched as a group by the device's product code.
const char* const kCalibrationControls[] = {
    "comboBox_colorMode",       "comboBox_dpi",
    "pushButton_getDistortion", "pushButton_setDistortion",
    "lineEdit_getDistortion",   "pushButton_correct",
    "checkBox_colorCorrect",    "pushButton_countDistortion",
    "lineEdit_countDistortion"};

}  // namespace

// The t72 names its own product in its device code: the tool offers it no calibration, and
// the top line of the upgrade tab speaks of the online upgrade only.
TEST_F(DeviceWindow, AT72AsItComesOffersNoCalibration) {
    test::Simulator sim("t72:t72");
    ASSERT_TRUE(sim.plugged());
    MainWindow window(20127);
    auto* clear = window.findChild<QPushButton*>("btnClearRollCount");
    ASSERT_TRUE(test::waitFor([&] { return clear->isEnabled(); }));
    // No code was stored here, so this checks the code the simulated t72 brings along.
    for (const char* name : kCalibrationControls)
        EXPECT_FALSE(window.findChild<QWidget*>(name)->isEnabled()) << name;
    EXPECT_EQ(labelText(window, "labelDevInfo"), QString("Online upgrade: Not supported"));
    EXPECT_FALSE(window.findChild<QPushButton*>("btnOpenFilePath")->isEnabled());
}

TEST_F(DeviceWindow, CalibrationAnswersUnsupportedOnAT72AndItsUpgradeIsNotOffered) {
    test::Simulator sim("t72:t72");
    ASSERT_TRUE(sim.plugged());
    // A product code that the tool offers calibration to: the t72's firmware still has none.
    ASSERT_TRUE(storeDeviceCode(int32_t(0x72300001)));
    MainWindow window(20127);
    auto* correct = window.findChild<QPushButton*>("pushButton_correct");
    // This button comes on only when calibration is offered, so the wait also proves that the
    // stored code was taken: 0x72300001 has the product 7230, which is not in the default list of
    // 7200 and 7210.
    ASSERT_TRUE(test::waitFor([&] { return correct->isEnabled(); }));
    // Its firmware has no class for an online upgrade.
    EXPECT_EQ(labelText(window, "labelDevInfo"), QString("Online upgrade: Not supported"));
    EXPECT_FALSE(window.findChild<QPushButton*>("btnGetVersionList")->isEnabled());
    EXPECT_GT(window.findChild<QComboBox*>("comboBox_dpi")->count(), 0);
    test::MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::Yes);
    correct->click();
    EXPECT_EQ(labelText(window, "label_correct"), QString("Not supported"));
    window.findChild<QPushButton*>("pushButton_getDistortion")->click();
    const QStringList texts = answerer.texts().split('\n', Qt::SkipEmptyParts);
    // The first text is the question answered with Yes, the second the refusal of the correction,
    // the third the refusal of the factor read. More boxes are tolerated, fewer would make the
    // reads below run past the end.
    ASSERT_GE(texts.size(), 3) << answerer.texts().toStdString();
    EXPECT_EQ(texts[1], QString("Not supported"));
    EXPECT_EQ(texts[2], QString("Not supported"));

    // The family takes no firmware upgrade: the tool offers none.
    EXPECT_FALSE(window.findChild<QPushButton*>("btnOpenFilePath")->isEnabled());
    EXPECT_FALSE(window.findChild<QPushButton*>("btnUpgrade")->isEnabled());
    // The refusal must leave the button usable, not stuck in the state of a running calibration.
    EXPECT_TRUE(correct->isEnabled());
}

TEST_F(DeviceWindow, AProductThatTakesNoCalibrationKeepsItsControlsOff) {
    test::Simulator sim("t72:t72");
    ASSERT_TRUE(sim.plugged());
    // The upper half is 7200, which the default list names, so calibration is refused whatever the
    // lower half holds.
    ASSERT_TRUE(storeDeviceCode(int32_t(0x72000001)));
    MainWindow window(20127);
    auto* clear = window.findChild<QPushButton*>("btnClearRollCount");
    ASSERT_TRUE(test::waitFor([&] { return clear->isEnabled(); }));
    for (const char* name : kCalibrationControls)
        EXPECT_FALSE(window.findChild<QWidget*>(name)->isEnabled()) << name;
    // The product code switches off the calibration controls alone; the roller counter and this
    // tab stay available.
    EXPECT_TRUE(window.findChild<QPushButton*>("btnClearRollCount")->isEnabled());
    EXPECT_TRUE(window.findChild<QTabWidget*>("tabWidget")->isTabEnabled(1));
}

TEST_F(DeviceWindow, AnotherProductCodeAllowsCalibration) {
    test::Simulator sim("t72:t72");
    ASSERT_TRUE(sim.plugged());
    // Same family as in the test above, and only the product differs, 7230 instead of 7200. So the
    // list decides what is offered, not the family.
    ASSERT_TRUE(storeDeviceCode(int32_t(0x72300001)));
    MainWindow window(20127);
    auto* clear = window.findChild<QPushButton*>("btnClearRollCount");
    ASSERT_TRUE(test::waitFor([&] { return clear->isEnabled(); }));
    for (const char* name : kCalibrationControls)
        EXPECT_TRUE(window.findChild<QWidget*>(name)->isEnabled()) << name;
}

// On a family that takes upgrades and restores (a t86 here).
TEST_F(DeviceWindow, TheDvFirmwareLineKeepsItsFactorySettings) {
    // A t86 is normally offered the restore, so the firmware number given here is what turns it
    // off. The online upgrade must stay supported.
    test::Simulator sim("t86:t86,firmware=T86DL00001");
    ASSERT_TRUE(sim.plugged());
    MainWindow window(20127);
    auto* clear = window.findChild<QPushButton*>("btnClearRollCount");
    ASSERT_TRUE(test::waitFor([&] { return clear->isEnabled(); }));
    EXPECT_EQ(labelText(window, "label_fwNum"), QString("FirmWare number: T86DL00001"));
    EXPECT_FALSE(window.findChild<QPushButton*>("pushButton_restoreSettings")->isEnabled());
    EXPECT_EQ(labelText(window, "labelDevInfo"), QString("Online upgrade: Supported"));
    EXPECT_TRUE(window.findChild<QPushButton*>("btnGetVersionList")->isEnabled());
    test::MessageBoxAnswerer answerer;
    window.findChild<QPushButton*>("btnGetVersionList")->click();
    // Compares the whole collection, so exactly one box may open. With no version found there is
    // nothing to download, and that button stays off.
    EXPECT_EQ(answerer.texts(), QString("No updates available\n"));
    EXPECT_FALSE(window.findChild<QPushButton*>("btnDownloadUpgrade")->isEnabled());
}

// The colour modes of the calibration tabs read as the Chinese technician knows them.
TEST(DeviceWindowInChinese, TheColourModesReadColourAndGrey) {
    // No fixture is used here, as it would install English; folders and translators are set up by
    // hand.
    test::useFreshFolders();
    const LanguageChoice chinese = languageChoice("chinese");
    // Held in a variable declared before the window, so the translation is in place when the
    // window is built and outlives it.
    const Translators translators = installTranslators(chinese);
    MainWindow window(chinese.codePage);
    auto* modes = window.findChild<QComboBox*>("comboBox_colorMode");
    ASSERT_NE(modes, nullptr);
    // No simulator runs in this test: the two modes must be listed without a device.
    ASSERT_EQ(modes->count(), 2);
    EXPECT_EQ(modes->itemText(0), QString::fromUtf8("彩色"));
    EXPECT_EQ(modes->itemText(1), QString::fromUtf8("灰度"));
}

// A t72's upgrade and restore controls say why they are off in every shipped language.
TEST(DeviceWindowInEveryLanguage, AT72SaysWhyItsUpgradeAndRestoreAreOff) {
    const struct {
        const char* language;
        const char* upgrade;
        const char* restore;
    } cases[] = {
        {"chinese", "该系列扫描仪不支持固件升级", "该系列扫描仪不支持恢复出厂设置"},
        {"chinese-trad", "該系列掃描器不支援韌體升級", "該系列掃描器不支援恢復出廠設定"},
        {"english", "This scanner family does not support firmware upgrades",
         "This scanner family does not support restoring the factory settings"},
        {"vietnam", "Dòng máy quét này không hỗ trợ nâng cấp firmware",
         "Dòng máy quét này không hỗ trợ khôi phục cài đặt gốc"},
    };
    // At the end of each round the window goes first, then the simulator, then the translators, so
    // no language is still installed when the next one is loaded.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        test::useFreshFolders();
        const LanguageChoice choice = languageChoice(c.language);
        const Translators translators = installTranslators(choice);
        test::Simulator sim("t72:t72");
        ASSERT_TRUE(sim.plugged());
        MainWindow window(choice.codePage);
        auto* clear = window.findChild<QPushButton*>("btnClearRollCount");
        ASSERT_TRUE(test::waitFor([&] { return clear->isEnabled(); }));
        // The expected texts are UTF-8 bytes and are converted explicitly, so the comparison does
        // not depend on the code page given to the window.
        EXPECT_EQ(window.findChild<QPushButton*>("btnOpenFilePath")->toolTip(),
                  QString::fromUtf8(c.upgrade));
        EXPECT_EQ(window.findChild<QPushButton*>("pushButton_restoreSettings")->toolTip(),
                  QString::fromUtf8(c.restore));
    }
}
