// The t74 board's interrupt records.
#include "families/t74/t74_records.h"

#include <algorithm>
#include <cstring>

#include "QarnScannerQd.h"
#include "families/t74/t74_internal.h"

namespace qarn {

t74_int_record t74_parse_record(const uint8_t* data, int length) {
    uint8_t full[t74_record_bytes] = {};
    if (data && length > 0) std::memcpy(full, data, size_t(std::min(length, t74_record_bytes)));
    t74_int_record r;
    r.from = t74_detail::get_u32(full);
    r.code = t74_detail::get_u32(full + 4);
    r.img_index = t74_detail::get_u32(full + 8);
    r.detail = t74_detail::get_u32(full + 12);
    return r;
}

t74_record_state t74_state_of(const t74_int_record& r) {
    struct row {
        uint32_t code, state;
        bool device_error;
    };
    static const row device_states[] = {
        {2, SCANNER_ERR_DEVICE_NO_PAPER, true},
        {4, SCANNER_ERR_DEVICE_COVER_OPENNED, true},
        {8, SCANNER_ERR_DEVICE_FEEDING_PAPER, true},
        {16, SCANNER_ERR_DEVICE_PAPER_JAMMED, true},
        {32, SCANNER_ERR_DEVICE_DOUBLE_FEEDING, true},
        {64, SCANNER_ERR_DEVICE_STAPLE_ON, true},
        {128, SCANNER_ERR_DEVICE_PAPER_SKEW, true},
        {0x10000, SCANNER_ERR_TIMEOUT, false},
        {0x80000, SCANNER_ERR_TIMEOUT, false},
        {0x20000, SCANNER_ERR_DEVICE_SIZE_CHECK, true},
        {0x40000, SCANNER_ERR_DEVICE_MAYBE_IS_HOLE, true},
        {0x100000, SCANNER_ERR_DEVICE_LENS_DIRTY, true},
    };
    switch (r.from) {
        case 1:
            for (const auto& d : device_states)
                if (d.code == r.code) return {d.state, d.device_error};
            return {0, false};
        case 3:
            if (r.code == 0) return {SCANNER_ERR_DEVICE_SCANN_ERROR, true};
            if (r.code == 1) return {SCANNER_ERR_DEVICE_NO_IMAGE, true};
            return {0, false};
        case 4:
            if (r.code == 1) return {SCANNER_ERR_DEVICE_DOGEAR, true};
            if (r.code == 2) return {SCANNER_ERR_DEVICE_SIZE_CHECK, true};
            if (r.detail == 1) return {SCANNER_ERR_DEVICE_DOUBLE_FEEDING, false};
            return {0, false};
        case 5:
            return {r.code == 4 ? uint32_t(SCANNER_ERR_DEVICE_AUTO_FAIL_OVER) : 0xDE16u, false};
        case 6:
            return {SCANNER_ERR_DEVICE_STOPPED, false};
        default:
            return {0, false};
    }
}

}  // namespace qarn
