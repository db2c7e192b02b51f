// The t81 board's features from the date code of its firmware version, and the settings word a
// start sends.
#include <gtest/gtest.h>

#include "families/t81/lumo_scanner_t81.h"

using namespace qarn;

namespace {

TEST(T81Features, TheDateCodeDecidesEachFeature) {
    const struct {
        const char* version;
        bool dpi_300, dpi_600, clear_count, morr, double_check, backup, log_file, sleep,
            device_model, sleep_action, cpu, size_check, optional_sleep_query;
    } cases[] = {
        // version        300    600    clear  morr   double backup log    sleep  model  action
        // cpu    size   optional
        {"T81A231021", false, true, true, true, false, true, true, true, true, false, true, true,
         false},
        {"T81A230724", false, true, true, true, false, false, true, true, false, false, true, true,
         false},
        {"G81A231027", false, true, true, true, true, true, true, true, true, false, true, true,
         true},
        {"T91A240325", false, true, true, true, true, true, true, true, true, true, true, true,
         false},
        {"T81A221201", true, false, true, false, false, false, false, true, false, false, true,
         false, false},
        {"T81A220301", false, false, false, false, false, false, false, true, false, false, false,
         false, false},
        {"T81A211124", false, false, false, false, false, false, false, false, false, false, false,
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const t81_firmware_features f = t81_features_of(c.version);
        EXPECT_TRUE(f.known);
        EXPECT_EQ(f.dpi_300, c.dpi_300);
        EXPECT_EQ(f.dpi_600, c.dpi_600);
        EXPECT_EQ(f.clear_scan_count, c.clear_count);
        EXPECT_EQ(f.morr, c.morr);
        EXPECT_EQ(f.double_check, c.double_check);
        EXPECT_EQ(f.dirty_check, c.double_check);
        EXPECT_EQ(f.double_img, c.double_check);
        EXPECT_EQ(f.backup_restore, c.backup);
        EXPECT_EQ(f.board_time, c.backup);
        EXPECT_EQ(f.log_file, c.log_file);
        EXPECT_EQ(f.sleep, c.sleep);
        EXPECT_EQ(f.device_model, c.device_model);
        EXPECT_EQ(f.sleep_action, c.sleep_action);
        EXPECT_EQ(f.cpu_memory_disk, c.cpu);
        EXPECT_EQ(f.size_check, c.size_check);
        EXPECT_EQ(f.sleep_query_optional, c.optional_sleep_query);
    }
}

TEST(T81Features, AVersionTooShortForADateCodeIsUnknownFirmware) {
    for (const char* version : {"", "T", "T81", "T81A"}) {
        SCOPED_TRACE(version);
        const t81_firmware_features f = t81_features_of(version);
        EXPECT_FALSE(f.known);
        EXPECT_FALSE(f.dpi_300 || f.dpi_600 || f.sleep || f.size_check || f.morr);
    }
    // Five characters are enough for a (short) date code.
    EXPECT_TRUE(t81_features_of("T81A2").known);
}

TEST(T81States, EachStateCodeGivesItsStatus) {
    const struct {
        uint32_t state, status;
    } cases[] = {
        {1, SCANNER_ERR_DEVICE_COVER_OPENNED},
        {2, SCANNER_ERR_DEVICE_NO_PAPER},
        {8, SCANNER_ERR_DEVICE_PAPER_JAMMED},
        {16, SCANNER_ERR_DEVICE_DOUBLE_FEEDING},
        {70, SCANNER_ERR_DEVICE_STOPPED},
        {71, 0},
        {203, 0},
        {84, SCANNER_ERR_DEVICE_MAYBE_IS_HOLE},
        {204, SCANNER_ERR_DEVICE_LENS_DIRTY},
        {205, SCANNER_ERR_DEVICE_LENS_DIRTY},
        {202, SCANNER_ERR_DEVICE_AUTO_FAIL_OVER},
        {198, 0xDE16},
        {0, SCANNER_ERR_NO_DATA},
        {99, SCANNER_ERR_NO_DATA},
    };
    for (const auto& c : cases) EXPECT_EQ(t81_status_of_state(c.state), c.status) << c.state;
}

TEST(T81Papers, TheTablesGiveTheirSizeAndDeviceCodes) {
    auto find = [](const t81_paper_row* rows, size_t n, int option) -> const t81_paper_row* {
        for (size_t i = 0; i < n; ++i)
            if (rows[i].option_value == option) return &rows[i];
        return nullptr;
    };
    const t81_paper_row* triple = find(t81_paper_table, 20, 22);
    ASSERT_NE(triple, nullptr);
    EXPECT_EQ(triple->size_code, 54);
    EXPECT_EQ(triple->device_code, 16u);
    triple = find(t81_paper_table_600, 23, 22);
    ASSERT_NE(triple, nullptr);
    EXPECT_EQ(triple->size_code, 131);
    EXPECT_EQ(triple->device_code, 16u);
    EXPECT_EQ(find(t81_paper_table, 20, 7), nullptr);           // 8K only with the 600-dpi table
    EXPECT_EQ(find(t81_paper_table, 20, 9)->device_code, 14u);  // Letter
}

}  // namespace
