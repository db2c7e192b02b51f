/*
 * Reads and writes single settings in config.ini and converts text between Qt strings and the ANSI
 * code page the base library works in. Getters and savers work out the file path on each call; the
 * integer and boolean forms sit on top of one another, and saves of every type end in saveRaw.
 * Paths and string values pass through utf8ToAnsi on the way out and ansiToUtf8 on the way back,
 * which return the text unchanged when the code page is UTF-8.
 */
#include "app_config.h"

#include <iconv.h>

#include <QDir>
#include <QFileInfo>
#include <vector>

#include "qarnbase/code_page.h"
#include "qarnbase/path.h"
#include "qarnbase/profile.h"
#include "shell_paths.h"

namespace qarn::app {

namespace {

constexpr LumoUInt kUtf8CodePage = 65001;
constexpr LumoUInt kReadBuffer = 512;

// The bytes of the character at the start of a UTF-8 text (1 for a byte that starts none), so
// that a character the target lacks becomes one substitute, not one per byte.
size_t utf8CharLength(const char* text, size_t left) {
    const auto lead = static_cast<unsigned char>(*text);
    const size_t length = lead >= 0xF0 && lead < 0xF8   ? 4
                          : lead >= 0xE0 && lead < 0xF0 ? 3
                          : lead >= 0xC0 && lead < 0xE0 ? 2
                                                        : 1;
    // Stops at the end of the text or at the first byte that is no continuation byte. E2 82 AC
    // gives 3, but a text cut off after E2 82 gives 2, so the caller's remaining count cannot go
    // below zero.
    size_t taken = 1;
    while (taken < length && taken < left &&
           (static_cast<unsigned char>(text[taken]) & 0xC0) == 0x80)
        ++taken;
    return taken;
}

QByteArray convert(const QByteArray& text, const char* to, const char* from) {
    const bool fromUtf8 = qstrcmp(from, "UTF-8") == 0;
    iconv_t cd = iconv_open(to, from);
    // With no converter for this pair of code pages the text goes through unconverted.
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    QByteArray out;
    std::vector<char> chunk(4 * size_t(text.size()) + 16);
    char* in = const_cast<char*>(text.constData());
    size_t inLeft = size_t(text.size());
    while (inLeft > 0) {
        char* outPtr = chunk.data();
        size_t outLeft = chunk.size();
        // iconv stops with the input pointer at the character it could not convert, after writing
        // what came before it. E2BIG only means that the chunk is full: its content is appended
        // below and the loop goes on with the rest.
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == size_t(-1) && errno != E2BIG) {
            // An unconvertible character: the substitute, then go on after it.
            out.append(chunk.data(), int(chunk.size() - outLeft));
            out.append('?');
            const size_t skipped = fromUtf8 ? utf8CharLength(in, inLeft) : 1;
            in += skipped;
            inLeft -= skipped;
            continue;
        }
        out.append(chunk.data(), int(chunk.size() - outLeft));
    }
    iconv_close(cd);
    return out;
}

QByteArray codePageName() {
    // Preset, so that a call that leaves the value alone is taken as UTF-8.
    LumoUInt cp = kUtf8CodePage;
    LumoBase_GetAnsiCodePage(&cp);
    return "CP" + QByteArray::number(cp);
}

bool ansiIsUtf8() {
    LumoUInt cp = kUtf8CodePage;
    LumoBase_GetAnsiCodePage(&cp);
    return cp == kUtf8CodePage;
}

QByteArray configFileBytes() { return utf8ToAnsi(configFilePath().toUtf8()); }

// Creates the settings folder, then writes; the store keeps the old file on any failure.
bool saveRaw(const char* section, const char* key, const QByteArray& value) {
    const QString path = configFilePath();
    if (path.isEmpty() || !section || !key) return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return LumoBase_SetProfileString(configFileBytes().constData(), section, key,
                                     value.constData()) == LUMO_OK;
}

}  // namespace

QString configFilePath() {
    char folder[kReadBuffer] = {};
    if (LumoBase_GetConfigPath(folder, sizeof folder) != LUMO_OK) return QString();
    // The name is added without a separator, so this relies on the folder ending with one.
    return QString::fromUtf8(ansiToUtf8(folder)) + "config.ini";
}

QByteArray ansiToUtf8(const QByteArray& ansi) {
    if (ansiIsUtf8()) return ansi;
    return convert(ansi, "UTF-8", codePageName().constData());
}

QByteArray utf8ToAnsi(const QByteArray& utf8) {
    if (ansiIsUtf8()) return utf8;
    return convert(utf8, codePageName().constData(), "UTF-8");
}

QString getCfgValueString(const char* section, const char* key, const QString& defaultValue) {
    const QString path = configFilePath();
    if (path.isEmpty() || !section || !key) return defaultValue;
    // The default goes in as ANSI because the buffer is decoded from ANSI whether it holds the
    // stored value or this one.
    const QByteArray fallback = utf8ToAnsi(defaultValue.toUtf8());
    char buffer[kReadBuffer] = {};
    // A value that does not fit answers 1 with an empty buffer: take the default then.
    if (LumoBase_GetProfileString(configFileBytes().constData(), section, key, fallback.constData(),
                                  buffer, sizeof buffer) != LUMO_OK)
        return defaultValue;
    return QString::fromUtf8(ansiToUtf8(buffer));
}

int getCfgValueInt(const char* section, const char* key, int defaultValue) {
    const QString path = configFilePath();
    if (path.isEmpty() || !section || !key) return defaultValue;
    // The result of the call is not looked at; the default set here stands if nothing is written
    // to the variable.
    LumoInt value = defaultValue;
    LumoBase_GetProfileInt(configFileBytes().constData(), section, key, defaultValue, &value);
    return value;
}

bool getCfgValueBool(const char* section, const char* key, bool defaultValue) {
    // Any stored number other than 0 counts as true, 2 as well as 1.
    return getCfgValueInt(section, key, defaultValue ? 1 : 0) != 0;
}

bool saveCfgValueString(const char* section, const char* key, const QString& value) {
    return saveRaw(section, key, utf8ToAnsi(value.toUtf8()));
}

bool saveCfgValueInt(const char* section, const char* key, int value) {
    return saveRaw(section, key, QByteArray::number(value));
}

bool saveCfgValueBool(const char* section, const char* key, bool value) {
    return saveCfgValueInt(section, key, value ? 1 : 0);
}

QString getCachePath() {
    char documents[kReadBuffer] = {};
    char program[128] = {};
    LumoBase_GetDocumentsPath(documents, sizeof documents);
    LumoBase_GetProcessName(program, sizeof program);
    const QString fallback = standardisePath(QString::fromUtf8(ansiToUtf8(documents)) +
                                             QString::fromUtf8(ansiToUtf8(program)) + "/Cache/");
    // A configured path is standardised just like the default, and the separator is added only
    // after that, so callers can append a file name directly.
    QString path = standardisePath(getCfgValueString("save", "cachePath", fallback));
    if (!path.endsWith('/')) path += '/';
    return path;
}

}  // namespace qarn::app
