// TervanaScan: the scanning application. Settles the interface language, its translations and
// code page, then shows the main window until it closes.
#include <QApplication>
#include <QScreen>
#include <QStringList>
#include <QTranslator>
#include <cstdio>
#include <memory>

#include "QarnYuYanBao.h"
#include "app_log.h"
#include "help_option.h"
#include "host/pages_log.h"
#include "main_window.h"
#include "startup.h"

using namespace qarn::app;

namespace {

constexpr char kUsage[] =
    "Usage: TervanaScan [-language=LANGUAGE]\n"
    "The scanning application: scans from the attached scanner and edits, saves and exports\n"
    "the pages.\n"
    "  -language=LANGUAGE  the interface language, kept for later starts: chinese (the\n"
    "                      default), chinese-trad, english or vietnam\n"
    "  -h, --help          print this text and exit\n"
    "Qt's own options (-platform, -display, ...) are accepted as well.\n";

}  // namespace

// The order matters: logging is enabled before Qt's messages are routed to it, and the language is
// settled and its translators installed before the window is built, because the window's
// constructor looks up its texts at once.
int main(int argc, char** argv) {
    // Help is printed without a display or a window.
    if (asksForHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The arguments as given, before Qt takes its own options out of argv.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

    auto app = std::make_unique<QApplication>(argc, argv);
    useInterfaceFont();
    g_logHandle = EnableLog(nullptr, "TervanaScan", "app");
    setPagesLogHandle(g_logHandle);
    routeQtMessagesToLog();
    lang_initialize(0);

    const QString language = settleLanguage(arguments);
    const LanguageEntry& entry = languageEntry(language);
    auto qtTranslator = std::make_unique<QTranslator>();
    // A null qtTranslation skips the load, and a translation that fails to load is not installed;
    // the start then goes on with those texts untranslated.
    if (entry.qtTranslation && qtTranslator->load(QString::fromLatin1(entry.qtTranslation)))
        QApplication::installTranslator(qtTranslator.get());
    auto appTranslator = std::make_unique<QTranslator>();
    if (appTranslator->load(QString::fromLatin1(entry.appTranslation)))
        QApplication::installTranslator(appTranslator.get());
    lang_set_code_page(entry.codePage);
    writeCodePageEntry(entry.codePage);

    auto* window = new MainWindow(language);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        // Centres the window: on a 1920x1080 screen a 1000x750 window goes to (460, 165).
        window->move((size.width() - window->width()) / 2, (size.height() - window->height()) / 2);
    }
    window->show();
    const int result = app->exec();

    // Taken back from the pages code before DisableLog ends the handle, so that code is not left
    // holding it.
    setPagesLogHandle(nullptr);
    DisableLog(g_logHandle);
    g_logHandle = nullptr;
    // Deleted by hand while app still exists, since widgets need a live QApplication; the
    // translators follow and the application goes last.
    delete window;
    appTranslator.reset();
    qtTranslator.reset();
    app.reset();
    return result;
}
