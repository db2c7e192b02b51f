// The text watermark: placement, blending, font names and its refusals. The font is the
// packaged DejaVu Sans, laid out where the base library looks for fonts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

#include "QarnBase.h"
#include "QarnScannerQd.h"

namespace {

constexpr const char* packaged_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Each test gets its own copy of the font under a folder named after the process id, which keeps
// test processes running at the same time apart. LUMO_FONT_PATH names the parent of the "font"
// folder, not that folder itself.
class Watermark : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        folder_ =
            std::string(tmp ? tmp : "/tmp") + "/watermark_fonts_" + std::to_string(::getpid());
        // A fatal failure here or below makes GoogleTest skip the test body but still run
        // TearDown, which therefore has to cope with a folder that is partly built.
        ASSERT_EQ(::system(("mkdir -p '" + folder_ + "/font'").c_str()), 0);
        std::ifstream in(packaged_font, std::ios::binary);
        ASSERT_TRUE(in.good()) << "fonts-dejavu-core is needed";
        // The output stream is a temporary, so it is flushed and closed at the end of this
        // statement, before a test can open the font.
        std::ofstream(folder_ + "/font/Sans.ttf", std::ios::binary) << in.rdbuf();
        ::setenv("LUMO_FONT_PATH", folder_.c_str(), 1);
    }
    // The font goes first, then the inner and the outer folder, because rmdir removes empty
    // directories only.
    void TearDown() override {
        ::unsetenv("LUMO_FONT_PATH");
        ::unlink((folder_ + "/font/Sans.ttf").c_str());
        ::rmdir((folder_ + "/font").c_str());
        ::rmdir(folder_.c_str());
    }
    std::string folder_;
};

// Ties an image handle to a scope: the constructor creates and fills it, the destructor destroys
// it, and the tests pass the raw handle to the calls they check.
struct grey_image {
    LumoImage image = nullptr;
    grey_image(uint32_t w, uint32_t h, uint8_t level) {
        LumoBase_CreateImage(w, h, 2, 1, &image);
        LumoImageInfo info{};
        LumoBase_GetImageInfo(image, &info);
        unsigned char* data = nullptr;
        LumoBase_GetImageData(image, &data);
        // The fill uses the row stride rather than the width, so padding bytes at the row ends are
        // set as well.
        std::memset(data, level, size_t(info.widthStep) * info.height);
    }
    ~grey_image() { LumoBase_DestroyImage(image); }
    // The returned Mat is a view on the image's own memory, so it shows what a watermark call drew
    // without reading back. It must not outlive this object, and it needs the stride because rows
    // may be padded.
    cv::Mat mat() const {
        LumoImageInfo info{};
        LumoBase_GetImageInfo(image, &info);
        unsigned char* data = nullptr;
        LumoBase_GetImageData(image, &data);
        return cv::Mat(int(info.height), int(info.width), CV_8UC1, data, info.widthStep);
    }
};

// "Sans" carries neither folder nor extension; it matches the Sans.ttf that the fixture lays out.
// Fields not set here are zero.
LumoImgWatermarkParam sans(unsigned size = 40) {
    LumoImgWatermarkParam p{};
    std::strcpy(p.font_name, "Sans");
    p.font_size = size;
    return p;
}

TEST_F(Watermark, RendersAtTheTopLeftAndBlendsDown) {
    grey_image page(300, 120, 0);
    const LumoImgWatermarkParam p = sans();
    // Opaque, towards a target of 100 from 0: full coverage gives 99 (the blend rounds down).
    const uint32_t grey_100 = 0xFF646464u;
    ASSERT_EQ(LumoImgProc_AddImageWatermark(page.image, "HI", grey_100, 5, 0, 0, &p), 0u);
    const cv::Mat m = page.mat();
    double highest = 0;
    cv::Point where;
    cv::minMaxLoc(m, nullptr, &highest, nullptr, &where);
    EXPECT_EQ(highest, 99.0);
    // The comparison yields a mask of 0 and 255, so the rectangle encloses every pixel the text
    // changed, faint antialiased edges included.
    const cv::Rect drawn = cv::boundingRect(m > 0);
    EXPECT_LE(drawn.x, 6);
    EXPECT_LE(drawn.y, 2);
    EXPECT_LT(drawn.width, 100);
    EXPECT_GT(drawn.width, 30);
}

