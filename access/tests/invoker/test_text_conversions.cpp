// Text conversions of the access layer: code-page text to wide text and back, and the
// translation between the current and the default language.
#include <gtest/gtest.h>

#include <string>

#include "QarnBase.h"
#include "QarnYuYanBao.h"
#include "common/text_conversions.h"

using namespace qarn::sane;

namespace {

TEST(TextConversions, CodePageTextAndWideTextRoundTrip) {
    struct row {
        unsigned code_page;
        std::string bytes;
        std::wstring wide;
    } rows[] = {
        {65001, "中文 A4", L"中文 A4"},
        {936, "\xD6\xD0\xCE\xC4", L"中文"},
        {950, "\xA4\xA4\xA4\xE5", L"中文"},
        {1252, "caf\xE9", L"café"},
        {65001, "", L""},
    };
    for (const row& r : rows) {
        EXPECT_EQ(string_to_wide(r.bytes.c_str(), r.code_page), r.wide) << r.code_page;
        EXPECT_EQ(wide_to_string(r.wide.c_str(), r.code_page), r.bytes) << r.code_page;
    }
    const std::string long_text(10000, 'x');
    EXPECT_EQ(wide_to_string(string_to_wide(long_text.c_str(), 65001).c_str(), 65001), long_text);
}

TEST(TextConversions, NullAndUnconvertibleTexts) {
    EXPECT_EQ(string_to_wide(nullptr, 65001), L"");
    EXPECT_EQ(wide_to_string(nullptr, 65001), "");
    // Bytes UTF-8 does not know stand as U+FFFD, one each; characters 1252 lacks as '?'.
    EXPECT_EQ(string_to_wide("a\xFF\xFE"
                             "b",
                             65001),
              std::wstring(L"a\xFFFD\xFFFD"
                           L"b"));
    EXPECT_EQ(wide_to_string(L"a中b", 1252), "a?b");
    EXPECT_EQ(string_to_wide("\xD6", 936), std::wstring(L"\xFFFD"));  // a cut character
}

TEST(TextConversions, CodePageZeroIsTheProcessAnsiCodePage) {
    EXPECT_EQ(string_to_wide("中", code_page_ansi), L"中");  // UTF-8 until it is set
    ASSERT_EQ(LumoBase_SetAnsiCodePage(1252), 0u);
    EXPECT_EQ(string_to_wide("\xE9", code_page_ansi), L"é");
    EXPECT_EQ(wide_to_string(L"é", code_page_ansi), "\xE9");
    ASSERT_EQ(LumoBase_SetAnsiCodePage(65001), 0u);
}

TEST(TextConversions, TranslationBetweenTheCurrentAndTheDefaultLanguage) {
    EXPECT_EQ(lang_translate("双面", true), "双面");  // the default language is current
    ASSERT_EQ(lang_set_code_page(20127), 0);
    EXPECT_EQ(lang_translate("双面", true), "Duplex");
    EXPECT_EQ(lang_translate("Duplex", false), "双面");
    EXPECT_EQ(lang_translate_wide(L"双面", true), L"Duplex");
    EXPECT_EQ(lang_translate_wide(L"Simplex", false), L"单面");
    EXPECT_EQ(lang_translate("no such text", true), "no such text");
    lang_set_code_page(936);
}

}  // namespace
