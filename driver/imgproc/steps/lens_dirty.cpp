/*
 * Scans two rows together and stops at the first finding; taking the darker byte means that only
 * brightness present in both rows counts.
 */
#include "imgproc/steps/lens_dirty.h"

#include <algorithm>

namespace qarn {

int32_t check_lens_dirty_rows(const uint8_t* row_a, const uint8_t* row_b, size_t length,
                              int32_t upper, int32_t lower, int32_t run_limit) {
    if (!row_a || !row_b) return lens_clean;
    const uint8_t up = uint8_t(upper), low = uint8_t(lower);
    int32_t run = 0;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t v = std::min(row_a[i], row_b[i]);
        if (v > up) return lens_spot;
        // With a `run_limit` of 3, the fourth byte in succession reports a run.
        if (v <= low) {
            run = 0;
        } else if (++run > run_limit) {
            return lens_run;
        }
    }
    return lens_clean;
}

}  // namespace qarn
