// The device actions of the main window on a simulated t72: choosing a device, the source's
// settings dialog opened once, the roller counter reset, the driver's log handed to
// the desktop as a file, and the failures the user is told about.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app_config.h"
#include "device_user.h"
#include "main_window.h"
#include "status_bar.h"
#include "support/dialog_driver.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// The question that follows a finished scan. The fixture answers it with button 1 and other
// prompts with button 0, and the roller test waits for it as the sign that the pages are in.
constexpr char kContinueText[] = "This scan is complete. Do you want to continue scanning?";

// Counts only top-level dialogs of this process that are visible now. Dialogs embedded in another
// widget are left out, and so are hidden ones, so callers compare against a count taken earlier.
int visibleDialogs() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QDialog*>(w)) ++count;
    return count;
}

// Fixture for a main window with a simulated scanner. A test creates its Simulator first and calls
// openWindow() after it, because the window opens the chosen source by itself and the tests expect
// a device at once. The Simulator is local to the test body, so it is gone before TearDown() runs.
class DeviceActions : public ::testing::Test {
protected:
    void SetUp() override {
        useFreshFolders();
        chooseT72Source();
        prompts_.answer = [](const PromptSeen& p) {
            return p.text.contains(kContinueText) ? 1 : 0;
        };
    }
    // The window is destroyed here while the scripted prompts, file chooser and opener still
    // exist, so whatever it asks while closing still meets them.
    void TearDown() override { window_.reset(); }
    void openWindow() {
        window_ = std::make_unique<MainWindow>("english");
        window_->show();
    }
    // Needs an open device: device() is null after a cancelled or failed choice.
    LumoTwainDS* source() const { return window_->device()->sourceHandle(); }
    // A failed read gives -1, which fails both the check for a count above zero and the check for
    // exactly zero, so it cannot pass for a reset counter.
    int rollerCount() const {
        LumoTwainCapValue v{};
        if (LumoTwain_GetCapbility(source(), 0x9902, &v) != 0) return -1;
        return int(v.value.int32Value);
    }

