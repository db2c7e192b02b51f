// Type detection over every format in probe order, and the generic reader's first page.
#include "fuzz_input.h"

namespace fuzz = qarn::imgfmt::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzz::input_file(data, size);
    LumoUInt type = 0;
    LumoImgFmt_GetImgFmtType(path, &type);
    LumoImageReader reader = nullptr;
    if (LumoImgFmt_OpenImageReader(path, 0, &reader) == 0) {
        // Starts at 0 because the count's result is not checked: if the call fails without writing
        // it, no page is loaded.
        LumoUInt pages = 0;
        LumoImgFmt_GetImagePageCount(reader, &pages);
        LumoImage image = nullptr;
        if (pages > 0 && !fuzz::huge_bitmap(data, size) &&
            LumoImgFmt_LoadImageFromReader(reader, 0, nullptr, 0, 0, &image) == 0)
            fuzz::use_image(image);
        // Reached whether or not a page was loaded; use_image has already destroyed the image by
        // then.
        LumoImgFmt_CloseImageReader(reader);
    }
    return 0;
}
