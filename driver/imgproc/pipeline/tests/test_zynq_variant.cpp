// The ZYNQ variant: planar packets into working images, the correction entry a scan selects,
// column tables, and the lookup-table data of a reference pair.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "QarnScannerQd.h"
#include "api/util/tiny_buffer.h"
#include "imgproc/pipeline/imgproc_variants.h"
#include "imgproc/pipeline/zynq_variant.h"
#include "imgproc/pipeline_api.h"
#include "test_support/log_capture.h"
#include "test_support/program_folders.h"

using namespace qarn;

namespace {

// The step order is set up here, so tests can load packets and call single steps straight away.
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

// Source and target resolution are equal, so the parameters ask for no change of scale.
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
    // A size of 0 means the exact fit: three bytes a pixel for colour type 4, otherwise one byte
    // per column. Passing a size builds a packet whose bytes do not match its geometry.
    if (!size) size = uint64_t(width) * lines * (color_type == 4 ? 3 : 1);
    std::unique_ptr<tiny_buffer> b(
        new tiny_buffer(size, qarn::test::temp_parent().c_str(), "zynq", ".raw", 0));
    uint64_t length = size;
    uint8_t* data = b->data(0, &length);
    // Column and row come from the byte index and the width, so the width must not be 0. Bytes
    // 2000 and 4000 columns further on differ by 243 and 235 modulo 251, so swapped planes show
    // up.
    for (uint64_t i = 0; i < size; ++i) data[i] = uint8_t(((i % width) + 3 * (i / width)) % 251);
    b->set_width(width);
    b->set_height(lines);
    b->set_color_type(color_type);
    return b;
}

TEST(ZynqVariant, APlanarPacketBecomesAColourImageTwoRowsShorter) {
    auto p = zynq();
    p->set_params(params(200, 2, false), settings_with_channels(3), 128);
    // Each row is 6000 bytes, three planes of 2000 side by side, which gives 2000 colour pixels.
    // Of the 40 rows the first two are lead-in and are dropped.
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
    // Image row 5 is packet row 7, so at x = 7 the three channels are 28, 12 and 20.
    const cv::Vec3b px = m.at<cv::Vec3b>(y, x);
    EXPECT_EQ(px[0], uint8_t((x + 3 * row) % 251));
    EXPECT_EQ(px[1], uint8_t((x + 4000 + 3 * row) % 251));
    EXPECT_EQ(px[2], uint8_t((x + 2000 + 3 * row) % 251));
}

