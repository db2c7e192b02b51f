// OpenCV's image codecs behind the driver's codec plug-in interface.
#include "api/util/codec_plugin.h"

#include <opencv2/imgcodecs.hpp>

namespace {

cv::Mat decode(const std::vector<uint8_t>& bytes, int flags) { return cv::imdecode(bytes, flags); }

bool write(const std::string& path, const cv::Mat& image, const std::vector<int>& params) {
    return cv::imwrite(path, image, params);
}

bool encode(const std::string& extension, const cv::Mat& image, std::vector<uint8_t>& encoded,
            const std::vector<int>& params) {
    return cv::imencode(extension, image, encoded, params);
}

const qarn::codec_plugin_calls calls{decode, write, encode};

}  // namespace

extern "C" __attribute__((visibility("default"))) const qarn::codec_plugin_calls*
QarnDriverCodecs() {
    return &calls;
}
