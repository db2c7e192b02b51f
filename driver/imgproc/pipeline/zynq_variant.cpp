// The ZYNQ variant of the pipeline: planar raw rows into working images, the correction entry of
// the scan's class, per-column tables applied in place, distortion and moire scaling, and the
// lookup-table data made from a pair of reference images.
#include "imgproc/pipeline/zynq_variant.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <vector>

#include "QarnScannerQd.h"
#include "api/util/driver_log.h"
#include "api/util/tiny_buffer.h"
#include "imgproc/pipeline/imgproc_variants.h"
#include "imgproc/pipeline_api.h"
#include "imgproc/steps/geometry/rotation_resize.h"

namespace qarn {

namespace {

constexpr int skipped_top_rows = 2;

int dpi_class_of(float native) {
    if (native >= 600.0f) return 3;
    if (native >= 300.0f) return 2;
    return 1;
}

uint8_t clamp_byte(double v) { return uint8_t(std::min(255.0, std::max(0.0, v))); }

// Frees a working image made over a packet's memory block: the image and every view of it keep
// the block alive, whatever becomes of the packet.
class shared_block_allocator : public cv::MatAllocator {
public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step,
                           cv::AccessFlag flags, cv::UMatUsageFlags usage) const override {
        return cv::Mat::getStdAllocator()->allocate(dims, sizes, type, data, step, flags, usage);
    }
    bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override {
        return u != nullptr;
    }
    void deallocate(cv::UMatData* u) const override {
        if (!u) return;
        delete static_cast<std::shared_ptr<uint8_t>*>(u->userdata);
        delete u;
    }
};

// Lives as long as the process: an image may be freed by a client after everything else.
const shared_block_allocator* block_allocator() {
    static const shared_block_allocator* instance = new shared_block_allocator;
    return instance;
}

// An image of the block's first bytes that holds the block.
cv::Mat image_over_block(const std::shared_ptr<uint8_t>& block, size_t bytes, int rows, int cols,
                         int type) {
    std::unique_ptr<std::shared_ptr<uint8_t>> holder(new std::shared_ptr<uint8_t>(block));
    cv::Mat image(rows, cols, type, block.get());
    auto* u = new cv::UMatData(block_allocator());
    u->data = u->origdata = block.get();
    u->size = bytes;
    u->refcount = 1;
    u->userdata = holder.release();
    image.u = u;
    return image;
}

// Rows of three planes of `plane` bytes (first, second, third) into rows of pixels whose
// channels are the first, third and second plane, where the rows lie: row y comes from row
// y + `skipped` and is written at y times the pixel row, never past what is still to be read.
void interleave_planes_in_place(uint8_t* data, size_t row_bytes, int rows, int skipped, int plane) {
    std::vector<uint8_t> scratch(row_bytes);
    const size_t out_bytes = size_t(plane) * 3;
    for (int y = 0; y + skipped < rows; ++y) {
        std::memcpy(scratch.data(), data + size_t(y + skipped) * row_bytes, row_bytes);
        const std::vector<cv::Mat> planes = {cv::Mat(1, plane, CV_8UC1, scratch.data()),
                                             cv::Mat(1, plane, CV_8UC1, scratch.data() + 2 * plane),
                                             cv::Mat(1, plane, CV_8UC1, scratch.data() + plane)};
        cv::Mat out(1, plane, CV_8UC3, data + size_t(y) * out_bytes);
        cv::merge(planes, out);
    }
}

}  // namespace

