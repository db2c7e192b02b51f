// The t74 family's tables: firmware features by family and release code, the paper table, and
// the status each interrupt record sets.
#include <gtest/gtest.h>

#include <cstring>

#include "families/t74/lumo_scanner_t74.h"

using namespace qarn;

namespace {

TEST(T74Features, FamilyAndReleaseCodeDecideEachFlag) {
    const struct {
        // The family is the first two characters and the release code starts at index 4:
        // "T7AB3C1027" is family T7 with release 3C1027.
        const char* version;
        // The rows fill these by position. A flag added here needs a value in every row, because a
        // missing last value silently becomes false.
        bool wait_paper, pick_strength, log_export, wake, double_img, dpi_600, auto_speed,
            double_check, board_time, language, blank_edge, front_back;
    } cases[] = {
        // T6/T7 column: release code 3C1027 has every flag up to it, none above.
        {"T7AB3C1027", true, true, true, true, true, true, true, true, true, false, false, false},
        {"T6AB3C1027", true, true, true, true, true, true, true, true, true, false, false, false},
        // Other families at the same release: log export always, pick strength never,
        // 600 dpi always, double image from 3C1021.
        {"T9AB3C1027", true, false, true, true, true, true, true, true, true, false, false, false},
        {"T7AB3B0401", false, false, false, false, false, true, true, false, false, false, false,
         false},
        {"T9AB3B0630", true, false, true, false, false, true, false, false, false, false, false,
         false},
        {"T7AB3D0426", true, true, true, true, true, true, true, true, true, true, true, false},
        {"T9AB3D0325", true, false, true, true, true, true, true, true, true, false, true, false},
        {"T7AB3E0507", true, true, true, true, true, true, true, true, true, true, true, true},
        {"T9AB3E0331", true, false, true, true, true, true, true, true, true, false, true, true},
        // Characters 5-9 below "A1227" keep 600 dpi off in the T6/T7 column only.
        {"T7AB3A1226", false, false, false, false, false, false, false, false, false, false, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const t74_firmware_features f = t74_features_of(c.version);
        EXPECT_EQ(f.wait_paper, c.wait_paper);
        EXPECT_EQ(f.pick_strength, c.pick_strength);
        EXPECT_EQ(f.log_export, c.log_export);
        EXPECT_EQ(f.wake, c.wake);
        EXPECT_EQ(f.double_img, c.double_img);
        EXPECT_EQ(f.dpi_600, c.dpi_600);
        EXPECT_EQ(f.auto_speed, c.auto_speed);
        EXPECT_EQ(f.double_check, c.double_check);
        // dirty_check has no column of its own: it must switch at the same releases as
        // double_check. The same goes for backup_restore and board_time.
        EXPECT_EQ(f.dirty_check, c.double_check);
        EXPECT_EQ(f.board_time, c.board_time);
        EXPECT_EQ(f.backup_restore, c.board_time);
        EXPECT_EQ(f.firmware_language, c.language);
        EXPECT_EQ(f.blank_edge_width, c.blank_edge);
        EXPECT_EQ(f.front_back_page, c.front_back);
        // These two do not depend on the version in any row, from the oldest release to the
        // newest.
        EXPECT_FALSE(f.dpi_300);
        EXPECT_TRUE(f.size_check);
    }
}

// Release codes are compared as text, so a cut-off code can lie between two thresholds: "3C10"
// already has color_corr but not yet double_check.
TEST(T74Features, AShortReleaseCodeComparesBelowItsThreshold) {
    // "3C10" equals the beginning of "3C1027" and so comes before it.
    const t74_firmware_features f = t74_features_of("T7AB3C10");
    EXPECT_FALSE(f.double_check);
    EXPECT_TRUE(f.color_corr);
    EXPECT_FALSE(t74_features_of("").wait_paper);
}

TEST(T74Paper, TheTableGivesPipelineAndDeviceCodes) {
    const struct {
        // Options 20 and 21 share device code 16 and differ only in the pipeline code, 54 against
        // 52, so the device code alone does not identify a paper.
        int option;
        uint16_t pipeline;
        uint32_t device;
    } cases[] = {{0, 11, 0}, {19, 0, 0}, {20, 54, 16}, {21, 52, 16}, {3, 13, 5}, {17, 9, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const t74_paper_row* row = nullptr;
        // Rows are found by their option value, not by index, so the table's order is free. The
        // first match counts.
        for (const auto& r : t74_paper_table)
            if (r.option_value == c.option) {
                row = &r;
                break;
            }
        // Stops the test for an option without a row, before the pointer is used.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->pipeline_code, c.pipeline);
        EXPECT_EQ(row->device_code, c.device);
    }
}

TEST(T74Records, EachRecordSetsItsState) {
    const struct {
        // The meaning of a code depends on the record's kind: code 1 is a missing image for kind 3
        // and a dog-ear for kind 4. Codes are whole values, not bit sets: for kind 1, code 2 is no
        // paper, yet code 3 sets nothing.
        uint32_t from, code, detail;
        uint32_t state;
        // Not the same as a nonzero state. Kind 4 with code 0 and detail 1 reports double feeding
        // without a device error, whereas kind 1 with code 32 reports the same state as one.
        bool device_error;
    } cases[] = {
        {1, 2, 0, SCANNER_ERR_DEVICE_NO_PAPER, true},
        {1, 32, 0, SCANNER_ERR_DEVICE_DOUBLE_FEEDING, true},
        {1, 0x10000, 0, SCANNER_ERR_TIMEOUT, false},
        {1, 0x80000, 0, SCANNER_ERR_TIMEOUT, false},
        {1, 0x100000, 0, SCANNER_ERR_DEVICE_LENS_DIRTY, true},
        {1, 3, 0, 0, false},
        {2, 16, 0, 0, false},
        {3, 0, 0, SCANNER_ERR_DEVICE_SCANN_ERROR, true},
        {3, 1, 0, SCANNER_ERR_DEVICE_NO_IMAGE, true},
        {4, 1, 0, SCANNER_ERR_DEVICE_DOGEAR, true},
        {4, 2, 0, SCANNER_ERR_DEVICE_SIZE_CHECK, true},
        {4, 0, 1, SCANNER_ERR_DEVICE_DOUBLE_FEEDING, false},
        {4, 0, 0, 0, false},
        {5, 4, 0, SCANNER_ERR_DEVICE_AUTO_FAIL_OVER, false},
        {5, 0, 0, 0xDE16, false},
        {6, 9, 0, SCANNER_ERR_DEVICE_STOPPED, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "/" + std::to_string(c.code));
        // The kind is in byte 0, the code in the four bytes from 4 and the detail in those from
        // 12; the rest stays zero. The row {4, 0, 1} thus sets byte 0 to 4 and puts 1 at offset
        // 12.
        uint8_t raw[64] = {};
        raw[0] = uint8_t(c.from);
        std::memcpy(raw + 4, &c.code, 4);
        std::memcpy(raw + 12, &c.detail, 4);
        const t74_record_state s = t74_state_of(t74_parse_record(raw, 64));
        EXPECT_EQ(s.state, c.state);
        EXPECT_EQ(s.device_error, c.device_error);
    }
    // A short record still names its kind.
    const uint8_t four[4] = {4, 0, 0, 0};
    // Four bytes end just before the code's offset, so the parser must go by the length it is
    // given and not read on.
    EXPECT_EQ(t74_parse_record(four, 4).from, 4u);
}

}  // namespace
