// Flat-field correction from a synthetic stripe chart: the measurement of both sides, the
// correction runs and their files, and a corrected chart that comes out flat.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <opencv2/imgcodecs.hpp>

#include "QarnScannerQd.h"
#include "devsim_pages/stripe_chart.h"
#include "imgproc/pipeline/correction_levels.h"
#include "imgproc/pipeline/correction_runs.h"
#include "imgproc/pipeline/correction_tables.h"
#include "imgproc/pipeline/imgproc.h"
#include "imgproc/pipeline/level_measurement.h"
#include "support/correction_support.h"
#include "test_support/log_capture.h"
#include "test_support/temp_folder.h"

using namespace qarn;
namespace pages = qarn::usbsim::pages;

namespace {

pages::stripe_chart_options chart_options(bool colour, int width, double phase) {
    pages::stripe_chart_options o;
    o.colour = colour;
    o.width = width;
    o.phase = phase;
    // The same default levels go into the config sections, so a chart and its configuration agree
    // on the stripes.
    o.levels = pages::default_chart_levels();
    return o;
}

cv::Mat chart(bool colour = true, int width = 1224, double phase = 0) {
    return pages::make_stripe_chart(chart_options(colour, width, phase));
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The config.ini of the tests with the chart's two dynamic sections, set as the level source.
class config_file {
public:
    explicit config_file(const test::temp_folder& folder, bool with_70_28 = true) {
        std::string text =
            test::chart_level_section("dynamic_offset_30_25", pages::default_chart_levels());
        if (with_70_28)
            text +=
                test::chart_level_section("dynamic_offset_70_28", pages::default_chart_levels());
        // The path is a setting outside this object, so a later call replaces it even while the
        // object lives. Hold the object for as long as corrections run, and declare the folder
        // before it, so that the path is dropped before the folder goes.
        set_correction_config_path(folder.write("config.ini", text));
    }
    // Runs on an early return from a failed ASSERT too, so the next test does not inherit this
    // test's path.
    ~config_file() { set_correction_config_path(""); }
};

// Reads the chart's levels directly from a section of its own, for tests that call the measurement
// without the config path. The value curves come back through points.
correction_levels section_levels(const test::temp_folder& folder, curve_points& points) {
    const std::string path =
        folder.write("levels.ini", test::chart_level_section("s", pages::default_chart_levels()));
    correction_levels levels;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(read_level_tables(path, levels, points, "s"));
    // One target list for each of the two anchors.
    levels.gray_targets.resize(2);
    // Fixes the width so that the number of blocks can be worked out: 1224 columns make 3 blocks
    // in gray and 3672 column-channels make 9 in colour.
    levels.block_width = 408;
    return levels;
}

// The largest column spread of the stripes between the anchors, per channel.
double worst_spread(const cv::Mat& side, const pages::stripe_chart_options& o) {
    double worst = 0;
    for (int i = 1; i <= 9; ++i)
        for (int c = 0; c < side.channels(); ++c)
            worst = std::max(worst,
                             test::stripe_column_spread(side, pages::chart_stripe_rows(o, i), c));
    return worst;
}

}  // namespace

TEST(FlatFieldCorrection, TableFromTheChartFlattensTheColumnGain) {
    for (const bool colour : {true, false}) {
        test::temp_folder folder;
        const cv::Mat front = chart(colour, 1224, 0), back = chart(colour, 1224, 1.3);
        const cv::Mat image = concat_side_by_side(front, back);
        curve_points points;
        correction_levels levels = section_levels(folder, points);
        const std::string lut = folder.path() + "/300clr_temp.lut";
        // Measures both halves into levels and writes the level file, which loadLutData then turns
        // into the finished table; the file must exist before that call.
        ASSERT_EQ(computLUT_DoubleSide(image, lut, levels, points), 0) << colour;
        const size_t bytes = size_t(1224) * (colour ? 3 : 1);
        ASSERT_EQ(levels.front_points.size(), 2u);
        EXPECT_EQ(levels.front_points[0].size(), bytes);
        EXPECT_EQ(levels.back_points[1].size(), bytes);
        // The actual levels hold one value per stripe: 13 for the colour chart, 10 for the gray
        // one.
        EXPECT_EQ(levels.front_actual[0].size(), colour ? 13u : 10u);

        const std::vector<cv::Mat> tables = loadLutData(lut, 1, 239, 235, 233);
        ASSERT_EQ(tables.size(), 1u);
        const int blocks = int(bytes / 408);
        // Front blocks come first and back blocks after them, so a colour table has 18 rows and a
        // gray one 6.
        ASSERT_EQ(tables[0].rows, 2 * blocks);
        const auto o = chart_options(colour, 1224, 0);
        // Shows that the uncorrected front really is uneven. Without this the limit of 4 below
        // could be met by a chart that never needed correcting.
        EXPECT_GT(worst_spread(front, o), 15) << "the chart is not flat to begin with";
        for (int side = 0; side < 2; ++side) {
            // The correction writes into the image it gets, so it works on a clone and leaves the
            // chart as it was.
            cv::Mat corrected = (side == 0 ? front : back).clone();
            apply_column_tables(corrected, tables[0].rowRange(side * blocks, (side + 1) * blocks));
            EXPECT_LE(worst_spread(corrected, o), 4.0) << "colour " << colour << " side " << side;
        }
    }
}

TEST(FlatFieldCorrection, SpikeOnTheFirstAnchorTakesItsNeighboursMean) {
    test::temp_folder folder;
    cv::Mat front = chart(false, 2448, 0);
    const cv::Rect stripe1 = pages::chart_stripe_rows(chart_options(false, 2448, 0), 1);
    // The region shares its pixels with front, so this brightens column 700 by 40 in the chart
    // itself, over the rows of stripe 1 and nowhere else.
    front(cv::Rect(700, stripe1.y, 1, stripe1.height)) += cv::Scalar(40);
    curve_points points;
    correction_levels levels = section_levels(folder, points);
    ASSERT_EQ(measure_side(front, levels, points, 0), 0);
    const std::vector<float>& anchor = levels.front_points[0];
    // In a gray image the index is the column. The spike is replaced by the mean of the values
    // four columns to either side; left in, it would stand about 40 above column 699, far over the
    // limit of 5 below.
    EXPECT_NEAR(anchor[700], (anchor[696] + anchor[704]) / 2, 0.01);
    EXPECT_LT(anchor[700], anchor[699] + 5);
}

TEST(FlatFieldCorrection, BackNotLocatedGivesMinusSixAndNoLevelFile) {
    test::temp_folder folder;
    const cv::Mat front = chart();
    const cv::Mat blank(front.size(), front.type(), cv::Scalar::all(250));
    curve_points points;
    correction_levels levels = section_levels(folder, points);
    const std::string lut = folder.path() + "/x.lut";
    // The front is measured first, so its points are already stored when the back fails with -6.
    // The level file is written after both sides succeed, hence none here.
    EXPECT_EQ(computLUT_DoubleSide(concat_side_by_side(front, blank), lut, levels, points), -6);
    EXPECT_EQ(levels.front_points[0].size(), 1224u * 3);
    EXPECT_FALSE(exists(lut));
    // New levels, since the run above has filled in the front. With the halves swapped the front
    // fails first and the code is -2.
    correction_levels fresh = section_levels(folder, points);
    EXPECT_EQ(computLUT_DoubleSide(concat_side_by_side(blank, front), lut, fresh, points), -2);
}

TEST(FlatFieldCorrection, TwoImageRunWritesTheTableUnderItsName) {
    struct name_case {
        int resolution;
        bool moire, long_document, filter0, colour;
        const char* table;
    };
    // Slow moire at 200 leaves the resolution out of the name, while at 300 it is kept. The
    // filter0 run gets _r_ at the end, so its table does not overwrite the plain one.
    const name_case cases[] = {
        {300, false, false, false, true, "Textlut300clr.bmp"},
        {300, false, false, true, true, "Textlut300clr_r_.bmp"},
        {200, true, false, false, true, "Textlutslow_moireclr.bmp"},
        {300, true, false, false, false, "Textlutslow_moire300gray.bmp"},
        {300, false, true, false, true, "TextlutLong_Manuscript300clr.bmp"},
    };
    for (const auto& c : cases) {
        test::temp_folder folder;
        config_file config(folder);
        const std::string f = folder.path() + "/";
        // A leftover entry shows that the run replaces the list instead of adding to it.
        std::vector<std::string> out{"stale"};
        // The return value is true on failure, so success is checked with ASSERT_FALSE.
        ASSERT_FALSE(dynamic_correct_double_side(chart(c.colour, 1224, 0), chart(c.colour, 1224, 1),
                                                 c.resolution, c.moire, c.long_document, c.filter0,
                                                 f, out))
            << c.table;
        ASSERT_EQ(out, std::vector<std::string>{f + c.table});
        // Cuts off the four characters of .bmp; the picture of the back is named after the same
        // stem.
        const std::string stem = std::string(c.table).substr(0, std::string(c.table).size() - 4);
        EXPECT_TRUE(exists(f + stem + "_back.jpg")) << c.table;
        const std::string word = c.colour ? "clr" : "gray";
        EXPECT_TRUE(exists(f + std::to_string(c.resolution) + word + "_temp.lut")) << c.table;
        // Read unchanged, as the default mode would turn the gray file into three channels and the
        // type check would fail.
        const cv::Mat table = cv::imread(out[0], cv::IMREAD_UNCHANGED);
        ASSERT_EQ(table.type(), CV_8UC1) << c.table;
        EXPECT_EQ(table.cols, 256);
        // One row of 256 entries for each column-channel of both sides: 2 x 1224 x 3 = 7344 in
        // colour, 2448 in gray.
        EXPECT_EQ(table.rows, 2 * 1224 * (c.colour ? 3 : 1));
    }
}

TEST(FlatFieldCorrection, FailedRunsLeaveNoTableAndSayWhy) {
    test::temp_folder folder;
    const std::string f = folder.path() + "/";
    const cv::Mat good = chart();
    const cv::Mat blank(good.size(), good.type(), cv::Scalar::all(250));
    std::vector<std::string> out;
    {
        test::log_capture log;
        // Stands for the table of an earlier run. A failed run must remove it, or the old
        // correction would pass for a new one.
        folder.write("Textlut300clr.bmp", "old table");
        config_file config(folder);
        EXPECT_TRUE(dynamic_correct_double_side(blank, blank, 300, false, false, false, f, out));
        EXPECT_FALSE(exists(f + "Textlut300clr.bmp"));
        EXPECT_TRUE(exists(f + "failoriginimage.bmp"));
        EXPECT_TRUE(log.contains(log_level::error, "computLUT_DoubleSide failed, ret is -2"));
    }
    {
        test::log_capture log;
        set_correction_config_path(f + "missing.ini");
        EXPECT_TRUE(dynamic_correct_double_side(good, good, 300, false, false, false, f, out));
        set_correction_config_path("");
        EXPECT_TRUE(log.contains(log_level::error, "read config.ini file failed."));
    }
    {
        test::log_capture log;
        // The run with filter0 set reads the 70_28 section, so a config file that has the other
        // section alone is not enough for it.
        config_file config(folder, false);  // no dynamic_offset_70_28 section
        EXPECT_TRUE(dynamic_correct_double_side(good, good, 300, false, false, true, f, out));
        EXPECT_FALSE(exists(f + "Textlut300clr_r_.bmp"));
    }
    {
        test::log_capture log;
        set_correction_config_path(
            folder.write("bad.ini", "[dynamic_offset_30_25]\nlevel_refer_0=a\n"));
        EXPECT_TRUE(dynamic_correct_double_side(good, good, 300, false, false, false, f, out));
        set_correction_config_path("");
        EXPECT_TRUE(log.contains(log_level::error, "stof"));
    }
}

TEST(FlatFieldCorrection, SingleImageAndStaticRunsUseResolutionAndColourNames) {
    test::temp_folder folder;
    const std::string f = folder.path() + "/";
    config_file config(folder);
    // An older data file under the same stem must be gone after the run.
    folder.write("300clr.dat", "old");
    std::vector<std::string> out;
    ASSERT_FALSE(dynamic_correct_from_files(concat_side_by_side(chart(), chart(true, 1224, 2)), 300,
                                            f, out));
    EXPECT_EQ(out, std::vector<std::string>{f + "300clr.bmp"});
    EXPECT_FALSE(exists(f + "300clr.dat"));
    EXPECT_TRUE(exists(f + "300clr_back.jpg"));

    // A white sheet on the dark background; its left half darker than its right.
    cv::Mat sheet(400, 2 * 816, CV_8UC1, cv::Scalar(20));
    sheet.rowRange(100, 300).setTo(230);
    // Has to follow the fill of the whole band, which would otherwise overwrite it. The left half
    // is the front at 210, the right half stays the back at 230.
    sheet(cv::Rect(0, 100, 816, 200)).setTo(210);
    set_correction_config_path(
        folder.write("static.ini",
                     "[static_loong]\nchannels=1\nv_x=0,255\nv_y=0,255\nlevel_refer_0=20,20,20\n"
                     "level_refer_1=235,235,235\nlevel_actual_front_0=20,20,20\n"
                     "level_actual_front_1=235,235,235\nlevel_actual_back_0=20,20,20\n"
                     "level_actual_back_1=235,235,235\ngray_b=20\ngray_d=235\n"));
    ASSERT_FALSE(dynamic_correct_static(sheet, 200, f, out));
    ASSERT_EQ(out, std::vector<std::string>{f + "200gray.bmp"});
    const cv::Mat table = cv::imread(out[0], cv::IMREAD_UNCHANGED);
    ASSERT_EQ(table.rows, 2 * 816);
    // In block layout byte v x 408 + c of a block is column-channel c's output for input v:
    // the front's white (210) and the back's (230) both give the white target.
    const uint8_t* bytes = table.data;
    // One block is 256 input values x 408 column-channels = 104448 bytes. Each side of 816 columns
    // has two blocks, so the back starts at 2 x block.
    const size_t block = 256 * 408;
    EXPECT_NEAR(bytes[210 * 408], 235, 1);
    // Adding 407 picks the last column-channel of the back's first block, so both ends of a block
    // are covered.
    EXPECT_NEAR(bytes[2 * block + 230 * 408 + 407], 235, 1);
    EXPECT_NEAR(bytes[2 * block + 20 * 408], 20, 1);
}

TEST(FlatFieldCorrection, StepNeedsImagesAndTwoOfThemOnTwoImageProducts) {
    test::temp_folder folder;
    config_file config(folder);
    const std::string f = folder.path() + "/";
    imgproc t74(product_type::T74, true);
    std::vector<std::string> files{"kept"}, archives{"kept"};
    // No images at all is an error, unlike a single image on this product, which is accepted and
    // waits for its partner.
    EXPECT_EQ(dynamic_correct_images(t74, f, files, archives), uint32_t(SCANNER_ERR_NO_DATA));
    image_process_params params{};
    // The fraction is dropped for the file name, giving 300 and not 301.
    params.resolution_dst = 300.7f;
    params.filter = 3;
    t74.set_params(params, pipeline_settings{}, 0);
    t74.images().push_back(chart());
    // Returns 0 though nothing was written: the front is kept inside the pipeline object, and the
    // lists stay untouched until the back arrives.
    EXPECT_EQ(dynamic_correct_images(t74, f, files, archives), 0u);
    EXPECT_EQ(files, std::vector<std::string>{"kept"});
    EXPECT_FALSE(exists(f + "Textlut300clr.bmp"));
    // The back in the next packet completes the pair.
    t74.images() = {chart(true, 1224, 1)};
    EXPECT_EQ(dynamic_correct_images(t74, f, files, archives), 0u);
    EXPECT_EQ(files, std::vector<std::string>{f + "Textlut300clr.bmp"});
    EXPECT_TRUE(exists(f + "Textlut300clr.bmp"));
    // The product fed with two images reports through files and leaves archives alone; the one fed
    // with a joined image does the reverse.
    EXPECT_EQ(archives, std::vector<std::string>{"kept"});
    files.clear();
    t74.images() = {chart(), chart(true, 1224, 1)};
    EXPECT_EQ(dynamic_correct_images(t74, f, files, archives), 0u);
    EXPECT_EQ(files, std::vector<std::string>{f + "Textlut300clr.bmp"});
    EXPECT_EQ(t74.images().size(), 2u);
    // A lone side does not outlive the scan.
    t74.images() = {chart()};
    files.clear();
    EXPECT_EQ(dynamic_correct_images(t74, f, files, archives), 0u);
    // Drops the waiting side. Without it the next image, which may belong to another sheet, would
    // be paired with this one and a table written from both.
    t74.reset();
    t74.images() = {chart()};
    EXPECT_EQ(dynamic_correct_images(t74, f, files, archives), 0u);
    EXPECT_TRUE(files.empty());

    imgproc t86(product_type::T86, true);
    t86.images().push_back(concat_side_by_side(chart(), chart(true, 1224, 1)));
    t86.set_params(params, pipeline_settings{}, 0);
    EXPECT_EQ(dynamic_correct_images(t86, f, files, archives), 0u);
    EXPECT_EQ(archives, std::vector<std::string>{f + "300clr.bmp"});
    imgproc blank(product_type::T86, true);
    blank.images().push_back(cv::Mat(200, 600, CV_8UC3, cv::Scalar::all(250)));
    // A run that was tried and failed gives 1, apart from the code for having no images.
    EXPECT_EQ(dynamic_correct_images(blank, f, files, archives), 1u);
}