std::vector<double> fit_polynomial(const std::vector<double>& xs, const std::vector<double>& ys) {
    const size_t n = xs.size();
    if (n == 0 || ys.size() != n) return {};
    if (n == 1) return {ys[0]};
    // Powers n-1 .. 1 of the other points' x against their y less the first point's.
    const size_t m = n - 1;
    std::vector<std::vector<double>> rows(m, std::vector<double>(m + 1));
    for (size_t j = 0; j < m; ++j) {
        for (size_t k = 0; k < m; ++k) rows[j][k] = std::pow(xs[j + 1], double(m - k));
        rows[j][m] = ys[j + 1] - ys[0];
    }
    for (size_t c = 0; c < m; ++c) {
        size_t pivot = c;
        for (size_t r = c + 1; r < m; ++r)
            if (std::fabs(rows[r][c]) > std::fabs(rows[pivot][c])) pivot = r;
        std::swap(rows[c], rows[pivot]);
        if (rows[c][c] == 0) return {};
        for (size_t r = c + 1; r < m; ++r) {
            const double f = rows[r][c] / rows[c][c];
            for (size_t k = c; k <= m; ++k) rows[r][k] -= f * rows[c][k];
        }
    }
    std::vector<double> out(n);
    for (size_t r = m; r-- > 0;) {
        double v = rows[r][m];
        for (size_t k = r + 1; k < m; ++k) v -= rows[r][k] * out[k];
        out[r] = v / rows[r][r];
    }
    out[m] = ys[0];
    return out;
}

std::vector<uint8_t> zynq_cubic_tone_table() {
    const std::vector<double> c = fit_polynomial({0, 50, 205, 255}, {0, 0, 230, 255});
    std::vector<uint8_t> table(256);
    for (int x = 0; x < 256; ++x) {
        double v = 0;
        for (double coefficient : c) v = v * x + coefficient;
        table[size_t(x)] = clamp_byte(std::floor(v));
    }
    return table;
}

std::vector<uint8_t> piecewise_linear_lut(const std::vector<int>& xs, const std::vector<int>& ys) {
    std::vector<uint8_t> table(256);
    for (int i = 0; i < 256; ++i) table[size_t(i)] = uint8_t(i);
    const size_t n = xs.size();
    if (n < 2 || ys.size() != n) return table;
    for (size_t i = 1; i < n; ++i)
        if (xs[i] < xs[i - 1]) return table;
    for (int k = 0; k < 256; ++k) {
        double v;
        if (k < xs[0]) {
            v = double(k) * ys[0] / xs[0];
        } else {
            // The segment whose right end is the first control x above k, else the last one.
            size_t right = 1;
            while (right < n - 1 && xs[right] <= k) ++right;
            const int x0 = xs[right - 1], x1 = xs[right];
            v = x1 == x0 ? ys[right]
                         : ys[right - 1] + double(k - x0) * (ys[right] - ys[right - 1]) / (x1 - x0);
        }
        table[size_t(k)] = clamp_byte(std::floor(v));
    }
    return table;
}

std::vector<uint8_t> zynq_piecewise_tone_table() {
    return piecewise_linear_lut({0, 18, 26, 40, 59, 82, 109, 140, 173, 212, 233},
                                {0, 10, 17, 28, 44, 72, 110, 159, 206, 245, 255});
}

