// The ini text reader's own rules, common to every format: pieces of long lines, the end of a
// line's text at a zero byte, separators in their order, comments, the unnamed leading
// section, first-match lookups and missing against unreadable files. Each format's quirks are
// tested through its caller (the ini store, log.ini, the driver's settings files).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "qarnbase_core/ini_text.h"

namespace ini = qarn::base::ini;

namespace {

constexpr ini::dialect kTrimmed{
    8, " \r\n", {"#", "//"}, ini::section_rule::to_last_bracket, ini::pair_rule::trimmed, "=:"};
constexpr ini::dialect kRaw{8,  "", {";", ""}, ini::section_rule::whole_line, ini::pair_rule::raw,
                            "="};

std::string value(const ini::document& d, const char* section, const char* key,
                  ini::match how = ini::match::exact) {
    const ini::section* s = ini::find_section(d, section, how);
    const std::string* v = s ? ini::find_value(*s, key, how) : nullptr;
    return v ? *v : "<none>";
}

TEST(IniText, LongLinesAreReadInPiecesOfTheLineLength) {
    // "[s]\n", then "k=123456" (8 bytes) and "7\n" as a line of its own, then "j=1\n".
    const ini::document d = ini::parse("[s]\nk=1234567\nj=1\n", kTrimmed);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(value(d, "s", "k"), "123456");
    EXPECT_EQ(value(d, "s", "j"), "1");
    EXPECT_EQ(d[0].pairs.size(), 2u);  // "7" has no separator
    // A line of exactly the length with its line break: the break is a piece of its own.
    const ini::document r = ini::parse("[s]\nk=123456\nj=1\n", kRaw);
    EXPECT_EQ(value(r, "[s]", "k"), "123456");
    EXPECT_EQ(value(r, "[s]", "j"), "1");
    EXPECT_EQ(r[0].pairs.size(), 2u);
}

TEST(IniText, LinesAndTheirParts) {
    const struct {
        const char* text;
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"[s]\nk=a:b\n", "s", "k", "a:b"},  // "=" is looked for before ":"
        {"[s]\nk:b\n", "s", "k", "b"},
        {"[s]\n# k=1\n// k=2\nk=3\n", "s", "k", "3"},
        {"[s]\nk=1\nk=2\n", "s", "k", "1"},            // first key
        {"[s]\nk=1\n[s]\nj=2\n", "s", "j", "<none>"},  // first section only
        {"k=1\n[s]\n", "s", "k", "<none>"},
        {"[s]\n[t\nk=1\n", "s", "k", "<none>"},  // a section line without a name ends [s]
        {"[ s ]\n k = 1 \n", "s", "k", "1"},
        {"[s]\n=1\n", "s", "", "<none>"},  // empty keys are ignored
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(ini::parse(c.text, kTrimmed), c.section, c.key), c.value) << c.text;
    // The pairs before the first section are kept under no name.
    const ini::document d = ini::parse("k=1\n[s]\n", kTrimmed);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_FALSE(d[0].name);
    EXPECT_EQ(d[0].pairs.at(0).key, "k");
}

TEST(IniText, ZeroByteEndsTheLinesText) {
    const std::string text("[s]\nk=ab\0cd\nj=1\n", 16);
    const ini::document d = ini::parse(text, kTrimmed);
    EXPECT_EQ(value(d, "s", "k"), "ab");
    EXPECT_EQ(value(d, "s", "j"), "1");
}

TEST(IniText, LookupsMatchExactlyOrWithoutCase) {
    const ini::document d = ini::parse("[Sec]\nKey=1\n", kTrimmed);
    EXPECT_EQ(value(d, "sec", "key"), "<none>");
    EXPECT_EQ(value(d, "sec", "key", ini::match::ignore_ascii_case), "1");
    EXPECT_EQ(value(d, "se", "key", ini::match::ignore_ascii_case), "<none>");
}

TEST(IniText, MissingAndUnreadableFilesAreToldApart) {
    const char* tmp = std::getenv("TMPDIR");
    std::string made = std::string(tmp && *tmp ? tmp : "/tmp") + "/qarn-ini-XXXXXX";
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    const char* folder = made.c_str();
    const std::string path = std::string(folder) + "/a.ini";
    ini::document d{ini::section{}};
    EXPECT_EQ(ini::read_file(path.c_str(), kTrimmed, d), ini::read_result::missing);
    EXPECT_TRUE(d.empty());
    std::ofstream(path) << "[s]\nk=1\n";
    EXPECT_EQ(ini::read_file(path.c_str(), kTrimmed, d), ini::read_result::ok);
    EXPECT_EQ(value(d, "s", "k"), "1");
    // A folder in the file's place exists but cannot be read as a file.
    EXPECT_EQ(ini::read_file(folder, kTrimmed, d), ini::read_result::unreadable);
    EXPECT_TRUE(d.empty());
    unlink(path.c_str());
    rmdir(folder);
}

}  // namespace
