// The reader and writer of one-value capability containers: every item type of the table, the
// fixed-point conversion and the limits of texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cap_value.h"

using namespace qarn::twainbridge;

namespace {

// Lays out a one-value container as it travels: two bytes of item type, then the item without
// padding. A size smaller than the item makes a cut container.
std::vector<unsigned char> container(TW_UINT16 itemType, const void* item, std::size_t size) {
    std::vector<unsigned char> bytes(2 + size);
    std::memcpy(bytes.data(), &itemType, 2);
    std::memcpy(bytes.data() + 2, item, size);
    return bytes;
}

// Zeros fill the rest of the field. A text as long as the field, such as 34 characters in 34
// bytes, leaves no terminator, which the limit tests rely on.
std::vector<unsigned char> text_container(TW_UINT16 itemType, std::size_t field,
                                          const std::string& text) {
    std::vector<unsigned char> item(field, 0);
    std::memcpy(item.data(), text.data(), std::min(text.size(), field));
    return container(itemType, item.data(), item.size());
}

// Zeroes the whole value, so that bytes nobody writes compare as 0.
LumoTwainCapValue value_of(LumoUInt type) {
    LumoTwainCapValue v;
    std::memset(&v, 0, sizeof v);
    v.type = type;
    return v;
}

}  // namespace

