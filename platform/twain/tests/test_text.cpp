// TW_STR texts between UTF-8 and the process's ANSI code page, under UTF-8 and under CP936:
// fields keep at most their length of whole characters and always end with a zero.
#include <gtest/gtest.h>

#include <string>

#include "qarn_twain/kit.h"
#include "qarnbase/code_page.h"

namespace qarn::twain {
namespace {

class CodePage {
public:
    explicit CodePage(LumoUInt cp) {
        LumoBase_GetAnsiCodePage(&saved_);
        EXPECT_EQ(LumoBase_SetAnsiCodePage(cp), 0u) << cp;
    }
    ~CodePage() { LumoBase_SetAnsiCodePage(saved_); }

private:
    LumoUInt saved_ = 65001;
};

const std::string kZhong = "\xE4\xB8\xAD";  // 中 in UTF-8
const std::string kWen = "\xE6\x96\x87";    // 文
const std::string kZhongGbk = "\xD6\xD0";
const std::string kWenGbk = "\xCE\xC4";

TEST(Str255Utf8, TextUpToTheFieldKeepsItsBytes) {
    CodePage cp(65001);
    Str255 s = Str255::fromUtf8("h\xC3\xA9llo " + kZhong);
    EXPECT_EQ(s.ansi(), "h\xC3\xA9llo " + kZhong);
    EXPECT_EQ(s.toUtf8(), "h\xC3\xA9llo " + kZhong);
    EXPECT_EQ(s.data()[s.ansi().size()], '\0');
}

TEST(Str255Utf8, LongTextStopsAt255BytesOfWholeCharacters) {
    CodePage cp(65001);
    EXPECT_EQ(Str255::fromUtf8(std::string(300, 'a')).ansi(), std::string(255, 'a'));
    // 254 + a 2-byte character would need 256 bytes: the character is left out, not cut.
    EXPECT_EQ(Str255::fromUtf8(std::string(254, 'a') + "\xC3\xA9").ansi(), std::string(254, 'a'));
    EXPECT_EQ(Str255::fromUtf8(std::string(253, 'a') + "\xC3\xA9").ansi(),
              std::string(253, 'a') + "\xC3\xA9");
    EXPECT_EQ(Str255::fromUtf8(std::string(253, 'a') + kZhong).ansi(), std::string(253, 'a'));
    EXPECT_EQ(Str32::fromUtf8(std::string(31, 'b') + kZhong).ansi(), std::string(31, 'b'));
    Str255 full = Str255::fromUtf8(std::string(400, 'z'));
    EXPECT_EQ(full.data()[255], '\0');
}

TEST(Str255Utf8, InvalidUtf8BecomesTheReplacementCharacter) {
    CodePage cp(65001);
    EXPECT_EQ(Str255::fromUtf8("a\xFF"
                               "b")
                  .ansi(),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(Str255::fromUtf8("cut \xE4\xB8").ansi(), "cut \xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(ansiToUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // overlong '/'
}

TEST(Str255Cp936, Utf8ToGbkAndBack) {
    CodePage cp(936);
    Str255 s = Str255::fromUtf8("A4 " + kZhong + kWen);
    EXPECT_EQ(s.ansi(), "A4 " + kZhongGbk + kWenGbk);
    EXPECT_EQ(s.toUtf8(), "A4 " + kZhong + kWen);
    EXPECT_EQ(ansiToUtf8(kZhongGbk + kWenGbk), kZhong + kWen);
}

TEST(Str255Cp936, DoubleByteCharactersAreNeverCut) {
    CodePage cp(936);
    // 254 bytes + a 2-byte character does not fit 255.
    EXPECT_EQ(Str255::fromUtf8(std::string(254, 'a') + kZhong).ansi(), std::string(254, 'a'));
    EXPECT_EQ(Str255::fromUtf8(std::string(253, 'a') + kZhong).ansi(),
              std::string(253, 'a') + kZhongGbk);
    std::string many;
    for (int i = 0; i < 200; ++i) many += kZhong;
    Str255 s = Str255::fromUtf8(many);
    EXPECT_EQ(s.ansi().size(), 254u);  // 127 characters; the 128th would split at byte 255
    EXPECT_EQ(s.toUtf8().size(), 127u * 3);
    // Cutting GBK bytes directly also ends between characters.
    EXPECT_EQ(ansiFit("a" + kZhongGbk, 2), 1u);
    EXPECT_EQ(ansiFit("a" + kZhongGbk, 3), 3u);
    EXPECT_EQ(Str32::fromAnsi(std::string(31, 'c') + kZhongGbk).ansi(), std::string(31, 'c'));
}

TEST(Str255Cp936, WhatGbkLacksOrCannotReadIsReplaced) {
    CodePage cp(936);
    EXPECT_EQ(Str255::fromUtf8("x\xF0\x9F\x98\x80y").ansi(), "x?y");  // an emoji
    EXPECT_EQ(Str255::fromUtf8("x\xFFy").ansi(), "x?y");              // invalid UTF-8
    // A lead byte without its trail byte, at the end and in the middle.
    EXPECT_EQ(ansiToUtf8("ab\xD6"), "ab\xEF\xBF\xBD");
    EXPECT_EQ(ansiToUtf8("\xD6 a"), "\xEF\xBF\xBD a");  // a space is no trail byte
}

TEST(StrField, TextEndsAtItsFirstZeroAndTheRestOfTheFieldIsZero) {
    CodePage cp(65001);
    Str32 s = Str32::fromUtf8(std::string("ab\0cd", 5));
    EXPECT_EQ(s.ansi(), "ab");
    for (std::size_t i = 2; i < Str32::storage; ++i) EXPECT_EQ(s.data()[i], '\0') << i;
    Str32 t = Str32::fromAnsi(std::string("xy\0zz", 5));
    for (std::size_t i = 2; i < Str32::storage; ++i) EXPECT_EQ(t.data()[i], '\0') << i;
}

TEST(StrField, AFieldWithoutItsZeroIsReadWithinTheField) {
    TW_STR255 field;
    std::memset(field, 'q', sizeof(field));
    Str255 s = Str255::fromField(field);
    EXPECT_FALSE(s.terminated());
    EXPECT_EQ(s.ansi().size(), 256u);
    TW_STR32 small = "Tervana";
    Str32 t = Str32::fromField(small);
    EXPECT_TRUE(t.terminated());
    EXPECT_EQ(t.ansi(), "Tervana");
    TW_STR32 out;
    std::memset(out, 'x', sizeof(out));
    t.copyTo(out);
    EXPECT_STREQ(out, "Tervana");
    EXPECT_EQ(out[33], '\0');
}

}  // namespace
}  // namespace qarn::twain
