// Pipeline calls beyond those the scanner core makes today: the text-direction engine, the
// line-and-RGB test.
#pragma once

#include <cstdint>

#include "imgproc/pipeline_api.h"

namespace qarn {

uint32_t imgproc_init_text_direction(imgproc* pipeline);
uint32_t imgproc_destroy_ocr(imgproc* pipeline);
// Line-and-RGB test mode: the sheet is only counted; 0, or 266 without images.
uint32_t imgproc_line_rgb_detect(imgproc* pipeline, int32_t, int32_t);

}  // namespace qarn
