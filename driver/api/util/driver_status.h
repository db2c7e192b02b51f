// Status codes the driver's utilities return. The values are those of the driver's status
// table; they are kept here so the utilities stand on their own below the status module.
#pragma once

#include <cstdint>

namespace drv_status {

constexpr uint32_t ok = 0;
constexpr uint32_t bad_file = 9;            // C library EBADF: a damaged settings override file
constexpr uint32_t walk_stopped = 105;      // the folder walk's callback asked to stop
constexpr uint32_t invalid_parameter = 256;
constexpr uint32_t insufficient_memory = 258;
constexpr uint32_t no_data = 266;
constexpr uint32_t out_of_range = 268;
constexpr uint32_t open_file_failed = 271;
constexpr uint32_t unlisted = 286;          // carries a custom text

}  // namespace drv_status

#include <functional>
#include <string>

// Where the driver's custom status texts go (the status module's store once attached).
using custom_text_reporter = std::function<void(uint32_t code, const std::string& text)>;
custom_text_reporter set_custom_text_reporter(custom_text_reporter reporter);
void report_custom_error_text(uint32_t code, const std::string& text);
