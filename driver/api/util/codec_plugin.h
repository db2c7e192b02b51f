// The interface of the image-codec plug-in (libQarnDriverCodecs.so), which the driver loads on
// first use so that a scan that needs no codec does not map OpenCV's codecs and the many
// libraries below them. The plug-in is built with the driver against the same OpenCV, whose
// core both share: images, vectors and OpenCV's exceptions cross the calls as they are.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace qarn {

struct codec_plugin_calls {
    cv::Mat (*decode)(const std::vector<uint8_t>& bytes, int flags);
    bool (*write)(const std::string& path, const cv::Mat& image, const std::vector<int>& params);
    bool (*encode)(const std::string& extension, const cv::Mat& image,
                   std::vector<uint8_t>& encoded, const std::vector<int>& params);
};

}  // namespace qarn

// The plug-in's one entry point: its calls.
extern "C" const qarn::codec_plugin_calls* QarnDriverCodecs();

#define QARN_CODEC_PLUGIN_FILE "libQarnDriverCodecs.so"