// A packet in memory becomes the working image where it lies instead of being copied, its
// colour rows rearranged in place to the pixels the copy gave; the image outlives the packet.
// A packet in a file is copied.
TEST(ZynqVariant, APacketInMemoryBecomesTheWorkingImageWhereItLies) {
    // In the second case a row has 1502 bytes: the planes are 500 bytes each and the last two
    // bytes belong to none of them.
    const struct {
        const char* name;
        uint32_t width, lines, type;
        int channels;
        bool in_file;
    } cases[] = {
        {"planar colour", 3 * 500, 30, 1, 3, false},
        {"planar colour, width not in thirds", 3 * 500 + 2, 30, 1, 3, false},
        {"grey", 700, 30, 1, 1, false},
        {"colour rows", 400, 30, 4, 3, false},
        {"planar colour in a file", 3 * 500, 30, 1, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = zynq();
        p->set_params(params(200, c.channels == 3 ? 2 : 1, false),
                      settings_with_channels(c.channels), 128);
        const uint64_t size = uint64_t(c.width) * c.lines * (c.type == 4 ? 3 : 1);
        std::unique_ptr<tiny_buffer> b(
            new tiny_buffer(size, qarn::test::temp_parent().c_str(), "zynq", ".raw", 0, c.in_file));
        uint64_t length = size;
        uint8_t* data = b->data(0, &length);
        ASSERT_TRUE(data);
        ASSERT_EQ(length, size);
        // The i / 13 term shifts the sequence as it goes, so rows and planes moved to the wrong
        // place do not match by chance.
        for (uint64_t i = 0; i < size; ++i) data[i] = uint8_t((i * 7 + i / 13) % 253);
        b->set_width(c.width);
        b->set_height(c.lines);
        b->set_color_type(c.type);
        // The pixels a copy of the packet gives.
        cv::Mat expected;
        // The expected pixels must be deep copies made before load_buffer, which rearranges the
        // packet's bytes in place. Type 4 rows are already interleaved and keep all their lines.
        if (c.type == 4) {
            expected = cv::Mat(int(c.lines), int(c.width), CV_8UC3, data).clone();
        } else {
            // The other types lose the two lead-in rows, so 30 lines become 28.
            const cv::Mat rows =
                cv::Mat(int(c.lines), int(c.width), CV_8UC1, data).rowRange(2, int(c.lines));
            const int plane = rows.cols / 3;
            if (c.channels == 3)
                cv::merge(std::vector<cv::Mat>{rows.colRange(0, plane),
                                               rows.colRange(2 * plane, 3 * plane),
                                               rows.colRange(plane, 2 * plane)},
                          expected);
            else
                expected = rows.clone();
        }
        ASSERT_EQ(p->load_buffer(*b), 0u);
        ASSERT_EQ(p->images().size(), 1u);
        const uint8_t* image = p->images()[0].data;
        // The address is compared while the packet still exists: inside its bytes for a packet in
        // memory, outside them for one in a file.
        EXPECT_EQ(image >= data && image < data + size, !c.in_file);
        // Releasing the packet before reading the pixels shows that the image keeps the memory it
        // uses alive.
        b.reset();
        const cv::Mat& m = p->images()[0];
        ASSERT_EQ(m.size(), expected.size());
        ASSERT_EQ(m.type(), expected.type());
        EXPECT_EQ(cv::norm(m, expected, cv::NORM_INF), 0.0);
    }
}

TEST(ZynqVariant, APacketWhoseGeometryDoesNotFitItsBytesIsRefused) {
    auto p = zynq();
    p->set_params(params(200, 2, false), settings_with_channels(3), 128);
    // Type 4 with 100 by 40 pixels needs 12000 bytes and gets 4000. In the last case the 200 bytes
    // fit the geometry, but dropping two rows would leave an empty image.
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
        // The helper divides by the width, so a width of 0 is built as 1 and set to its real value
        // afterwards.
        auto b = packet(c.width ? c.width : 1, c.lines, c.type, c.size);
        b->set_width(c.width);
        EXPECT_EQ(p->load_buffer(*b), uint32_t(SCANNER_ERR_DATA_DAMAGED));
        // One object takes all the packets in turn, so a refused one must not leave an image
        // behind for the next.
        EXPECT_TRUE(p->images().empty());
    }
}

TEST(ZynqVariant, TheScanSelectsTheEntryOfItsClassAndColour) {
    pipeline_option_map map;
    for (uint32_t klass = 1; klass <= 3; ++klass)
        for (uint32_t colour = 0; colour <= 1; ++colour) {
            pipeline_option_entry e;
            // The class sits in the two low bits and colour in bit 2: class 2 in colour is 2 | 4 =
            // 6.
            e.flags = klass | colour << 2;
            e.corrections[0] = cv::Mat(1, 256, CV_8UC1, cv::Scalar(klass * 10 + colour));
            // Keys count up from 0, with grey before colour in each class, so key 1 is the colour
            // entry of class 1. The last part of this test relies on that.
            map[int(map.size())] = e;
        }
    // Without moire removal 200 dpi selects class 1 and 300 dpi class 2. Pixel type 2 picks the
    // colour entry and 1 the grey one.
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
    // The failed entry is the one a 200-dpi colour scan wants. No other entry stands in for it,
    // neither grey of the same class nor colour of another, so the selection stays 0 without an
    // image.
    auto p = zynq();
    p->set_correction_map(map);
    p->set_params(params(200, 2, false), settings_with_channels(3), 128);
    p->decode();
    EXPECT_EQ(p->selected_flags(), 0u);
    EXPECT_TRUE(p->correction_image(0).empty());
}

TEST(ZynqVariant, GammaLutRowRisesFromTheLowToTheHighLevel) {
    // Levels up to the dark value 20 map to the low end 10, and the bright value 230 maps to the
    // high end 235.
    const std::vector<uint8_t> row = gamma_lut_row(20, 230, 10, 235, 1.0, 0);
    ASSERT_EQ(row.size(), 256u);
    EXPECT_EQ(row[0], 10);
    EXPECT_EQ(row[19], 10);
    EXPECT_EQ(row[20], 10);
    EXPECT_EQ(row[230], 235);
    for (size_t i = 21; i < 256; ++i) EXPECT_GE(row[i], row[i - 1]) << i;
    // A dead column (bright below dark; one below is a zero divisor) gives a flat row.
    for (int bright : {19, 0}) {
        // Bright values of 19 and 0 must both keep the row at its low end up to level 255, so the
        // division by the span must not be reached for them.
        const std::vector<uint8_t> dead = gamma_lut_row(20, bright, 10, 235, 1.0, 0);
        EXPECT_EQ(dead[20], 10) << bright;
        EXPECT_EQ(dead[255], 10) << bright;
    }
}

