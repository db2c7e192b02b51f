/*
 * Finds config.ini under the user's config home and reads or stores one value at a time in it.
 * Qt's text is handled as UTF-8 while the LumoBase calls are given the ANSI code page, so paths,
 * defaults and values are converted on the way in and results on the way out. Nothing is cached:
 * folder and code page are worked out anew for each call.
 */
#include "tool_config.h"

#include <iconv.h>

#include <QDir>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "qarnbase/code_page.h"
#include "qarnbase/path.h"
#include "qarnbase/profile.h"

namespace qarn::fwtool {

namespace {

constexpr LumoUInt kUtf8CodePage = 65001;
constexpr LumoUInt kValueBuffer = 256;

LumoUInt ansiCodePage() {
    // The call's result is not checked; starting from UTF-8 means that a code page left unset
    // makes both conversions return their input unchanged.
    LumoUInt cp = kUtf8CodePage;
    LumoBase_GetAnsiCodePage(&cp);
    return cp;
}

QByteArray convert(const QByteArray& text, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    QByteArray out;
    std::vector<char> chunk(4 * size_t(text.size()) + 16);
    char* in = const_cast<char*>(text.constData());
    size_t inLeft = size_t(text.size());
    while (inLeft > 0) {
        char* outPtr = chunk.data();
        size_t outLeft = chunk.size();
        const bool failed = iconv(cd, &in, &inLeft, &outPtr, &outLeft) == size_t(-1);
        out.append(chunk.data(), int(chunk.size() - outLeft));
        if (failed && errno != E2BIG) {
            out.append('?');
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

QByteArray codePageName() { return "CP" + QByteArray::number(ansiCodePage()); }

QByteArray fileBytes() { return FwToolUtf8ToAnsi(configFilePath().toUtf8()); }

}  // namespace

QString configFolder() {
    QString home = QString::fromUtf8(qgetenv("XDG_CONFIG_HOME"));
    // A relative path counts as unset, so the result does not depend on the current folder; with
    // only HOME=/home/op it is /home/op/.config/TervanaScan/Cfg/.
    if (home.isEmpty() || !QDir::isAbsolutePath(home)) {
        const QString user = QString::fromUtf8(qgetenv("HOME"));
        if (user.isEmpty() || !QDir::isAbsolutePath(user)) return QString();
        home = user + "/.config";
    }
    if (!home.endsWith('/')) home += '/';
    return home + "TervanaScan/Cfg/";
}

QString configFilePath() {
    const QString folder = configFolder();
    return folder.isEmpty() ? QString() : folder + "config.ini";
}

QString readConfigValue(const char* section, const char* key, const QString& defaultValue) {
    if (configFilePath().isEmpty()) return defaultValue;
    char buffer[kValueBuffer] = {};
    // The buffer is decoded from ANSI below, so the default has to go in as ANSI too.
    const QByteArray fallback = FwToolUtf8ToAnsi(defaultValue.toUtf8());
    if (LumoBase_GetProfileString(fileBytes().constData(), section, key, fallback.constData(),
                                  buffer, sizeof buffer) != LUMO_OK)
        return defaultValue;
    return QString::fromUtf8(FwToolAnsiToUtf8(buffer));
}

bool writeConfigValue(const char* section, const char* key, const QString& value) {
    const QString folder = configFolder();
    if (folder.isEmpty()) return false;
    if (LumoBase_CreateDir(FwToolUtf8ToAnsi(folder.toUtf8()).constData()) != LUMO_OK) return false;
    return LumoBase_SetProfileString(fileBytes().constData(), section, key,
                                     FwToolUtf8ToAnsi(value.toUtf8()).constData()) == LUMO_OK;
}

QByteArray FwToolAnsiToUtf8(const QByteArray& ansi) {
    if (ansi.isEmpty() || ansiCodePage() == kUtf8CodePage) return ansi;
    return convert(ansi, "UTF-8", codePageName().constData());
}

QByteArray FwToolUtf8ToAnsi(const QByteArray& utf8) {
    if (utf8.isEmpty() || ansiCodePage() == kUtf8CodePage) return utf8;
    return convert(utf8, codePageName().constData(), "UTF-8");
}

}  // namespace qarn::fwtool
