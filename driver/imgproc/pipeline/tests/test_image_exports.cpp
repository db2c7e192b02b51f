// The exported image operations on base-library images: their null, size and type cases and
// their results against the steps on the same pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <opencv2/imgproc.hpp>

#include "QarnBase.h"
#include "QarnScannerQd.h"
#include "imgproc/steps/adjust_colors.h"
#include "imgproc/steps/bw_binarize.h"

using namespace qarn;

namespace {

// Runs the exported LumoImgProc operations on images made with the base library and compares
// status codes and pixels with expected values. image_holder creates an image, fills its bytes,
// and destroys it when the test scope ends; mat() gives an OpenCV view of the same memory, so
// tests both prepare input and read results through it. Rows in that view follow memory order,
// which is upside down for images of origin 2. In the refusal cases, status 3 answers bad
// arguments and 5 answers images that do not match in size or type.
struct image_holder {
    LumoImage image = nullptr;
    image_holder(uint32_t w, uint32_t h, uint32_t type, uint32_t origin = 1, uint8_t fill = 200) {
        EXPECT_EQ(LumoBase_CreateImage(w, h, type, origin, &image), 0u);
        LumoImageInfo info{};
        LumoBase_GetImageInfo(image, &info);
        unsigned char* data = nullptr;
        LumoBase_GetImageData(image, &data);
        // The fill runs over the whole row step, padding included.
        std::memset(data, fill, size_t(info.widthStep) * info.height);
    }
    // The holder owns the handle, so it must not be copied: two holders would destroy the same
    // image. Views from mat() become invalid here.
    ~image_holder() {
        if (image) LumoBase_DestroyImage(image);
    }
    cv::Mat mat() const {
        LumoImageInfo info{};
        LumoBase_GetImageInfo(image, &info);
        unsigned char* data = nullptr;
        LumoBase_GetImageData(image, &data);
        // The view assumes 8 bits per channel, so the tests of packed binary images do not use it
        // and read the data pointer or just the status. widthStep is passed on below because rows
        // may be padded.
        const int channels = info.type == 2 ? 1 : info.type <= 4 ? 3 : 4;
        return cv::Mat(int(info.height), int(info.width), CV_8UC(channels), data, info.widthStep);
    }
};

TEST(ImageExports, NullSizeAndKindCasesAreRefused) {
    // b is one row shorter than a, and c has the size of a but three channels, so each mismatch is
    // tested alone.
    image_holder a(100, 100, LUMO_IMAGE_GRAY), b(100, 99, LUMO_IMAGE_GRAY),
        c(100, 100, LUMO_IMAGE_BGR);
    EXPECT_EQ(LumoImgProc_ImageAdjustColors(nullptr, nullptr, 1, 1, 1.0f), 3u);
    EXPECT_EQ(LumoImgProc_ImageAdjustColors(a.image, b.image, 10, 0, 1.0f), 5u);
    EXPECT_EQ(LumoImgProc_ImageAdjustColors(a.image, c.image, 10, 0, 1.0f), 5u);
    // Methods 7 and 0 are refused, while 1 and 6 are accepted in the later tests.
    EXPECT_EQ(LumoImgProc_ImageBinarization(a.image, nullptr, 7, 128, 51, 41), 3u);
    EXPECT_EQ(LumoImgProc_ImageBinarization(a.image, nullptr, 0, 128, 51, 41), 3u);
    EXPECT_EQ(LumoImgProc_ImageBinarization(nullptr, nullptr, 1, 128, 51, 41), 3u);
    EXPECT_EQ(LumoImgProc_ImageBinarization(a.image, nullptr, 1, 128, 0, 41), 3u);   // block 0
    EXPECT_EQ(LumoImgProc_ImageBinarization(a.image, nullptr, 6, 256, 51, 41), 3u);  // level 256
    EXPECT_EQ(LumoImgProc_ImageBinarization(a.image, nullptr, 1, -1, 51, 41), 3u);
    EXPECT_EQ(LumoImgProc_ImageBinarization(a.image, nullptr, 3, 128, 4, 41), 3u);  // even window
    EXPECT_EQ(cv::countNonZero(a.mat() != 200), 0);  // nothing changed by the refusals
    unsigned kind = 0;
    int blank = 0;
    EXPECT_EQ(LumoImgProc_ImageColorRecognition(nullptr, &kind), 3u);
    EXPECT_EQ(LumoImgProc_ImageColorRecognition(a.image, nullptr), 3u);
    EXPECT_EQ(LumoImgProc_ImageBlankCheck(nullptr, nullptr, &blank), 3u);
    EXPECT_EQ(LumoImgProc_ImageBlankCheck(a.image, nullptr, nullptr), 3u);
    EXPECT_EQ(LumoImgProc_ImageDecontamination(a.image, nullptr, 3, 0, 0, 1, 1, 0), 3u);
    EXPECT_EQ(LumoImgProc_ImageDecontamination(a.image, nullptr, 1, 0, 0, 0, 1, 0), 3u);
    // The rectangle starts at x = 1 and is 100 wide, so it ends at 101 in an image 100 wide.
    EXPECT_EQ(LumoImgProc_ImageDecontamination(a.image, nullptr, 1, 1, 0, 100, 1, 0), 3u);
    // In 32 bits 0xFFFFFFFF + 2 wraps to 1, which would pass as a right edge inside the image; the
    // range check has to withstand that.
    EXPECT_EQ(LumoImgProc_ImageDecontamination(a.image, nullptr, 1, 0xFFFFFFFFu, 0, 2, 1, 0), 3u);
    EXPECT_EQ(LumoImgProc_ImageDrawLine(a.image, 0, 0, 5, 5, 0, 0, 1), 3u);
    EXPECT_EQ(LumoImgProc_ImageDrawLine(a.image, 0, 0, 5, 5, 0, 1, 3), 3u);
    EXPECT_EQ(LumoImgProc_ImageFadeBkColor(nullptr, nullptr, nullptr), 3u);
    // Source and destination may not be the same image when resizing.
    EXPECT_EQ(LumoImgProc_ResizeImage(a.image, a.image, 1), 3u);
    EXPECT_EQ(LumoImgProc_ResizeImage(a.image, b.image, 3), 3u);
    EXPECT_EQ(LumoImgProc_ResizeImage(a.image, c.image, 1), 5u);
    LumoImage result = nullptr;
    LumoImgAutoCropParam no_scale{1, 0, 40.0, 8, 5, 0, 0};
    EXPECT_EQ(LumoImgProc_ImageAutoCrop(a.image, 1, 1, 1, &no_scale, 0, 0, 0, 0, &result), 3u);
    EXPECT_EQ(LumoImgProc_ImageAutoCrop(a.image, 1, 1, 1, nullptr, 0, 0, 0, 0, nullptr), 3u);
    // Repeats the pixel check for the calls made since the first one.
    EXPECT_EQ(cv::countNonZero(a.mat() != 200), 0);
}

TEST(ImageExports, StepsRunOnTheRegion) {
    image_holder grey(64, 48, LUMO_IMAGE_GRAY);
    cv::Mat m = grey.mat();
    // m is a view, so the random values are written into the image itself.
    cv::randu(m, 0, 256);
    const cv::Mat before = m.clone();
    // The region is given as left, top, right, bottom: {8, 4, 40, 30} is 40 - 8 = 32 wide and 30 -
    // 4 = 26 high, the Rect used below.
    const LumoImageRoi roi{8, 4, 40, 30};
    LumoBase_SetImageROI(grey.image, &roi);
    // A null destination means the operation works in place.
    ASSERT_EQ(LumoImgProc_ImageAdjustColors(grey.image, nullptr, 20, 30, 1.5f), 0u);
    cv::Mat expected = before.clone();
    // part shares memory with expected, so the step changes only the region and the rest keeps its
    // old pixels. The comparison then also proves that the export left everything outside the
    // region alone.
    cv::Mat part = expected(cv::Rect(8, 4, 32, 26));
    CImageApplyAdjustColors(20, 30, 1.5f).apply(part, 0);
    EXPECT_EQ(cv::norm(m, expected, cv::NORM_INF), 0.0);

    // Binarisation into a distinct destination of the same region size.
    image_holder out(32, 26, LUMO_IMAGE_GRAY, 1, 0);
    // The region is still set on the source, so the destination needs only 32 × 26 pixels.
    ASSERT_EQ(LumoImgProc_ImageBinarization(grey.image, out.image, 6, 127, 1, 0), 0u);
    cv::Mat bw = expected(cv::Rect(8, 4, 32, 26)).clone();
    // Method 6 of the export corresponds to 5 in the step's own numbering. The input is the
    // adjusted region, since the first operation changed the image in place.
    CImageApplyBWBinaray(5, 127, 1, 0).apply(bw, 0);
    EXPECT_EQ(cv::norm(out.mat(), bw, cv::NORM_INF), 0.0);

    // A binary image stays as it is.
    image_holder binary(16, 8, LUMO_IMAGE_BINARY, 1, 0xAA);
    unsigned char* data = nullptr;
    LumoBase_GetImageData(binary.image, &data);
    EXPECT_EQ(LumoImgProc_ImageBinarization(binary.image, nullptr, 1, 128, 51, 41), 0u);
    EXPECT_EQ(data[0], 0xAA);
}

TEST(ImageExports, ColourRecognitionKinds) {
    image_holder grey(20, 20, LUMO_IMAGE_GRAY, 1, 255);
    unsigned kind = 0;
    // Only the values 0 and 255 are present, which counts as kind 1; the single pixel of 128 set
    // afterwards is enough to turn it into kind 2.
    grey.mat()(cv::Rect(0, 0, 5, 5)).setTo(0);
    ASSERT_EQ(LumoImgProc_ImageColorRecognition(grey.image, &kind), 0u);
    EXPECT_EQ(kind, 1u);
    grey.mat().at<uint8_t>(10, 10) = 128;
    ASSERT_EQ(LumoImgProc_ImageColorRecognition(grey.image, &kind), 0u);
    EXPECT_EQ(kind, 2u);
    // Three equal channels are reported as grey, kind 2, although the image type is RGB.
    image_holder colour(20, 20, LUMO_IMAGE_RGB, 1, 128);
    ASSERT_EQ(LumoImgProc_ImageColorRecognition(colour.image, &kind), 0u);
    EXPECT_EQ(kind, 2u);
    // The patch is 36 of 400 pixels, 9 percent of the image.
    colour.mat()(cv::Rect(2, 2, 6, 6)).setTo(cv::Scalar(255, 0, 0));
    ASSERT_EQ(LumoImgProc_ImageColorRecognition(colour.image, &kind), 0u);
    EXPECT_EQ(kind, 3u);
    image_holder binary(16, 8, LUMO_IMAGE_BINARY);
    ASSERT_EQ(LumoImgProc_ImageColorRecognition(binary.image, &kind), 0u);
    EXPECT_EQ(kind, 1u);
}

TEST(ImageExports, DecontaminationAndLinesByOriginAndChannelOrder) {
    image_holder rgb(10, 8, LUMO_IMAGE_RGB, 1, 0);
    // Red sits in the lowest byte of the colour value, whatever channel order the image has.
    const uint32_t red = 0x0000FFu;
    // Mode 1 fills the inside of the rectangle: x = 2, y = 1, 3 wide and 2 high, so pixel (2, 1)
    // is painted and (0, 0) is not.
    ASSERT_EQ(LumoImgProc_ImageDecontamination(rgb.image, nullptr, 1, 2, 1, 3, 2, red), 0u);
    EXPECT_EQ(rgb.mat().at<cv::Vec3b>(1, 2), cv::Vec3b(255, 0, 0));  // R first in RGB
    EXPECT_EQ(rgb.mat().at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 0));
    // 8 + 3 = 11 passes the width of 10, so the call is refused rather than clipped.
    EXPECT_EQ(LumoImgProc_ImageDecontamination(rgb.image, nullptr, 1, 8, 0, 3, 1, red), 3u);
    image_holder bgr(10, 8, LUMO_IMAGE_BGR, 2, 0);  // memory rows run upwards
    // Mode 2 fills outside the rectangle. Picture rows 0 to 6 are inside, so only picture row 7 is
    // painted, and with origin 2 that is memory row 0.
    ASSERT_EQ(LumoImgProc_ImageDecontamination(bgr.image, nullptr, 2, 0, 0, 10, 7, red), 0u);
    EXPECT_EQ(bgr.mat().at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 255));  // bottom row, outside
    EXPECT_EQ(bgr.mat().at<cv::Vec3b>(7, 0), cv::Vec3b(0, 0, 0));
    image_holder grey(10, 8, LUMO_IMAGE_GRAY, 1, 0);
    ASSERT_EQ(LumoImgProc_ImageDrawLine(grey.image, 0, 3, 9, 3, 0xFFFFFFu, 1, 1), 0u);
    EXPECT_EQ(grey.mat().at<uint8_t>(3, 5), 255);
    EXPECT_EQ(grey.mat().at<uint8_t>(4, 5), 0);
    // The fill of 7 gives the alpha byte a recognisable value, so overwriting it would show.
    image_holder bgra(10, 8, LUMO_IMAGE_BGRA, 1, 7);
    ASSERT_EQ(LumoImgProc_ImageDrawLine(bgra.image, 0, 2, 9, 2, 0xFF0000u, 1, 2), 0u);
    EXPECT_EQ(bgra.mat().at<cv::Vec4b>(2, 4), cv::Vec4b(255, 0, 0, 7));  // alpha kept
}