TEST_F(Watermark, OpacityZeroAndTextsWiderThanTheRegionDrawNothing) {
    // A background of 10 rather than 0 lets the checks notice pixels made darker as well as
    // lighter.
    grey_image page(60, 60, 10);
    const LumoImgWatermarkParam p = sans();
    // The top byte of the colour is the opacity: 00 here with white below it, so drawing would be
    // plain to see if it were applied. The call still reports success.
    ASSERT_EQ(LumoImgProc_AddImageWatermark(page.image, "HI", 0x00FFFFFFu, 9, 0, 0, &p), 0u);
    EXPECT_EQ(cv::countNonZero(page.mat() != 10), 0);
    // Fully opaque this time, but the caption at size 40 does not fit into 60 columns. That too
    // counts as success, not as an error.
    ASSERT_EQ(LumoImgProc_AddImageWatermark(page.image, "A long caption", 0xFFFFFFFFu, 2, 0, 0, &p),
              0u);
    EXPECT_EQ(cv::countNonZero(page.mat() != 10), 0);
}

TEST_F(Watermark, RefusesBadArgumentsAndFontPaths) {
    grey_image page(60, 60, 10);
    LumoImgWatermarkParam p = sans();
    EXPECT_EQ(LumoImgProc_AddImageWatermark(nullptr, "A", 0xFFFFFFFFu, 5, 0, 0, &p), 3u);
    EXPECT_EQ(LumoImgProc_AddImageWatermark(page.image, nullptr, 0xFFFFFFFFu, 5, 0, 0, &p), 3u);
    EXPECT_EQ(LumoImgProc_AddImageWatermark(page.image, "", 0xFFFFFFFFu, 5, 0, 0, &p), 3u);
    // The fourth argument is refused at 0 and at 11, the values on either side of those the other
    // tests pass (2, 5 and 9).
    EXPECT_EQ(LumoImgProc_AddImageWatermark(page.image, "A", 0xFFFFFFFFu, 0, 0, 0, &p), 3u);
    EXPECT_EQ(LumoImgProc_AddImageWatermark(page.image, "A", 0xFFFFFFFFu, 11, 0, 0, &p), 3u);
    // Names with a separator of either kind are refused as bad arguments with 3, unlike a plain
    // name that has no font, which gives 1 below.
    for (const char* name : {"../Sans", "font/Sans", "..\\Sans"}) {
        std::strcpy(p.font_name, name);
        EXPECT_EQ(LumoImgProc_AddImageWatermark(page.image, "A", 0xFFFFFFFFu, 5, 0, 0, &p), 3u)
            << name;
    }
    // With the whole array filled, a reader that relied on a terminator would run past the field,
    // so the name has to be checked within its size.
    std::memset(p.font_name, 'S', sizeof p.font_name);  // no terminator
    EXPECT_EQ(LumoImgProc_AddImageWatermark(page.image, "A", 0xFFFFFFFFu, 5, 0, 0, &p), 3u);
    // The copy also puts a terminator back, which makes this a well-formed name again and lets the
    // call get as far as looking for the font.
    std::strcpy(p.font_name, "NoSuchFont");
    EXPECT_EQ(LumoImgProc_AddImageWatermark(page.image, "A", 0xFFFFFFFFu, 5, 0, 0, &p), 1u);
    // One page served all the calls above, so this single check covers each refusal: none may
    // leave a partial drawing.
    EXPECT_EQ(cv::countNonZero(page.mat() != 10), 0);
}

// What a user gets: no font folder of our own and no font named. The packaged system font
// draws the text, Chinese and Latin alike.
TEST(WatermarkDefaults, TheDefaultFontDrawsWithoutAFontFolder) {
    ::unsetenv("LUMO_FONT_PATH");
    grey_image page(400, 120, 0);
    // Null parameters select the defaults. The page is black and the text opaque white, so any
    // pixel above 0 was drawn.
    ASSERT_EQ(LumoImgProc_AddImageWatermark(page.image, "\xE6\x89\xAB\xE6\x8F\x8F Scan",
                                            0xFFFFFFFFu, 5, 0, 0, nullptr),
              0u);
    EXPECT_GT(cv::countNonZero(page.mat() > 0), 50);
}

}  // namespace
