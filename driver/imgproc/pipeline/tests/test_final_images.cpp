// Working images into final images, 1-bit packing of grey rows, and the debug dump files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <string>

#include "QarnScannerQd.h"
#include "imgproc/pipeline/imgproc_variants.h"
#include "imgproc/pipeline_api.h"
#include "support/pipeline_fixture.h"

using namespace qarn;
using namespace qarn::test;

namespace {

// Asks for indexes from 0 up until one is refused, which is how a caller learns the number of
// final images. The collected pointers lead into the pipeline's own buffers, so they must not be
// used after the pipeline is gone.
std::vector<imgproc_final_image> read_finals(imgproc* p,
                                             std::vector<const uint8_t*>* data = nullptr) {
    std::vector<imgproc_final_image> out;
    for (int n = 0;; ++n) {
        imgproc_final_image info;
        const uint8_t* d = nullptr;
        if (imgproc_get_final_image(p, info, &d, n) != 0) break;
        out.push_back(info);
        if (data) data->push_back(d);
    }
    return out;
}

TEST(FinalImages, EmptyImagesAreDroppedAndColourTurnsToRgb) {
    auto p = make_imgproc(product_type::T81, true);
    cv::Mat colour(3, 5, CV_8UC3, cv::Scalar(1, 2, 3));  // blue 1, green 2, red 3
    cv::Mat grey(4, 7, CV_8UC1, cv::Scalar(9));
    cv::Mat wide(6, 9, CV_8UC1, cv::Scalar(5));
    // A region is not continuous; its final image is.
    p->set_images({colour, cv::Mat(), grey, wide(cv::Rect(1, 1, 3, 2))}, colour_duplex_params(),
                  nullptr);
    imgproc_finish(p.get());
    std::vector<const uint8_t*> data;
    const auto finals = read_finals(p.get(), &data);
    // The empty second image leaves no hole: the grey one moves up to index 1 and the region to
    // index 2.
    ASSERT_EQ(finals.size(), 3u);
    EXPECT_EQ(finals[0].channels, 3u);
    EXPECT_EQ(finals[0].bytes_per_line, 15u);
    // 5 pixels x 3 channels are 15 bytes a line, and 3 lines make 45, with no padding at the line
    // ends.
    EXPECT_EQ(finals[0].total_bytes, 45u);
    EXPECT_EQ(data[0][0], 3);  // red first
    EXPECT_EQ(data[0][2], 1);
    EXPECT_EQ(finals[1].width, 7u);
    EXPECT_EQ(finals[1].channels, 1u);
    EXPECT_EQ(finals[2].width, 3u);
    EXPECT_EQ(finals[2].bytes_per_line, 3u);
    EXPECT_EQ(data[2][3], 5);  // the second row follows the first without a gap
    // The caller's pixels stay in blue-green-red order.
    EXPECT_EQ(colour.at<cv::Vec3b>(0, 0)[0], 1);
}

TEST(FinalImages, IndexesOutsideTheListGiveNoData) {
    auto p = make_imgproc(product_type::T81, true);
    p->set_images({cv::Mat(2, 2, CV_8UC1)}, colour_duplex_params(), nullptr);
    imgproc_finish(p.get());
    imgproc_final_image info;
    const uint8_t* data = nullptr;
    // One image makes 0 the sole valid index. Both neighbours of the range and a null pipeline
    // give the same code, so callers can loop until it comes.
    EXPECT_EQ(imgproc_get_final_image(p.get(), info, &data, -1), uint32_t(SCANNER_ERR_NO_DATA));
    EXPECT_EQ(imgproc_get_final_image(p.get(), info, &data, 1), uint32_t(SCANNER_ERR_NO_DATA));
    EXPECT_EQ(imgproc_get_final_image(p.get(), info, &data, 0), 0u);
    EXPECT_EQ(imgproc_get_final_image(nullptr, info, &data, 0), uint32_t(SCANNER_ERR_NO_DATA));
}

// The final image leaves the pipeline in its own buffer, not a copy; the pipeline keeps none
// of it, and an image it shares with a caller is not handed away.
TEST(FinalImages, TakenImageIsTheFinalBufferItselfAndLeavesThePipeline) {
    auto p = make_imgproc(product_type::T81, true);
    cv::Mat caller(4, 6, CV_8UC3, cv::Scalar(1, 2, 3));
    cv::Mat grey(3, 5, CV_8UC1, cv::Scalar(9));
    p->set_images({caller, grey}, colour_duplex_params(), nullptr);
    std::shared_ptr<uint8_t> owner;
    EXPECT_NE(imgproc_take_final_image(p.get(), 0, owner), 0u);  // shared with the caller
    EXPECT_EQ(owner, nullptr);
    imgproc_finish(p.get());
    // The addresses are noted before anything is taken, to show below that taking hands over this
    // very memory.
    std::vector<const uint8_t*> data;
    const auto finals = read_finals(p.get(), &data);
    ASSERT_EQ(finals.size(), 2u);
    for (int n = 0; n < 2; ++n) {
        // The test still holds both source images, so success here means that finishing left
        // finals that no longer share a caller's buffer. Taking image 0 does not shift the list
        // either: image 1 is still found at index 1.
        ASSERT_EQ(imgproc_take_final_image(p.get(), n, owner), 0u) << n;
        EXPECT_EQ(owner.get(), data[size_t(n)]) << n;
        const std::vector<uint8_t> got(owner.get(), owner.get() + finals[size_t(n)].total_bytes);
        std::vector<uint8_t> want(finals[size_t(n)].total_bytes, 9);
        // i % 3 runs 0, 1, 2, so the bytes repeat 3, 2, 1, the blue 1, green 2, red 3 of the
        // source turned round. The grey image keeps its 9s.
        if (n == 0)
            for (size_t i = 0; i < want.size(); ++i) want[i] = uint8_t(3 - i % 3);  // red first
        EXPECT_EQ(got, want) << n;
        // A separate pointer, since owner must go on holding the buffer. The second attempt at the
        // same index is refused and leaves the pointer null.
        std::shared_ptr<uint8_t> again;
        EXPECT_NE(imgproc_take_final_image(p.get(), n, again), 0u) << n;
        EXPECT_EQ(again, nullptr);
    }
    EXPECT_EQ(caller.at<cv::Vec3b>(0, 0)[0], 1);
}

struct mono_case {
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters, digits and underscores.
    const char* name;
    uint32_t width;
    uint32_t height;
    // Distance in bytes between the starts of two source rows; it may exceed the width, and the
    // bytes past the width are not pixels.
    uint32_t line_bytes;
    std::vector<uint8_t> rows;
    bool multiout;  // packing only, no binarisation
    bool invert;
    std::vector<uint8_t> expected;
};

class MonoPacking : public ::testing::TestWithParam<mono_case> {};

TEST_P(MonoPacking, PacksWhitePixelsAsOnesFromTheHighBit) {
    const mono_case& c = GetParam();
    auto p = make_imgproc(product_type::T72, true);
    pipeline_settings s = colour_settings();
    // Decides which path the packing takes: set, the rows are packed as they are and white means
    // exactly 255; clear, they are binarised at the threshold first.
    s.multiout = c.multiout;
    p->set_params(colour_duplex_params(), s, 128);
    EXPECT_EQ(imgproc_gray_to_mono(p.get(), c.rows.data(), c.width, c.height, c.line_bytes, 128,
                                   false, c.invert),
              c.expected);
}

// Pixels fill a byte from bit 7 down: 255, 254, 0, 255, 255, 1, 128, 255 read as 1001 1001, which
// is 0x99, and inverted as 0x66. With four columns, 200, 100, 129, 127 against 128 give 1010 and
// so 0xA0. Inverting gives 0x50, not 0x5F, because the unused low bits stay 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonoPacking,
    ::testing::Values(
        // One pixel per row: the pixel is bit 7 of its row's byte.
        mono_case{"OnePixelWide", 1, 3, 1, {255, 0, 255}, true, false, {0x80, 0x00, 0x80}},
        // Only exactly 255 is white when no binarisation runs.
        mono_case{"OnlyFullWhiteIsWhite",
                  8,
                  1,
                  8,
                  {255, 254, 0, 255, 255, 1, 128, 255},
                  true,
                  false,
                  {0x99}},
        mono_case{"InvertFlipsEveryBit",
                  8,
                  1,
                  8,
                  {255, 254, 0, 255, 255, 1, 128, 255},
                  true,
                  true,
                  {0x66}},
        // Nine columns take two bytes, the unused bits stay 0; source rows are 12 bytes apart.
        mono_case{
            "OddWidthWithPaddedSourceRows",
            9,
            2,
            12,
            {255, 0, 255, 0, 255, 0, 255, 0, 255, 7, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0, 255, 7, 7, 7},
            true,
            false,
            {0xAA, 0x80, 0x00, 0x80}},
        // Binarised at the threshold first (a sheet too small for the local window).
        mono_case{"BinarisedAtTheThreshold", 4, 1, 4, {200, 100, 129, 127}, false, false, {0xA0}},
        mono_case{"InvertAfterBinarising", 4, 1, 4, {200, 100, 129, 127}, false, true, {0x50}}),
    [](const ::testing::TestParamInfo<mono_case>& i) { return std::string(i.param.name); });

