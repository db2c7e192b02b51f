// Raw packets into working images: the packet's bytes are copied once, cut into one encoded
// image per side by the family's raw decoder and decoded, with the device's information trailer
// read on the way. JPEG sides go through the JPEG side decoder straight into the buffers the
// pipeline keeps for its sides, PNG sides through libpng; other images go through OpenCV's
// decoders.
#include <cstring>
#include <exception>
#include <new>

#include "QarnScannerQd.h"
#include "api/util/driver_log.h"
#include "api/util/image_codecs.h"
#include "api/util/tiny_buffer.h"
#include "imgproc/decode/image_extra_info.h"
#include "imgproc/decode/png_decoder.h"
#include "imgproc/pipeline/imgproc.h"
#include "imgproc/steps/side_buffers.h"

namespace qarn {

namespace {

enum class decoder_kind { t72, t91, general };

decoder_kind decoder_of(product_type type) {
    switch (type) {
        case product_type::T61:
        case product_type::T72:
            return decoder_kind::t72;
        case product_type::T81:
        case product_type::T82:
        case product_type::T87:
        case product_type::T91:
        case product_type::T92:
        case product_type::T98:
            return decoder_kind::t91;
        default:
            return decoder_kind::general;
    }
}

std::vector<shared_bytes> split_raw(decoder_kind kind, shared_bytes raw) {
    switch (kind) {
        case decoder_kind::t72:
            return T72Decode(std::move(raw)).get_buffers();
        case decoder_kind::t91:
            return T91Decode(std::move(raw)).get_buffers();
        default:
            return GRawDecode(std::move(raw)).get_buffers();
    }
}

bool is_png(const std::vector<uint8_t>& b) {
    return b.size() >= 4 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
}

void log_trailer(const image_extra_info& info) {
    for (uint32_t id : info.paper_ids())
        driver_log(log_level::info, "\tGet extral image information, detected paper id is %d.",
                   int(id));
    for (int32_t side : info.sides())
        driver_log(log_level::info, "\tGet extral image information, detected paper side is %s.",
                   side_name(side).c_str());
    for (uint32_t stamp : info.stamps())
        driver_log(log_level::info,
                   "\tGet extral image information, detected paper time stamp is %d.", int(stamp));
    const std::vector<int32_t> opcodes = info.opcodes();
    if (!opcodes.empty()) {
        std::string names;
        for (int32_t id : opcodes) {
            const std::string next = algorithm_name(id) + "&";
            if (names.size() + next.size() >= 256) break;
            names += next;
        }
        driver_log(log_level::info,
                   "\tGet extral image information, detected algorithm includes %s.",
                   names.c_str());
    }
    uint8_t flag = 0;
    if (info.blank(flag) && flag)
        driver_log(log_level::info, "\tGet extral image information, detected blank page.");
    if (info.dog_ear(flag) && flag)
        driver_log(log_level::info, "\tGet extral image information, detected dogEar page.");
    if (info.double_fed(flag) && flag)
        driver_log(log_level::info, "\tGet extral image information, detected doubleFeed page.");
}

// Reads the buffer's trailer into `text`; true when the device marked the page blank. A trailer
// with an impossible length or an unreadable text is ignored: the page is still decoded.
bool read_trailer(const std::vector<uint8_t>& buffer, std::string& text) {
    const trailer_location where = locate_image_trailer(buffer.data(), buffer.size());
    if (where.kind == trailer_location::none) return false;
    if (where.kind == trailer_location::bad_length) {
        driver_log(log_level::warning,
                   "Image information ignored: its length %u does not fit the %u-byte image.",
                   unsigned(where.length_field), unsigned(buffer.size()));
        return false;
    }
    const std::string found(reinterpret_cast<const char*>(buffer.data()) + where.text_offset,
                            where.text_length);
    try {
        const image_extra_info info = parse_image_extra_info(found);
        text = found;
        log_trailer(info);
        uint8_t blank = 0;
        return info.blank(blank) && blank;
    } catch (const std::exception& e) {
        driver_log(log_level::warning, "Image information ignored, it cannot be read: %s",
                   e.what());
        return false;
    }
}

cv::Mat decode_with_opencv(const std::vector<uint8_t>& buffer, bool color) {
    try {
        return decode_image(buffer, color ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE);
    } catch (const cv::Exception& e) {
        driver_log(log_level::debug, "Image decoder: %s", e.what());
        return cv::Mat();
    }
}

// One side's encoded image decoded; empty when it cannot be.
cv::Mat decode_side(jpeg_side_decoder& jpeg, const std::vector<uint8_t>& buffer, bool color,
                    size_t side) {
    if (looks_like_png(buffer.data(), buffer.size()))
        return decode_png(buffer.data(), buffer.size(), color);
    if (!jpeg_side_decoder::looks_like_jpeg(buffer.data(), buffer.size()))
        return decode_with_opencv(buffer, color);
    cv::Mat image;
    int width = 0, height = 0;
    switch (jpeg.decode(buffer.data(), buffer.size(), color, side, image, &width, &height)) {
        case jpeg_side_decoder::outcome::decoded:
            return image;
        case jpeg_side_decoder::outcome::too_large:
            driver_log(log_level::error, "The %d x %d JPEG image is too large to decode.", width,
                       height);
            return cv::Mat();
        case jpeg_side_decoder::outcome::no_memory:
            driver_log(log_level::error, "No memory to decode the %d x %d JPEG image.", width,
                       height);
            return cv::Mat();
        case jpeg_side_decoder::outcome::refused:
            break;
    }
    return cv::Mat();
}

}  // namespace

uint32_t imgproc::load_buffer(tiny_buffer& packet) {
    trailer_text_.clear();
    raw_size_ = packet.size();
    raw_image_type_ = packet.image_type();
    raw_result_ = packet.result();
    images_.clear();
    held_sides_.clear();
    const packet_header* header = packet.image_header();
    if (header)
        header_ = *header;
    else
        header_ = packet_header{};
    try {
        raw_ = std::make_shared<std::vector<uint8_t>>(size_t(raw_size_));
    } catch (const std::bad_alloc&) {
        raw_.reset();
        driver_log(log_level::error, "No memory for the %llu bytes of the image packet.",
                   static_cast<unsigned long long>(raw_size_));
        return SCANNER_ERR_INSUFFICIENT_MEMORY;
    }
    uint64_t copied = 0;
    while (copied < raw_size_) {
        uint64_t length = raw_size_ - copied;
        const uint8_t* piece = packet.data(copied, &length);
        if (!piece || length == 0) break;
        length = std::min<uint64_t>(length, raw_size_ - copied);
        std::memcpy(raw_->data() + copied, piece, size_t(length));
        copied += length;
    }
    if (copied < raw_size_)
        driver_log(log_level::warning, "Image packet gave %llu of its %llu bytes.",
                   static_cast<unsigned long long>(copied),
                   static_cast<unsigned long long>(raw_size_));
    return imgproc_status::ok;
}

uint32_t imgproc::decode() {
    trailer_text_.clear();
    held_sides_.clear();
    sides_split_ = false;
    if (!raw_ || raw_->empty()) return SCANNER_ERR_NO_DATA;
    const size_t raw_bytes = raw_->size();
    const decoder_kind kind = decoder_of(product_);
    std::vector<shared_bytes> buffers = split_raw(kind, raw_);
    if (buffers.empty()) return imgproc_status::decode_failed;
    raw_ = std::make_shared<std::vector<uint8_t>>();

    // Sides that go through the steps alone share one decode buffer: the later ones wait
    // encoded until the first is done.
    const bool alone = sides_alone();
    // A side alone decodes into a block of the pool sized for the page it is scaled up to: once
    // the page is cut out of the decoded pixels, the scaled page reuses that block. An original
    // image is not scaled.
    const double up = params_.resolution_native > 0 && !settings_.original_image
                          ? params_.resolution_dst / params_.resolution_native
                          : 1.0;
    jpeg_decoder_.draw_from(alone ? side_buffer_allocator() : nullptr, std::max(1.0, up * up));
    for (size_t i = 0; i < buffers.size(); ++i) {
        const std::vector<uint8_t>& buffer = *buffers[i];
        // A side the device sent nothing for (the back of a simplex sheet) is no image.
        if (buffer.empty()) {
            driver_log(log_level::debug, "Image side %u carries no data.", unsigned(i));
            continue;
        }
        bool color = settings_.channels > 1;
        if (is_png(buffer)) {
            color = false;
            settings_.black_white = 1;
        } else {
            settings_.black_white = 0;
        }
        if (kind != decoder_kind::general) {
            const bool keep = params_.filter == 3 && params_.multi_output_type != 0 &&
                              params_.multi_output_type != 1 && params_.multi_output_type != 2;
            if (!keep && params_.pixtype == 2) color = true;
        }
        if (read_trailer(buffer, trailer_text_) && settings_.discard_blank) {
            driver_log(log_level::info, "The image is blank, and we enabled discard blank.");
            return imgproc_status::ok;
        }
        if (alone && !images_.empty()) {
            held_sides_.push_back({buffers[i], color, cv::Mat()});
            continue;
        }
        if (alone && sheet_side_by_side() && decode_sides_apart(buffer, color)) continue;
        cv::Mat image = decode_side(jpeg_decoder_, buffer, color, alone ? 0 : i);
        if (image.empty()) {
            // A side lost is the sheet lost: the scan ends with it rather than skip the page.
            driver_log(log_level::critical, "Decode image data error.");
            images_.clear();
            held_sides_.clear();
            return SCANNER_ERR_DATA_DAMAGED;
        }
        images_.push_back(std::move(image));
    }
    driver_log(log_level::debug, "Decode %u bytes to %u picture(s)", unsigned(raw_bytes),
               unsigned(images_.size() + held_sides_.size()));
    return images_.empty() ? uint32_t(SCANNER_ERR_NO_DATA) : imgproc_status::ok;
}

uint32_t imgproc::next_side() {
    if (held_sides_.empty()) return SCANNER_ERR_NO_DATA;
    held_side side = std::move(held_sides_.front());
    held_sides_.erase(held_sides_.begin());
    images_.clear();
    cv::Mat image = side.bytes ? decode_side(jpeg_decoder_, *side.bytes, side.colour, 0)
                               : std::move(side.image);
    if (image.empty()) {
        driver_log(log_level::critical, "Decode image data error.");
        held_sides_.clear();
        return SCANNER_ERR_DATA_DAMAGED;
    }
    images_.push_back(std::move(image));
    return imgproc_status::ok;
}

bool imgproc::decode_sides_apart(const std::vector<uint8_t>& buffer, bool colour) {
    if (!jpeg_side_decoder::looks_like_jpeg(buffer.data(), buffer.size())) return false;
    cv::Mat left, right;
    if (jpeg_decoder_.decode_halves(buffer.data(), buffer.size(), colour, side_buffer_allocator(),
                                    left, right) != jpeg_side_decoder::outcome::decoded)
        return false;
    // The front lies right, as the split step takes it.
    images_.push_back(std::move(right));
    held_sides_.push_back({nullptr, colour, std::move(left)});
    sides_split_ = true;
    return true;
}

uint32_t imgproc::set_images(const std::vector<cv::Mat>& images, const image_process_params& params,
                             const packet_header* header) {
    std::memcpy(&params_, &params, sizeof params_);
    images_ = images;
    // The previous packet's trailer does not describe these images.
    trailer_text_.clear();
    if (header) {
        header_ = *header;
        return header->family;
    }
    header_ = packet_header{};
    return 0;
}

void imgproc::skip_top_lines(int64_t lines) {
    if (lines <= 0) return;
    std::vector<cv::Mat> kept;
    for (cv::Mat& image : images_)
        if (image.rows > lines) kept.push_back(image.rowRange(int(lines), image.rows));
    images_.swap(kept);
}

}  // namespace qarn
