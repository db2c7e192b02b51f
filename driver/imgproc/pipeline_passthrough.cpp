// The pass-through pipeline: a packet holding one encoded image (JPEG, PNG, BMP ...) becomes one
// final image, decoded rows become one final image each; no processing step runs. It stands in
// until the per-model pipelines are built.
#include <cstring>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "api/util/driver_log.h"
#include "api/util/tiny_buffer.h"
#include "imgproc/pipeline_api.h"
#include "scanner/image_params.h"

struct imgproc {
    uint32_t model = 0;
    std::vector<uint8_t> raw;
    std::vector<cv::Mat> images;
    std::vector<cv::Mat> finals;
    imgproc_callback callback;
    std::vector<uint8_t> gamma;
    uint32_t dump_flags = 0;
    std::string dump_folder;
    uint32_t image_number = 0;
};

namespace {

// Eight-bit grey or BGR, continuous.
cv::Mat to_output(const cv::Mat& in) {
    cv::Mat m = in;
    if (m.depth() != CV_8U) {
        cv::Mat eight;
        m.convertTo(eight, CV_8U, m.depth() == CV_16U ? 1.0 / 257 : 1.0);
        m = eight;
    }
    if (m.channels() == 4) {
        cv::Mat bgr;
        cv::cvtColor(m, bgr, cv::COLOR_BGRA2BGR);
        m = bgr;
    } else if (m.channels() == 2) {
        cv::Mat grey;
        cv::extractChannel(m, grey, 0);
        m = grey;
    }
    return m.isContinuous() ? m : m.clone();
}

}  // namespace

imgproc* create_imgproc(uint32_t model_code, bool) {
    auto* p = new imgproc;
    p->model = model_code;
    return p;
}

void imgproc_free(imgproc* pipeline) { delete pipeline; }

void imgproc_reset(imgproc* pipeline) {
    if (!pipeline) return;
    pipeline->raw.clear();
    pipeline->images.clear();
    pipeline->finals.clear();
}

void imgproc_set_dump_info(imgproc* pipeline, uint32_t dump_flags, const std::string& folder,
                           uint32_t image_number) {
    pipeline->dump_flags = dump_flags;
    pipeline->dump_folder = folder;
    pipeline->image_number = image_number;
}

void imgproc_set_option_map(imgproc*, const pipeline_option_map&) {}

void imgproc_set_params(imgproc*, const image_process_params&, const pipeline_settings&, int32_t) {}

void imgproc_set_callback(imgproc* pipeline, imgproc_callback callback) {
    pipeline->callback = std::move(callback);
}

void imgproc_set_gamma_table(imgproc* pipeline, const uint8_t* table, uint32_t count) {
    if (table && (count == 256 || count == 768))
        pipeline->gamma.assign(table, table + count);
    else
        pipeline->gamma.clear();
}

uint32_t imgproc_load_buffer(imgproc* pipeline, tiny_buffer& packet) {
    pipeline->raw.clear();
    pipeline->images.clear();
    pipeline->finals.clear();
    for (uint64_t offset = 0; offset < packet.size();) {
        uint64_t length = packet.size() - offset;
        const uint8_t* p = packet.data(offset, &length);
        if (!p || length == 0) return packet.last_error() ? packet.last_error() : 274;
        pipeline->raw.insert(pipeline->raw.end(), p, p + length);
        offset += length;
    }
    return 0;
}

uint32_t imgproc_set_images(imgproc* pipeline, const std::vector<cv::Mat>& images,
                            const image_process_params&, const packet_header&) {
    pipeline->raw.clear();
    pipeline->finals.clear();
    pipeline->images.clear();
    for (const cv::Mat& m : images) pipeline->images.push_back(m.clone());
    return 0;
}

uint32_t imgproc_decode(imgproc* pipeline) {
    pipeline->images.clear();
    if (pipeline->raw.empty()) return 274;
    cv::Mat image = cv::imdecode(pipeline->raw, cv::IMREAD_UNCHANGED);
    if (image.empty()) {
        driver_log(log_level::error, "Pass-through pipeline: the packet is not an image (%u bytes).",
                   unsigned(pipeline->raw.size()));
        return 274;
    }
    pipeline->images.push_back(to_output(image));
    return 0;
}

void imgproc_skip_top_lines(imgproc* pipeline, uint32_t count) {
    for (cv::Mat& m : pipeline->images)
        m = count < uint32_t(m.rows) ? m.rowRange(int(count), m.rows).clone() : cv::Mat();
}

uint32_t imgproc_process(imgproc*, void*, uint32_t, int) { return 0; }

void imgproc_finish(imgproc* pipeline) {
    pipeline->finals.clear();
    for (const cv::Mat& m : pipeline->images) pipeline->finals.push_back(to_output(m));
}

uint32_t imgproc_get_final_image(imgproc* pipeline, imgproc_final_image& image,
                                 const uint8_t** data, int index) {
    if (index < 0 || size_t(index) >= pipeline->finals.size()) return 1;
    const cv::Mat& m = pipeline->finals[size_t(index)];
    image = imgproc_final_image{};
    image.width = uint32_t(m.cols);
    image.height = uint32_t(m.rows);
    image.bits = 8;
    image.channels = uint32_t(m.channels());
    image.bytes_per_line = uint32_t(m.step[0]);
    image.total_bytes = uint32_t(m.step[0] * size_t(m.rows));
    if (data) *data = m.empty() ? nullptr : m.data;
    return 0;
}

void imgproc_dump_images(imgproc* pipeline, const std::string& path) {
    for (const cv::Mat& m : pipeline->images) {
        if (!m.empty()) cv::imwrite(path, m);
        break;
    }
}

std::vector<uint8_t> imgproc_gray_to_mono(imgproc*, const uint8_t* rows, uint32_t width,
                                          uint32_t height, uint32_t bytes_per_line,
                                          int32_t threshold, bool, bool reverse) {
    std::vector<uint8_t> out;
    if (!rows || width == 0 || height == 0 || bytes_per_line < width) return out;
    const uint32_t channels = bytes_per_line / width >= 3 ? 3 : 1;
    const uint32_t line = (width + 7) / 8;
    out.assign(uint64_t(line) * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = rows + uint64_t(y) * bytes_per_line;
        uint8_t* dst = out.data() + uint64_t(y) * line;
        for (uint32_t x = 0; x < width; ++x) {
            int grey = src[x * channels];
            if (channels == 3)
                grey = (src[x * 3] * 114 + src[x * 3 + 1] * 587 + src[x * 3 + 2] * 299) / 1000;
            bool white = grey >= threshold;
            if (reverse) white = !white;
            if (white) dst[x >> 3] |= uint8_t(0x80u >> (x & 7));
        }
    }
    return out;
}

uint32_t imgproc_dynamic_correct_a(imgproc*, const std::string&, std::vector<std::string>&,
                                   std::vector<std::string>&) {
    return 0;
}

std::vector<std::vector<uint8_t>> read_zip_entries(const uint8_t*, uint64_t) { return {}; }
