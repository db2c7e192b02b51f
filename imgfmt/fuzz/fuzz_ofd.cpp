// OFD: the package (a ZIP archive of XML parts and page images) opened through a file, every
// page's information read and the first pages loaded.
#include "fuzz_input.h"

namespace fuzz = qarn::imgfmt::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzz::input_file(data, size);
    LumoOfdReader reader = nullptr;
    if (LumoImgFmt_OpenOfdReader(path, &reader) != 0) return 0;
    LumoUInt pages = 0;
    LumoImgFmt_GetOfdPageCount(reader, &pages);
    for (LumoUInt page = 0; page < pages && page < 4; ++page) {
        LumoPdfPageInfo info{};
        LumoImgFmt_GetOfdPageInfo(reader, page, &info);
        LumoImage image = nullptr;
        if (LumoImgFmt_LoadImageFromOfdReader(reader, page, 1.0f, 1.0f, 0, 0, &image) == 0)
            fuzz::use_image(image);
    }
    LumoImgFmt_CloseOfdReader(reader);
    return 0;
}
