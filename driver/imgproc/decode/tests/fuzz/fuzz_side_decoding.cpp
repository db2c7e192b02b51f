// libFuzzer target for what the driver makes of a device's raw packet: the bytes cut into sides
// as a t72 packet and taken whole, each side's information trailer located and read, and its
// JPEG decoded through the side decoder into colour and grey. Built and run by
// scripts/fuzz-side-decoding.sh, outside the test suite.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "imgproc/decode/image_extra_info.h"
#include "imgproc/decode/jpeg_side_decoder.h"
#include "imgproc/decode/raw_decoders.h"

using namespace qarn;

namespace {

// Headers asking for more than this many pixels are not decoded: a valid header may ask for
// gigabytes, which is the decoder's right but no finding.
constexpr uint64_t fuzz_pixel_limit = uint64_t(16) << 20;

bool small_enough(const std::vector<uint8_t>& side) {
    LumoJpgDecoder head = nullptr;
    LumoImgFmt_CreateJpgDecoder(&head);
    if (!head) return false;
    int width = 0, height = 0, subsampling = 0, colour_space = 0;
    const bool read = LumoImgFmt_JpgDecoderHead(head, side.data(), LumoUInt(side.size()), &width,
                                                &height, &subsampling, &colour_space) == 0;
    LumoImgFmt_DestroyJpgDecoder(head);
    return read && uint64_t(width) * uint64_t(height) <= fuzz_pixel_limit;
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
            decoder.decode(side.data(), side.size(), colour, i, image);
        }
    }
    return 0;
}
