// Step operations whose processing is not part of this build yet: each logs that it was
// skipped and lets the walk go on. A step leaves this list when its own file defines it.
#include "imgproc/pipeline/imgproc.h"

namespace qarn {

uint32_t imgproc::get_distortion_value(void*, uint32_t*, int) {
    return skip_unbuilt(step_op::get_distortion_value);
}

}  // namespace qarn
