// Reading log.ini: section and key matching, comments, separators, quoting, integer and
// boolean values, and the limits applied to the settings.
#include <gtest/gtest.h>

#include <cstring>

#include "../src/log_ini.h"
#include "../src/log_logger.h"
#include "support/log_test_support.h"

using namespace qarn::commonlog;

namespace {

// One row of the lookup table: the file's text, what is looked up and the expected result. The
// value is compared only when found is true; name labels a failure.
struct IniCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    bool found;
    const char* value;
};

// Each Write replaces the same log.ini in the temporary folder, so a test sees only the text it
// wrote last and must close the file before the next Write.
class IniFile : public ::testing::Test {
protected:
    std::string Write(const std::string& text) {
        std::string path = root_.path() + "log.ini";
        qarn::commonlog::test::WriteFile(path, text);
        return path;
    }
    qarn::commonlog::test::TempRoot root_;
};

}  // namespace

// Besides the plain forms, the rows fix where a search stops. The first section of the wanted name
// ends at the next section line, even one that repeats the name, so its keys there stay unseen.
// Within the section the first matching key wins, and a line without a separator is passed over:
// "k" and then "k=7" gives "7". A section line followed by a comment that holds brackets does not
// count as [file].
TEST_F(IniFile, LooksKeysUpByTheReadersRules) {
    const IniCase cases[] = {
        {"plain", "[file]\nlogLevel=1\n", "file", "logLevel", true, "1"},
        {"crlf and blanks", "[file]\r\n  logLevel =  3  \r\n", "file", "logLevel", true, "3"},
        {"section case", "[File]\nlogLevel=1\n", "file", "logLevel", true, "1"},
        {"section blanks", "[ file ]\nlogLevel=1\n", "file", "logLevel", true, "1"},
        {"key upper case", "[file]\nLOGLEVEL=4\n", "file", "logLevel", true, "4"},
        {"colon separator", "[file]\nlogLevel: 5\n", "file", "logLevel", true, "5"},
        {"equals before colon", "[file]\nlogLevel=a:b\n", "file", "logLevel", true, "a:b"},
        {"semicolon comment", "[file]\nlogLevel = 1 ; debug\n", "file", "logLevel", true, "1"},
        {"hash comment", "[file]\nlogLevel = 2 # info\n", "file", "logLevel", true, "2"},
        {"semicolon in quotes", "[file]\nk = \"a;b\"\n", "file", "k", true, "a;b"},
        {"quoted value", "[file]\nk = \"x y\"  \n", "file", "k", true, "x y"},
        {"doubled quote", "[file]\nk = \"a\"\"b\"\n", "file", "k", true, "a\"b"},
        {"escaped quote", "[file]\nk = \"a\\\"b\"\n", "file", "k", true, "a\"b"},
        {"comment lines skipped", "[file]\n;k=1\n#k=2\nk=3\n", "file", "k", true, "3"},
        {"first key wins", "[file]\nk=1\nk=2\n", "file", "k", true, "1"},
        {"second section unseen", "[file]\na=1\n[file]\nk=2\n", "file", "k", false, ""},
        {"key above sections", "k=1\n[file]\n", "file", "k", false, ""},
        {"next section ends", "[file]\n[console]\nk=1\n", "file", "k", false, ""},
        {"other section", "[console]\nk=1\n", "file", "k", false, ""},
        {"bracket in comment", "[file] ; see [x]\nk=1\n", "file", "k", false, ""},
        {"line without separator", "[file]\nk\nk=7\n", "file", "k", true, "7"},
        {"longer key name", "[file]\nkk=1\nk=2\n", "file", "k", true, "2"},
        {"empty value", "[file]\nk=\n", "file", "k", true, ""},
    };
    for (const IniCase& c : cases) {
        std::string path = Write(c.text);
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        char out[64] = "untouched";
        // The section and key are passed as the reader's caller would spell them; the case
        // differences are in the file's text.
        int found = LogIniGetString(file, c.section, c.key, out, sizeof out);
        std::fclose(file);
        EXPECT_EQ(found, c.found ? 1 : 0) << c.name;
        if (c.found) {
            EXPECT_STREQ(out, c.value) << c.name;
        }
    }
}

