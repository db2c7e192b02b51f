// The fake source's script parser, fuzzed: any text gives a script or an error, nothing else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    qarn::twain::fake::parse_script(std::string(reinterpret_cast<const char*>(data), size), &error);
    return 0;
}
