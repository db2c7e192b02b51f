// config.ini's place and accessors, the choice of the interface language and the code-page entry
// of debug.cfg.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cstdlib>

#include "app_config.h"
#include "qarnbase/code_page.h"
#include "qarnbase/path.h"
#include "startup.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// Fixture for the tests that go through the config file. Each one starts from fresh folders,
// because a value stored by one test would otherwise be read by the next in place of its default.
// The Language tests pass the stored value in as an argument and need no folders.
class Config : public ::testing::Test {
protected:
    void SetUp() override { useFreshFolders(); }
};

// Expected paths and keys are built from the name the library reports, so the tests hold whatever
// the test binary is called.
QString programName() {
    char name[128] = {};
    LumoBase_GetProcessName(name, sizeof name);
    return QString::fromUtf8(name);
}

// Reads the file without the accessors under test, so a test sees the stored text itself. The
// first exact, case-sensitive match in the section wins. A missing file and a missing key return
// different markers, so a failed comparison tells which it was.
QString readIni(const QString& file, const QString& section, const QString& key) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return "<no file>";
    QString current;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        // Trimming also drops the carriage return of a CRLF line end. Without it the section name
        // below would be cut wrongly: "[save]" has 6 characters and mid(1, 4) gives "save".
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith('['))
            current = line.mid(1, line.size() - 2);
        else if (current == section && line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    }
    return "<no key>";
}

}  // namespace

TEST_F(Config, LivesUnderTheRoamingFolderAndProgramName) {
    EXPECT_EQ(configFilePath(), QString::fromUtf8(std::getenv("XDG_CONFIG_HOME")) + "/" +
                                    programName() + "/Cfg/config.ini");
}

TEST_F(Config, MissingValuesGiveTheDefaultAndCreateNothing) {
    EXPECT_EQ(getCfgValueString("global", "language", "chinese"), "chinese");
    EXPECT_EQ(getCfgValueInt("global", "fragment-rows", 2), 2);
    EXPECT_TRUE(getCfgValueBool("adjust", "preview", true));
    EXPECT_FALSE(QFileInfo::exists(configFilePath()));
}

TEST_F(Config, ValuesComeBackAsWritten) {
    // The value holds an equals sign and a space, so it survives only if the line is split at its
    // first equals sign and the inner space is kept.
    ASSERT_TRUE(saveCfgValueString("login", "password", "ab=c d"));
    ASSERT_TRUE(saveCfgValueInt("saveParam", "jpegQuality", -80));
    ASSERT_TRUE(saveCfgValueBool("save", "autoSave", true));
    // The defaults passed here differ from the stored values, so a getter that fell back to its
    // default would fail.
    EXPECT_EQ(getCfgValueString("login", "password", ""), "ab=c d");
    EXPECT_EQ(getCfgValueInt("saveParam", "jpegQuality", 0), -80);
    EXPECT_TRUE(getCfgValueBool("save", "autoSave", false));
    EXPECT_EQ(readIni(configFilePath(), "save", "autoSave"), "1");
}

