// Helpers of the exported image operations: a base-library image's region of interest as a
// matrix over its own memory, clones for the types a step cannot take, and colour words.
#pragma once

#include <cstdint>
#include <functional>
#include <opencv2/core.hpp>

#include "QarnBase.h"

namespace qarn {

struct image_region {
    LumoImageInfo info{};
    LumoImageRoi roi{};
    unsigned char* data = nullptr;
};

uint32_t describe(LumoImage image, image_region& region);
// The region as a matrix without copying (grey, 3 or 4 channels); empty for a binary image or
// a region that does not lie in the image. Rows of a bottom-left image run upwards.
cv::Mat wrap_region(const image_region& region);
// `work` on the region of a clone of `type`, copied back into the image when `copy_back`.
uint32_t with_clone(LumoImage image, uint32_t type, const std::function<uint32_t(cv::Mat&)>& work,
                    bool copy_back);
uint32_t on_region(LumoImage image, const std::function<uint32_t(cv::Mat&)>& work);
uint32_t image_type(LumoImage image, uint32_t& type);
// The image a step writes: the source (null or same destination), or the destination after
// the source was copied into it; 5 for another type or region size.
uint32_t choose_target(LumoImage src, LumoImage dst, LumoImage& target);
// A colour word (red in bits 0-7, green 8-15, blue 16-23) in the channel order of `type`.
cv::Scalar colour_for(uint32_t type, uint32_t colour);
// Runs `work` on the target's region, through a grey clone when the target is binary.
uint32_t in_place(LumoImage target, const std::function<uint32_t(cv::Mat&)>& work);
// Sets the first three channels where `mask` is set; a fourth keeps its value.
void paint(cv::Mat& m, const cv::Scalar& colour, const cv::Mat& mask);
// Runs an export's body; an exception becomes a failure result and a log line.
uint32_t guarded(const char* name, const std::function<uint32_t()>& body);

}  // namespace qarn
