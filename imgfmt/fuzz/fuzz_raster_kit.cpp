// TGA, PCX and Sun raster: the decoders of the imaging kit straight on the bytes, then the load
// through a file in the type the first byte picks.
#include "fuzz_input.h"
#include "raster_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qarn::imgfmt;
    using namespace qarn::imgfmt::kit;
    for (const codec* c : {&tga_codec(), &pcx_codec(), &ras_codec()}) {
        picture pic;
        if (c->decode(data, size, &pic)) pic.raise_to_24();
    }
    const char* path = fuzz::input_file(data, size);
    const LumoUInt types[] = {LUMO_IMGFMT_TGA, LUMO_IMGFMT_PCX, LUMO_IMGFMT_RAS};
    LumoImage image = nullptr;
    if (LumoImgFmt_LoadImage(path, types[size ? data[0] % 3 : 0], nullptr, 0, 0, &image) == 0)
        fuzz::use_image(image);
    return 0;
}
