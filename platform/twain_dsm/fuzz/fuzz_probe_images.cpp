// What a source hands the probe, fuzzed: a native transfer's DIB block and capability
// containers of every kind. Neither reader may read past the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "capability_values.h"
#include "image_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that ASan sees any read past the end.
    std::vector<uint8_t> block(data, data + size);
    qarn::twain::probe::check_dib(block.data(), block.size());
    for (TW_UINT16 con_type : {TWON_ARRAY, TWON_ENUMERATION, TWON_ONEVALUE, TWON_RANGE})
        qarn::twain::probe::describe_container_bytes(block.data(), block.size(), con_type);
    return 0;
}
