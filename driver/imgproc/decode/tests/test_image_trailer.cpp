// The device's image-information trailer: where it lies in a buffer, and its text.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "imgproc/decode/image_extra_info.h"

using namespace qarn;

namespace {

// Builds image filler, two prefix bytes, the text, a four-byte length and the two magic bytes. The
// length is written as given, even when it does not match the text, so that tests can pass wrong
// ones.
std::vector<uint8_t> buffer_with(const std::string& text, uint32_t length, size_t image = 20) {
    std::vector<uint8_t> b(image, 0x11);
    b.push_back(0xAA);
    b.push_back(0xBB);
    b.insert(b.end(), text.begin(), text.end());
    // Most significant byte first: 18 becomes 00 00 00 12 in hex.
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(length >> s));
    b.push_back(0xFB);
    b.push_back(0x36);
    return b;
}

// The length counts the whole trailer: 2 prefix bytes, 10 of text, 4 of length and 2 of magic make
// 18. In this 38-byte buffer the trailer starts at 20 and the text at 22.
TEST(TrailerLocation, TheTextEndsWhereTheLengthFieldBegins) {
    const auto b = buffer_with("side:front", 18);
    const trailer_location t = locate_image_trailer(b.data(), b.size());
    ASSERT_EQ(t.kind, trailer_location::valid);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()) + t.text_offset, t.text_length),
              "side:front");
}

TEST(TrailerLocation, LengthsOutsideEightToTheBufferSizeAreRefused) {
    const uint32_t size = 20 + 2 + 10 + 6;
    for (uint32_t length : {0u, 7u, size + 1, 0xFFFFFFFFu}) {
        const auto b = buffer_with("side:front", length);
        // Ties the sum above to the helper's real layout, so that size + 1 is exactly one byte too
        // long.
        ASSERT_EQ(b.size(), size);
        EXPECT_EQ(locate_image_trailer(b.data(), b.size()).kind, trailer_location::bad_length)
            << length;
    }
    const auto whole = buffer_with("side:front", size);  // the image is the trailer's prefix
    EXPECT_EQ(locate_image_trailer(whole.data(), whole.size()).kind, trailer_location::valid);
    // Eight is the smallest trailer, 2 + 4 + 2 bytes around an empty text, and still counts as
    // valid.
    const auto eight = buffer_with("", 8);
    const trailer_location t = locate_image_trailer(eight.data(), eight.size());
    ASSERT_EQ(t.kind, trailer_location::valid);
    EXPECT_EQ(t.text_length, 0u);
}

TEST(TrailerLocation, BuffersWithoutTheMagicOrShorterThanEightHaveNone) {
    const std::vector<uint8_t> magic_only = {0xFB, 0x36};
    EXPECT_EQ(locate_image_trailer(magic_only.data(), magic_only.size()).kind,
              trailer_location::none);
    // The length is right for three characters of text (8 + 3), so the changed last byte alone
    // must cause the refusal.
    auto b = buffer_with("x:y", 11);
    b.back() = 0x37;
    EXPECT_EQ(locate_image_trailer(b.data(), b.size()).kind, trailer_location::none);
    EXPECT_EQ(locate_image_trailer(nullptr, 0).kind, trailer_location::none);
}

// A repeated key adds to its list, a trailing & adds no entry, and a number may have a space and a
// plus sign before it. The names left and null both come out as 0.
TEST(TrailerText, ListsSidesAndAlgorithms) {
    const image_extra_info info = parse_image_extra_info(
        "side:front&back&left\nopcode:discard-blank&rotation&null\nstamp:5&\nstamp: +7\n"
        "paper-id:3&4");
    EXPECT_EQ(info.sides(), std::vector<int32_t>({1, 2, 0}));
    EXPECT_EQ(info.opcodes(), std::vector<int32_t>({14, 24, 0}));
    EXPECT_EQ(info.stamps(), std::vector<uint32_t>({5, 7}));
    EXPECT_EQ(info.paper_ids(), std::vector<uint32_t>({3, 4}));
}

TEST(TrailerText, FlagsAreTrueOnlyForExactlyTrue) {
    const struct {
        const char* text;
        bool has, value;
    } rows[] = {{"blank:true", true, true},      {"blank:True", true, false},
                {"blank:true\r\n", true, false}, {"blank :true", false, false},
                {"dog-ear:true", false, false},  {"", false, false}};
    for (const auto& r : rows) {
        // Starting from 7 shows that blank() must write the value even when it returns false: an
        // untouched 7 would fail the rows without the key.
        uint8_t value = 7;
        EXPECT_EQ(parse_image_extra_info(r.text).blank(value), r.has) << r.text;
        EXPECT_EQ(value != 0, r.value) << r.text;
    }
    uint8_t v = 0;
    const image_extra_info both = parse_image_extra_info("dog-ear:true\ndouble-fed:false");
    EXPECT_TRUE(both.dog_ear(v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(both.double_fed(v));
    EXPECT_EQ(v, 0);
}

// A single number sets both axes, two set x and y, and a later dpi line replaces an earlier one:
// 100 gives way to 200 and 300.
TEST(TrailerText, ResolutionAndPaperSize) {
    const image_extra_info one = parse_image_extra_info("dpi:300\npaper-size:a4r");
    EXPECT_TRUE(one.has_dpi());
    EXPECT_EQ(one.dpi_x(), 300u);
    EXPECT_EQ(one.dpi_y(), 300u);
    EXPECT_TRUE(one.has_paper_size());
    EXPECT_EQ(one.paper_size(), 3u);
    const image_extra_info two = parse_image_extra_info("dpi:100\ndpi:200&300\npaper-size:A4");
    EXPECT_EQ(two.dpi_x(), 200u);
    EXPECT_EQ(two.dpi_y(), 300u);
    EXPECT_EQ(two.paper_size(), 0u);
}

// A plus becomes a space and %2F a slash, while broken escapes stay as written: %4 is cut short,
// %zz is not hex, and the last % has no digits after it.
TEST(TrailerText, BarcodesAreFormDecoded) {
    const image_extra_info info = parse_image_extra_info("barcode:AB+12%2F3&%4&%zz&%41%");
    EXPECT_EQ(info.barcodes(), std::vector<std::string>({"AB 12/3", "%4", "%zz", "A%"}));
}

// An empty item between two separators throws, as does an empty dpi, but an empty stamp list is
// accepted. 4294967295 is the largest 32-bit value, so one more is out of range.
TEST(TrailerText, UnreadableNumbersThrow) {
    EXPECT_THROW(parse_image_extra_info("stamp:1&&2"), std::invalid_argument);
    EXPECT_THROW(parse_image_extra_info("dpi:"), std::invalid_argument);
    EXPECT_THROW(parse_image_extra_info("paper-id:4294967296"), std::out_of_range);
    EXPECT_NO_THROW(parse_image_extra_info("stamp:\npaper-id:4294967295"));
}

TEST(TrailerText, NameTables) {
    EXPECT_EQ(algorithm_name(0), "null");
    EXPECT_EQ(algorithm_name(28), "barcode-recognition");
    // One past the last name checked above, 29 falls back to the same text as 0.
    EXPECT_EQ(algorithm_name(29), "null");
    EXPECT_EQ(side_name(0), "unknown");
    EXPECT_EQ(side_name(2), "back");
}

}  // namespace
