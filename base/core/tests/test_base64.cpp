// The Base64 codec's alphabets and its two sets of rules for odd text, side by side; the
// exported calls and the driver's settings-file decoder test their own cases.
#include <gtest/gtest.h>

#include <string>

#include "qarnbase_core/base64.h"

namespace b64 = qarn::base::base64;

namespace {

std::string with(const b64::decode_rules& rules, const std::string& text) {
    return b64::decode(text.data(), text.size(), b64::standard_alphabet(), rules);
}

TEST(Base64Codec, TheTwoRuleSetsAgreeOnWellFormedTextOnly) {
    for (const char* text : {"TWFu", "TWE=", "TQ==", "TWFuTWFu"})
        EXPECT_EQ(with(b64::group_rules, text), with(b64::stream_rules, text)) << text;
    // Line breaks: skipped, or characters of value 64 that shift the groups.
    EXPECT_EQ(with(b64::stream_rules, "TW\r\nFu"), "Man");
    EXPECT_EQ(with(b64::group_rules, "TW\r\nFu").size(), 4u);
    // A pad before the last group: the end of the text, or a stray.
    EXPECT_EQ(with(b64::stream_rules, "TQ==TWFu"), "M");
    EXPECT_EQ(with(b64::group_rules, "TQ==TWFu").size(), 6u);
    // A lone last value.
    EXPECT_EQ(with(b64::stream_rules, "T"), std::string(1, char(19 << 2)));
    EXPECT_EQ(with(b64::group_rules, "T"), "");
}

TEST(Base64Codec, EncodesAndDecodesWithAChosenAlphabet) {
    std::string url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    url[63] = '=';  // "=" in the alphabet moves the pad to "!"
    b64::alphabet table;
    ASSERT_TRUE(b64::choose_alphabet(table, url.c_str()));
    EXPECT_EQ(table.pad, '!');
    const std::string bytes = "\xfb\xff\xfe\x01";
    std::string text(8, '\0');
    b64::encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), table, &text[0]);
    EXPECT_EQ(text, "-==-AQ!!");
    EXPECT_EQ(b64::decode(text.data(), text.size(), table, b64::stream_rules), bytes);
}

}  // namespace
