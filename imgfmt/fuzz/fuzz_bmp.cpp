// BMP: the decoder over the bytes in memory, and the load through a file.
#include "bmp_codec.h"
#include "fuzz_input.h"

namespace fuzz = qarn::imgfmt::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qarn::imgfmt::bmp;
    const bool huge = fuzz::huge_bitmap(data, size);
    decoded_bitmap bm;
    if (analyse_headers(data, size, &bm) == kOk && !huge) decode_pixels(data, size, &bm);
    const char* path = fuzz::input_file(data, size);
    LumoBmpLoadInfo info{};
    LumoImage image = nullptr;
    if (LumoImgFmt_LoadBmpImage(path, &info, 0, 0, huge ? nullptr : &image) == 0)
        fuzz::use_image(image);
    return 0;
}
