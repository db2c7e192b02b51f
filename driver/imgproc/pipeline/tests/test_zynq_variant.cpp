// The ZYNQ variant: planar packets into working images, the correction entry a scan selects,
// column tables, and the lookup-table data of a reference pair.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <opencv2/core.hpp>

#include "QarnScannerQd.h"
#include "api/util/tiny_buffer.h"
#include "imgproc/pipeline/imgproc_variants.h"
#include "imgproc/pipeline/zynq_variant.h"

using namespace qarn;

namespace {

std::unique_ptr<imgproc_t86> zynq(product_type type = product_type::T86) {
    std::unique_ptr<imgproc_t86> p(new imgproc_t86(type, true));
    p->init_step_order();
    return p;
}

pipeline_settings settings_with_channels(int channels) {
    pipeline_settings s{};
    s.channels = channels;
    s.one = 1.0f;
    return s;
}

image_process_params params(float native, int pixtype, bool moire) {
    image_process_params r{};
    r.resolution_native = native;
    r.resolution_dst = native;
    r.pixtype = uint8_t(pixtype);
    r.removeMorr = moire ? 1 : 0;
    return r;
}

// A packet of `lines` rows of `width` bytes; byte (y, x) = (x + 3 y) mod 251.
std::unique_ptr<tiny_buffer> packet(uint32_t width, uint32_t lines, uint32_t color_type,
                                    uint64_t size = 0) {
    if (!size) size = uint64_t(width) * lines * (color_type == 4 ? 3 : 1);
    std::unique_ptr<tiny_buffer> b(new tiny_buffer(size, "/tmp", "zynq", ".raw", 0));
    uint64_t length = size;
    uint8_t* data = b->data(0, &length);
    for (uint64_t i = 0; i < size; ++i) data[i] = uint8_t(((i % width) + 3 * (i / width)) % 251);
    b->set_width(width);
    b->set_height(lines);
    b->set_color_type(color_type);
    return b;
}

TEST(ZynqVariant, APlanarPacketBecomesAColourImageTwoRowsShorter) {
    auto p = zynq();
    p->set_params(params(200, 2, false), settings_with_channels(3), 128);
    auto b = packet(3 * 2000, 40, 1);
    ASSERT_EQ(p->load_buffer(*b), 0u);
    b.reset();  // the working image keeps its own pixels
    ASSERT_EQ(p->images().size(), 1u);
    const cv::Mat& m = p->images()[0];
    EXPECT_EQ(m.cols, 2000);
    EXPECT_EQ(m.rows, 38);
    ASSERT_EQ(m.channels(), 3);
    // Channel 0 is the first plane, channel 1 the third, channel 2 the second.
    const int y = 5, x = 7, row = y + 2;
    const cv::Vec3b px = m.at<cv::Vec3b>(y, x);
    EXPECT_EQ(px[0], uint8_t((x + 3 * row) % 251));
    EXPECT_EQ(px[1], uint8_t((x + 4000 + 3 * row) % 251));
    EXPECT_EQ(px[2], uint8_t((x + 2000 + 3 * row) % 251));
}

TEST(ZynqVariant, APacketWhoseGeometryDoesNotFitItsBytesIsRefused) {
    auto p = zynq();
    p->set_params(params(200, 2, false), settings_with_channels(3), 128);
    const struct {
        uint32_t width, lines, type;
        uint64_t size;
    } cases[] = {
        {300, 40, 1, 300 * 39},  // a row short
        {100, 40, 4, 100 * 40},  // colour rows need three bytes a pixel
        {0, 40, 1, 100},         // no width
        {100, 2, 1, 200},        // only the lead-in rows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto b = packet(c.width ? c.width : 1, c.lines, c.type, c.size);
        b->set_width(c.width);
        EXPECT_EQ(p->load_buffer(*b), uint32_t(SCANNER_ERR_DATA_DAMAGED));
        EXPECT_TRUE(p->images().empty());
    }
}

TEST(ZynqVariant, TheScanSelectsTheEntryOfItsClassAndColour) {
    pipeline_option_map map;
    for (uint32_t klass = 1; klass <= 3; ++klass)
        for (uint32_t colour = 0; colour <= 1; ++colour) {
            pipeline_option_entry e;
            e.flags = klass | colour << 2;
            e.corrections[0] = cv::Mat(1, 256, CV_8UC1, cv::Scalar(klass * 10 + colour));
            map[int(map.size())] = e;
        }
    const struct {
        float native;
        int pixtype;
        bool moire;
        uint32_t flags;
    } cases[] = {
        {200, 2, true, 2 | 4},  // moire removal at 200 dpi: the class-2 colour entry
        {600, 2, true, 3 | 4},  // 600 dpi keeps class 3
        {300, 1, false, 2},
        {200, 2, false, 1 | 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.native);
        auto p = zynq();
        p->set_correction_map(map);
        p->set_params(params(c.native, c.pixtype, c.moire), settings_with_channels(3), 128);
        EXPECT_EQ(p->decode(), 0u);
        EXPECT_EQ(p->selected_flags(), c.flags);
        EXPECT_FALSE(p->correction_image(0).empty());
    }
    // A matching entry the device marked failed is not taken.
    map[1].flags |= 1u << 4;
    auto p = zynq();
    p->set_correction_map(map);
    p->set_params(params(200, 2, false), settings_with_channels(3), 128);
    p->decode();
    EXPECT_EQ(p->selected_flags(), 0u);
    EXPECT_TRUE(p->correction_image(0).empty());
}

TEST(ZynqVariant, GammaLutRowRisesFromTheLowToTheHighLevel) {
    const std::vector<uint8_t> row = gamma_lut_row(20, 230, 10, 235, 1.0, 0);
    ASSERT_EQ(row.size(), 256u);
    EXPECT_EQ(row[0], 10);
    EXPECT_EQ(row[19], 10);
    EXPECT_EQ(row[20], 10);
    EXPECT_EQ(row[230], 235);
    for (size_t i = 21; i < 256; ++i) EXPECT_GE(row[i], row[i - 1]) << i;
    // A dead column (bright below dark; one below is a zero divisor) gives a flat row.
    for (int bright : {19, 0}) {
        const std::vector<uint8_t> dead = gamma_lut_row(20, bright, 10, 235, 1.0, 0);
        EXPECT_EQ(dead[20], 10) << bright;
        EXPECT_EQ(dead[255], 10) << bright;
    }
}

TEST(ZynqVariant, BlocksTransposeOnlyWhenTheRowsFillThem) {
    for (size_t block : {size_t(408), size_t(432)}) {
        SCOPED_TRACE(block);
        std::vector<uint8_t> table(2 * block * 256);
        for (size_t i = 0; i < table.size(); ++i) table[i] = uint8_t(i * 7 + i / 256);
        const std::vector<uint8_t> before = table;
        ASSERT_TRUE(transpose_lut_blocks(table, 2 * block, block));
        // Band 1, row r, column c lands at band 1, row c, column r.
        const size_t r = 5, c = 200;
        EXPECT_EQ(table[block * 256 + c * block + r], before[block * 256 + r * 256 + c]);
        std::vector<uint8_t> odd(3 * 100 * 256, 1);
        EXPECT_FALSE(transpose_lut_blocks(odd, 300, block));
        EXPECT_EQ(odd, std::vector<uint8_t>(3 * 100 * 256, 1));
    }
}

TEST(ZynqVariant, APairIsMadeIntoTablesOfTheProductsBlock) {
    const struct {
        product_type type;
        int block;
    } cases[] = {{product_type::T86, 432}, {product_type::T96, 408}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        auto p = zynq(c.type);
        cv::Mat dark(2, 2 * c.block, CV_8UC1, cv::Scalar(20));
        cv::Mat bright(2, 2 * c.block, CV_8UC1, cv::Scalar(230));
        cv::Mat out;
        ASSERT_EQ(p->correct_pair(out, dark, bright, nullptr), 0u);
        EXPECT_EQ(out.rows, 2);
        EXPECT_EQ(out.cols, 256);
        EXPECT_EQ(out.channels(), c.block);
        // A width the block does not divide is refused.
        cv::Mat narrow_dark(2, c.block + 8, CV_8UC1, cv::Scalar(20));
        cv::Mat narrow_bright(2, c.block + 8, CV_8UC1, cv::Scalar(230));
        EXPECT_EQ(p->correct_pair(out, narrow_dark, narrow_bright, nullptr),
                  uint32_t(SCANNER_ERR_DATA_DAMAGED));
        EXPECT_TRUE(out.empty());
    }
}

TEST(ZynqVariant, ColumnTablesApplyPerColumn) {
    cv::Mat image(3, 2, CV_8UC1, cv::Scalar(7));
    cv::Mat table(2, 256, CV_8UC1);
    for (int i = 0; i < 256; ++i) {
        table.at<uint8_t>(0, i) = uint8_t(255 - i);
        table.at<uint8_t>(1, i) = uint8_t(i / 2);
    }
    apply_column_luts(image, table);
    EXPECT_EQ(image.at<uint8_t>(2, 0), 248);
    EXPECT_EQ(image.at<uint8_t>(2, 1), 3);
    cv::Mat wide(1, 5, CV_8UC1, cv::Scalar(9));
    apply_column_luts(wide, table);  // more columns than tables: left alone
    EXPECT_EQ(wide.at<uint8_t>(0, 4), 9);
}

}  // namespace
