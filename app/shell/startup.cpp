/*
 * Works around one table of four languages that links a stored language value to its translation
 * files and code page. languageEntry and chooseLanguage only compute, while settleLanguage wraps
 * them in a read and a write of the configuration. writeCodePageEntry takes the code page from its
 * caller and puts it in the folder that getConfigFolder finds.
 */
#include "startup.h"

#include <QApplication>
#include <QFont>

#include "app_config.h"
#include "qarnbase/path.h"
#include "qarnbase/profile.h"

namespace qarn::app {

namespace {

// The first entry is also the fallback of languageEntry, so the order matters.
const LanguageEntry kLanguages[] = {
    {"chinese", ":translation/Scanner_zh_CN.qm", ":translation/qtbase_zh_CN.qm", 936},
    {"chinese-trad", ":translation/Scanner_zh_TW.qm", ":translation/qtbase_zh_TW.qm", 950},
    {"english", ":translation/Scanner_zh_EN.qm", nullptr, 20127},
    {"vietnam", ":translation/Scanner_zh_VN.qm", nullptr, 1258},
};

constexpr char kLanguageOption[] = "-language=";

}  // namespace

const LanguageEntry& languageEntry(const QString& value) {
    for (const LanguageEntry& entry : kLanguages)
        if (value == QLatin1String(entry.value)) return entry;
    return kLanguages[0];
}

QString chooseLanguage(const QString& stored, const QStringList& arguments) {
    QString value = stored;
    // Argument 0 is the program itself. The sizeof counts the closing null, so 11 - 1 = 10
    // characters are cut and "-language=english" leaves "english".
    for (int i = 1; i < arguments.size(); ++i)
        if (arguments[i].startsWith(QLatin1String(kLanguageOption)))
            value = arguments[i].mid(int(sizeof kLanguageOption) - 1);
    return QString::fromLatin1(languageEntry(value).value);
}

QString settleLanguage(const QStringList& arguments) {
    const QString value =
        chooseLanguage(getCfgValueString("global", "language", "chinese"), arguments);
    // Written even when unchanged, so a command-line choice lasts and an unknown stored value is
    // replaced.
    saveCfgValueString("global", "language", value);
    return value;
}

QString getConfigFolder() {
    char folder[512] = {};
    if (LumoBase_GetLocalConfigPath(folder, sizeof folder) != 0) return QString();
    QString text = QString::fromUtf8(ansiToUtf8(folder));
    while (text.size() > 1 && text.endsWith('/')) text.chop(1);
    return text;
}

bool writeCodePageEntry(unsigned codePage) {
    const QString folder = getConfigFolder();
    char program[128] = {};
    // The program's name becomes the key; without one, no folder is created either.
    if (folder.isEmpty() || LumoBase_GetProcessName(program, sizeof program) != 0 || !*program)
        return false;
    const QByteArray folderBytes = utf8ToAnsi(folder.toUtf8());
    LumoBase_CreateDir(folderBytes.constData());
    const QByteArray file = folderBytes + "/debug.cfg";
    return LumoBase_SetProfileInt(file.constData(), "language", program, LumoInt(codePage)) == 0;
}

void useInterfaceFont() {
    QFont font = QApplication::font();
    font.setPointSize(14);
    QApplication::setFont(font);
}

}  // namespace qarn::app
