// JPEG: the load from a buffer, and the decoder object the scanner driver uses.
#include <vector>

#include "fuzz_input.h"

namespace fuzz = qarn::imgfmt::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LumoBuffer buffer = nullptr;
    if (LumoBase_CreateBufferFromData(data, size, &buffer) == 0) {
        LumoJpegLoadInfo info{};
        LumoImage image = nullptr;
        if (LumoImgFmt_LoadJpegImageFromBuffer(buffer, &info, 0, 0, &image) == 0)
            fuzz::use_image(image);
        LumoBase_DestroyBuffer(buffer);
    }
    // Made on the first input and reused for all later ones, so state left by one input carries
    // over to the next; it is never destroyed.
    static LumoJpgDecoder decoder = [] {
        LumoJpgDecoder d = nullptr;
        LumoImgFmt_CreateJpgDecoder(&d);
        return d;
    }();
    int width = 0, height = 0, subsampling = 0, colorSpace = 0;
    // At most 4194304 pixels are decoded: 2048 x 2048 still passes, 2049 x 2048 does not. The
    // product is widened first, as two large int sides could overflow.
    if (LumoImgFmt_JpgDecoderHead(decoder, data, LumoUInt(size), &width, &height, &subsampling,
                                  &colorSpace) == 0 &&
        width > 0 && height > 0 && int64_t(width) * height <= (int64_t(1) << 22)) {
        std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
        LumoImgFmt_JpgDecode(decoder, data, LumoUInt(size), rgb.data(), width, 0, height, 0, 0);
    }
    return 0;
}
