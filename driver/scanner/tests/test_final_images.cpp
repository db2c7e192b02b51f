// Finished images on their way to the caller (inversion, row alignment, reading out), the
// final-format codes, and the base answers of the scanner object.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "QarnScannerQd.h"
#include "api/util/clock.h"
#include "support/scanner_test_support.h"

using namespace qarn;

namespace {

using namespace qarn::test;

namespace sw = settings_word;

// Reads the whole front image.
std::vector<uint8_t> read_front(fake_family& s) {
    unsigned size = 0;
    EXPECT_EQ(s.read_image_data(nullptr, &size), uint32_t(SCANNER_ERR_INSUFFICIENT_MEMORY));
    std::vector<uint8_t> bytes(size);
    unsigned got = size;
    EXPECT_EQ(s.read_image_data(bytes.data(), &got), 0u);
    EXPECT_EQ(got, size);
    return bytes;
}

class FinalImages : public ::testing::Test {
protected:
    void SetUp() override { write_debug_cfg(""); }
};

TEST_F(FinalImages, InversionLeavesTheRowPaddingAlone) {
    fake_family s;
    s.set_negative(true);
    // Three grey pixels per row in rows of four bytes; the padding byte is 0x55.
    const std::vector<uint8_t> rows = {1, 2, 3, 0x55, 4, 5, 6, 0x55};
    final_image_info info{3, 2, 8, 1, 4, 0, 8, 0};
    ASSERT_EQ(s.save_final_image(info, rows.data(), 7), 0u);
    const std::vector<uint8_t> expected = {0xFE, 0xFD, 0xFC, 0x55, 0xFB, 0xFA, 0xF9, 0x55};
    EXPECT_EQ(read_front(s), expected);
}

TEST_F(FinalImages, RowsArePaddedToTheLineAlignmentWithZeros) {
    fake_family s;
    s.set_line_align(4);
    std::vector<uint8_t> rows(20);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i + 1);
    final_image_info info{10, 2, 8, 1, 10, 0, 20, 0};
    ASSERT_EQ(s.save_final_image(info, rows.data(), 1), 0u);
    uint32_t part[6] = {};
    EXPECT_EQ(s.get_image_info(part, sizeof part), 0u);
    EXPECT_EQ(part[2], 12u);  // bytes per line
    const std::vector<uint8_t> bytes = read_front(s);
    ASSERT_EQ(bytes.size(), 24u);
    EXPECT_EQ(bytes[9], 10);
    EXPECT_EQ(bytes[10], 0);
    EXPECT_EQ(bytes[11], 0);
    EXPECT_EQ(bytes[12], 11);
}

TEST_F(FinalImages, BlackAndWhiteImagesAreHandedOutWithOneBitPerPixel) {
    fake_family s;
    s.set_settings_word(sw::set(0, sw::mode, sw::color_mode_bw));
    const std::vector<uint8_t> rows = {0, 255, 0, 255, 255, 255, 255, 255, 0};  // 9 x 1
    final_image_info info{9, 1, 8, 1, 9, 0, 9, 0};
    ASSERT_EQ(s.save_final_image(info, rows.data(), 3), 0u);
    scanner_image_record record{};
    EXPECT_EQ(s.get_image_info(&record, sizeof record), 0u);
    EXPECT_EQ(record.depth, 1u);
    EXPECT_EQ(record.bytes_per_line, 2u);
    EXPECT_EQ(record.image_id, 3u);
    const std::vector<uint8_t> expected = {0x5F, 0x00};  // 0101 1111, 0 (1 is white)
    EXPECT_EQ(read_front(s), expected);
}

