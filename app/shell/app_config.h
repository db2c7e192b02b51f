// The application's settings file, config.ini: its place and the six accessors every setting of
// the program goes through. Each call reads or rewrites the whole file (the base library's
// profile store, atomic replace); nothing is cached, so other programs sharing the file see
// every change. Values are stored in the process's ANSI code page.
#ifndef QARN_APP_SHELL_APP_CONFIG_H
#define QARN_APP_SHELL_APP_CONFIG_H

#include <QString>

namespace qarn::app {

// <roaming config folder>/<program base name>/Cfg/config.ini; empty when the folder is unknown.
QString configFilePath();

// The stored value, or the default when the file, section or key is missing. A value longer
// than the read buffer (511 bytes) is refused: the default comes back.
QString getCfgValueString(const char* section, const char* key, const QString& defaultValue);
int getCfgValueInt(const char* section, const char* key, int defaultValue);
bool getCfgValueBool(const char* section, const char* key, bool defaultValue);

// Create the folder when missing, then write; false when the value could not be stored.
bool saveCfgValueString(const char* section, const char* key, const QString& value);
bool saveCfgValueInt(const char* section, const char* key, int value);
bool saveCfgValueBool(const char* section, const char* key, bool value);

// Text in the process's ANSI code page to UTF-8, and back; text that cannot be converted comes
// back with the codec's substitute characters.
QByteArray ansiToUtf8(const QByteArray& ansi);
QByteArray utf8ToAnsi(const QByteArray& utf8);

// The cache folder of scanned pages ([save] cachePath; default <documents>/<program>/Cache/),
// standardised, ending with a separator.
QString getCachePath();

}  // namespace qarn::app

#endif
