// Texts the driver hands out through an io-control (serial number, firmware version, ...): asked
// once without a buffer for the length it needs, then with a buffer of that size.
#pragma once

#include <cstdint>
#include <string>

namespace qarn::sane {

// 0 and the text; any other answer of the driver (SANE-style, as the middleware gives it) with
// an empty text.
int io_control_string(std::uint64_t sane_handle, unsigned int code, std::string& text);

}  // namespace qarn::sane
