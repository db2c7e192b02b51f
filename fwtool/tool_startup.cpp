/*
 * Runs the tool from the command line to its exit code: help first, then application object, font,
 * log, language, sign-in and main window. The stored language picks one table row, which supplies
 * both the translations and the code page handed to the main window. Later steps lean on earlier
 * ones, so the order in FwToolMain matters.
 */
#include "tool_startup.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScreen>
#include <QTranslator>
#include <cstdio>
#include <memory>

#include "fwtool_build_settings.h"
#include "help_option.h"
#include "login_dialog.h"
#include "main_window.h"
#include "qarnbase/path.h"
#include "tool_config.h"
#include "tool_log.h"
#include "window_placement.h"

// The translations live in the tool's static library: make sure its resources are registered.
static void registerToolResources() { Q_INIT_RESOURCE(fwtool_translations); }

namespace qarn::fwtool {

LanguageChoice languageChoice(const QString& language) {
    struct Row {
        const char* value;
        const char* tool;
        const char* toolkit;
        uint32_t codePage;
    };
    static const Row rows[] = {
        {"english", ":translation/FWUpgrade_zh_EN.qm", "", 20127},
        {"chinese-trad", ":translation/FWUpgrade_zh_TW.qm", ":translation/qtbase_zh_TW.qm", 950},
        {"chinese", ":translation/FWUpgrade_zh_CN.qm", ":translation/qtbase_zh_CN.qm", 936},
        {"vietnam", ":translation/FWUpgrade_zh_VN.qm", "", 1258},
    };
    for (const Row& r : rows)
        if (language == QLatin1String(r.value))
            return {QString::fromLatin1(r.tool), QString::fromLatin1(r.toolkit), r.codePage};
    // Reached for an empty or unknown value, and for "English" with a capital: Simplified Chinese
    // with code page 936.
    return {QStringLiteral(":translation/FWUpgrade_zh_CN.qm"),
            QStringLiteral(":translation/qtbase_zh_CN.qm"), 936};
}

QString defaultPassword() { return QStringLiteral(QARN_FWTOOL_DEFAULT_PASSWORD); }

// The caller must keep the returned object as long as translated text is needed, because a
// QTranslator that is destroyed is removed from the application. Qt asks the translator installed
// last first, so the tool's texts win over Qt's own.
Translators installTranslators(const LanguageChoice& choice) {
    registerToolResources();
    Translators t{std::make_unique<QTranslator>(), std::make_unique<QTranslator>()};
    if (!choice.toolkitTranslation.isEmpty() && t.toolkit->load(choice.toolkitTranslation))
        QCoreApplication::installTranslator(t.toolkit.get());
    if (t.tool->load(choice.toolTranslation)) QCoreApplication::installTranslator(t.tool.get());
    return t;
}

void useDefaultFont() {
    char file[260] = {};
    if (LumoBase_GetFontFileName(nullptr, file, sizeof file) != 0) return;
    // The file name arrives in the ANSI code page. When any step here fails, Qt's own default font
    // stays in use.
    const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(FwToolAnsiToUtf8(file)));
    if (id < 0) return;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) QApplication::setFont(QFont(families.first(), 10));
}

namespace {

constexpr char kUsage[] =
    "Usage: QarnFWUpgradeApp\n"
    "The scanner maintenance tool: signs in the account admin, then shows the attached\n"
    "scanners' information, calibration, firmware upgrade and factory restore.\n"
    "The administrator password is the one the scanning application keeps; while none is\n"
    "stored, the password set when the software was built applies (see the manual).\n"
    "  -h, --help  print this text and exit\n"
    "Qt's own options (-platform, -display, ...) are accepted as well.\n";

}  // namespace

int FwToolMain(int argc, char** argv) {
    // Help is printed without a display or a window.
    if (qarn::app::asksForHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    QApplication app(argc, argv);
    useDefaultFont();
    openToolLog();

    const QString language = readConfigValue("global", "language");
    // Storing the value just read puts the key into the file even when it was missing; a failed
    // store does not hold up the start.
    writeConfigValue("global", "language", language);
    const LanguageChoice choice = languageChoice(language);
    // Declared before the dialog and the window, so it is destroyed after both and their texts
    // stay translated.
    const Translators translators = installTranslators(choice);

    auto login = std::make_unique<LoginDialog>(
        QStringLiteral("admin"),
        PasswordCheck(readConfigValue("login", "password"), defaultPassword()));
    // A cancelled sign-in skips the window but still closes the log and returns 0.
    if (login->exec() == QDialog::Accepted) {
        // The window lives only in this block, so it is gone before closeToolLog and can still log
        // while it is torn down.
        auto window = std::make_unique<MainWindow>(choice.codePage);
        placeMainWindow(*window);
        window->show();
        app.exec();
    }
    closeToolLog();
    return 0;
}

void placeMainWindow(QWidget& window) { qarn::app::fitToScreen(window, window.size()); }

}  // namespace qarn::fwtool