// Each value goes through encode_one_value and back. The expected size is the 2 type bytes plus
// the item: 2 + 4 = 6 for a 32-bit number, 2 + 34 = 36 for TWTY_STR32 and 2 + 256 = 258 for
// TWTY_STR255. Return code and size are asserted first because the type bytes are then copied out
// of the vector.
TEST(CapValues, EveryTypeOfTheTableIsWrittenInItsWidthAndReadBack) {
    struct Row {
        LumoUInt type;
        TW_UINT16 itemType;
        std::size_t bytes;  // the container the bridge sends
        void (*fill)(LumoTwainCapValue&);
    };
    const Row rows[] = {
        {1, TWTY_INT8, 3, [](LumoTwainCapValue& v) { v.value.int8Value = -100; }},
        {2, TWTY_UINT8, 3, [](LumoTwainCapValue& v) { v.value.uint8Value = 200; }},
        {3, TWTY_INT16, 4, [](LumoTwainCapValue& v) { v.value.int16Value = -30000; }},
        {4, TWTY_UINT16, 4, [](LumoTwainCapValue& v) { v.value.uint16Value = 60000; }},
        {5, TWTY_INT32, 6, [](LumoTwainCapValue& v) { v.value.int32Value = -2000000000; }},
        {6, TWTY_UINT32, 6, [](LumoTwainCapValue& v) { v.value.uint32Value = 4000000000u; }},
        {7, TWTY_BOOL, 4, [](LumoTwainCapValue& v) { v.value.boolValue = 1; }},
        {8, TWTY_FIX32, 6, [](LumoTwainCapValue& v) { v.value.floatValue = 2.25f; }},
        {9, TWTY_STR32, 36, [](LumoTwainCapValue& v) { std::strcpy(v.value.stringValue, "a"); }},
        {10, TWTY_STR64, 68, [](LumoTwainCapValue& v) { std::strcpy(v.value.stringValue, "bc"); }},
        {11, TWTY_STR128, 132,
         [](LumoTwainCapValue& v) { std::strcpy(v.value.stringValue, "def"); }},
        {12, TWTY_STR255, 258,
         [](LumoTwainCapValue& v) { std::strcpy(v.value.stringValue, "256级灰度"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        LumoTwainCapValue in = value_of(row.type);
        row.fill(in);
        std::vector<unsigned char> bytes;
        ASSERT_EQ(encode_one_value(in, false, bytes), 0u);
        ASSERT_EQ(bytes.size(), row.bytes);
        TW_UINT16 itemType;
        std::memcpy(&itemType, bytes.data(), 2);
        EXPECT_EQ(itemType, row.itemType);
        LumoTwainCapValue out = value_of(0);
        ASSERT_EQ(decode_one_value(bytes.data(), bytes.size(), &out), 0u);
        EXPECT_EQ(out.type, row.type);
        // Numbers are compared through the first four bytes of the value; narrower ones match
        // there because both sides began as zeros.
        if (is_text_type(row.type))
            EXPECT_STREQ(out.value.stringValue, in.value.stringValue);
        else
            EXPECT_EQ(std::memcmp(&out.value, &in.value, 4), 0);
    }
}

TEST(CapValues, FixedPointReadsAndWritesHalves) {
    // The number is Whole + Frac / 65536 and Frac is unsigned: -2 + 32768 / 65536 = -1.5. A
    // negative number with a fraction therefore has its Whole rounded down, and -1.5 is written as
    // -2 and 0x8000, not with a Whole of -1.
    const TW_FIX32 minusOneAndHalf{-2, 0x8000};
    auto bytes = container(TWTY_FIX32, &minusOneAndHalf, sizeof minusOneAndHalf);
    LumoTwainCapValue out = value_of(0);
    ASSERT_EQ(decode_one_value(bytes.data(), bytes.size(), &out), 0u);
    EXPECT_EQ(out.type, 8u);
    EXPECT_FLOAT_EQ(out.value.floatValue, -1.5f);

    const struct {
        float value;
        TW_INT16 whole;
        TW_UINT16 frac;
    } writes[] = {{1.5f, 1, 0x8000}, {-1.5f, -2, 0x8000}, {0.0f, 0, 0}, {300.0f, 300, 0}};
    for (const auto& w : writes) {
        SCOPED_TRACE(w.value);
        const TW_FIX32 fix = float_to_fix32(w.value);
        EXPECT_EQ(fix.Whole, w.whole);
        EXPECT_EQ(fix.Frac, w.frac);
    }
}

TEST(CapValues, TextsAreReadWithinTheirLimits) {
    // The longest text read is three bytes short of its field for TWTY_STR32, TWTY_STR64 and
    // TWTY_STR128 (31 of 34) and two bytes short for TWTY_STR255 (254 of 256). Length 34 fills its
    // field, so it has no terminator at all.
    const struct {
        TW_UINT16 itemType;
        std::size_t field;
        std::size_t length;
        LumoUInt rc;
    } cases[] = {
        {TWTY_STR32, 34, 31, 0},    {TWTY_STR32, 34, 32, 3},    {TWTY_STR32, 34, 34, 3},
        {TWTY_STR64, 66, 63, 0},    {TWTY_STR64, 66, 64, 3},    {TWTY_STR128, 130, 127, 0},
        {TWTY_STR128, 130, 128, 3}, {TWTY_STR255, 256, 254, 0}, {TWTY_STR255, 256, 255, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.itemType << " " << c.length);
        auto bytes = text_container(c.itemType, c.field, std::string(c.length, 'x'));
        // 77 is no type of the table, so a write on failure would show.
        LumoTwainCapValue out = value_of(77);
        EXPECT_EQ(decode_one_value(bytes.data(), bytes.size(), &out), c.rc);
        if (c.rc == 0)
            EXPECT_EQ(std::strlen(out.value.stringValue), c.length);
        else
            EXPECT_EQ(out.type, 77u) << "nothing is written on failure";
    }
}

TEST(CapValues, ShortOrUnknownContainersAreRefused) {
    const TW_FRAME frame{};
    auto framed = container(TWTY_FRAME, &frame, sizeof frame);
    const TW_INT32 number = 5;
    auto cut = container(TWTY_INT32, &number, 2);               // the item's last two bytes missing
    auto text = text_container(TWTY_STR255, 10, "abcdefghij");  // no terminator before the end
    const std::vector<unsigned char> one{0x02};
    // These give 1, not the 3 of a text beyond its limit: a type outside the table, an item cut to
    // 2 of its 4 bytes, a text field of 10 bytes where 256 are due, and a container too short to
    // hold its type.
    const std::vector<const std::vector<unsigned char>*> all = {&framed, &cut, &text, &one};
    for (const std::vector<unsigned char>* bytes : all) {
        LumoTwainCapValue out = value_of(77);
        EXPECT_EQ(decode_one_value(bytes->data(), bytes->size(), &out), 1u);
        EXPECT_EQ(out.type, 77u);
    }
}

TEST(CapValues, TextsMustFitTheirFieldToBeWritten) {
    // Writing allows longer texts than reading: all of the field but the terminator may be used,
    // so 33 characters fit the 34 bytes of type 9 although only 31 would be read back. Type 12 has
    // no refused length in this table; the unterminated text below covers it.
    const struct {
        LumoUInt type;
        std::size_t length;
        LumoUInt rc;
    } cases[] = {{9, 33, 0},   {9, 34, 3},   {10, 65, 0}, {10, 66, 3},
                 {11, 129, 0}, {11, 130, 3}, {12, 255, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.length);
        LumoTwainCapValue v = value_of(c.type);
        std::memset(v.value.stringValue, 'y', c.length);
        std::vector<unsigned char> bytes;
        EXPECT_EQ(encode_one_value(v, false, bytes), c.rc);
    }
    LumoTwainCapValue unterminated = value_of(12);
    // No zero is left in the buffer, so the text's length has to be bounded by the buffer's size.
    std::memset(unterminated.value.stringValue, 'z', sizeof unterminated.value.stringValue);
    std::vector<unsigned char> bytes;
    EXPECT_EQ(encode_one_value(unterminated, false, bytes), 3u);
}

TEST(CapValues, AResetTextIsAllZerosAndAnUnknownTypeIsEmpty) {
    LumoTwainCapValue v = value_of(12);
    std::strcpy(v.value.stringValue, "kept out");
    std::vector<unsigned char> bytes;
    ASSERT_EQ(encode_one_value(v, true, bytes), 0u);
    ASSERT_EQ(bytes.size(), 258u);
    for (std::size_t i = 2; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << i;
    // bytes still holds the 258 bytes from above, so an unknown type has to empty it while
    // returning success.
    LumoTwainCapValue unknown = value_of(13);
    ASSERT_EQ(encode_one_value(unknown, false, bytes), 0u);
    EXPECT_TRUE(bytes.empty());
}