TEST(MonoPacking, BadRowsGiveAnEmptyResultAndACriticalLine) {
    log_capture log;
    auto p = make_imgproc(product_type::T72, true);
    // Sixteen bytes are exactly the two rows of eight that the last call reads.
    const std::vector<uint8_t> rows(16, 255);
    EXPECT_TRUE(imgproc_gray_to_mono(p.get(), nullptr, 4, 4, 4, 128, false, false).empty());
    // Rows of 4 bytes cannot hold 8 pixels; packing them would read into the next row and past the
    // end of the last. This is the call that logs the 8 * 2 size looked for below.
    EXPECT_TRUE(imgproc_gray_to_mono(p.get(), rows.data(), 8, 2, 4, 128, false, false).empty());
    EXPECT_TRUE(imgproc_gray_to_mono(p.get(), rows.data(), 0, 2, 4, 128, false, false).empty());
    EXPECT_TRUE(log.contains(log_level::critical, "Convert gray(8 * 2) to mono failed"));
    // Without a pipeline the plain black-and-white settings apply.
    EXPECT_EQ(imgproc_gray_to_mono(nullptr, rows.data(), 8, 2, 8, 128, false, false),
              std::vector<uint8_t>({0xFF, 0xFF}));
}

class Dumps : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        folder_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pipeline_dumps_XXXXXX";
        // mkdtemp replaces the six X characters in the string itself, so folder_ holds the real
        // name afterwards. They have to stay at the very end of the template.
        ASSERT_NE(mkdtemp(folder_.data()), nullptr);
    }
    void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }
    bool exists(const std::string& name) const {
        struct stat st;
        return ::stat((folder_ + "/" + name).c_str(), &st) == 0;
    }
    std::string folder_;
};