TEST(ZynqVariant, BlocksTransposeOnlyWhenTheRowsFillThem) {
    for (size_t block : {size_t(408), size_t(432)}) {
        SCOPED_TRACE(block);
        // Two bands of `block` rows, each row holding the 256 entries of one column.
        std::vector<uint8_t> table(2 * block * 256);
        for (size_t i = 0; i < table.size(); ++i) table[i] = uint8_t(i * 7 + i / 256);
        const std::vector<uint8_t> before = table;
        ASSERT_TRUE(transpose_lut_blocks(table, 2 * block, block));
        // Band 1, row r, column c lands at band 1, row c, column r.
        const size_t r = 5, c = 200;
        // For a block of 408 the second band starts at 104448; the entry at 104448 + 5 * 256 + 200
        // = 105928 moves to 104448 + 200 * 408 + 5 = 186053.
        EXPECT_EQ(table[block * 256 + c * block + r], before[block * 256 + r * 256 + c]);
        std::vector<uint8_t> odd(3 * 100 * 256, 1);
        // 300 rows are not a multiple of either block. The refusal must come before anything is
        // moved, as the unchanged table shows.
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
        // Two blocks of columns give two rows, one per band. A row has one element per level, and
        // each element carries that level's entry for every column of the block as its channels.
        EXPECT_EQ(out.rows, 2);
        EXPECT_EQ(out.cols, 256);
        EXPECT_EQ(out.channels(), c.block);
        // A width the block does not divide is refused.
        cv::Mat narrow_dark(2, c.block + 8, CV_8UC1, cv::Scalar(20));
        cv::Mat narrow_bright(2, c.block + 8, CV_8UC1, cv::Scalar(230));
        // `out` still holds the tables of the accepted pair, so the refusal has to empty it as
        // well as return an error.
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
    // The columns use different tables: 7 becomes 255 - 7 = 248 in column 0 and 7 / 2 = 3 in
    // column 1.
    EXPECT_EQ(image.at<uint8_t>(2, 0), 248);
    EXPECT_EQ(image.at<uint8_t>(2, 1), 3);
    cv::Mat wide(1, 5, CV_8UC1, cv::Scalar(9));
    apply_column_luts(wide, table);  // more columns than tables: left alone
    EXPECT_EQ(wide.at<uint8_t>(0, 4), 9);
}

TEST(ZynqVariant, TheToneCurvesPassThroughTheirPoints) {
    const std::vector<double> xs = {0, 50, 205, 255}, ys = {0, 0, 230, 255};
    // Four points determine a cubic. Its coefficients come highest power first, the order the
    // nested evaluation below expects.
    const std::vector<double> c = fit_polynomial(xs, ys);
    ASSERT_EQ(c.size(), 4u);
    for (size_t j = 0; j < xs.size(); ++j) {
        const double x = xs[j];
        EXPECT_NEAR(((c[0] * x + c[1]) * x + c[2]) * x + c[3], ys[j], 1e-9) << x;
    }
    const std::vector<uint8_t> cubic = zynq_cubic_tone_table();
    // The cubic through the points above dips to about -9.6 at 20, so a table of such a curve has
    // to stop at 0 there instead of wrapping to a large byte.
    EXPECT_EQ(cubic[20], 0);
    EXPECT_GE(cubic[255], 254);  // the integer part of a value a hair below 255

    const std::vector<uint8_t> piecewise = zynq_piecewise_tone_table();
    const int points[][2] = {{0, 0},     {9, 5},     {18, 10},   {26, 17},   {40, 28},
                             {59, 44},   {82, 72},   {109, 110}, {140, 159}, {173, 206},
                             {212, 245}, {233, 255}, {255, 255}};
    for (const auto& pt : points) EXPECT_EQ(piecewise[size_t(pt[0])], pt[1]) << pt[0];
    // The points checked above leave most entries untested; this covers the stretches between
    // them, where no step may go down.
    for (size_t i = 1; i < 256; ++i) EXPECT_GE(piecewise[i], piecewise[i - 1]) << i;
    // Control points that fall somewhere give the identity.
    const std::vector<uint8_t> identity = piecewise_linear_lut({0, 100, 50}, {0, 50, 100});
    // The x values go 0, 100, 50, so they are not in rising order, and each level has to come back
    // unchanged.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(identity[size_t(i)], i);
}

TEST(ZynqVariant, ATargetBecomesTheFirstLevelOfItsChannelTableNearIt) {
    // Each row is a target, a channel (0 red, 1 green, 2 blue) and the expected level. A result of
    // 0 stands both for a target out of reach and for a target of 0.
    const int cases[][3] = {
        {240, 0, 243}, {200, 1, 199}, {180, 2, 177},
        {255, 1, 254}, {255, 2, 252}, {255, 0, 0},  // red never reaches 255: no level
        {0, 1, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(zynq_target_level(c[0], c[1]), c[2]) << c[0];
}

// Entry `level` of column `column` in the first band of a pair's tables.
int table_entry(const cv::Mat& out, int block, int column, int level) {
    // Entries are stored level by level after the transposition: level 3 of column 2 with a block
    // of 408 is byte 3 * 408 + 2 = 1226.
    return out.data[size_t(level) * size_t(block) + size_t(column)];
}

TEST(ZynqVariant, T96ColumnsRiseToTheirChannelsTargetsWhenTheyAreOn) {
    const int block = 408;
    const std::vector<uint8_t> cubic = zynq_cubic_tone_table();
    const std::vector<uint8_t> piecewise = zynq_piecewise_tone_table();
    // The channel targets apply as a whole: red at 255 has no level, and that alone puts all three
    // columns back to 235. The tone curve goes with them, so it stays off in the last four cases
    // although its switch is set.
    const struct {
        const char* name;
        product_type type;
        int red, green, blue;
        uint8_t tone, channels;
        bool targets;  // the columns rise to blue, green, red
        bool tone_curve;
    } cases[] = {
        {"targets and tone curve", product_type::T96, 240, 200, 180, 1, 1, true, true},
        {"targets alone", product_type::T96, 240, 200, 180, 0, 1, true, false},
        {"channel switch off", product_type::T96, 240, 200, 180, 1, 0, false, false},
        {"a target without a level", product_type::T96, 255, 200, 180, 1, 1, false, false},
        {"a missing target", product_type::T96, 240, 0, 180, 1, 1, false, false},
        {"not a T96", product_type::T86, 240, 200, 180, 1, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = zynq(c.type);
        // One block of columns gives a single band, the one table_entry reads.
        const int width = c.type == product_type::T96 ? block : 432;
        cv::Mat dark(2, width, CV_8UC1, cv::Scalar(20));
        cv::Mat bright(2, width, CV_8UC1, cv::Scalar(230));
        imgproc_target_block target;
        target.red = c.red;
        target.green = c.green;
        target.blue = c.blue;
        target.tone_curve = c.tone;
        target.channel_targets = c.channels;
        cv::Mat out;
        ASSERT_EQ(p->correct_pair(out, dark, bright, &target), 0u);
        // Column i takes the target of channel i mod 3 (blue, green, red) and the lookup gamma
        // of the T96; otherwise every column rises to 235 with the default gamma 2.
        const int highs[3] = {zynq_target_level(c.blue, 2), zynq_target_level(c.green, 1),
                              zynq_target_level(c.red, 0)};
        // The channels repeat every three columns, so three columns cover each of them. With
        // targets 240, 200 and 180 for red, green and blue, columns 0 to 2 rise to 177, 199 and
        // 243.
        for (int column = 0; column < 3; ++column) {
            const std::vector<uint8_t> row =
                c.targets
                    ? gamma_lut_row(20, 230, 20, highs[column], 1.7, 5)
                    : gamma_lut_row(20, 230, 20, 235, 2.0, c.type == product_type::T96 ? 5 : 8);
            for (int level = 0; level < 256; ++level) {
                // The order of the lookups matters: the level goes through the gamma row, its
                // result through the cubic table and, if enabled, that result through the
                // piecewise table.
                int expected = cubic[row[size_t(level)]];
                if (c.tone_curve) expected = piecewise[size_t(expected)];
                ASSERT_EQ(table_entry(out, width, column, level), expected)
                    << "column " << column << " level " << level;
            }
        }
    }
}

TEST(ZynqVariant, ALinkedPacketIsCutAtTheGapBetweenItsSheets) {
    const struct {
        uint32_t link;
        bool gap;
        size_t images;
    } cases[] = {{1, true, 2}, {1, false, 1}, {0, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.link) + (c.gap ? " gap" : " plain"));
        auto p = zynq();
        p->set_params(params(200, 1, false), settings_with_channels(1), 128);
        // Of the 802 rows two are lead-in, so the working image has 800.
        auto b = packet(400, 802, 1);
        uint64_t length = b->size();
        uint8_t* data = b->data(0, &length);
        std::memset(data, 220, length);
        // The dark band starts at packet row 394, which is image row 392, and is 24 rows high. It
        // is level 5 against the 220 of the sheets.
        if (c.gap) std::memset(data + size_t(2 + 392) * 400, 5, 24 * 400);
        // The flag belongs to the packet, so it is set before load_buffer reads it. A gap without
        // the flag leaves the image in one piece, as the third case shows.
        b->set_link_flag(c.link);
        ASSERT_EQ(p->load_buffer(*b), 0u);
        // Capturing starts after loading, so the message looked for below comes from center_cut.
        qarn::test::log_capture log;
        EXPECT_EQ(p->center_cut(nullptr, nullptr, 0), 0u);
        ASSERT_EQ(p->images().size(), c.images);
        int rows = 0;
        for (const cv::Mat& m : p->images()) rows += m.rows;
        // Whether or not the image is cut, its rows add up to 800: the gap is shared out between
        // the parts, not removed.
        EXPECT_EQ(rows, 800);
        if (c.images == 2) {
            // The first part reaches past row 392, so the cut does not fall inside the first
            // sheet.
            EXPECT_GT(p->images()[0].rows, 392);
        }
        // A linked packet without a gap goes on whole, reported.
        EXPECT_EQ(log.contains(log_level::critical, "cuts image count is 1"), c.link && !c.gap);
    }
    // Nothing has been loaded into this object, which is an error rather than an empty success.
    auto p = zynq();
    EXPECT_EQ(p->center_cut(nullptr, nullptr, 0), uint32_t(SCANNER_ERR_NO_DATA));
}

TEST(ZynqVariant, AColourCastEntryWithoutItsTablesIsReported) {
    const cv::Mat table(1, 256, CV_8UC1, cv::Scalar(0));
    // A 200-dpi colour scan matches class 1 with the colour bit, 1 | 4, and bit 64 marks an entry
    // with colour-cast tables. The later cases each change one of these conditions while leaving
    // the third table out, and nothing is reported.
    const struct {
        const char* name;
        uint32_t flags;
        int pixtype;
        bool complete;
        bool reported;
    } cases[] = {
        {"front entry lacking a table", 1 | 4 | 64, 2, false, true},
        {"complete entry", 1 | 4 | 64, 2, true, false},
        {"another class", 2 | 4 | 64, 2, false, false},
        {"kind bit set", 1 | 4 | 8 | 64, 2, false, false},
        {"no colour-cast tables", 1 | 4, 2, false, false},
        {"grey scan", 1 | 4 | 64, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pipeline_option_entry e;
        e.flags = c.flags;
        e.corrections[0] = table;
        e.corrections[1] = table;
        // Without this the third table stays an empty Mat, which is the loss the report is about.
        if (c.complete) e.corrections[2] = table;
        pipeline_option_map map;
        map[0] = e;
        auto p = zynq();
        p->set_correction_map(map);
        p->set_params(params(200, c.pixtype, false), settings_with_channels(3), 128);
        // 24 bytes by 6 lines become an image of 8 by 4 pixels, enough for the step to have
        // something to work on.
        auto b = packet(3 * 8, 6, 1);
        ASSERT_EQ(p->load_buffer(*b), 0u);
        // decode selects the entry from the map, so it has to run before load_correction.
        p->decode();
        qarn::test::log_capture log;
        // The step returns 0 in each case, so a lost table shows in the log alone and does not
        // stop the scan.
        EXPECT_EQ(p->load_correction(nullptr, nullptr, 0), 0u);
        EXPECT_EQ(log.contains(log_level::error, "color cast correction data [front] lost"),
                  c.reported);
    }
}

}  // namespace
