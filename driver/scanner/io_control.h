// Services the scanner's io-control dispatcher reaches outside the scanner core.
#pragma once

#include <cstdint>

namespace qarn {

// Converts an image file between formats (io-control 0x0C0DE125): the caller's conversion
// request, its length, and the scanner's threshold setting, which the conversion uses in place
// of the request's own for the call. The image pipeline provides it; without one the code
// answers 0xDE01.
using image_conversion_fn = uint32_t (*)(void* request, unsigned* length, int32_t threshold);
// Returns the previous conversion.
image_conversion_fn set_image_conversion(image_conversion_fn conversion);

}  // namespace qarn
