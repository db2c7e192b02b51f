// The scanning application's config.ini, which the tool shares: <XDG config home>/TervanaScan/
// Cfg/config.ini. Read and rewritten through the base library's profile store (the whole file
// replaced atomically); never a file in the current folder.
#ifndef QARN_FWTOOL_TOOL_CONFIG_H
#define QARN_FWTOOL_TOOL_CONFIG_H

#include <QByteArray>
#include <QString>

namespace qarn::fwtool {

// The folder holding config.ini, ending with "/"; empty when the config home is unknown.
QString configFolder();
// The file itself; empty when the config home is unknown.
QString configFilePath();

// The stored value (in the process's ANSI code page, as UTF-8 here), or the default when the
// file, section or key is missing or unreadable.
QString readConfigValue(const char* section, const char* key, const QString& defaultValue = {});
// Creates the folder when missing, then stores; false when the value could not be stored.
bool writeConfigValue(const char* section, const char* key, const QString& value);

// Between the process's ANSI code page and UTF-8 (unchanged while that code page is UTF-8).
QByteArray FwToolAnsiToUtf8(const QByteArray& ansi);
QByteArray FwToolUtf8ToAnsi(const QByteArray& utf8);

}  // namespace qarn::fwtool

#endif
