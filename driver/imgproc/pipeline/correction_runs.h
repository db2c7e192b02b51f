// The correction runs of flat-field correction: each measures a chart image, fits the levels of
// a section of config.ini, builds the per-column table and writes it as an 8-bit image into
// the device's correction folder; the output list names the file the device gets.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace qarn {

struct imgproc;

// The file the level sections are read from: config.ini in the running program's folder
// unless a path was set (an empty path restores that).
void set_correction_config_path(const std::string& path);
std::string correction_config_path();

// `left` and `right` side by side from row 0, zero-filled below the shorter one; empty when
// their types differ.
cv::Mat concat_side_by_side(const cv::Mat& left, const cv::Mat& right);

// The runs (true when they failed). `folder` ends with "/".
bool dynamic_correct_double_side(const cv::Mat& front, const cv::Mat& back, int resolution,
                                 bool moire, bool long_document, bool filter0,
                                 const std::string& folder, std::vector<std::string>& output);
bool dynamic_correct_from_files(const cv::Mat& image, int resolution, const std::string& folder,
                                std::vector<std::string>& output);
bool dynamic_correct_static(const cv::Mat& image, int resolution, const std::string& folder,
                            std::vector<std::string>& output);

// The step on the pipeline's current images: the two-image method into `files` for T74 and
// T94, the single-image method into `archives` for the others. 266 without images, else 0 or 1.
// A two-image product's lone side is kept until the next one comes (0, no output meanwhile).
uint32_t dynamic_correct_images(imgproc& pipeline, const std::string& folder,
                                std::vector<std::string>& files,
                                std::vector<std::string>& archives);
// The static method into `files`.
uint32_t dynamic_correct_images_b(imgproc& pipeline, const std::string& folder,
                                  std::vector<std::string>& files);

}  // namespace qarn
