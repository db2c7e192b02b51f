// Error lines of the profile store, written through the base library's log handle.
#pragma once

namespace qarn::base {

void profile_log_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace qarn::base
