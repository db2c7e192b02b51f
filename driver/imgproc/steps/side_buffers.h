// The big pixel buffers of a side (the deskewed page, the final image) come back here when their
// last user frees them, on whatever thread, and serve the next side of the same size: a sheet's
// buffers are reused instead of being taken fresh from the system (and first touched) each time.
#pragma once

#include <cstddef>
#include <opencv2/core.hpp>

namespace qarn {

// The allocator a Mat is given before it is created to draw from the kept buffers.
cv::MatAllocator* side_buffer_allocator();
// Gives every kept buffer back to the system (at the end of a scan).
void release_side_buffers();
// The bytes the kept buffers hold.
size_t kept_side_buffer_bytes();

}  // namespace qarn
