// The lens-dirt test of two pixel rows (the first and last row of a page, all channels).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qarn {

enum lens_dirty_result : int32_t { lens_clean = 0, lens_spot = 1, lens_run = 2 };

// Byte by byte the darker of the two rows: above `upper` is a spot at once; a run of more
// than `run_limit` bytes above `lower` is dirt too. The limits count on their low 8 bits.
int32_t check_lens_dirty_rows(const uint8_t* row_a, const uint8_t* row_b, size_t length,
                              int32_t upper, int32_t lower, int32_t run_limit);

}  // namespace qarn
