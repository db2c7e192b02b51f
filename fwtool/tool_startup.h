// The tool's start: application object, font, log, language and translators, sign-in, then the
// main window with the language's code page.
#ifndef QARN_FWTOOL_TOOL_STARTUP_H
#define QARN_FWTOOL_TOOL_STARTUP_H

#include <QString>
#include <QTranslator>
#include <QWidget>
#include <cstdint>
#include <memory>

namespace qarn::fwtool {

struct LanguageChoice {
    QString toolTranslation;     // resource path of the tool's translation
    QString toolkitTranslation;  // resource path of Qt's own translation, or empty
    uint32_t codePage;           // the code page the driver's texts follow
};

// The row of the language table for a [global] language value (exact, case-sensitive).
LanguageChoice languageChoice(const QString& language);

// Qt's and the tool's translators of a language, each installed when it loaded.
struct Translators {
    std::unique_ptr<QTranslator> toolkit;
    std::unique_ptr<QTranslator> tool;
};
Translators installTranslators(const LanguageChoice& choice);

// The password the sign-in expects while nothing is stored: a build setting shared with the
// scanning application.
QString defaultPassword();

// The interface font: the system font file's family at 10 points, when there is one.
void useDefaultFont();

// Sizes the main window to what it shows and centres it, within the available room of its
// screen.
void placeMainWindow(QWidget& window);

int FwToolMain(int argc, char** argv);

}  // namespace qarn::fwtool

#endif
