// The JPEG decoder object the scanner driver decodes device data with: one TurboJPEG
// decompressor per handle, its calls passed through unchanged.
#include <turbojpeg.h>

#include "jpeg_codec.h"

namespace qarn::imgfmt::jpeg {

// The handle is the TurboJPEG decompressor itself, merely cast, so the other calls pass it
// straight to the library and destroy_decoder ends its life.
LumoUInt create_decoder(LumoJpgDecoder* decoder) {
    if (!decoder) return LUMO_ERR_INVALID_ARG;
    *decoder = static_cast<LumoJpgDecoder>(tjInitDecompress());
    return LUMO_OK;
}

LumoUInt destroy_decoder(LumoJpgDecoder decoder) {
    if (!decoder) return LUMO_ERR_INVALID_ARG;
    tjDestroy(decoder);
    return LUMO_OK;
}

// Parses only the header, so a caller can size dst from width and height before calling decode.
LumoUInt decoder_head(LumoJpgDecoder decoder, const unsigned char* data, LumoUInt size, int* width,
                      int* height, int* subsampling, int* colorSpace) {
    if (!decoder) return LUMO_ERR_INVALID_ARG;
    if (tjDecompressHeader3(decoder, data, size, width, height, subsampling, colorSpace) != 0)
        return LUMO_ERR_FORMAT_LIBRARY;
    return LUMO_OK;
}

// The caller owns dst, which must hold pitch * height bytes; a pitch of 0 means unpadded rows, so
// 100 RGB pixels take 300 bytes.
LumoUInt decode(LumoJpgDecoder decoder, const unsigned char* data, LumoUInt size,
                unsigned char* dst, int width, int pitch, int height, int pixelFormat, int flags) {
    if (!decoder) return LUMO_ERR_INVALID_ARG;
    // TurboJPEG also returns nonzero for mere warnings, so dst may hold pixels despite the error.
    if (tjDecompress2(decoder, data, size, dst, width, pitch, height, pixelFormat, flags) != 0)
        return LUMO_ERR_FORMAT_LIBRARY;
    return LUMO_OK;
}

}  // namespace qarn::imgfmt::jpeg
