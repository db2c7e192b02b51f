/*
 * Wraps recognised text in a heap record, with ownership passing to the caller.
 */
#include "ocr_result.h"

#include <new>

namespace qarn::ocr {

LumoOCRRet make_result(std::string block) {
    auto* result = new (std::nothrow) LumoOCRRetRecord;
    if (!result) return nullptr;
    result->blocks.push_back(std::move(block));
    return result;
}

}  // namespace qarn::ocr