TEST_F(FinalImages, ReadingWithoutAnImageGivesNoData) {
    fake_family s;
    unsigned length = 10;
    uint8_t buffer[10];
    EXPECT_EQ(s.read_image_data(buffer, &length), uint32_t(SCANNER_ERR_NO_DATA));
    EXPECT_EQ(length, 0u);
    const std::vector<uint8_t> rows(4, 9);
    final_image_info info{2, 2, 8, 1, 2, 0, 4, 0};
    ASSERT_EQ(s.save_final_image(info, rows.data(), 1), 0u);
    EXPECT_EQ(s.read_image_data(buffer, nullptr), uint32_t(SCANNER_ERR_INVALID_PARAMETER));
}

TEST_F(FinalImages, ReadEofReportsTheEndOfEachImage) {
    write_debug_cfg("[func]\nextra-eof=0\n");
    fake_family s;
    s.set_read_eof(true);
    const std::vector<uint8_t> rows(4, 9);
    final_image_info info{2, 2, 8, 1, 2, 0, 4, 0};
    ASSERT_EQ(s.save_final_image(info, rows.data(), 1), 0u);
    uint8_t buffer[4];
    unsigned length = 3;
    EXPECT_EQ(s.read_image_data(buffer, &length), 0u);
    length = 3;
    EXPECT_EQ(s.read_image_data(buffer, &length), uint32_t(SCANNER_ERR_NO_DATA));
    EXPECT_EQ(length, 1u);
}

TEST_F(FinalImages, InfoWithoutImagesDescribesTheCurrentSettings) {
    fake_family s;
    s.set_settings_word(sw::set(sw::set(0, sw::mode, sw::color_mode_color), sw::paper, 1));
    scanner_image_record record{};
    EXPECT_EQ(s.get_image_info(&record, sizeof record), 0u);
    EXPECT_EQ(record.image_id, 0xFFFFFFFFu);
    EXPECT_EQ(record.format, 1u);
    EXPECT_EQ(record.depth, 8u);
    EXPECT_EQ(record.pixels_per_line, 1654u);  // A4: 210 mm at 200 dpi, rounded
    EXPECT_EQ(record.lines, 2339u);
    EXPECT_EQ(record.bytes_per_line, 3u * 1654u);
    EXPECT_EQ(record.flags, 200u << 4);
}

struct format_case {
    int code;
    uint32_t result;
};

TEST_F(FinalImages, FinalFormatCodes) {
    fake_family s;
    for (const format_case c : {format_case{7, 0},
                                {13, 0},
                                {0, 0},
                                {5, 0},
                                {2, 0},
                                {10, SCANNER_ERR_INVALID_PARAMETER},
                                {100, SCANNER_ERR_INVALID_PARAMETER},
                                {101, SCANNER_ERR_INVALID_PARAMETER},
                                {102, SCANNER_ERR_INVALID_PARAMETER}}) {
        int code = c.code;
        EXPECT_EQ(s.set_final_image_format(&code), c.result) << c.code;
    }
    EXPECT_EQ(s.set_final_image_format(nullptr), uint32_t(SCANNER_ERR_INVALID_PARAMETER));
}

TEST_F(FinalImages, BaseAnswersOfTheScannerObject) {
    fake_family s;
    EXPECT_EQ(s.control_option("login", 0, nullptr, nullptr),
              uint32_t(SCANNER_ERR_CONFIGURATION_CHANGED));
    EXPECT_EQ(s.control_option("logout", 0, nullptr, nullptr),
              uint32_t(SCANNER_ERR_CONFIGURATION_CHANGED));
    EXPECT_EQ(s.control_option("other", 0, nullptr, nullptr),
              uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));
    EXPECT_EQ(s.get_firmware_version(), "设备不支持");
    EXPECT_EQ(s.get_roller_life(), 150000);
    s.set_device_name("table name");
    EXPECT_EQ(s.device_name(), "table name");
    EXPECT_EQ(s.set_io(nullptr), uint32_t(SCANNER_ERR_INVALID_PARAMETER));
    EXPECT_FALSE(s.is_online());
    int source = 3;
    s.on_source_changed(source);
    EXPECT_EQ(sw::get(s.settings_word(), sw::page), 6u);
    source = 2;
    s.on_source_changed(source);
    EXPECT_EQ(sw::get(s.settings_word(), sw::page), 0u);
}

