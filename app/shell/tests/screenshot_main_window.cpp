// Saves a picture of the main window with the thumbnails of a scan of three duplex sheets from
// the simulated t72: build/artifacts/app/main_window.png (run on a display, under xvfb-run).
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QTranslator>
#include <cstdlib>

#include "main_window.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// The window in the language (its start-up value and table) after a scan, saved as `name`.
void scanAndSave(const char* language, const QString& table, const char* name) {
    useFreshFolders();
    chooseT72Source();
    Simulator sim("sheets=3");
    ASSERT_TRUE(sim.plugged());
    ScriptedPrompts prompts;
    ForeignBoxCloser foreign;
    prompts.answer = [](const PromptSeen& p) { return p.buttons.size() > 1 ? 1 : 0; };
    QTranslator translator;
    ASSERT_TRUE(translator.load(table)) << table.toStdString();
    QCoreApplication::installTranslator(&translator);
    MainWindow window(language);
    window.show();
    ASSERT_NE(window.device(), nullptr);
    window.action("act_acquire")->trigger();
    ASSERT_TRUE(waitFor([&] { return !window.isScanning() && !prompts.seen.empty(); }));
    ASSERT_EQ(window.thumbnail()->getItemCount(), 6);
    // Time for the thumbnails to decode and paint.
    runEventsFor(std::chrono::milliseconds(1500));
    const QString folder = QString::fromUtf8(envOrFail("QARN_ARTIFACTS").c_str());
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/" + name;
    ASSERT_TRUE(window.grab().save(file));
    EXPECT_GT(QFileInfo(file).size(), 10000);
    QCoreApplication::removeTranslator(&translator);
}

// The English table, as the program installs it for "english", and the Chinese one beside it.
QString table(const char* language) {
    return QString::fromUtf8(envOrFail("QARN_SHELL_ENGLISH").c_str())
        .replace("zh_EN", QString::fromLatin1(language));
}

}  // namespace

TEST(Screenshot, MainWindowAfterAScan) {
    scanAndSave("english", table("zh_EN"), "main_window.png");
}

TEST(Screenshot, MainWindowAfterAScanInChinese) {
    scanAndSave("chinese", table("zh_CN"), "main_window_zh_CN.png");
}
