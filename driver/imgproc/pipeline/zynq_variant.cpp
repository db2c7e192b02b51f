// The ZYNQ variant of the pipeline: planar raw rows into working images, the correction entry of
// the scan's class, per-column tables applied in place, distortion and moire scaling, and the
// lookup-table data made from a pair of reference images.
#include "imgproc/pipeline/zynq_variant.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "QarnScannerQd.h"
#include "api/util/driver_log.h"
#include "api/util/tiny_buffer.h"
#include "imgproc/pipeline/imgproc_variants.h"

namespace qarn {

namespace {

constexpr int skipped_top_rows = 2;

int dpi_class_of(float native) {
    if (native >= 600.0f) return 3;
    if (native >= 300.0f) return 2;
    return 1;
}

// The cubic through (0, 0), (50, 0), (205, 230), (255, 255), highest power first.
std::vector<double> cubic_tone_curve() {
    const double xs[3] = {50, 205, 255}, ys[3] = {0, 230, 255};
    // Gaussian elimination with partial pivoting on x^3, x^2, x.
    double m[3][4];
    for (int j = 0; j < 3; ++j) {
        m[j][0] = xs[j] * xs[j] * xs[j];
        m[j][1] = xs[j] * xs[j];
        m[j][2] = xs[j];
        m[j][3] = ys[j];
    }
    for (int c = 0; c < 3; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 3; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
        std::swap(m[c], m[pivot]);
        for (int r = c + 1; r < 3; ++r) {
            const double f = m[r][c] / m[c][c];
            for (int k = c; k < 4; ++k) m[r][k] -= f * m[c][k];
        }
    }
    double x[3];
    for (int r = 2; r >= 0; --r) {
        double v = m[r][3];
        for (int k = r + 1; k < 3; ++k) v -= m[r][k] * x[k];
        x[r] = v / m[r][r];
    }
    return {x[0], x[1], x[2], 0.0};
}

uint8_t clamp_byte(double v) { return uint8_t(std::min(255.0, std::max(0.0, v))); }

}  // namespace

std::vector<uint8_t> gamma_lut_row(int dark, int bright, int low, int high, double gamma,
                                   int offset) {
    std::vector<uint8_t> row(256, 0);
    dark = std::min(255, std::max(0, dark));
    for (int i = 0; i < dark; ++i) row[size_t(i)] = uint8_t(i < 127 ? low : high);
    // A bright level at or below the dark one (a dead column) gives a flat slope instead of a
    // division by zero or a negative slope.
    const int span = bright - dark + 1;
    const double slope = span > 0 ? std::max(0.0, double(high - low + 1) / double(span)) : 0.0;
    if (gamma <= 0) gamma = 1.0;
    for (int j = 0; dark + j <= 255; ++j) {
        const double base = std::max(0.0, (j * slope + low) / 255.0);
        const double v = 255.0 * std::pow(base, 1.0 / gamma) + 0.5 - offset;
        row[size_t(dark + j)] = clamp_byte(std::floor(v));
    }
    return row;
}

uint32_t imgproc_t86::load_buffer(tiny_buffer& packet) {
    images_.clear();
    packet_width_ = packet.width();
    packet_lines_ = packet.height();
    packet_color_type_ = packet.color_type();
    packet_link_flag_ = packet.link_flag();
    const uint64_t channels = packet_color_type_ == 4 ? 3 : 1;
    const uint64_t needed = uint64_t(packet_width_) * packet_lines_ * channels;
    // The packet's geometry comes from the device: it must fit the bytes it holds.
    if (packet_width_ == 0 || packet_lines_ == 0 || needed > packet.size()) {
        driver_log(log_level::error, "Packet of %u x %u x %u does not fit its %u bytes.",
                   unsigned(packet_width_), unsigned(packet_lines_), unsigned(channels),
                   unsigned(packet.size()));
        return SCANNER_ERR_DATA_DAMAGED;
    }
    uint64_t length = needed;
    const uint8_t* data = packet.data(0, &length);
    if (!data || length < needed) return SCANNER_ERR_DATA_DAMAGED;
    try {
        // The working images own their pixels: the packet may go once this returns.
        const cv::Mat wrapped(int(packet_lines_), int(packet_width_), CV_8UC(int(channels)),
                              const_cast<uint8_t*>(data));
        if (channels == 3) {
            images_.push_back(wrapped.clone());
        } else if (int(packet_lines_) <= skipped_top_rows) {
            return SCANNER_ERR_DATA_DAMAGED;
        } else {
            const cv::Mat rows = wrapped.rowRange(skipped_top_rows, wrapped.rows);
            if (settings_.channels == 3) {
                const int plane = rows.cols / 3;
                if (plane == 0) return SCANNER_ERR_DATA_DAMAGED;
                const std::vector<cv::Mat> planes = {rows.colRange(0, plane),
                                                     rows.colRange(2 * plane, 3 * plane),
                                                     rows.colRange(plane, 2 * plane)};
                cv::Mat merged;
                cv::merge(planes, merged);
                images_.push_back(merged);
            } else {
                images_.push_back(rows.clone());
            }
        }
    } catch (const cv::Exception& e) {
        driver_log(log_level::critical, "%s", e.what());
        throw std::runtime_error(e.what());
    }
    return 0;
}

uint32_t imgproc_t86::decode() {
    selected_dpi_class_ = dpi_class_of(params_.resolution_native);
    selected_color_ = params_.pixtype == 2 ? 1 : 0;
    correction_flags_ = 0;
    for (cv::Mat& m : correction_images_) m.release();
    const int wanted =
        params_.removeMorr && params_.resolution_native != 600.0f ? 2 : selected_dpi_class_;
    for (const auto& e : correction_map_) {
        const uint32_t flags = e.second.flags;
        if (int(flags & 3) != wanted || int((flags >> 2) & 1) != selected_color_) continue;
        if (((flags >> 4) & 3) == 0) {
            correction_flags_ = flags;
            for (int i = 0; i < 3; ++i) correction_images_[i] = e.second.corrections[i].clone();
        }
        break;
    }
    return 0;
}

uint32_t imgproc_t86::load_correction(void*, uint32_t*, int position) {
    if (correction_map_.empty()) return 0;
    for (cv::Mat& image : images_) {
        const bool colour_cast = (correction_flags_ >> 6) & 1;
        const cv::Mat& table = !colour_cast           ? correction_images_[0]
                               : params_.is_colorcast ? correction_images_[1]
                                                      : correction_images_[2];
        apply_column_luts(image, table);
    }
    dump_step("correction_image", position);
    return 0;
}

uint32_t imgproc_t86::stretch_height(void*, uint32_t*, int position) {
    if (params_.papertype == 54) return 0;
    double f = settings_.one, g = 1.0;
    if (params_.removeMorr) {
        if (selected_dpi_class_ == 1) {
            g = 2.0 / 3.0;
            f = 0.5;
        } else if (selected_dpi_class_ == 2) {
            f = 0.75;
        }
    }
    if (f <= 0 || g <= 0) return 0;
    if (f == 1.0 && g == 1.0) return 0;
    const int interpolation = params_.removeMorr ? cv::INTER_AREA : cv::INTER_LINEAR;
    for (cv::Mat& image : images_) cv::resize(image, image, cv::Size(), g, f, interpolation);
    dump_step("distortion_apply", position);
    return 0;
}

uint32_t imgproc_t86::center_cut(void*, uint32_t*, int) {
    if (images_.empty()) return SCANNER_ERR_NO_DATA;
    // Linked frames are cut by the image centre cut, which this build does not have yet: the
    // image goes on whole.
    return 0;
}

uint32_t imgproc_t86::correct_pair(cv::Mat& out, cv::Mat& first, cv::Mat& second,
                                   const void* target_block) {
    driver_log(log_level::debug, "Enter creat LUT data.");
    out.release();
    if (first.empty() || second.empty() || first.size() != second.size() ||
        first.type() != second.type())
        return SCANNER_ERR_DATA_DAMAGED;
    const cv::Mat a = first.channels() == 3 ? first.reshape(1, first.rows) : first;
    const cv::Mat b = second.channels() == 3 ? second.reshape(1, second.rows) : second;
    if (a.depth() != CV_8U) return SCANNER_ERR_DATA_DAMAGED;
    const bool t96 = zynq_product_ == product_type::T96;
    const size_t block = zynq_lut_block(t96);
    const size_t n = size_t(a.cols);
    // The table bands must fill the device's blocks exactly.
    if (n % block != 0) {
        driver_log(log_level::error, "Correction width %u is not a multiple of %u.", unsigned(n),
                   unsigned(block));
        return SCANNER_ERR_DATA_DAMAGED;
    }
    double low_value = 0;
    cv::minMaxLoc(a, &low_value);
    const int low = int(low_value);
    const int high = int(zynq_max_brightness_ ? zynq_max_brightness_ : 235);
    const double gamma = zynq_gamma_ >= 1.0f ? zynq_gamma_ : 2.0;
    std::vector<uint8_t> table(n * 256);
    const std::vector<double> cubic = cubic_tone_curve();
    for (size_t i = 0; i < n; ++i) {
        const std::vector<uint8_t> row = gamma_lut_row(
            a.at<uint8_t>(0, int(i)), b.at<uint8_t>(0, int(i)), low, high, gamma, lookup_offset_);
        for (size_t j = 0; j < 256; ++j) {
            const double x = row[j];
            const double v = ((cubic[0] * x + cubic[1]) * x + cubic[2]) * x + cubic[3];
            table[i * 256 + j] = clamp_byte(std::floor(v));
        }
    }
    (void)target_block;
    if (!transpose_lut_blocks(table, n, block)) return SCANNER_ERR_DATA_DAMAGED;
    out = cv::Mat(int(table.size() / 256 / block), 256, CV_8UC(int(block))).clone();
    std::memcpy(out.data, table.data(), table.size());
    return 0;
}

uint32_t imgproc_correct_pair(imgproc* pipeline, cv::Mat& out, cv::Mat first, cv::Mat second,
                              const imgproc_target_block& target) {
    if (!pipeline) return SCANNER_ERR_IMAGE_PROC_FATAL;
    return pipeline->correct_pair(out, first, second, &target);
}

}  // namespace qarn
