// libFuzzer target for what the driver makes of a device's raw packet: the bytes cut into sides
// as a t72 packet and taken whole, each side's information trailer located and read, and its
// JPEG decoded through the side decoder (or its PNG through the PNG decoder) into colour and grey;
// taken whole, also cut into the two sides of a side-by-side sheet.
// Built and run by scripts/fuzz-side-decoding.sh, outside the test suite.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "imgproc/decode/image_extra_info.h"
#include "imgproc/decode/jpeg_side_decoder.h"
#include "imgproc/decode/png_decoder.h"
#include "imgproc/decode/raw_decoders.h"

using namespace qarn;

namespace {

// Headers asking for more than this many pixels are not decoded: a valid header may ask for
// gigabytes, which is the decoder's right but no finding.
constexpr uint64_t fuzz_pixel_limit = uint64_t(16) << 20;

uint32_t big_endian(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
    return value;
}

// The size a JPEG's first frame header or a PNG's image header gives; false without one.
bool header_size(const std::vector<uint8_t>& side, uint64_t& pixels) {
    if (looks_like_png(side.data(), side.size())) {
        if (side.size() < 24) return false;
        pixels = uint64_t(big_endian(&side[16], 4)) * big_endian(&side[20], 4);
        return true;
    }
    for (size_t at = 2; at + 9 <= side.size();) {
        if (side[at] != 0xFF) return false;
        const uint8_t marker = side[at + 1];
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            pixels = uint64_t(big_endian(&side[at + 5], 2)) * big_endian(&side[at + 7], 2);
            return true;
        }
        at += 2 + big_endian(&side[at + 2], 2);
    }
    return false;
}

bool small_enough(const std::vector<uint8_t>& side) {
    uint64_t pixels = 0;
    if (header_size(side, pixels) && pixels > fuzz_pixel_limit) return false;
    if (looks_like_png(side.data(), side.size())) return true;
    LumoJpgDecoder head = nullptr;
    LumoImgFmt_CreateJpgDecoder(&head);
    if (!head) return false;
    int width = 0, height = 0, subsampling = 0, colour_space = 0;
    const bool read = LumoImgFmt_JpgDecoderHead(head, side.data(), LumoUInt(side.size()), &width,
                                                &height, &subsampling, &colour_space) == 0;
    LumoImgFmt_DestroyJpgDecoder(head);
    // What TurboJPEG cannot read goes to libjpeg when its frame header is small.
    if (!read) return header_size(side, pixels);
    return uint64_t(width) * uint64_t(height) <= fuzz_pixel_limit;
}

void read_trailer(const std::vector<uint8_t>& side) {
    const trailer_location where = locate_image_trailer(side.data(), side.size());
    if (where.kind != trailer_location::valid) return;
    try {
        parse_image_extra_info(std::string(
            reinterpret_cast<const char*>(side.data()) + where.text_offset, where.text_length));
    } catch (const std::exception&) {
        // A text that cannot be read is reported by the parser; the driver ignores it.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept from input to input, as the pipeline keeps it from sheet to sheet.
    static jpeg_side_decoder decoder;
    auto raw = std::make_shared<std::vector<uint8_t>>(data, data + size);
    std::vector<shared_bytes> sides = T72Decode(raw).get_buffers();
    sides.push_back(raw);
    for (size_t i = 0; i < sides.size(); ++i) {
        const std::vector<uint8_t>& side = *sides[i];
        read_trailer(side);
        if (side.size() > 0xFFFFFFFFu || !small_enough(side)) continue;
        for (bool colour : {true, false}) {
            cv::Mat image;
            if (looks_like_png(side.data(), side.size()))
                image = decode_png(side.data(), side.size(), colour);
            else
                decoder.decode(side.data(), side.size(), colour, i, image);
        }
        // Taken whole, the bytes are also a sheet with both sides side by side.
        if (i + 1 == sides.size() && !looks_like_png(side.data(), side.size())) {
            cv::Mat left, right;
            decoder.decode_halves(side.data(), side.size(), true, nullptr, left, right);
        }
    }
    return 0;
}
