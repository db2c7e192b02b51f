// A recognition result: the text blocks of the recognised images, in order.
#pragma once

#include <string>
#include <vector>

#include "QarnImgProc.h"

struct LumoOCRRetRecord {
    std::vector<std::string> blocks;
};

namespace qarn::ocr {

// A new result holding the one block; null when there is no memory.
LumoOCRRet make_result(std::string block);

}  // namespace qarn::ocr
