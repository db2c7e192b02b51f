// OpenCV's image codecs for what the driver's own decoders do not read and the files it writes
// by their extension, loaded from the codec plug-in on the first call. Each call behaves as the
// OpenCV call of its name (the same results, the same exceptions); when the plug-in cannot be
// loaded, nothing is decoded, written or encoded and the reason goes to the log.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
// The codecs' flags and parameters; their code is in the plug-in.
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

namespace qarn {

// cv::imdecode: empty when the bytes are no image it reads.
cv::Mat decode_image(const std::vector<uint8_t>& bytes, int flags);
// cv::imwrite: the format from the path's extension; false when not written.
bool write_image(const std::string& path, const cv::Mat& image,
                 const std::vector<int>& params = {});
// cv::imencode: false when not encoded.
bool encode_image(const std::string& extension, const cv::Mat& image, std::vector<uint8_t>& encoded,
                  const std::vector<int>& params = {});

}  // namespace qarn
