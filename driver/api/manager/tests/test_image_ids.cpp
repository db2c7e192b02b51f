// Image ids: every new manager counts them from 0x80000000 again.
#include <gtest/gtest.h>

#include "QarnScannerQd.h"
#include "scanner/scanner_image_record.h"

using namespace qarn;

namespace {

TEST(ImageIds, EachNewManagerStartsTheCounterAgain) {
    ASSERT_EQ(lumo_scanner_initialize(nullptr, nullptr), 0);
    EXPECT_EQ(uint32_t(next_image_id()), 0x80000000u);
    EXPECT_EQ(uint32_t(next_image_id()), 0x80000001u);
    EXPECT_EQ(next_image_id(true), -1);  // asking for none leaves the counter alone
    EXPECT_EQ(uint32_t(next_image_id()), 0x80000002u);
    lumo_scanner_uninitialize();

    ASSERT_EQ(lumo_scanner_initialize(nullptr, nullptr), 0);
    EXPECT_EQ(uint32_t(next_image_id()), 0x80000000u);
    lumo_scanner_uninitialize();
}

}  // namespace
