/*
 * Builds a raw sheet in steps: a synthetic page is encoded, an information trailer is appended,
 * t72 sides are padded and interleaved in tagged blocks, and the result is copied into a packet.
 * Apart from the packet, the steps after drawing work on plain byte vectors, and padding a t72
 * side ends in the common trailer function.
 */
#include "support/sheet_packets.h"

#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "test_support/program_folders.h"

namespace qarn::test::sheet {

cv::Mat page(int width, int height, int seed) {
    cv::Mat image(height, width, CV_8UC3);
    // The seed sets the red channel and wraps at 256: seed 7 gives 280, stored as 24.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.at<cv::Vec3b>(y, x) =
                cv::Vec3b(uint8_t((x * 255) / std::max(width, 1)),
                          uint8_t((y * 255) / std::max(height, 1)), uint8_t(seed * 40));
    cv::rectangle(image, cv::Rect(width / 4, height / 4, width / 3 + 1, height / 5 + 1),
                  cv::Scalar(20, 20 + seed * 30, 200), cv::FILLED);
    return image;
}

bytes jpeg(const cv::Mat& image, int quality) {
    bytes out;
    cv::imencode(".jpg", image, out, {cv::IMWRITE_JPEG_QUALITY, quality});
    return out;
}

bytes png(const cv::Mat& image) {
    bytes out;
    cv::imencode(".png", image, out);
    return out;
}

bytes with_trailer(bytes image, const std::string& text, int64_t length_field) {
    // Counts the whole trailer: 2 opening bytes, the text, 4 length bytes and 2 magic bytes. Ten
    // characters give 18, written as 00 00 00 12.
    const uint32_t length = length_field >= 0 ? uint32_t(length_field) : uint32_t(text.size() + 8);
    image.push_back(0x01);
    image.push_back(0x02);
    image.insert(image.end(), text.begin(), text.end());
    for (int shift = 24; shift >= 0; shift -= 8) image.push_back(uint8_t(length >> shift));
    image.push_back(0xFB);
    image.push_back(0x36);
    return image;
}

bytes t72_side(bytes image, const std::string& trailer_text) {
    const size_t whole = image.size() + trailer_text.size() + 8;
    // The zeros go before the trailer, so that its magic ends the last payload: 1000 bytes in all
    // need 23 zeros, 1023 need none.
    image.resize(image.size() + (1023 - whole % 1023) % 1023, 0);
    return with_trailer(std::move(image), trailer_text);
}

bytes interleave_t72(const bytes& front, const bytes& back) {
    bytes out;
    size_t f = 0;
    size_t b = 0;
    auto put = [&out](const bytes& side, size_t& at, uint8_t tag) {
        const size_t n = std::min<size_t>(1023, side.size() - at);
        const size_t start = out.size();
        out.resize(start + 1024, 0);
        std::memcpy(out.data() + start, side.data() + at, n);
        out[start + 1023] = tag;
        at += n;
    };
    // The longer side goes on alone: 2046 front bytes and 1023 back bytes give the blocks front,
    // back, front.
    while (f < front.size() || b < back.size()) {
        if (f < front.size()) put(front, f, 0x00);
        if (b < back.size()) put(back, b, 0xFF);
    }
    return out;
}

std::unique_ptr<tiny_buffer> packet(const bytes& data, uint32_t result) {
    auto p = std::make_unique<tiny_buffer>(data.size(), qarn::test::temp_parent().c_str(), "sheet",
                                           "raw", 0);
    uint64_t offset = 0;
    while (offset < data.size()) {
        // `length` goes in as the bytes still to copy and is read again after the call, so a
        // shorter piece only takes another pass.
        uint64_t length = data.size() - offset;
        uint8_t* at = p->data(offset, &length);
        if (!at || length == 0) break;
        std::memcpy(at, data.data() + offset, size_t(length));
        offset += length;
    }
    packet_header header{};
    header.format = packet_header::initial_format;
    header.status = result;
    p->set_image_header(&header);
    return p;
}

}  // namespace qarn::test::sheet
