// Raw sheets as the devices send them, built in memory: encoded sides, information trailers,
// the t72 block interleaving and the packet that carries a sheet to the pipeline.
#pragma once

#include <cstdint>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "api/util/tiny_buffer.h"

namespace qarn::test::sheet {

using bytes = std::vector<uint8_t>;

// A colour page with a gradient and a few blocks, so that its sides differ.
cv::Mat page(int width, int height, int seed);
bytes jpeg(const cv::Mat& image, int quality = 90);
bytes png(const cv::Mat& image);
// Appends two opening bytes, the text, the big-endian length (the true one unless
// `length_field` is given) and the magic 0xFB 0x36.
bytes with_trailer(bytes image, const std::string& text, int64_t length_field = -1);
// The image, zero padding and the trailer, the whole a multiple of the t72 block payload (1023
// bytes), as the t72 devices send a side.
bytes t72_side(bytes image, const std::string& trailer_text);
// The t72 layout: 1023 payload bytes and a side tag per 1024-byte block, the sides alternating
// while both have data (the last block of a side padded with zeros).
bytes interleave_t72(const bytes& front, const bytes& back);
// A raw packet in memory with the given result word.
std::unique_ptr<tiny_buffer> packet(const bytes& data, uint32_t result = 0);

}  // namespace qarn::test::sheet
