// What the program settles before its main window exists: the interface language (command line
// over config.ini, written back), its translation files and code page, and the code-page entry
// that the scanner driver, loaded later into this process, reads from debug.cfg.
#ifndef QARN_APP_SHELL_STARTUP_H
#define QARN_APP_SHELL_STARTUP_H

#include <QString>
#include <QStringList>

namespace qarn::app {

struct LanguageEntry {
    const char* value;           // as stored in [global] language
    const char* appTranslation;  // resource path of the application's table
    const char* qtTranslation;   // resource path of Qt's own table, or null
    unsigned codePage;
};

// The entry of a language value; any value that is not one of the four gives "chinese".
const LanguageEntry& languageEntry(const QString& value);

// The stored value, replaced by every argument after the first that starts with "-language="
// (the last wins), then settled to one of the four values.
QString chooseLanguage(const QString& stored, const QStringList& arguments);

// Reads [global] language (default "chinese"), applies the command line and writes the settled
// value back.
QString settleLanguage(const QStringList& arguments);

// The per-user folder of the driver's debug.cfg, without a trailing separator: the local
// application-data folder's TervanaScan/config (never a folder at the file-system root).
QString getConfigFolder();

// Creates that folder and writes [language] <program base name> = code page into its debug.cfg.
// False when it could not be written (start-up goes on).
bool writeCodePageEntry(unsigned codePage);

// The application's interface font: the desktop's family at 14 points.
void useInterfaceFont();

}  // namespace qarn::app

#endif
