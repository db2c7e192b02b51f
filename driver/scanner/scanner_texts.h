// Texts the scanner core shows: language-pack texts by string id (with the built-in Simplified
// Chinese text when the pack has none) and the "not supported" answer.
#pragma once

#include <cstdint>
#include <string>

namespace qarn {

std::string scanner_text(uint32_t string_id, const char* built_in);
// "设备不支持" in the current language.
std::string not_supported_text();

}  // namespace qarn