// The count of 511 matters: it puts the cut right before the k. One x fewer would leave "=9" as
// the second piece, and one more would leave "xk=9", whose key is not k.
TEST_F(IniFile, ALineLongerThanTheBufferIsReadInPieces) {
    // The first 511 bytes of the line are one piece; the rest, "k=9", is a line of its own.
    std::string text = "[file]\n" + std::string(511, 'x') + "k=9\n";
    std::string path = Write(text);
    EXPECT_EQ(LogIniGetLong("file", "k", -1, path), 9);
}

// Four bytes hold three characters and the terminating zero, so "abcdefgh" comes back as "abc".
// The result is still 1, so a caller cannot tell from it that the value was cut.
TEST_F(IniFile, ValuesAreCutToTheBuffer) {
    std::string path = Write("[file]\nk=abcdefgh\n");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    char out[4];
    EXPECT_EQ(LogIniGetString(file, "file", "k", out, sizeof out), 1);
    std::fclose(file);
    EXPECT_STREQ(out, "abc");
}

// The number is read from the front of the value and the rest is ignored, so "12abc" gives 12, and
// "debug", with no digits at all, gives 0 and not the default. An empty value does give the
// default, 99. Numbers beyond 32 bits stop at the nearest limit.
TEST_F(IniFile, ReadsIntegers) {
    struct {
        const char* value;
        int32_t expected;
    } cases[] = {
        {"10", 10},
        {"0x400", 1024},
        {"0X10", 16},
        {"-5", -5},
        {"+7", 7},
        {"12abc", 12},
        {"debug", 0},
        {"", 99},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    for (const auto& c : cases) {
        std::string path = Write(std::string("[s]\nk=") + c.value + "\n");
        EXPECT_EQ(LogIniGetLong("s", "k", 99, path), c.expected) << c.value;
    }
    // A missing key and a missing file both lead to the default, without an error.
    EXPECT_EQ(LogIniGetLong("s", "missing", 99, Write("[s]\n")), 99);
    EXPECT_EQ(LogIniGetLong("s", "k", 99, root_.path() + "no-such.ini"), 99);
}

// The default of 7 is neither 0 nor 1, so a fallback shows in the result. "on" and "off" both
// begin with "o", which stands for neither value, so both leave the default in place, as do "2"
// and an empty value.
TEST_F(IniFile, ReadsBooleansByTheirFirstCharacter) {
    struct {
        const char* value;
        int expected;
    } cases[] = {
        {"1", 1},  {"true", 1}, {"Yes", 1}, {"y", 1},   {"0", 0}, {"false", 0},
        {"No", 0}, {"f", 0},    {"on", 7},  {"off", 7}, {"", 7},  {"2", 7},
    };
    for (const auto& c : cases) {
        std::string path = Write(std::string("[s]\nk=") + c.value + "\n");
        EXPECT_EQ(LogIniGetBool("s", "k", 7, path), c.expected) << c.value;
    }
    EXPECT_EQ(LogIniGetBool("s", "k", 1, root_.path() + "no-such.ini"), 1);
}

// Without a file the console is off (6) and the file takes level 2 and above. The size limit is 10
// * 1024 * 1024 = 10485760 bytes. The module name is the one piece that is left out by default,
// and only in the file.
TEST_F(IniFile, SettingsDefaultWithoutAFile) {
    LogSettings s = LogReadSettings(root_.path() + "no-such.ini");
    EXPECT_EQ(s.consoleLevel, 6);
    EXPECT_EQ(s.fileLevel, 2);
    EXPECT_EQ(s.maxSizeBytes, 10485760u);
    EXPECT_TRUE(s.consoleTime && s.consoleProcThread && s.consoleModule && s.consoleLevelLetter);
    EXPECT_TRUE(s.fileTime && s.fileProcThread && s.fileLevelLetter);
    EXPECT_FALSE(s.fileModule);
}

// A level outside 0 to 6 is not moved to the nearest limit but replaced by its own section's
// default, so 7 gives 6 for the console and 2 for the file. "debug" reads as the integer 0, which
// is a valid level. maxSize counts units of 1024 bytes: 0x400 is 1024, giving 1024 * 1024 =
// 1048576, and 1 gives 1024. Zero and negative sizes fall back to the default.
TEST_F(IniFile, SettingsApplyLimits) {
    struct {
        const char* text;
        int consoleLevel;
        int fileLevel;
        size_t maxSizeBytes;
    } cases[] = {
        {"[file]\nlogLevel=0\n[console]\nlogLevel=0\n", 0, 0, 10485760u},
        {"[file]\nlogLevel=1\n[console]\nlogLevel=1\n", 1, 1, 10485760u},
        {"[file]\nlogLevel=2\n[console]\nlogLevel=2\n", 2, 2, 10485760u},
        {"[file]\nlogLevel=3\n[console]\nlogLevel=3\n", 3, 3, 10485760u},
        {"[file]\nlogLevel=4\n[console]\nlogLevel=4\n", 4, 4, 10485760u},
        {"[file]\nlogLevel=5\n[console]\nlogLevel=5\n", 5, 5, 10485760u},
        {"[file]\nlogLevel=6\n[console]\nlogLevel=0\n", 0, 6, 10485760u},  // 6: off
        {"[file]\nlogLevel=7\n[console]\nlogLevel=7\n", 6, 2, 10485760u},
        {"[file]\nlogLevel=-1\n[console]\nlogLevel=-1\n", 6, 2, 10485760u},
        {"[file]\nlogLevel=debug\n[console]\nlogLevel=3\n", 3, 0, 10485760u},
        {"[file]\nmaxSize=0x400\n", 6, 2, 1048576u},
        {"[file]\nmaxSize=0\n", 6, 2, 10485760u},
        {"[file]\nmaxSize=-5\n", 6, 2, 10485760u},
        {"[file]\nmaxSize=1\n", 6, 2, 1024u},
    };
    for (const auto& c : cases) {
        LogSettings s = LogReadSettings(Write(c.text));
        EXPECT_EQ(s.consoleLevel, c.consoleLevel) << c.text;
        EXPECT_EQ(s.fileLevel, c.fileLevel) << c.text;
        EXPECT_EQ(s.maxSizeBytes, c.maxSizeBytes) << c.text;
    }
    LogSettings s =
        LogReadSettings(Write("[console]\nshowTime=no\nshowLevel=off\n[file]\nshowModuleName=yes\n"
                              "showProcThreadId=F\n"));
    // "no" and the capital "F" switch their pieces off and "yes" switches one on. "off" is not a
    // recognised value, so showLevel keeps its default and the level letter stays.
    EXPECT_FALSE(s.consoleTime);
    EXPECT_TRUE(s.consoleLevelLetter);
    EXPECT_TRUE(s.fileModule);
    EXPECT_FALSE(s.fileProcThread);
}

// The flags after the first choose the time, the process and thread ids, the module and the level
// letter, in the order in which they appear in the line. The message itself always ends the
// pattern in these cases.
TEST(LinePattern, AppendsTheChosenPiecesInOrder) {
    EXPECT_EQ(LogLinePattern(true, true, true, false, true),
              "[%Y-%m-%d %H:%M:%S.%e] [%5P:%5t] [%L] %v");
    // With the first flag false the time loses its date. "%8!n" pads the logger's name to eight
    // places and cuts a longer one, whereas "%5P" only pads, so long ids stay whole.
    EXPECT_EQ(LogLinePattern(false, true, true, true, true),
              "[%H:%M:%S.%e] [%5P:%5t] [%8!n] [%L] %v");
    // The first flag affects only the time piece; with that off, nothing but the message is left.
    EXPECT_EQ(LogLinePattern(true, false, false, false, false), "%v");
}
