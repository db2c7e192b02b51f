// Field offsets of the records peers read by position; the sizes are checked in the header.
#include <gtest/gtest.h>

#include <cstddef>

#include "qarn_twain/twain.h"

// The 4-byte Id is followed by a 42-byte version, which puts ProtocolMajor at 46. Manufacturer
// takes 34 bytes from 54, so ProductFamily starts at 88.
TEST(TwainTypesLayout, IdentityFieldsSitWhereEveryManagerReadsThem) {
    EXPECT_EQ(offsetof(TW_IDENTITY, Version), 4u);
    EXPECT_EQ(offsetof(TW_IDENTITY, ProtocolMajor), 46u);
    EXPECT_EQ(offsetof(TW_IDENTITY, ProtocolMinor), 48u);
    EXPECT_EQ(offsetof(TW_IDENTITY, Manufacturer), 54u);
    EXPECT_EQ(offsetof(TW_IDENTITY, ProductFamily), 88u);
}

// Natural alignment would move NumItems to 4; packing keeps it right behind the 2-byte ItemType.
TEST(TwainTypesLayout, ContainerHeadersArePackedOnTwoBytes) {
    EXPECT_EQ(offsetof(TW_ENUMERATION, NumItems), 2u);
    EXPECT_EQ(offsetof(TW_ENUMERATION, CurrentIndex), 6u);
    EXPECT_EQ(offsetof(TW_ENUMERATION, DefaultIndex), 10u);
    EXPECT_EQ(offsetof(TW_RANGE, CurrentValue), 18u);
    EXPECT_EQ(offsetof(TW_ONEVALUE, Item), 2u);
}

// Two 8-byte members put the callback's Message at 16, while hParent stays at 4 without padding up
// to 8.
TEST(TwainTypesLayout, TransferRecordsMatchTheSixtyFourBitLayout) {
    EXPECT_EQ(offsetof(TW_IMAGEINFO, BitsPerSample), 18u);
    EXPECT_EQ(offsetof(TW_IMAGEINFO, Compression), 40u);
    EXPECT_EQ(offsetof(TW_STATUSUTF8, UTF8string), 8u);
    EXPECT_EQ(offsetof(TW_USERINTERFACE, hParent), 4u);
    EXPECT_EQ(offsetof(TW_CALLBACK2, Message), 16u);
    EXPECT_EQ(offsetof(TW_DEVICEEVENT, BatteryPercentage), 264u);
    EXPECT_EQ(offsetof(TW_SETUPFILEXFER, Format), 256u);
}
