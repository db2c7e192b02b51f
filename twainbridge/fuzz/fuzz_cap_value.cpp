// The bridge's reader of the one-value containers sources answer with: any bytes give a value
// within its limits or a clear result, never a read past the container.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cap_value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the input's size, so that a read past it is seen.
    std::vector<unsigned char> bytes(data, data + size);
    LumoTwainCapValue value;
    std::memset(&value, 0xA5, sizeof value);
    const LumoUInt rc = qarn::twainbridge::decode_one_value(bytes.data(), bytes.size(), &value);
    if (rc == LUMO_OK && qarn::twainbridge::is_text_type(value.type) &&
        std::memchr(value.value.stringValue, '\0', sizeof value.value.stringValue) == nullptr)
        __builtin_trap();
    if (rc == LUMO_OK) {
        std::vector<unsigned char> again;
        qarn::twainbridge::encode_one_value(value, false, again);
    }
    return 0;
}
