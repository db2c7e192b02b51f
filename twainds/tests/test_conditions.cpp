// The map from the scanner layer's statuses to TWAIN condition codes.
#include <gtest/gtest.h>

#include "conditions.h"

using namespace qarn::twain;

TEST(Conditions, StatusesMapToConditions) {
    struct row {
        std::int32_t status;
        TW_UINT16 condition;
    };
    const row rows[] = {
        {0, TWCC_SUCCESS},
        {1, TWCC_BADPROTOCOL},
        {0xDE01, TWCC_BADPROTOCOL},
        {4, TWCC_BADVALUE},
        {256, TWCC_BADVALUE},
        {6, TWCC_PAPERJAM},
        {0xDE08, TWCC_PAPERJAM},
        {0xDE0A, TWCC_PAPERJAM},
        {7, TWCC_NOMEDIA},
        {0xDE07, TWCC_NOMEDIA},
        {9, TWCC_OPERATIONERROR},
        {269, TWCC_OPERATIONERROR},
        {10, TWCC_LOWMEMORY},
        {258, TWCC_LOWMEMORY},
        {11, TWCC_DENIED},
        {259, TWCC_DENIED},
        {268, TWCC_BADCAP},
        {271, TWCC_FILENOTFOUND},
        {273, TWCC_FILEWRITEERROR},
        {275, TWCC_MAXCONNECTIONS},
        {0xDE00, TWCC_NODS},
        {0xDE09, TWCC_PAPERDOUBLEFEED},
        {0xDE0E, TWCC_DAMAGEDCORNER},
        // The driver's other statuses below the USB failures move into the custom range.
        {257, 0x8101},
        {0x5AFF, 0xDAFF},
        {2, 0x8002},
        // From the USB failures up they keep their low 16 bits.
        {0x5B00, 0x5B00},
        {0xDE06, 0xDE06},
        {0x10001, 0x0001},
        // A failure never reads as success.
        {0x10000, TWCC_BUMMER},
        {-0x8000, TWCC_BUMMER},
        {0x7FFF0000, TWCC_BUMMER},
    };
    for (const row& r : rows)
        EXPECT_EQ(scanner_error_to_condition(r.status), r.condition) << std::hex << r.status;
}

// A Failure never reads as Success: one whose scan ended without the image asked for and without
// an error is the empty feeder's NoMedia; any other status keeps its condition.
TEST(Conditions, AFailureNeverReadsAsSuccess) {
    EXPECT_EQ(failure_condition(0), TWCC_NOMEDIA);
    EXPECT_EQ(failure_condition(0xDE07), TWCC_NOMEDIA);
    for (std::int32_t status : {1, 6, 257, 0xDE00, 0xDE0A, 0x10000})
        EXPECT_EQ(failure_condition(status), scanner_error_to_condition(status)) << status;
}
