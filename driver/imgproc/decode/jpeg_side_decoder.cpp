#include "imgproc/decode/jpeg_side_decoder.h"

#include <turbojpeg.h>

#include <climits>
#include <limits>
#include <new>

namespace qarn {

jpeg_side_decoder::~jpeg_side_decoder() {
    if (handle_) LumoImgFmt_DestroyJpgDecoder(handle_);
}

bool jpeg_side_decoder::looks_like_jpeg(const uint8_t* data, size_t size) {
    return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool jpeg_side_decoder::ensure_handle() {
    if (!handle_) LumoImgFmt_CreateJpgDecoder(&handle_);
    return handle_ != nullptr;
}

// A TurboJPEG instance that failed on a damaged stream can stay in a state where every later
// header read fails too: the next side gets a fresh one.
jpeg_side_decoder::outcome jpeg_side_decoder::refuse() {
    if (handle_) LumoImgFmt_DestroyJpgDecoder(handle_);
    handle_ = nullptr;
    return outcome::refused;
}

size_t jpeg_side_decoder::kept_bytes() const {
    size_t bytes = 0;
    for (const cv::Mat& kept : buffers_) bytes += kept.total() * kept.elemSize();
    return bytes;
}

// A view of `rows` x `cols` over the side's kept buffer. The buffer is replaced when another
// holder still shares it (its image must stay as it is), when it is too small, or when it is
// more than twice the size needed, so that one long page does not pin its memory for good.
cv::Mat jpeg_side_decoder::buffer_for(size_t side, int rows, int cols, int type) {
    const size_t bytes = size_t(rows) * size_t(cols) * size_t(CV_ELEM_SIZE(type));
    if (bytes > size_t(INT_MAX)) return cv::Mat(rows, cols, type);
    if (buffers_.size() <= side) buffers_.resize(side + 1);
    cv::Mat& kept = buffers_[side];
    if (!kept.empty() && kept.u->refcount > 1) kept.release();
    const size_t capacity = kept.empty() ? 0 : size_t(kept.cols);
    if (capacity < bytes || capacity / 2 > bytes) {
        kept.release();
        kept.create(1, int(bytes), CV_8UC1);
    }
    return kept.colRange(0, int(bytes)).reshape(CV_MAT_CN(type), rows);
}

jpeg_side_decoder::outcome jpeg_side_decoder::decode(const uint8_t* data, size_t size, bool colour,
                                                     size_t side, cv::Mat& image, int* width,
                                                     int* height) {
    image.release();
    if (!looks_like_jpeg(data, size) || size > std::numeric_limits<LumoUInt>::max() ||
        !ensure_handle())
        return outcome::refused;
    int w = 0, h = 0, subsampling = 0, colour_space = 0;
    if (LumoImgFmt_JpgDecoderHead(handle_, data, LumoUInt(size), &w, &h, &subsampling,
                                  &colour_space) != 0 ||
        w < 1 || h < 1)
        return refuse();
    if (width) *width = w;
    if (height) *height = h;
    // TurboJPEG gives no B, G, R or grey of four-channel files.
    if (colour_space == TJCS_CMYK || colour_space == TJCS_YCCK) return outcome::refused;
    if (uint64_t(w) * uint64_t(h) > max_pixels) return outcome::too_large;

    cv::Mat target;
    try {
        target = buffer_for(side, h, w, colour ? CV_8UC3 : CV_8UC1);
    } catch (const std::bad_alloc&) {
        return outcome::no_memory;
    } catch (const cv::Exception&) {
        return outcome::no_memory;
    }
    // Accurate DCT and smooth upsampling (flags 0): the pixels OpenCV's decoder gives.
    if (LumoImgFmt_JpgDecode(handle_, data, LumoUInt(size), target.data, w, int(target.step), h,
                             colour ? TJPF_BGR : TJPF_GRAY, 0) != 0)
        return refuse();
    image = target;
    return outcome::decoded;
}

}  // namespace qarn