TEST_F(FinalImages, MultiOutputOfThreeMakesEveryThirdImageOneBit) {
    fake_family s;
    s.set_multiout(true);
    s.set_settings_word(sw::set(sw::set(0, sw::mode, sw::color_mode_color), sw::multiout_type, 0));
    const std::vector<uint8_t> rows(16, 200);  // 16 x 1 grey
    for (uint32_t n = 1; n <= 6; ++n) {
        final_image_info info{16, 1, 8, 1, 16, 0, 16, 0};
        ASSERT_EQ(s.save_final_image(info, rows.data(), n), 0u);
    }
    for (uint32_t n = 1; n <= 6; ++n) {
        uint32_t part[6] = {};
        s.get_image_info(part, sizeof part);
        EXPECT_EQ(part[5], n % 3 == 0 ? 1u : 8u) << n;
        read_front(s);
        unsigned none = 0;
        uint8_t spare[1];
        s.read_image_data(spare, &none);  // the extra end-of-file read
    }
}

TEST_F(FinalImages, AfterAStopWithoutKeepingImagesInfoDescribesTheSettings) {
    write_debug_cfg("[cancel]\ndiscard_img=1\n");
    auto clock = std::make_shared<qarn::manual_clock>();
    auto previous = qarn::set_clock(clock);
    {
        fake_family s;
        const std::vector<uint8_t> rows(4, 9);
        final_image_info info{2, 2, 8, 1, 2, 0, 4, 0};
        ASSERT_EQ(s.save_final_image(info, rows.data(), 1), 0u);
        EXPECT_EQ(s.stop(), 0u);
        s.set_settings_word(sw::set(s.settings_word(), sw::paper, 1));  // A4
        uint32_t part[6] = {};
        EXPECT_EQ(s.get_image_info(part, sizeof part), 0u);
        EXPECT_EQ(part[3], 1654u);            // the A4 page at 200 dpi, not the queued 2 x 2 image
        EXPECT_EQ(read_front(s).size(), 4u);  // the image itself stays queued
    }
    qarn::set_clock(previous);
}

TEST_F(FinalImages, LineAlignBelowOneIsOne) {
    write_debug_cfg("[image]\nline-align=0\n");
    fake_family s;
    const std::vector<uint8_t> rows(6, 1);
    final_image_info info{3, 2, 8, 1, 3, 0, 6, 0};
    ASSERT_EQ(s.save_final_image(info, rows.data(), 1), 0u);
    EXPECT_EQ(read_front(s).size(), 6u);
}

TEST(ProductionDate, FromTheSerialNumber) {
    struct serial_case {
        const char* serial;
        const char* date;
    };
    // 2017-01-01 is a Sunday: week 1 starts on 2 January, week 2 on 9 January, week 26 on
    // 26 June. 2025-01-01 is a Wednesday: week 1 starts on 6 January, week 2 on 13 January.
    for (const serial_case c : {serial_case{"ABCDEFB26XXXXX", "20170626"},
                                {"ABCDEFB01XXXXX", "20170102"},
                                {"ABCDEFB02XXXXX", "20170109"},
                                {"ABCDEFJ01XXXXX", "20250106"},
                                {"ABCDEFJ02XXXXX", "20250113"},
                                {"ABCDEFC53XXXXX", "20181231"},
                                {"ABCDEFb26XXXXX", ""},
                                {"ABCDEFB00XXXXX", ""},
                                {"ABCDEFB54XXXXX", ""},
                                {"ABCDEFB2XXXXXX", ""},
                                {"SHORT", ""}}) {
        fake_family s;
        s.serial = c.serial;
        EXPECT_EQ(s.serial_to_production_date(), c.date) << c.serial;
    }
}

}  // namespace
