// The main window against the real access layer and a simulated t72: the first device opens and
// shows its information, the roller counter clears on the device, a device held by another
// process is named so, and unplugging and replugging close and reopen it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

#include "main_window.h"
#include "support/tool_test_env.h"
#include "tool_startup.h"

using namespace qarn::fwtool;

namespace {

QString labelText(QWidget& w, const char* name) { return w.findChild<QLabel*>(name)->text(); }

}  // namespace

class DeviceWindow : public ::testing::Test {
protected:
    void SetUp() override { test::useFreshFolders(); }
    Translators english = installTranslators(languageChoice("english"));
};

TEST_F(DeviceWindow, TheFirstDeviceOpensAndShowsItsInformation) {
    test::Simulator sim("t72:t72,serial=SIM72001");
    ASSERT_TRUE(sim.plugged());
    MainWindow window(20127);
    auto* tabs = window.findChild<QTabWidget*>("tabWidget");
    ASSERT_TRUE(test::waitFor([&] { return tabs->isTabEnabled(0); }))
        << labelText(window, "label_deviceError").toStdString();
    EXPECT_EQ(window.findChild<QComboBox*>("comboDevList")->count(), 1);
    EXPECT_TRUE(labelText(window, "label_deviceError").isEmpty());
    EXPECT_EQ(labelText(window, "label_sn"), QString("Serial number: SIM72001"));
    EXPECT_TRUE(labelText(window, "label_fwNum").startsWith("FirmWare number: "));
    EXPECT_NE(labelText(window, "label_fwNum"), QString("FirmWare number: Not supported"));
    EXPECT_TRUE(labelText(window, "label_rollerCout").contains(QRegExp("Roller count: \\d+")))
        << labelText(window, "label_rollerCout").toStdString();
    EXPECT_TRUE(labelText(window, "label_scanCount").contains(QRegExp("Scan count: \\d+")));
    EXPECT_TRUE(tabs->isTabEnabled(4));
}

TEST_F(DeviceWindow, ClearingTheRollerCounterZeroesTheDevicesCounter) {
    test::Simulator sim("t72:t72,sheets=2");
    ASSERT_TRUE(sim.plugged());
    {
        // Two sheets through the feeder so that the counter is not 0 to begin with.
        MainWindow window(20127);
        ASSERT_TRUE(test::waitFor(
            [&] { return window.findChild<QPushButton*>("btnClearRollCount")->isEnabled(); }));
    }
    MainWindow window(20127);
    auto* clear = window.findChild<QPushButton*>("btnClearRollCount");
    ASSERT_TRUE(test::waitFor([&] { return clear->isEnabled(); }));
    test::MessageBoxAnswerer answerer;
    clear->click();
    EXPECT_EQ(labelText(window, "label_rollerCout"), QString("Roller count: 0"));
    EXPECT_TRUE(answerer.texts().contains("Roller scan count has been reset"))
        << answerer.texts().toStdString();
    // Read again from the device: reopening shows what the device holds now.
    auto* list = window.findChild<QComboBox*>("comboDevList");
    list->setCurrentIndex(-1);
    list->setCurrentIndex(0);
    ASSERT_TRUE(test::waitFor([&] { return clear->isEnabled(); }));
    EXPECT_EQ(labelText(window, "label_rollerCout"), QString("Roller count: 0"));
}

TEST_F(DeviceWindow, ADeviceHeldByAnotherProcessIsNamedSo) {
    test::Simulator sim("t72:t72");
    ASSERT_TRUE(sim.plugged());
    test::DeviceHolder holder;
    ASSERT_TRUE(holder.holding());
    MainWindow window(20127);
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
    EXPECT_EQ(sim.command("unplug t72").rfind("ok", 0), 0u);
    ASSERT_TRUE(test::waitFor([&] { return !tabs->isTabEnabled(0); }));
    ASSERT_TRUE(
        test::waitFor([&] { return window.findChild<QComboBox*>("comboDevList")->count() == 0; }));
    EXPECT_EQ(labelText(window, "label_deviceError"), QString("No device opened"));
    EXPECT_TRUE(tabs->isTabEnabled(4));
    EXPECT_EQ(sim.command("replug t72").rfind("ok", 0), 0u);
    ASSERT_TRUE(test::waitFor([&] { return tabs->isTabEnabled(0); }));
    EXPECT_TRUE(labelText(window, "label_deviceError").isEmpty());
}
