// PNG: the load through a file, in the file's own type and as gray from the bottom left.
#include "fuzz_input.h"

namespace fuzz = qarn::imgfmt::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzz::input_file(data, size);
    LumoPngLoadInfo info{};
    LumoImage image = nullptr;
    LumoUInt type = size > 0 && data[size - 1] % 2 ? LUMO_IMAGE_GRAY : 0;
    if (LumoImgFmt_LoadPngImage(path, &info, type, type ? 2 : 0, &image) == 0)
        fuzz::use_image(image);
    return 0;
}
