// The memory raster dialogs paint into.
#include <gtest/gtest.h>

#include "qarn_dialogkit/dialogkit.h"

using namespace qarn::dialogkit;

TEST(Canvas, FillsClipToTheRasterAndLinesIncludeBothEnds) {
    canvas c(10, 10, 0);
    // Right and bottom are exclusive, so clipping leaves columns 0 to 2 and rows 0 to 1: (2, 1) is
    // the last pixel filled, (3, 1) and (2, 2) lie just outside.
    c.fill({-5, -5, 3, 2}, rgb(255, 0, 0));
    EXPECT_EQ(c.at(0, 0), rgb(255, 0, 0));
    EXPECT_EQ(c.at(2, 1), rgb(255, 0, 0));
    EXPECT_EQ(c.at(3, 1), 0u);
    EXPECT_EQ(c.at(2, 2), 0u);
    c.line(0, 9, 9, 9, rgb(0, 255, 0));
    EXPECT_EQ(c.at(0, 9), rgb(0, 255, 0));
    EXPECT_EQ(c.at(9, 9), rgb(0, 255, 0));
    c.line(5, 0, 5, 100, 1);  // beyond the raster: clipped, not written
    EXPECT_EQ(c.at(5, 8), 1u);
}

TEST(Canvas, FramesLeaveTheInsideAndEllipsesStayInTheirBox) {
    canvas c(20, 20, 0);
    c.frame({2, 2, 8, 8}, 5);
    // The box covers pixels 2 to 7 each way, so (2, 2) and (7, 7) are its opposite corners.
    EXPECT_EQ(c.at(2, 2), 5u);
    EXPECT_EQ(c.at(7, 7), 5u);
    EXPECT_EQ(c.at(8, 8), 0u) << "right and bottom are exclusive";
    EXPECT_EQ(c.at(4, 4), 0u);
    canvas e(20, 20, 0);
    e.ellipse({4, 4, 15, 15}, 7, true);
    // The box spans 4 to 14, which makes (9, 9) its centre.
    EXPECT_EQ(e.at(9, 9), 7u);
    EXPECT_EQ(e.at(4, 4), 0u) << "corners lie outside the ellipse";
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            if (x < 4 || x >= 15 || y < 4 || y >= 15) {
                EXPECT_EQ(e.at(x, y), 0u) << x << "," << y;
            }
        }
}

TEST(Canvas, BlitCopiesWithClipping) {
    canvas src(3, 3, 9);
    canvas dst(4, 4, 0);
    // From (2, 2) only two columns and two rows of the 3 by 3 source fit into the raster.
    dst.blit(src, 2, 2);
    EXPECT_EQ(dst.at(2, 2), 9u);
    EXPECT_EQ(dst.at(3, 3), 9u);
    EXPECT_EQ(dst.at(1, 1), 0u);
}
