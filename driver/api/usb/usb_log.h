// Log lines of the USB layer, through the driver's log.
#pragma once

#include <cstdint>
#include <string>

#include "api/util/driver_log.h"
#include "api/util/driver_utils.h"

namespace qarn {
namespace usb {

inline std::string hex_pointer_string(const void* p) {
    return ::hex_pointer_string(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)));
}

}  // namespace usb
}  // namespace qarn

#define USB_LOG_DEBUG(...) ::driver_log(::log_level::debug, __VA_ARGS__)
#define USB_LOG_INFO(...) ::driver_log(::log_level::info, __VA_ARGS__)
#define USB_LOG_WARN(...) ::driver_log(::log_level::warning, __VA_ARGS__)
#define USB_LOG_ERROR(...) ::driver_log(::log_level::error, __VA_ARGS__)
#define USB_LOG_CRITICAL(...) ::driver_log(::log_level::critical, __VA_ARGS__)
