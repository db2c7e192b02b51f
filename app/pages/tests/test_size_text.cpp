// The size text the cache dialog and the page widgets show.
#include <gtest/gtest.h>

#include "pagelist/size_text.h"

using qarn::app::formatFileSize;

// Compares the three strings `formatFileSize` returns for a byte count: the scaled number, its
// unit and the exact count with thousands separators.
TEST(SizeText, NumberUnitAndExactBytes) {
    // A value moves up a unit only above 1024, so 1024 stays "1024.00" B while 1536 / 1024 gives
    // "1.50" KB. GB is the last unit.
    const struct {
        std::uint64_t size;
        const char* number;
        const char* unit;
        const char* bytes;
    } cases[] = {
        {0, "0.00", "B", "(0 Byte)"},
        {1024, "1024.00", "B", "(1,024 Byte)"},
        {1536, "1.50", "KB", "(1,536 Byte)"},
        {1234567, "1.18", "MB", "(1,234,567 Byte)"},
        {3ull << 30, "3.00", "GB", "(3,221,225,472 Byte)"},
        {1ull << 40, "1024.00", "GB", "(1,099,511,627,776 Byte)"},
        {5ull << 40, "5120.00", "GB", "(5,497,558,138,880 Byte)"},
    };
    for (const auto& c : cases) {
        const auto text = formatFileSize(c.size);
        EXPECT_EQ(text.number, c.number) << c.size;
        EXPECT_EQ(text.unit, c.unit) << c.size;
        EXPECT_EQ(text.bytes, c.bytes) << c.size;
    }
}
