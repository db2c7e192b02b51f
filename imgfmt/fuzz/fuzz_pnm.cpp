// PNM: the check and the load through a file.
#include "fuzz_input.h"

namespace fuzz = qarn::imgfmt::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzz::input_file(data, size);
    LumoUInt found = 0;
    LumoImgFmt_CheckPnmFile(path, &found);
    LumoPnmLoadInfo info{};
    LumoImage image = nullptr;
    if (LumoImgFmt_LoadPnmImage(path, &info, 0, 0, &image) == 0) fuzz::use_image(image);
    return 0;
}
