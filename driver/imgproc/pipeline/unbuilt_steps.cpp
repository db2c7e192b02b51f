// Step operations whose processing is not part of this build yet: each logs that it was
// skipped and lets the walk go on. A step leaves this list when its own file defines it.
#include "imgproc/pipeline/imgproc.h"

namespace qarn {

#define IMGPROC_UNBUILT_STEPS(X) \
    X(multi_out)                 \
    X(multi_out_red)             \
    X(auto_color)                \
    X(remove_texture)            \
    X(get_distortion_value)      \
    X(remove_line)

#define IMGPROC_UNBUILT_DEF(name) \
    uint32_t imgproc::name(void*, uint32_t*, int) { return skip_unbuilt(step_op::name); }
IMGPROC_UNBUILT_STEPS(IMGPROC_UNBUILT_DEF)
#undef IMGPROC_UNBUILT_DEF

}  // namespace qarn