    ScriptedPrompts prompts_;
    ScriptedFileChooser chooser_;
    RecordingOpener opener_;
    ForeignBoxCloser foreign_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace

TEST_F(DeviceActions, CancellingTheSourceListLeavesNoDeviceAndTheWindowEnabled) {
    Simulator sim("sheets=1");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    ASSERT_NE(window_->device(), nullptr);
    // The driver is set up before the trigger because acted() is checked right after it: the list
    // is answered while trigger() is still running.
    DialogDriver driver("Dialog_Twain_Source_Select", [](QWidget* w) {
        w->findChild<QPushButton*>("pushButton_Cancel")->click();
    });
    window_->action("act_selectDevice")->trigger();
    EXPECT_TRUE(driver.acted());
    // A device was open before the list appeared, so cancelling does not bring the previous one
    // back.
    EXPECT_EQ(window_->device(), nullptr);
    EXPECT_TRUE(window_->isEnabled());
    EXPECT_TRUE(prompts_.seen.empty());
}

TEST_F(DeviceActions, ChoosingTheScannerAgainReopensItAndKeepsTheSignIn) {
    Simulator sim("sheets=1");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    ASSERT_NE(window_->device(), nullptr);
    DialogDriver signIn("Dialog_Admin", [](QWidget* w) {
        w->findChild<QLineEdit*>("lineEdit")->setText("plovexan");
        w->findChild<QPushButton*>("btn_signIn")->click();
    });
    window_->action("act_signIn")->trigger();
    ASSERT_TRUE(signIn.acted());
    // Kept only to compare addresses. The object may be destroyed when the device is reopened, so
    // it must not be dereferenced afterwards.
    DeviceUser* before = window_->device();
    DialogDriver driver("Dialog_Twain_Source_Select",
                        [](QWidget* w) { w->findChild<QPushButton*>("pushButton_OK")->click(); });
    window_->action("act_selectDevice")->trigger();
    ASSERT_TRUE(driver.acted());
    ASSERT_NE(window_->device(), nullptr);
    EXPECT_NE(window_->device(), before);
    EXPECT_TRUE(window_->isEnabled());
    EXPECT_TRUE(window_->statusBarWidget()->statusText().endsWith(" is open"));
    // Signed in, the new device's actions are unlocked at once.
    EXPECT_TRUE(window_->action("act_driver_log")->isEnabled());
    EXPECT_TRUE(window_->action("act_device_log")->isEnabled());
}

// Choosing a source whose scanner has gone does not end silently: one box says why nothing
// opened (the source's own), and the status line says it too.
TEST_F(DeviceActions, ChoosingASourceWithoutItsScannerSaysSoInOneBox) {
    Simulator sim("sheets=1");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    ASSERT_NE(window_->device(), nullptr);
    // The scanner leaves only after the window has opened it, so the failure comes from the choice
    // below and not from the start of the window.
    sim.command("unplug t72");
    DialogDriver driver("Dialog_Twain_Source_Select",
                        [](QWidget* w) { w->findChild<QPushButton*>("pushButton_OK")->click(); });
    window_->action("act_selectDevice")->trigger();
    ASSERT_TRUE(driver.acted());
    EXPECT_EQ(window_->device(), nullptr);
    EXPECT_TRUE(window_->isEnabled());
    EXPECT_TRUE(waitFor([&] { return !foreign_.texts().isEmpty(); })) << "the source told nothing";
    // Gives a second box time to appear; counting at once would miss one that comes late.
    runEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(foreign_.texts().size(), 1) << foreign_.texts().join(" | ").toStdString();
    // The source has already told the user, so the application must not add a prompt of its own.
    // The text after << is evaluated only when the check fails, and then seen[0] exists.
    EXPECT_TRUE(prompts_.seen.empty()) << prompts_.seen[0].text.toStdString();
    EXPECT_TRUE(window_->statusBarWidget()->statusIsError());
    EXPECT_EQ(window_->statusBarWidget()->statusText().toStdString(),
              "The chosen source could not be opened: its scanner may not be attached or "
              "switched on.");
}

// The status line follows the open device's scanner: unplugged, it says so without a scan being
// tried; back, the device is open again.
TEST_F(DeviceActions, TheStatusLineFollowsTheScannerLeavingAndComingBack) {
    Simulator sim("sheets=1");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    ASSERT_NE(window_->device(), nullptr);
    // Taken while the device is open, as both expected texts below need the name after the scanner
    // has gone.
    const QString name = window_->device()->getDeviceName();
    EXPECT_EQ(window_->statusBarWidget()->statusText(), "Device " + name + " is open");
    sim.command("unplug t72");
    // No action is triggered here; the window has to notice the change by itself, hence the wait
    // of up to 20 seconds.
    EXPECT_TRUE(waitFor(
        [&] {
            return window_->statusBarWidget()->statusText() ==
                   "Device " + name + " is no longer connected";
        },
        std::chrono::seconds(20)))
        << window_->statusBarWidget()->statusText().toStdString();
    EXPECT_TRUE(window_->statusBarWidget()->statusIsError());
    // A scanner that leaves while idle is reported in the status line only, without a box to
    // dismiss.
    EXPECT_TRUE(prompts_.seen.empty());
    sim.command("replug t72");
    EXPECT_TRUE(waitFor(
        [&] { return window_->statusBarWidget()->statusText() == "Device " + name + " is open"; },
        std::chrono::seconds(20)))
        << window_->statusBarWidget()->statusText().toStdString();
    EXPECT_FALSE(window_->statusBarWidget()->statusIsError());
}

TEST_F(DeviceActions, TheSettingsActionTwiceShowsOneSourceDialog) {
    Simulator sim("sheets=1");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    ASSERT_NE(window_->device(), nullptr);
    // The baseline makes the checks independent of dialogs that are already visible.
    const int before = visibleDialogs();
    window_->action("act_scannerSettings")->trigger();
    ASSERT_TRUE(waitFor([&] { return visibleDialogs() > before; }, std::chrono::seconds(20)));
    const int shown = visibleDialogs();
    window_->action("act_scannerSettings")->trigger();
    // Half a second lets a second dialog show up before the count is compared.
    runEventsFor(std::chrono::milliseconds(500));
    EXPECT_EQ(visibleDialogs(), shown);
    EXPECT_EQ(shown, before + 1);
}

TEST_F(DeviceActions, RollerResetZeroesTheSimulatorsCounter) {
    Simulator sim("sheets=2");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    ASSERT_NE(window_->device(), nullptr);
    // Prompts recorded up to here are skipped, so only a question asked by this scan can end the
    // wait.
    const std::size_t asked = prompts_.seen.size();
    window_->action("act_acquire")->trigger();
    ASSERT_TRUE(waitFor([&] {
        // Not scanning is also true before the scan has begun, so the wait needs the closing
        // question as well.
        if (window_->isScanning()) return false;
        for (std::size_t i = asked; i < prompts_.seen.size(); ++i)
            if (prompts_.seen[i].text.contains(kContinueText)) return true;
        return false;
    }));
    // The counter must be above zero first, or the zero at the end would prove nothing about the
    // reset.
    ASSERT_GT(rollerCount(), 0);

    // Not signed in: nothing is asked.
    prompts_.seen.clear();
    // The slot is called directly because triggering a disabled QAction does nothing; this way the
    // slot's own check for the sign-in is what is tested.
    window_->on_act_clearRoller_triggered();
    EXPECT_TRUE(prompts_.seen.empty());

    DialogDriver driver("Dialog_Admin", [](QWidget* w) {
        w->findChild<QLineEdit*>("lineEdit")->setText("plovexan");
        w->findChild<QPushButton*>("btn_signIn")->click();
    });
    window_->action("act_signIn")->trigger();
    ASSERT_TRUE(driver.acted());
    // Replaces the fixture's answer for the rest of the test. With No the counter must stay as it
    // is, and the same call with Yes then clears it.
    prompts_.answer = [](const PromptSeen&) { return 1; };  // No
    window_->on_act_clearRoller_triggered();
    EXPECT_GT(rollerCount(), 0);
    prompts_.answer = [](const PromptSeen&) { return 0; };  // Yes
    window_->on_act_clearRoller_triggered();
    EXPECT_TRUE(prompts_.saw("Roller scanned count has been set to 0."));
    EXPECT_EQ(rollerCount(), 0);
}

// Signed in, the driver's log is written where the user chose and handed to the desktop. The t72
// keeps no log of its own, and no log can be written into a missing folder: the source refuses,
// the user is told, nothing is opened.
TEST_F(DeviceActions, TheDriversLogReachesTheDesktopAndAFailedSaveShowsTheBox) {
    Simulator sim("sheets=1");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    ASSERT_NE(window_->device(), nullptr);
    DialogDriver signIn("Dialog_Admin", [](QWidget* w) {
        w->findChild<QLineEdit*>("lineEdit")->setText("plovexan");
        w->findChild<QPushButton*>("btn_signIn")->click();
    });
    window_->action("act_signIn")->trigger();
    ASSERT_TRUE(signIn.acted());
    const QString folder = QString::fromStdString(makeTempFolder());
    // Each row names a file below the temporary folder, the slot that saves it and whether that
    // must succeed. The subfolder "missing" is not created, so the driver's log, which can be
    // saved in the first row, fails in the last.
    const struct {
        const char* file;
        void (MainWindow::*slot)();
        bool saved;
    } cases[] = {{"/driver.txt", &MainWindow::on_act_driver_log_triggered, true},
                 {"/device.txt", &MainWindow::on_act_device_log_triggered, false},
                 {"/missing/device.txt", &MainWindow::on_act_device_log_triggered, false},
                 {"/missing/driver.txt", &MainWindow::on_act_driver_log_triggered, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The records are emptied for each row, since the checks below count exactly one entry or
        // none.
        prompts_.seen.clear();
        opener_.opened.clear();
        chooser_.file = folder + c.file;
        (window_.get()->*c.slot)();
        QFile saved(chooser_.file);
        if (c.saved) {
            EXPECT_TRUE(prompts_.seen.empty());
            // Fatal, because the next line indexes the first entry. It ends the whole test, so
            // later rows do not run after such a failure.
            ASSERT_EQ(opener_.opened.size(), 1);
            EXPECT_EQ(opener_.opened[0].toLocalFile(), chooser_.file);
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            // A line end shows that at least one complete line was written and not just an empty
            // file created.
            EXPECT_TRUE(saved.readAll().contains('\n')) << "no log line";
        } else {
            EXPECT_TRUE(opener_.opened.isEmpty());
            // A refused save must not leave an empty file behind at the chosen path.
            EXPECT_FALSE(saved.exists());
            ASSERT_EQ(prompts_.seen.size(), 1u);
            EXPECT_EQ(prompts_.seen[0].text, "The device does not support this operation");
        }
    }
}
