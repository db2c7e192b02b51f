// libFuzzer target: the t74 board's interrupt records, whole, short or overlong, and the status
// each sets.
#include <cstddef>
#include <cstdint>

#include "families/t74/t74_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int length = size > 4096 ? 4096 : int(size);
    const qarn::t74_int_record record = qarn::t74_parse_record(data, length);
    const qarn::t74_record_state state = qarn::t74_state_of(record);
    (void)state;
    return 0;
}
