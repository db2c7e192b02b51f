// The pass-through pipeline of the driver's tests: a packet holding one encoded image (JPEG,
// PNG, BMP, PGM ...) becomes one final image, decoded rows become one final image each; no
// processing step runs. A test scanner runs over it through its call table when what it checks
// is the path of the images, not what the driver's pipeline makes of them.
#pragma once

#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "api/util/driver_log.h"
#include "api/util/tiny_buffer.h"
#include "imgproc/image_params.h"
#include "imgproc/pipeline_api.h"

namespace qarn::test::passthrough_pipeline {

// What an imgproc handle of this pipeline really points to. Data moves from raw (encoded bytes)
// through images (decoded) to finals (what get_final_image() hands out); set_images() enters at
// the second stage.
struct state {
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

// Eight-bit grey or BGR, continuous.
inline cv::Mat to_output(const cv::Mat& in) {
    cv::Mat m = in;
    if (m.depth() != CV_8U) {
        cv::Mat eight;
        // Dividing by 257 maps the full 16-bit range onto 8 bits: 65535 becomes 255 and 32896
        // becomes 128. Other depths keep their values, cut off at 0 and 255.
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
    // clone() packs the rows without gaps. An image that needed no change shares its pixels with
    // the input.
    return m.isContinuous() ? m : m.clone();
}

// The caller owns the result and gives it back through the table's second entry, which casts to
// state again so that the members are destroyed.
inline state* create(uint32_t model_code) {
    auto* p = new state;
    p->model = model_code;
    return p;
}

// Drops the image data only; model, callback, gamma table and dump settings stay for the next
// image.
inline void reset(state* pipeline) {
    if (!pipeline) return;
    pipeline->raw.clear();
    pipeline->images.clear();
    pipeline->finals.clear();
}

inline void set_dump_info(state* pipeline, uint32_t dump_flags, const std::string& folder,
                          uint32_t image_number) {
    pipeline->dump_flags = dump_flags;
    pipeline->dump_folder = folder;
    pipeline->image_number = image_number;
}

inline void set_option_map(state*, const pipeline_option_map&) {}

inline void set_params(state*, const image_process_params&, const pipeline_settings&, int32_t) {}

inline void set_callback(state* pipeline, imgproc_callback callback) {
    pipeline->callback = std::move(callback);
}

// Keeps a copy, so the caller's table needn't outlive the call. A null table or another count
// removes the table set before.
inline void set_gamma_table(state* pipeline, const uint8_t* table, uint32_t count) {
    if (table && (count == 256 || count == 768))
        pipeline->gamma.assign(table, table + count);
    else
        pipeline->gamma.clear();
}

// Gathers the packet into one contiguous block, which imdecode() needs, and forgets the images of
// the packet before.
inline uint32_t load_buffer(state* pipeline, tiny_buffer& packet) {
    pipeline->raw.clear();
    pipeline->images.clear();
    pipeline->finals.clear();
    for (uint64_t offset = 0; offset < packet.size();) {
        // Goes in as the bytes still wanted and is used afterwards as the bytes obtained. If 600
        // of 1000 bytes come at first, the next round asks for 400 at offset 600.
        uint64_t length = packet.size() - offset;
        const uint8_t* p = packet.data(offset, &length);
        // An empty piece would leave offset where it is and the loop would never end. The buffer's
        // own error code takes precedence over 274.
        if (!p || length == 0) return packet.last_error() ? packet.last_error() : 274;
        pipeline->raw.insert(pipeline->raw.end(), p, p + length);
        offset += length;
    }
    return 0;
}

// Entry for rows that are already decoded. Go on to finish() from here, not decode(): with raw
// empty, decode() would drop these images and return 274.
inline uint32_t set_images(state* pipeline, const std::vector<cv::Mat>& images,
                           const image_process_params&, const packet_header&) {
    pipeline->raw.clear();
    pipeline->finals.clear();
    pipeline->images.clear();
    // Copying a cv::Mat only shares its pixels; the clone stays valid when the caller reuses its
    // rows.
    for (const cv::Mat& m : images) pipeline->images.push_back(m.clone());
    return 0;
}

inline uint32_t decode(state* pipeline) {
    pipeline->images.clear();
    if (pipeline->raw.empty()) return 274;
    // Keeps the depth and channels of the encoded image, so that to_output() alone decides on the
    // conversion.
    cv::Mat image = cv::imdecode(pipeline->raw, cv::IMREAD_UNCHANGED);
    if (image.empty()) {
        driver_log(log_level::error,
                   "Pass-through pipeline: the packet is not an image (%u bytes).",
                   unsigned(pipeline->raw.size()));
        return 274;
    }
    pipeline->images.push_back(to_output(image));
    return 0;
}

// Works on images, so it must come after decode() or set_images() and before finish() to show in
// the finals.
inline void skip_top_lines(state* pipeline, uint32_t count) {
    // With a count of 8, 100 rows become 92. An image with no more rows than the count turns empty
    // but keeps its place, so the indices of the others don't shift.
    for (cv::Mat& m : pipeline->images)
        m = count < uint32_t(m.rows) ? m.rowRange(int(count), m.rows).clone() : cv::Mat();
}

inline uint32_t process(state*, void*, uint32_t, int) { return 0; }

// Rebuilds the finals from images each time, so a repeated call doesn't add duplicates.
inline void finish(state* pipeline) {
    pipeline->finals.clear();
    for (const cv::Mat& m : pipeline->images) pipeline->finals.push_back(to_output(m));
}

// Returns 1 for an index out of range. The pointer in `data` is borrowed from finals and holds
// only until these are cleared or rebuilt, or the pipeline is deleted.
inline uint32_t get_final_image(state* pipeline, imgproc_final_image& image, const uint8_t** data,
                                int index) {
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

// Writes the first image only, since `path` names a single file; imwrite() takes the format from
// its extension. If the first image is empty, nothing is written.
inline void dump_images(state* pipeline, const std::string& path) {
    for (const cv::Mat& m : pipeline->images) {
        if (!m.empty()) cv::imwrite(path, m);
        break;
    }
}

// Packs rows to one bit per pixel, the leftmost pixel in the highest bit and a set bit for white
// (for black with `reverse`). Unusable sizes or null rows give an empty vector.
inline std::vector<uint8_t> gray_to_mono(state*, const uint8_t* rows, uint32_t width,
                                         uint32_t height, uint32_t bytes_per_line,
                                         int32_t threshold, bool, bool reverse) {
    std::vector<uint8_t> out;
    if (!rows || width == 0 || height == 0 || bytes_per_line < width) return out;
    // The channel count is inferred from the line length: for a width of 100, 300 bytes mean BGR
    // and 104 mean grey with padding.
    const uint32_t channels = bytes_per_line / width >= 3 ? 3 : 1;
    // Rounds up to whole bytes: ten pixels take two.
    const uint32_t line = (width + 7) / 8;
    out.assign(uint64_t(line) * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = rows + uint64_t(y) * bytes_per_line;
        uint8_t* dst = out.data() + uint64_t(y) * line;
        for (uint32_t x = 0; x < width; ++x) {
            // Stands as it is for grey. For BGR it gives way to a weighted sum whose weights add
            // up to 1000: B 0, G 200, R 100 gives 147300 / 1000 = 147.
            int grey = src[x * channels];
            if (channels == 3)
                grey = (src[x * 3] * 114 + src[x * 3 + 1] * 587 + src[x * 3 + 2] * 299) / 1000;
            // A grey value equal to the threshold counts as white.
            bool white = grey >= threshold;
            if (reverse) white = !white;
            // The buffer starts as zeros, so only set bits are written: pixel 10 sets 0x20 in byte
            // 1.
            if (white) dst[x >> 3] |= uint8_t(0x80u >> (x & 7));
        }
    }
    return out;
}

inline uint32_t dynamic_correct_a(state*, const std::string&, std::vector<std::string>&,
                                  std::vector<std::string>&) {
    return 0;
}

// The call table over these functions.
inline const pipeline_calls& calls() {
    // The entries are matched to the members of pipeline_calls by position, so their order must
    // follow its declaration.
    static const pipeline_calls table = {
        [](uint32_t model, bool) { return reinterpret_cast<imgproc*>(create(model)); },
        [](imgproc* p) { delete reinterpret_cast<state*>(p); },
        [](imgproc* p) { reset(reinterpret_cast<state*>(p)); },
        [](imgproc* p, uint32_t flags, const std::string& folder, uint32_t number) {
            set_dump_info(reinterpret_cast<state*>(p), flags, folder, number);
        },
        [](imgproc* p, const pipeline_option_map& m) {
            set_option_map(reinterpret_cast<state*>(p), m);
        },
        [](imgproc* p, const image_process_params& a, const pipeline_settings& b, int32_t t) {
            set_params(reinterpret_cast<state*>(p), a, b, t);
        },
        [](imgproc* p, imgproc_callback c) {
            set_callback(reinterpret_cast<state*>(p), std::move(c));
        },
        [](imgproc* p, const uint8_t* t, uint32_t n) {
            set_gamma_table(reinterpret_cast<state*>(p), t, n);
        },
        [](imgproc* p, tiny_buffer& b) { return load_buffer(reinterpret_cast<state*>(p), b); },
        [](imgproc* p, const std::vector<cv::Mat>& m, const image_process_params& a,
           const packet_header& h) { return set_images(reinterpret_cast<state*>(p), m, a, h); },
        [](imgproc* p) { return decode(reinterpret_cast<state*>(p)); },
        [](imgproc* p, uint32_t n) { skip_top_lines(reinterpret_cast<state*>(p), n); },
        [](imgproc* p, void* d, uint32_t n, int f) {
            return process(reinterpret_cast<state*>(p), d, n, f);
        },
        [](imgproc* p) { finish(reinterpret_cast<state*>(p)); },
        [](imgproc* p, imgproc_final_image& i, const uint8_t** d, int n) {
            return get_final_image(reinterpret_cast<state*>(p), i, d, n);
        },
        [](imgproc* p, const std::string& path) { dump_images(reinterpret_cast<state*>(p), path); },
        [](imgproc* p, const uint8_t* r, uint32_t w, uint32_t h, uint32_t l, int32_t t, bool e,
           bool rev) { return gray_to_mono(reinterpret_cast<state*>(p), r, w, h, l, t, e, rev); },
        [](imgproc* p, const std::string& f, std::vector<std::string>& a,
           std::vector<std::string>& b) {
            return dynamic_correct_a(reinterpret_cast<state*>(p), f, a, b);
        },
        [](imgproc*) { return uint32_t(0); },
        [](imgproc*) { return uint32_t(0); },
    };
    return table;
}

}  // namespace qarn::test::passthrough_pipeline
