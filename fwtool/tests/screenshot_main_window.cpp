// The main window with a simulated t72 open, each tab in English and in Chinese, saved as pictures
// under build/artifacts/fwtool/ (run on a virtual display).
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
    test::Simulator sim("t72:t72,serial=SIM72001");
    ASSERT_TRUE(sim.plugged());
    // English as main_window.png, the default Chinese as main_window_zh_CN.png.
    for (const char* language : {"english", "chinese"}) {
        const LanguageChoice choice = languageChoice(language);
        const Translators translators = installTranslators(choice);
        MainWindow window(choice.codePage);
        window.show();
        auto* tabs = window.findChild<QTabWidget*>("tabWidget");
        ASSERT_TRUE(test::waitFor([&] { return tabs->isTabEnabled(0); }));
        test::waitFor([] { return false; }, std::chrono::milliseconds(300));
        const QString folder = QString::fromUtf8(qgetenv("QARN_BINARY_DIR")) + "/artifacts/fwtool";
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString suffix = QLatin1String(language) == QLatin1String("english") ? "" : "_zh_CN";
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            test::waitFor([] { return false; }, std::chrono::milliseconds(50));
            const QPixmap picture = window.grab();
            ASSERT_FALSE(picture.isNull());
            const QString name = i == 0 ? "main_window" : QString("main_window_tab%1").arg(i + 1);
            EXPECT_TRUE(picture.save(folder + "/" + name + suffix + ".png"));
        }
    }
}
