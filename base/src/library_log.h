// The base library's own log handle: opened when the library is loaded, every error line of the
// base library goes to it.
#ifndef QARNBASE_LIBRARY_LOG_H
#define QARNBASE_LIBRARY_LOG_H

#include <functional>
#include <string>

namespace qarn::base {

// Writes one error line (printf format, at most 1023 characters) to the base library's log.
void log_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests watch the error lines through this; an empty function removes the watcher.
void set_error_line_watcher(std::function<void(const std::string&)> watcher);

}  // namespace qarn::base

#endif
