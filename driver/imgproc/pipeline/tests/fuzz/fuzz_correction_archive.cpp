// libFuzzer target: bytes a device returns as a correction archive, read by the one-entry and
// the multi-entry reader.
#include <cstddef>
#include <cstdint>

#include "imgproc/pipeline/correction_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)qarn::unzip_single_file(data, size);
    (void)qarn::read_zip_entries(data, size);
    return 0;
}
