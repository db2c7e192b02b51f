// The tool's windows in every language it ships, on Qt's offscreen platform: every text has the
// room it needs and no widget lies outside its window.
#include <gtest/gtest.h>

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

void expectWhole(QWidget* window, const char* dialog, const char* language) {
    for (const std::string& fault : qarn::testing::layoutFaults(window))
        ADD_FAILURE() << dialog << " (" << language << "): " << fault;
}

}  // namespace

TEST(Layouts, EveryWindowHasRoomForItsTextsInEveryLanguage) {
    test::useFreshFolders();
    qarn::testing::useDesktopFont();
    test::Simulator sim("t72:t72,serial=SIM72001");
    ASSERT_TRUE(sim.plugged());
    for (const char* language : kLanguages) {
        const LanguageChoice choice = languageChoice(language);
        const Translators translators = installTranslators(choice);
        {
            MainWindow window(choice.codePage);
            window.show();
            auto* tabs = window.findChild<QTabWidget*>("tabWidget");
            ASSERT_NE(tabs, nullptr);
            ASSERT_TRUE(test::waitFor([&] { return tabs->isTabEnabled(0); })) << language;
            test::waitFor([] { return false; }, std::chrono::milliseconds(200));
            expectWhole(&window, "MainWindow", language);
        }
        {
            LoginDialog dialog("admin", PasswordCheck(QString(), defaultPassword()));
            dialog.show();
            expectWhole(&dialog, "LoginDialog", language);
        }
    }
}
