// Step operations whose processing is not part of this build yet: each logs that it was
// skipped and lets the walk go on. A step leaves this list when its own file defines it.
#include "imgproc/pipeline/imgproc.h"

namespace qarn {

#define IMGPROC_UNBUILT_STEPS(X) \
    X(fade_background)           \
    X(multi_out)                 \
    X(multi_out_red)             \
    X(auto_color)                \
    X(remove_dispersion)         \
    X(filter_channel)            \
    X(custom_gamma)              \
    X(brightness_contrast_gamma) \
    X(anti_inflow)               \
    X(color_correction)          \
    X(remove_texture)            \
    X(remove_moire)              \
    X(sharpen)                   \
    X(remove_noise)              \
    X(binarize)                  \
    X(remove_answer_sheet_red)   \
    X(size_detection)            \
    X(lens_dirty_detection)      \
    X(get_distortion_value)      \
    X(color_cast_correction)     \
    X(shadow_correction)         \
    X(dogear_detection)          \
    X(auto_contrast)             \
    X(auto_threshold)            \
    X(remove_line)

#define IMGPROC_UNBUILT_DEF(name) \
    uint32_t imgproc::name(void*, uint32_t*, int) { return skip_unbuilt(step_op::name); }
IMGPROC_UNBUILT_STEPS(IMGPROC_UNBUILT_DEF)
#undef IMGPROC_UNBUILT_DEF

}  // namespace qarn
