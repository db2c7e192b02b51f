// Log lines of the USB layer, through the driver's log.
#pragma once

#include <cstdint>
#include <string>

#include "api/util/driver_log.h"
#include "api/util/driver_utils.h"

namespace qarn {
namespace usb {

inline std::string hex_pointer_string(const void* p) {
    return ::qarn::hex_pointer_string(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)));
}

}  // namespace usb
}  // namespace qarn

#define USB_LOG_DEBUG(...) ::qarn::driver_log(::qarn::log_level::debug, __VA_ARGS__)
#define USB_LOG_INFO(...) ::qarn::driver_log(::qarn::log_level::info, __VA_ARGS__)
#define USB_LOG_WARN(...) ::qarn::driver_log(::qarn::log_level::warning, __VA_ARGS__)
#define USB_LOG_ERROR(...) ::qarn::driver_log(::qarn::log_level::error, __VA_ARGS__)
#define USB_LOG_CRITICAL(...) ::qarn::driver_log(::qarn::log_level::critical, __VA_ARGS__)
