/*
 * Turns chart images into a correction table stored as an image file. A run names its output,
 * deletes any earlier copy, reads a config section into fresh records and measures the image; the
 * table is then built from the level file on disk, the only way the measured levels reach it. The
 * runs return true on failure while the helpers they call return true on success, hence the
 * negations. The two pipeline steps at the end pick images and run, and turn the result into 0 or
 * 1. The config path is guarded by a mutex; a side waiting for its partner lives in the pipeline.
 */
#include "imgproc/pipeline/correction_runs.h"

#include <unistd.h>

#include <array>
#include <exception>
#include <mutex>

#include "QarnScannerQd.h"
#include "api/util/driver_log.h"
#include "api/util/image_codecs.h"
#include "api/util/text_services.h"
#include "imgproc/pipeline/correction_levels.h"
#include "imgproc/pipeline/correction_tables.h"
#include "imgproc/pipeline/imgproc.h"
#include "imgproc/pipeline/level_measurement.h"

namespace qarn {

namespace {

std::mutex config_mutex;
std::string config_override;

// Targets in the order B, G, R; balance_reference_levels scales each channel by mean / target.
// Both sets add up to 707, a mean of about 235.67, so a blue level of 200 becomes about 197.2 with
// the first set and 195.6 with the second.
constexpr std::array<float, 3> measured_targets{239, 235, 233};
constexpr std::array<float, 3> static_targets{241, 235, 231};

const char* colour_word(const cv::Mat& image) { return image.channels() == 3 ? "clr" : "gray"; }

// A missing file is no error here, so the result of unlink is ignored. Removing the old table
// keeps it from passing for the output of a run that failed.
void remove_files(const std::vector<std::string>& paths) {
    for (const auto& p : paths) ::unlink(p.c_str());
}

// The level section into zeroed records; false (logged) when the file cannot be read or the
// section gives no reference levels.
bool read_section(const std::string& section, correction_levels& levels, curve_points& points) {
    // read_level_tables appends to the lists, so values of an earlier read must go first.
    levels = correction_levels{};
    points = curve_points{};
    const std::string path = correction_config_path();
    if (!read_level_tables(path, levels, points, section)) {
        driver_log(log_level::error, "Dynamic correct, read config.ini file failed.");
        return false;
    }
    // An absent section reads without error and leaves refer empty, so it is caught here.
    if (levels.refer.empty() || levels.refer[0].empty()) {
        driver_log(log_level::error, "Dynamic correct, section %s of %s has no reference levels.",
                   section.c_str(), path.c_str());
        return false;
    }
    return true;
}

void prepare_levels(correction_levels& levels, const cv::Mat& image) {
    levels.gray_targets.resize(2);
    const size_t row_bytes = size_t(image.cols) * size_t(image.channels());
    // A 2592-pixel colour row has 7776 column-channels, no multiple of 408, and gets 432; 7344 is
    // a multiple of both, and 408 wins.
    levels.block_width = row_bytes % 408 == 0 ? 408 : 432;
}

// Steps shared by every method after the fit: the finished table into the output's file.
bool write_table(const std::string& level_file, const std::array<float, 3>& targets,
                 const std::string& table_path) {
    const std::vector<cv::Mat> tables =
        loadLutData(level_file, 1, targets[0], targets[1], targets[2]);
    if (tables.empty()) {
        driver_log(log_level::error, "Dynamic correct, loadLutData failed.");
        return false;
    }
    const cv::Mat& t = tables[0];
    // Same bytes under a new header: a table of 36 blocks with 432 channels becomes 15552 rows of
    // 256 in one channel, since common image formats take no 432-channel pixels.
    const cv::Mat image = t.reshape(1, t.rows * t.channels());
    if (!write_image(table_path, image)) {
        driver_log(log_level::error, "Dynamic correct, imwrite lut failed.");
        return false;
    }
    return true;
}

// True on success. The order is fixed: read_section resets the records, so prepare_levels must
// follow it, and write_table reads the file whose path the fit was given.
bool fit_and_write(const cv::Mat& image, const std::string& section, const std::string& folder,
                   const std::string& level_file, const std::string& table_path) {
    correction_levels levels;
    curve_points points;
    if (!read_section(section, levels, points)) return false;
    prepare_levels(levels, image);
    const int r = computLUT_DoubleSide(image, level_file, levels, points);
    if (r != 0) {
        write_image(folder + "failoriginimage.bmp", image);
        driver_log(log_level::error, "Dynamic correct, computLUT_DoubleSide failed, ret is %d", r);
        return false;
    }
    return write_table(level_file, measured_targets, table_path);
}

// Moire wins over long document. Resolution 200 is left out of the moire name only: in colour, 200
// gives "Textlutslow_moireclr" and 300 gives "Textlutslow_moire300clr".
std::string two_image_stem(int resolution, bool moire, bool long_document, bool filter0,
                           const char* colour) {
    const std::string d = std::to_string(resolution);
    std::string stem = "Textlut";
    if (moire)
        stem += "slow_moire" + (resolution == 200 ? std::string() : d) + colour;
    else if (long_document)
        stem += "Long_Manuscript" + d + colour;
    else
        stem += d + colour;
    if (filter0) stem += "_r_";
    return stem;
}

// Runs a method with the parse and image errors it may raise as a failed run.
template <typename F>
bool guarded(F&& run) {
    // The errors of std::stof and cv::Exception both derive from std::exception, so they end here;
    // true means failed, as in the runs' own results.
    try {
        return run();
    } catch (const std::exception& e) {
        driver_log(log_level::error, "Dynamic correct failed: %s", e.what());
        return true;
    }
}

bool is_two_image_product(product_type t) {
    return t == product_type::T74 || t == product_type::T94;
}

struct run_inputs {
    int resolution;
    bool moire;
    bool long_document;
    bool filter0;
};

run_inputs inputs_of(const imgproc& pipeline) {
    const image_process_params& p = pipeline.params();
    // Filled by position, and three of the fields are bool, so a swapped order would compile
    // without complaint.
    return {int(p.resolution_dst), p.removeMorr > 0, p.papertype == 54, p.filter == 0};
}

}  // namespace

void set_correction_config_path(const std::string& path) {
    std::lock_guard<std::mutex> lock(config_mutex);
    config_override = path;
}

std::string correction_config_path() {
    {
        std::lock_guard<std::mutex> lock(config_mutex);
        if (!config_override.empty()) return config_override;
    }
    std::string folder;
    module_folder(folder, nullptr);
    return folder.empty() ? std::string("config.ini") : folder + "/config.ini";
}

cv::Mat concat_side_by_side(const cv::Mat& left, const cv::Mat& right) {
    // A default-constructed Mat counts as 8-bit single-channel, so beside a colour side it fails
    // this test and the result is empty.
    if (left.type() != right.type()) return {};
    cv::Mat out =
        cv::Mat::zeros(std::max(left.rows, right.rows), left.cols + right.cols, left.type());
    if (!left.empty()) left.copyTo(out(cv::Rect(0, 0, left.cols, left.rows)));
    if (!right.empty()) right.copyTo(out(cv::Rect(left.cols, 0, right.cols, right.rows)));
    return out;
}

bool dynamic_correct_double_side(const cv::Mat& front, const cv::Mat& back, int resolution,
                                 bool moire, bool long_document, bool filter0,
                                 const std::string& folder, std::vector<std::string>& output) {
    return guarded([&] {
        output.clear();
        const cv::Mat image = concat_side_by_side(front, back);
        const char* c = colour_word(image);
        const std::string section = filter0 ? "dynamic_offset_70_28" : "dynamic_offset_30_25";
        const std::string stem = two_image_stem(resolution, moire, long_document, filter0, c);
        if (!image.empty()) write_image(folder + stem + "_back.jpg", image);
        // The name is listed before the image is checked or fitted, so a failed run still leaves
        // it in output; callers have to go by the return value.
        output.push_back(folder + stem + ".bmp");
        remove_files(output);
        if (image.empty()) {
            driver_log(log_level::error, "Dynamic correct, the two sides differ in type.");
            return true;
        }
        const std::string level_file = folder + std::to_string(resolution) + c + "_temp.lut";
        return !fit_and_write(image, section, folder, level_file, output[0]);
    });
}

bool dynamic_correct_from_files(const cv::Mat& image, int resolution, const std::string& folder,
                                std::vector<std::string>& output) {
    return guarded([&] {
        output.clear();
        const std::string base = folder + std::to_string(resolution) + colour_word(image);
        ::unlink((base + ".dat").c_str());
        if (!image.empty()) write_image(base + "_back.jpg", image);
        output.push_back(base + ".bmp");
        remove_files(output);
        if (image.empty()) return true;
        return !fit_and_write(image, "dynamic_offset_30_25", folder, base + "_temp.lut", output[0]);
    });
}

// Takes the same steps as dynamic_correct_from_files, but with its own section, measuring function
// and targets. measure_static_levels reports success as true, where computLUT_DoubleSide gives 0.
bool dynamic_correct_static(const cv::Mat& image, int resolution, const std::string& folder,
                            std::vector<std::string>& output) {
    return guarded([&] {
        output.clear();
        const std::string base = folder + std::to_string(resolution) + colour_word(image);
        ::unlink((base + ".dat").c_str());
        if (!image.empty()) write_image(base + "_back.jpg", image);
        output.push_back(base + ".bmp");
        remove_files(output);
        if (image.empty()) return true;
        correction_levels levels;
        curve_points points;
        if (!read_section("static_loong", levels, points)) return true;
        prepare_levels(levels, image);
        const std::string level_file = base + "_temp.lut";
        if (!measure_static_levels(image, level_file, levels, points)) {
            driver_log(log_level::error, "Dynamic correct, the white sheet was not measured.");
            return true;
        }
        return !write_table(level_file, static_targets, output[0]);
    });
}

uint32_t dynamic_correct_images(imgproc& pipeline, const std::string& folder,
                                std::vector<std::string>& files,
                                std::vector<std::string>& archives) {
    if (pipeline.images().empty()) return SCANNER_ERR_NO_DATA;
    std::vector<cv::Mat> work = pipeline.images();
    const bool two_images = is_two_image_product(pipeline.product());
    if (two_images && work.size() < 2) {
        // A device that sends each side in a packet of its own: the front waits for the back
        // (the empty output makes the scanner core go on to the next packet).
        std::vector<cv::Mat>& sides = pipeline.correction_sides();
        // A plain Mat copy shares its pixels; the clone keeps this side intact whatever happens to
        // the pipeline's images before the next one comes.
        for (const cv::Mat& side : work) sides.push_back(side.clone());
        if (sides.size() < 2) return 0;
        // The two newest sides are taken, the older one as the front. work then holds its own
        // references, so clearing sides does not free their pixels.
        work.assign(sides.end() - 2, sides.end());
        sides.clear();
    }
    driver_log(log_level::debug, "Start algorithm -- Dynamic image correction.");
    const run_inputs in = inputs_of(pipeline);
    // Only the first image, or the first pair, is used. The single-image run reports its file
    // through archives and leaves files alone.
    const bool failed =
        two_images ? dynamic_correct_double_side(work[0], work[1], in.resolution, in.moire,
                                                 in.long_document, in.filter0, folder, files)
                   : dynamic_correct_from_files(work[0], in.resolution, folder, archives);
    work.clear();
    driver_log(log_level::debug, "Finish algorithm -- Dynamic image correction.");
    return failed ? 1 : 0;
}

uint32_t dynamic_correct_images_b(imgproc& pipeline, const std::string& folder,
                                  std::vector<std::string>& files) {
    if (pipeline.images().empty()) return SCANNER_ERR_NO_DATA;
    std::vector<cv::Mat> work = pipeline.images();
    driver_log(log_level::debug, "Start algorithm -- Dynamic image correction.");
    const bool failed =
        dynamic_correct_static(work[0], inputs_of(pipeline).resolution, folder, files);
    work.clear();
    driver_log(log_level::debug, "Finish algorithm -- Dynamic image correction.");
    return failed ? 1 : 0;
}

}  // namespace qarn
