// GIF: the reader's open and every frame rendered, the last one again after the first.
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qarn::imgfmt;
    const char* path = fuzz::input_file(data, size);
    LumoGifLoadInfo info{};
    LumoGifReader reader = nullptr;
    if (LumoImgFmt_OpenGifReader(path, &info, &reader) != 0) return 0;
    // Every frame is composed onto the whole screen, so large screens (valid, and covered by the
    // unit tests) only slow the search down: the search keeps to screens of a quarter megapixel.
    if (uint64_t(info.width) * info.height > (uint64_t(1) << 18)) {
        LumoImgFmt_CloseGifReader(reader);
        return 0;
    }
    for (LumoUInt i = 0; i < info.frameCount && i < 8; ++i) {
        LumoImage image = nullptr;
        LumoUInt delay = 0;
        if (LumoImgFmt_LoadImageFromGifReader(reader, i, &delay, 0, 0, &image) == 0)
            fuzz::use_image(image);
    }
    LumoImage image = nullptr;
    if (LumoImgFmt_LoadImageFromGifReader(reader, 0, nullptr, LUMO_IMAGE_RGBA, 2, &image) == 0)
        fuzz::use_image(image);
    LumoImgFmt_CloseGifReader(reader);
    return 0;
}