TEST_F(Dumps, FurtherImagesGetTheirNumberBeforeTheExtension) {
    auto p = make_imgproc(product_type::T81, true);
    const cv::Mat m(8, 8, CV_8UC1, cv::Scalar(100));
    p->set_images({m, m, m}, colour_duplex_params(), nullptr);
    // The first image gets the path as given; the second and third get (1) and (2).
    imgproc_dump_images(p.get(), folder_ + "/001_imgp0_fold.jpg");
    EXPECT_TRUE(exists("001_imgp0_fold.jpg"));
    EXPECT_TRUE(exists("001_imgp0_fold(1).jpg"));
    EXPECT_TRUE(exists("001_imgp0_fold(2).jpg"));
    // A file that merely exists could be cut short, so the last one is also decoded.
    EXPECT_FALSE(cv::imread(folder_ + "/001_imgp0_fold(2).jpg").empty());
}

TEST_F(Dumps, StepDumpsFollowTheFlags) {
    auto p = make_imgproc(product_type::T81, true);
    p->set_images({cv::Mat(8, 8, CV_8UC1, cv::Scalar(100))}, colour_duplex_params(), nullptr);
    imgproc_set_dump_info(p.get(), 4, folder_, 7);  // after the first step only
    p->dump_step("fold", 0);
    p->dump_step("auto_crop", 1);
    // The name is built from the number set with the dump info, padded to three digits, then the
    // step index and the step name: 7, 0 and fold give 007_imgp0_fold.jpg.
    EXPECT_TRUE(exists("007_imgp0_fold.jpg"));
    EXPECT_FALSE(exists("007_imgp1_auto_crop.jpg"));
    imgproc_set_dump_info(p.get(), 0xFFFFFFFF, "", 8);  // every step; the folder is kept
    // Step 33 lies beyond the 32 bits of the flag word and is still dumped when all are set. The
    // step cannot simply be used as a shift count, as shifting a 32-bit value by 33 is undefined
    // in C++.
    p->dump_step("auto_crop", 33);
    EXPECT_TRUE(exists("008_imgp33_auto_crop.jpg"));
    // Changing the number to 9 makes the check below look for a name that no earlier dump could
    // have left behind.
    imgproc_set_dump_info(p.get(), 0, "", 9);
    p->dump_step("fold", 0);
    EXPECT_FALSE(exists("009_imgp0_fold.jpg"));
}

TEST(DumpWithoutImages, WritesNothingAndSaysSo) {
    log_capture log;
    auto p = make_imgproc(product_type::T81, true);
    imgproc_dump_images(p.get(), "/nonexistent/x.jpg");
    EXPECT_TRUE(log.contains("No image output in image_process!"));
}

}  // namespace
