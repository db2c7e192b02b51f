// Reading the simulator's command and settings text: numbers, hex bytes, key=value words.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "usbsim/device.h"

namespace qarn::usbsim {

using settings = std::map<std::string, std::string>;

// A decimal, 0x-hexadecimal or 0-octal number no larger than `max`.
bool parse_number(const std::string& text, unsigned long max, unsigned long& out);
// Hex digit pairs, optionally separated by ' ', ':' or '-' ("0a0B ff", "0a:0b").
bool parse_hex_bytes(const std::string& text, bytes& out);
// Splits "key=value" words into settings; words without "=" go to `plain`.
settings split_settings(const std::vector<std::string>& words, std::vector<std::string>* plain);

}  // namespace qarn::usbsim
