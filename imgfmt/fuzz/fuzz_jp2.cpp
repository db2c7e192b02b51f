// JPEG 2000: the load through a file, in the file's own type.
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qarn::imgfmt;
    const char* path = fuzz::input_file(data, size);
    LumoJp2LoadInfo info{};
    LumoImage image = nullptr;
    if (LumoImgFmt_LoadJp2Image(path, &info, 0, 0, &image) == 0) fuzz::use_image(image);
    return 0;
}
