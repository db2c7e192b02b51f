// The text-direction step and the line-and-RGB test operation.
#include <opencv2/core.hpp>

#include "QarnScannerQd.h"
#include "api/util/driver_log.h"
#include "imgproc/pipeline/imgproc.h"

namespace qarn {

namespace {

constexpr uint8_t paper_max_size = 54;

// The engine's direction code as the quarter turns that make the page upright (front side).
void turn_upright(cv::Mat& image, int32_t direction) {
    switch (direction) {
        case 2:
            cv::rotate(image, image, cv::ROTATE_90_COUNTERCLOCKWISE);
            break;
        case 3:
            cv::rotate(image, image, cv::ROTATE_90_CLOCKWISE);
            break;
        case 4:
            cv::rotate(image, image, cv::ROTATE_180);
            break;
        default:
            break;
    }
}

}  // namespace

uint32_t imgproc::text_direction(void*, uint32_t*, int) {
    if (!params_.is_autotext || params_.papertype == paper_max_size) return imgproc_status::ok;
    // A missing OCR engine must not end the scan: the pages go on as they are.
    if (!ocr_) {
        driver_log(log_level::warning,
                   "Auto recognize text direction skipped: no OCR engine is available.");
        return imgproc_status::ok;
    }
    driver_log(log_level::info, "Start algorithm -- Auto recognize text direction.");
    std::vector<cv::Mat> taken;
    taken.swap(images_);
    for (cv::Mat& image : taken) {
        if (!image.empty()) turn_upright(image, ocr_->detect_direction(image));
        images_.push_back(image);
    }
    if (is_zynq_product(product_)) notify("direction", 0);
    if (images_.empty()) {
        driver_log(log_level::info, "Finish algorithm -- Auto recognize text direction, empty.");
        return SCANNER_ERR_NO_DATA;
    }
    driver_log(log_level::info, "Finish algorithm -- Auto recognize text direction.");
    return imgproc_status::ok;
}

uint32_t imgproc::line_rgb_detect() {
    trailer_text_.clear();
    if (images_.empty()) return SCANNER_ERR_NO_DATA;
    driver_log(log_level::info, "Start algorithm -- Line and RGB detect.");
    images_.clear();
    driver_log(log_level::info, "Finish algorithm -- Line and RGB detect.");
    return imgproc_status::ok;
}

}  // namespace qarn
