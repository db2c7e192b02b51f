// Reading the finished images of a scan, through a scanner object or the driver's exports, and
// comparing them with the sides the simulator generated.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "QarnScannerQd.h"
#include "scanner/lumo_scanner.h"
#include "scanner/scanner_image_record.h"

namespace qarn::test {

struct finished_image {
    scanner_image_record record{};
    std::vector<uint8_t> bytes;
    cv::Mat mat() const;  // the image as B, G, R rows (or grey)
};

// Reads every finished image until the end marker; `end` receives the end status.
std::vector<finished_image> read_all_images(lumo_scanner& s, uint32_t& end);
// The same through the driver's exports, for an opened handle; `end` receives the last read's
// answer.
std::vector<finished_image> read_all_images(scanner_handle h, int& end);
// Waits (bounded) until the driver lists a scanner of that name.
bool wait_listed(const std::string& name);
// Mean absolute difference per sample between two images of one size; -1 for other sizes.
double mean_difference(const cv::Mat& a, const cv::Mat& b);
// The smallest mean difference of the images' insides when one is moved by up to a pixel
// either way (the pipeline may place an image a line off); -1 for other sizes.
double registered_difference(const cv::Mat& got, const cv::Mat& expected);

}  // namespace qarn::test
