// The main window with a simulated t72 open, in its English wording, saved as a picture under
// build/artifacts/fwtool/ (run on a virtual display).
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QTabWidget>

#include "main_window.h"
#include "support/tool_test_env.h"
#include "tool_startup.h"

using namespace qarn::fwtool;

TEST(Screenshot, MainWindowWithADevice) {
    test::useFreshFolders();
    const Translators english = installTranslators(languageChoice("english"));
    test::Simulator sim("t72:t72,serial=SIM72001");
    ASSERT_TRUE(sim.plugged());
    MainWindow window(20127);
    window.show();
    auto* tabs = window.findChild<QTabWidget*>("tabWidget");
    ASSERT_TRUE(test::waitFor([&] { return tabs->isTabEnabled(0); }));
    test::waitFor([] { return false; }, std::chrono::milliseconds(300));
    const QString folder = QString::fromUtf8(qgetenv("QARN_BINARY_DIR")) + "/artifacts/fwtool";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QPixmap picture = window.grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(folder + "/main_window.png"));
}