int zynq_target_level(int target, int channel) {
    // Red, green, blue: the device's level factors.
    static const double factors[3] = {0.98606694, 1.00285101, 1.01145923};
    if (channel < 0 || channel > 2) return 0;
    for (int i = 0; i < 256; ++i)
        if (std::fabs(i * factors[channel] - target) <= 1.0) return i;
    return 0;  // no level matches: the target counts as missing
}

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
    uint8_t* data = packet.data(0, &length);
    if (!data || length < needed) return SCANNER_ERR_DATA_DAMAGED;
    // A packet in memory becomes the working image where it lies (its colour rows rearranged in
    // place) instead of being copied: a sheet is not held twice. One in a file is copied.
    std::shared_ptr<uint8_t> block = packet.memory_block();
    if (block.get() != data) block.reset();
    try {
        // The working images own their pixels or hold the packet's block: the packet may go
        // once this returns.
        const int lines = int(packet_lines_), width = int(packet_width_);
        const cv::Mat wrapped =
            block ? image_over_block(block, needed, lines, width, CV_8UC(int(channels)))
                  : cv::Mat(lines, width, CV_8UC(int(channels)), data);
        if (channels == 3) {
            images_.push_back(block ? wrapped : wrapped.clone());
        } else if (int(packet_lines_) <= skipped_top_rows) {
            return SCANNER_ERR_DATA_DAMAGED;
        } else {
            const cv::Mat rows = wrapped.rowRange(skipped_top_rows, wrapped.rows);
            if (settings_.channels == 3) {
                const int plane = rows.cols / 3;
                if (plane == 0) return SCANNER_ERR_DATA_DAMAGED;
                if (block) {
                    interleave_planes_in_place(data, size_t(width), lines, skipped_top_rows, plane);
                    images_.push_back(image_over_block(block, needed, rows.rows, plane, CV_8UC3));
                    return 0;
                }
                const std::vector<cv::Mat> planes = {rows.colRange(0, plane),
                                                     rows.colRange(2 * plane, 3 * plane),
                                                     rows.colRange(plane, 2 * plane)};
                cv::Mat merged;
                cv::merge(planes, merged);
                images_.push_back(merged);
            } else {
                images_.push_back(block ? rows : rows.clone());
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

void imgproc_t86::report_missing_colour_cast_tables() const {
    // A colour scan whose entry of this class lacks a colour-cast table goes on uncorrected for
    // the colour cast: the log says which one was lost.
    for (const auto& e : correction_map_) {
        const uint32_t flags = e.second.flags;
        if (params_.pixtype != 2 || !((flags >> 6) & 1)) break;
        if ((flags >> 3) & 1) continue;
        const int klass = dpi_class_of(params_.resolution_native);
        if (int(flags & 3) != klass) continue;
        if (e.second.corrections[1].empty() || e.second.corrections[2].empty()) {
            driver_log(log_level::error,
                       "color cast correction data [%s] lost !!!!! dpi:%d  Back or front:",
                       (flags >> 2) & 1 ? "front" : "back", klass);
            break;
        }
    }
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
    report_missing_colour_cast_tables();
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

uint32_t imgproc_t86::center_cut(void*, uint32_t*, int position) {
    if (images_.empty()) return SCANNER_ERR_NO_DATA;
    if (packet_link_flag_ != 1) return 0;
    // A linked packet holds two sheets, one above the other: cut it at the gap between them.
    std::vector<cv::Mat> taken;
    taken.swap(images_);
    const std::vector<image_part> parts = image_center_cut(taken[0]);
    if (parts.empty()) {
        driver_log(log_level::critical, "ImageCenterCut algorithm cuts image count is NULL.");
    } else {
        for (size_t i = 0; i < parts.size(); ++i) {
            images_.push_back(parts[i].image.clone());
            if (parts.size() != 2)
                driver_log(log_level::critical,
                           "ImageCenterCut algorithm cuts image count is %d, page is %d, error "
                           "code is %d",
                           int(parts.size()), int(i), int(parts[i].status));
        }
    }
    dump_step("split_up_down_image", position);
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
    // T96: each channel's target becomes the first level of its channel table near it. With all
    // three and the channel switch on, each column rises to its channel's target.
    const auto* target = static_cast<const imgproc_target_block*>(target_block);
    int column_high[3] = {high, high, high};  // blue, green, red: the column index mod 3
    bool with_targets = false;
    if (t96 && target) {
        const int red = zynq_target_level(target->red, 0);
        const int green = zynq_target_level(target->green, 1);
        const int blue = zynq_target_level(target->blue, 2);
        with_targets = red > 0 && green > 0 && blue > 0 && target->channel_targets != 0;
        if (with_targets) {
            column_high[0] = blue;
            column_high[1] = green;
            column_high[2] = red;
        }
    }
    const double gamma = with_targets          ? double(lookup_gamma_)
                         : zynq_gamma_ >= 1.0f ? zynq_gamma_
                                               : 2.0;
    std::vector<uint8_t> table(n * 256);
    const std::vector<uint8_t> cubic = zynq_cubic_tone_table();
    std::vector<uint8_t> curve = cubic;
    if (with_targets && target->tone_curve) {
        const std::vector<uint8_t> piecewise = zynq_piecewise_tone_table();
        for (uint8_t& v : curve) v = piecewise[v];
    }
    for (size_t i = 0; i < n; ++i) {
        const std::vector<uint8_t> row =
            gamma_lut_row(a.at<uint8_t>(0, int(i)), b.at<uint8_t>(0, int(i)), low,
                          column_high[i % 3], gamma, lookup_offset_);
        for (size_t j = 0; j < 256; ++j) table[i * 256 + j] = curve[row[j]];
    }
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
