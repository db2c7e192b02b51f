// TIFF: the page reader over the first pages, in turn and back again.
#include "fuzz_input.h"

namespace fuzz = qarn::imgfmt::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzz::input_file(data, size);
    LumoTiffReader reader = nullptr;
    if (LumoImgFmt_OpenTiffReader(path, &reader) != 0) return 0;
    LumoUInt pages = 0;
    LumoImgFmt_GetTiffPageCount(reader, &pages);
    // Page 0 comes again last, to make the reader go back. Pages beyond the count are skipped
    // rather than ending the loop, so a two-page file still gives 0, 1, 0.
    for (LumoUInt page : {0u, 1u, 2u, 0u}) {
        if (page >= pages) continue;
        LumoTiffLoadInfo info{};
        LumoImage image = nullptr;
        if (LumoImgFmt_LoadImageFromTiffReader(reader, page, &info, 0, 0, &image) == 0)
            fuzz::use_image(image);
    }
    LumoImgFmt_CloseTiffReader(reader);
    return 0;
}
