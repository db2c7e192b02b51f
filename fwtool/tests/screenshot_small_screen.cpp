// The tool's windows in each language it ships, on a 1024x768 virtual display (run under
// xvfb-run), in the tool's own font: each window's frame fits the screen's available room and
// every text has its room. Each window is saved as
// build/artifacts/fwtool/small_screen/<window>_<language>.png.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>

#include "layout_check.h"
#include "login_dialog.h"
#include "main_window.h"
#include "support/tool_test_env.h"
#include "tool_config.h"
#include "tool_startup.h"

using namespace qarn::fwtool;

namespace {

constexpr const char* kLanguages[] = {"chinese", "chinese-trad", "english", "vietnam"};

void expectFits(QWidget* window, const char* name, const char* language) {
    for (const std::string& fault : qarn::testing::screenFaults(window))
        ADD_FAILURE() << name << " (" << language << "): " << fault;
    for (const std::string& fault : qarn::testing::layoutFaults(window))
        ADD_FAILURE() << name << " (" << language << "): " << fault;
    const QString folder =
        QString::fromUtf8(qgetenv("QARN_BINARY_DIR")) + "/artifacts/fwtool/small_screen";
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(window->grab().save(QString("%1/%2_%3.png").arg(folder, name, language)));
}

}  // namespace

TEST(SmallScreen, EveryWindowFitsInEveryLanguage) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->size(), QSize(1024, 768));
    test::useFreshFolders();
    useDefaultFont();
    test::Simulator sim("t72:t72,serial=SIM72001");
    ASSERT_TRUE(sim.plugged());
    for (const char* language : kLanguages) {
        const LanguageChoice choice = languageChoice(language);
        const Translators translators = installTranslators(choice);
        {
            LoginDialog dialog("admin", PasswordCheck(QString(), defaultPassword()));
            dialog.show();
            test::waitFor([] { return false; }, std::chrono::milliseconds(100));
            expectFits(&dialog, "LoginDialog", language);
        }
        {
            MainWindow window(choice.codePage);
            placeMainWindow(window);
            window.show();
            auto* tabs = window.findChild<QTabWidget*>("tabWidget");
            ASSERT_NE(tabs, nullptr);
            ASSERT_TRUE(test::waitFor([&] { return tabs->isTabEnabled(0); })) << language;
            test::waitFor([] { return false; }, std::chrono::milliseconds(200));
            expectFits(&window, "MainWindow", language);
        }
    }
}
