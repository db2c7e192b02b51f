// Texts handed to a caller's buffer by the driver's exports (parameters and io-control codes):
// one rule for all of them.
#pragma once

#include <cstdint>
#include <string>

namespace qarn {

// Checks the caller's length first: a missing length is 256 (SCANNER_ERR_INVALID_PARAMETER);
// a length below the text's size with its terminator is 258 (SCANNER_ERR_INSUFFICIENT_MEMORY)
// with *length = that size; a missing buffer is 256. Otherwise the text and its terminator are
// copied, *length becomes the text's length (without the terminator) and the result is 0.
uint32_t copy_text_to_caller(const std::string& text, void* data, unsigned* length);

}  // namespace qarn
