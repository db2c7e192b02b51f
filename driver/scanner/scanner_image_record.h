// The record of one finished image handed out with event 10, and filled by the image
// information call when its caller passes the whole record (52 bytes).
#pragma once

#include <cstdint>

// The record itself is part of the driver's public interface.
#include "QarnScannerQd.h"

namespace qarn {

// The parameter part alone: format, last frame, bytes per line, pixels per line, lines, depth.
constexpr uint32_t image_parameter_part_size = 24;

// The next value of the process-wide image id counter (starting at 0x80000000); -1 when
// `none` is set.
int32_t next_image_id(bool none = false);
// Starts the counter again at 0x80000000: every new scanner manager counts from there.
void reset_image_ids();

}  // namespace qarn