TEST_F(Config, BooleansAreAnyNonZeroInteger) {
    const struct {
        int stored;
        bool read;
    } cases[] = {{2, true}, {0, false}, {-1, true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(saveCfgValueInt("save", "autoSave", c.stored));
        // The default is the opposite of the expected result: for the stored 2 it is false while
        // true is expected.
        EXPECT_EQ(getCfgValueBool("save", "autoSave", !c.read), c.read) << c.stored;
    }
}

TEST_F(Config, AValueLongerThanTheReadBufferGivesTheDefault) {
    // 600 characters do not fit, and the caller gets the default, not a cut-off path that would
    // name another folder.
    ASSERT_TRUE(saveCfgValueString("save", "cachePath", QString(600, 'x')));
    EXPECT_EQ(getCfgValueString("save", "cachePath", "fallback"), "fallback");
    // 511 characters still come back whole.
    ASSERT_TRUE(saveCfgValueString("save", "cachePath", QString(511, 'y')));
    EXPECT_EQ(getCfgValueString("save", "cachePath", "fallback"), QString(511, 'y'));
}

TEST_F(Config, TheCacheFolderDefaultsToTheDocumentsFolder) {
    EXPECT_EQ(getCachePath(), QString::fromUtf8(std::getenv("XDG_DOCUMENTS_DIR")) + "/" +
                                  programName() + "/Cache/");
    // The literal holds a single backslash. Reading turns it into a slash, collapses the double
    // slash and adds the closing one.
    ASSERT_TRUE(saveCfgValueString("save", "cachePath", "/tmp\\elsewhere//cache"));
    EXPECT_EQ(getCachePath(), "/tmp/elsewhere/cache/");
}

TEST(Language, CommandLineOverStoredValueSettledToOneOfFour) {
    const struct {
        const char* stored;
        QStringList arguments;
        const char* chosen;
    } cases[] = {
        {"vietnam", {"prog"}, "vietnam"},
        {"vietnam", {"prog", "-language=english"}, "english"},
        {"english", {"prog", "-language=English"}, "chinese"},
        {"english", {"prog", "x-language=vietnam"}, "english"},
        {"english", {"prog", "-language="}, "chinese"},
        {"english", {"prog", "-language=vietnam", "-language=chinese-trad"}, "chinese-trad"},
        {"english", {"-language=vietnam"}, "english"},
        {"klingon", {"prog"}, "chinese"},
    };
    // The rows fix these rules: element 0 is the program name and is skipped, the option must
    // start its argument, the last one wins, and the value is case-sensitive. An unknown or empty
    // option value gives "chinese" and does not fall back to the stored language.
    for (const auto& c : cases)
        EXPECT_EQ(chooseLanguage(c.stored, c.arguments), c.chosen)
            << c.stored << " " << c.arguments.join(' ').toStdString();
}

TEST(Language, EachValueHasItsTablesAndCodePage) {
    const struct {
        const char* value;
        unsigned codePage;
        bool qtTable;
    } cases[] = {{"chinese", 936, true},
                 {"chinese-trad", 950, true},
                 {"english", 20127, false},
                 {"vietnam", 1258, false}};
    for (const auto& c : cases) {
        const LanguageEntry& e = languageEntry(c.value);
        EXPECT_STREQ(e.value, c.value);
        EXPECT_EQ(e.codePage, c.codePage);
        // qtTranslation is null for "english" and "vietnam", so code using an entry has to check
        // it first.
        EXPECT_EQ(e.qtTranslation != nullptr, c.qtTable);
    }
}

TEST_F(Config, NoStoredLanguageSettlesOnChineseAndWritesItBack) {
    EXPECT_EQ(settleLanguage({"prog"}), "chinese");
    EXPECT_EQ(readIni(configFilePath(), "global", "language"), "chinese");
    EXPECT_EQ(settleLanguage({"prog", "-language=english"}), "english");
    // No option is given this time, so "english" can only come from the config file: a choice made
    // on the command line is stored too.
    EXPECT_EQ(settleLanguage({"prog"}), "english");
}

TEST_F(Config, TheCodePageEntryIsKeyedByTheProgramName) {
    ASSERT_TRUE(writeCodePageEntry(950));
    const QString folder = QString::fromUtf8(std::getenv("LOCALAPPDATA")) + "/TervanaScan/config";
    EXPECT_EQ(getConfigFolder(), folder);
    EXPECT_EQ(readIni(folder + "/debug.cfg", "language", programName()), "950");
}

TEST_F(Config, WithoutLocalAppDataTheCodePageEntryGoesToTheLocalDataFolder) {
    // This has to come before the first getConfigFolder() call of the test. It changes the
    // environment of the whole process, not just of this test.
    unsetenv("LOCALAPPDATA");
    const QString folder = QString::fromUtf8(std::getenv("XDG_DATA_HOME")) + "/TervanaScan/config";
    EXPECT_EQ(getConfigFolder(), folder);
    ASSERT_TRUE(writeCodePageEntry(936));
    EXPECT_EQ(readIni(folder + "/debug.cfg", "language", programName()), "936");
    // A path built from the unset variable as an empty string would start at the root of the file
    // system.
    EXPECT_FALSE(QFileInfo::exists("/TervanaScan"));
}

TEST(CodePageText, ACharacterOutsideTheCodePageBecomesOneSubstitute) {
    ASSERT_EQ(LumoBase_SetAnsiCodePage(936), 0u);
    // "扫描" is in code page 936; the Thai "ก" (3 bytes) and "😀" (4 bytes) are not.
    const QByteArray ansi = utf8ToAnsi(QString::fromUtf8("扫描ก😀x").toUtf8());
    // The two Chinese characters take two bytes each. The 3-byte and the 4-byte character each
    // become a single question mark, not one per byte, and the x after them is kept.
    EXPECT_EQ(ansi, QByteArray("\xc9\xa8\xc3\xe8??x"));
    EXPECT_EQ(QString::fromUtf8(ansiToUtf8(ansi)), QString::fromUtf8("扫描??x"));
    // 65001 is the code page number of UTF-8, which can hold any character, so later conversions
    // in this process do not inherit 936.
    LumoBase_SetAnsiCodePage(65001);
}
