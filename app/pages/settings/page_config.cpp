/*
 * Stores settings as text in a hash under "section/key" and converts on the way in and out. The
 * typed getters and savers go through the virtual getString() and saveString(), so a replacement
 * that overrides those two serves ints and bools as well.
 */
#include "settings/page_config.h"

namespace qarn::pages {

namespace {

PageConfig g_default;
PageConfig* g_current = &g_default;

QString keyOf(const char* section, const char* key) {
    return QString::fromUtf8(section) + '/' + QString::fromUtf8(key);
}

}  // namespace

QString PageConfig::getString(const char* section, const char* key, const QString& defaultValue) {
    return values_.value(keyOf(section, key), defaultValue);
}

bool PageConfig::saveString(const char* section, const char* key, const QString& value) {
    values_.insert(keyOf(section, key), value);
    return true;
}

int PageConfig::getInt(const char* section, const char* key, int defaultValue) {
    bool ok = false;
    // A missing key reads as an empty string, which fails to convert and so gives the default, as
    // "12a" does; " 12 " gives 12.
    const int value = getString(section, key, QString()).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

bool PageConfig::getBool(const char* section, const char* key, bool defaultValue) {
    const QString text = getString(section, key, QString()).trimmed().toLower();
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return defaultValue;
}

bool PageConfig::saveInt(const char* section, const char* key, int value) {
    return saveString(section, key, QString::number(value));
}

bool PageConfig::saveBool(const char* section, const char* key, bool value) {
    return saveString(section, key, value ? "true" : "false");
}

PageConfig& pageConfig() { return *g_current; }

// The replacement must outlive its use here: put the default back before deleting it. References
// taken earlier from pageConfig() still point to the former object.
void replacePageConfig(PageConfig* replacement) {
    g_current = replacement ? replacement : &g_default;
}

}  // namespace qarn::pages
