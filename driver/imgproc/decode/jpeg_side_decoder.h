// JPEG sides into working images through the image-format library's TurboJPEG decoder object.
// The pixels go straight into a buffer kept for each side of the sheet (front, back) and reused
// on the next sheet once nobody holds the previous image, so a side costs neither a fresh
// multi-megabyte allocation nor a copy between the decoder and the pipeline. What TurboJPEG does
// not decode cleanly (damaged streams, four-channel files, unusual sampling factors) is decoded
// again by libjpeg itself, whose messages go to the driver's log, never to standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

#include "QarnImgFmt.h"

namespace qarn {

class jpeg_side_decoder {
public:
    enum class outcome {
        decoded,
        // Not a JPEG, or one libjpeg gives up on (its reason is in the log). A stream with
        // recoverable damage is decoded, its damaged part filled as libjpeg fills it, with one
        // log line. The image is empty.
        refused,
        too_large,  // more pixels than the driver decodes (max_pixels)
        no_memory,
    };

    // The most pixels of one side, as the OpenCV decoders allow by default.
    static constexpr uint64_t max_pixels = uint64_t(1) << 30;

    jpeg_side_decoder() = default;
    ~jpeg_side_decoder();
    jpeg_side_decoder(const jpeg_side_decoder&) = delete;
    jpeg_side_decoder& operator=(const jpeg_side_decoder&) = delete;

    // True when the bytes start with a JPEG start-of-image marker.
    static bool looks_like_jpeg(const uint8_t* data, size_t size);

    // Decodes `side` (its index in the sheet) into B, G, R when `colour`, else grey, as OpenCV's
    // decoder gives them (CV_8UC3 or CV_8UC1). `image` shares the side's kept buffer; `width`
    // and `height` are the JPEG's when known.
    outcome decode(const uint8_t* data, size_t size, bool colour, size_t side, cv::Mat& image,
                   int* width = nullptr, int* height = nullptr);

    // Decodes a sheet whose two sides lie side by side into two images of their own, `left` the
    // columns [0, w/2) and `right` [w/2, w/2*2), drawn from `allocator`: one side's pixels can
    // go while the other is still worked on. The pixels are decode()'s; four-channel files are
    // refused.
    outcome decode_halves(const uint8_t* data, size_t size, bool colour,
                          cv::MatAllocator* allocator, cv::Mat& left, cv::Mat& right);

    // Sides decoded after this draw their pixels from `allocator` instead of the kept buffers,
    // each in a block of `growth` times its bytes: a larger working image the side becomes later
    // (a page scaled up) reuses the block once the decoded pixels are let go. Null: the kept
    // buffers again.
    void draw_from(cv::MatAllocator* allocator, double growth);

    // Bytes kept for the sides between sheets.
    size_t kept_bytes() const;
    // Lets the kept buffers go (at the end of a scan); images still held keep theirs.
    void release_buffers() { buffers_.clear(); }

private:
    bool ensure_handle();
    outcome refuse();
    outcome decode_with_libjpeg(const uint8_t* data, size_t size, bool colour, size_t side,
                                cv::Mat& image, int* width, int* height);
    cv::Mat buffer_for(size_t side, int rows, int cols, int type);

    LumoJpgDecoder handle_ = nullptr;
    std::vector<cv::Mat> buffers_;
    cv::MatAllocator* lender_ = nullptr;
    double growth_ = 1;
};

}  // namespace qarn
