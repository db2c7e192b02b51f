#include "api/util/caller_text.h"

#include <cstring>

#include "QarnScannerQd.h"

namespace qarn {

uint32_t copy_text_to_caller(const std::string& text, void* data, unsigned* length) {
    if (!length) return SCANNER_ERR_INVALID_PARAMETER;
    const uint64_t needed = uint64_t(text.size()) + 1;
    if (*length < needed) {
        *length = unsigned(needed);
        return SCANNER_ERR_INSUFFICIENT_MEMORY;
    }
    if (!data) return SCANNER_ERR_INVALID_PARAMETER;
    std::memcpy(data, text.c_str(), needed);
    *length = unsigned(text.size());
    return 0;
}

}  // namespace qarn
