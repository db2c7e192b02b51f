// The main window and the application's dialogs in each language it ships, on a 1024x768 virtual
// display (run under xvfb-run), in the program's own font: each window's frame fits the screen's
// available room, the tool bar shows every action and every text has its room. Each window is
// saved as build/artifacts/app/small_screen/<window>_<table>.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScreen>
#include <QTranslator>
#include <memory>

#include "layout_check.h"
#include "main_window.h"
#include "startup.h"
#include "support/dialog_table.h"
#include "support/shell_session.h"
#include "window_placement.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// The program's own tables for the language, Qt's beside them where it has one.
class Tables {
public:
    explicit Tables(const char* language) {
        const LanguageEntry& entry = languageEntry(QString::fromLatin1(language));
        EXPECT_TRUE(app_.load(QString::fromLatin1(entry.appTranslation))) << language;
        QCoreApplication::installTranslator(&app_);
        if (entry.qtTranslation && qt_.load(QString::fromLatin1(entry.qtTranslation)))
            QCoreApplication::installTranslator(&qt_);
    }
    ~Tables() {
        QCoreApplication::removeTranslator(&qt_);
        QCoreApplication::removeTranslator(&app_);
    }

private:
    QTranslator app_;
    QTranslator qt_;
};

void expectFits(QWidget* window, const std::string& what) {
    for (const std::string& fault : qarn::testing::screenFaults(window))
        ADD_FAILURE() << what << ": " << fault;
    for (const std::string& fault : qarn::testing::layoutFaults(window))
        ADD_FAILURE() << what << ": " << fault;
}

constexpr const char* kLanguages[] = {"chinese", "chinese-trad", "english", "vietnam"};

// The picture of the window as <name>_<table>.png in the artifacts' small_screen folder.
void savePicture(QWidget* window, const char* name, const char* language) {
    const QString folder = QString::fromUtf8(envOrFail("QARN_ARTIFACTS").c_str()) + "/small_screen";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString table = QFileInfo(languageEntry(language).appTranslation).baseName();
    EXPECT_TRUE(window->grab().save(QString("%1/%2_%3.png").arg(folder, name, table)));
}

}  // namespace

TEST(SmallScreen, TheScreenIsTheSmallOne) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->size(), QSize(1024, 768));
}

TEST(SmallScreen, AWindowAskingForMoreThanTheScreenOpensWithinIt) {
    class Greedy : public QWidget {
    public:
        QSize sizeHint() const override { return {2400, 1500}; }
    } window;
    fitToScreen(window, QSize(800, 600));
    window.show();
    runEventsFor(std::chrono::milliseconds(100));
    for (const std::string& fault : qarn::testing::screenFaults(&window)) ADD_FAILURE() << fault;
    const QRect room = window.screen()->availableGeometry();
    EXPECT_EQ(window.frameGeometry().center().x(), room.center().x());
}

TEST(SmallScreen, TheMainWindowOpensFittingWhatItShows) {
    useFreshFolders();
    useInterfaceFont();
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        Tables tables(language);
        MainWindow window(language);
        window.show();
        runEventsFor(std::chrono::milliseconds(200));
        expectFits(&window, std::string("MainWindow (") + language + ")");
        // The scheme box shows its whole name and names it in its tool tip.
        auto* schemes = window.findChild<QComboBox*>("m_acquireIntoCfg");
        ASSERT_NE(schemes, nullptr);
        EXPECT_EQ(schemes->toolTip(), schemes->currentText());
        savePicture(&window, "main_window", language);
    }
}

TEST(SmallScreen, EveryDialogFitsInEveryLanguage) {
    useFreshFolders();
    useInterfaceFont();
    for (const char* language : kLanguages) {
        Tables tables(language);
        for (const Opened& d : dialogs()) {
            std::unique_ptr<QWidget> dialog = d.make();
            dialog->show();
            runEventsFor(std::chrono::milliseconds(50));
            expectFits(dialog.get(), std::string(d.name) + " (" + language + ")");
            savePicture(dialog.get(), d.name, language);
            dialog->hide();
        }
    }
}