TEST(ImageExports, ResizeBlankCheckFadeAndCrop) {
    image_holder small(20, 10, LUMO_IMAGE_GRAY, 1, 0), large(40, 20, LUMO_IMAGE_GRAY, 2, 0);
    // The picture doubles in size, so the 10 × 5 patch becomes 20 × 10 in the destination.
    small.mat()(cv::Rect(0, 0, 10, 5)).setTo(255);  // top-left quarter
    ASSERT_EQ(LumoImgProc_ResizeImage(small.image, large.image, 1), 0u);
    // The bottom-left destination holds the picture's top in its last memory rows.
    EXPECT_EQ(large.mat().at<uint8_t>(19, 0), 255);
    EXPECT_EQ(large.mat().at<uint8_t>(0, 0), 0);

    image_holder white(300, 300, LUMO_IMAGE_GRAY, 1, 250);
    LumoBase_SetImageDpi(white.image, 300, 300);
    // Starts at -1 so that an output left unwritten cannot pass for either answer.
    int blank = -1;
    ASSERT_EQ(LumoImgProc_ImageBlankCheck(white.image, nullptr, &blank), 0u);
    EXPECT_EQ(blank, 1);

    image_holder paper(200, 200, LUMO_IMAGE_RGB, 1, 0);
    paper.mat().setTo(cv::Scalar(200, 210, 220));
    LumoImgFadeBkColorParam fade{20, 255, 10};
    ASSERT_EQ(LumoImgProc_ImageFadeBkColor(paper.image, nullptr, &fade), 0u);
    EXPECT_EQ(paper.mat().at<cv::Vec3b>(5, 5), cv::Vec3b(255, 255, 255));

    image_holder sheet(400, 300, LUMO_IMAGE_GRAY, 1, 0);
    sheet.mat()(cv::Rect(100, 60, 200, 150)).setTo(230);
    LumoImage cropped = nullptr;
    // Null crop parameters are accepted, whereas a null result pointer is refused above. The
    // bright sheet is 200 × 150, and the checks allow 6 pixels either way for edge finding.
    ASSERT_EQ(LumoImgProc_ImageAutoCrop(sheet.image, 1, 1, 1, nullptr, 0, 0, 0, 0, &cropped), 0u);
    LumoImageInfo info{};
    LumoBase_GetImageInfo(cropped, &info);
    EXPECT_NEAR(double(info.width), 200, 6);
    EXPECT_NEAR(double(info.height), 150, 6);
    EXPECT_EQ(info.type, uint32_t(LUMO_IMAGE_GRAY));
    // The crop is a new image that belongs to the caller, and no holder owns it.
    LumoBase_DestroyImage(cropped);
}

}  // namespace
