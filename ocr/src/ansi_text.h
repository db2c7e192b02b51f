// Text the engines give in UTF-8, as the base library's ANSI code page holds it.
#pragma once

#include <string>

namespace qarn::ocr {

// Characters the code page lacks become "?", its default character.
std::string utf8_to_ansi(const std::string& utf8);

}  // namespace qarn::ocr
