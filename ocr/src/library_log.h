// The library's one log handle ("TervanaScan", "app"), opened on first use: every adapter logs
// its failures here, each line naming the adapter class and the operation.
#pragma once

namespace qarn::ocr {

void log_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log_info(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log_debug(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace qarn::ocr
