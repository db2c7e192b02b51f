// JPEG over libjpeg-turbo: loads and saves to files and memory (libjpeg interface), and the
// decoder object over the TurboJPEG interface.
#pragma once

#include <cstdint>
#include <cstdio>

#include "QarnImgFmt.h"

namespace qarn::imgfmt::jpeg {

LumoUInt check(const char* path, LumoUInt* isJpeg);
LumoUInt load(const char* path, LumoJpegLoadInfo* info, LumoUInt imgType, LumoUInt origin,
              LumoImage* image);
// A stream of size bytes (an entry of a package, read as the decoder asks for it).
LumoUInt load_stream(FILE* stream, uint64_t size, LumoJpegLoadInfo* info, LumoUInt imgType,
                     LumoUInt origin, LumoImage* image);
LumoUInt load_buffer(LumoBuffer buffer, LumoJpegLoadInfo* info, LumoUInt imgType, LumoUInt origin,
                     LumoImage* image);
LumoUInt save(LumoImage image, const LumoJpegSaveInfo* info, const char* path);
LumoUInt save_buffer(LumoImage image, const LumoJpegSaveInfo* info, LumoBuffer* buffer);

LumoUInt create_decoder(LumoJpgDecoder* decoder);
LumoUInt destroy_decoder(LumoJpgDecoder decoder);
LumoUInt decoder_head(LumoJpgDecoder decoder, const unsigned char* data, LumoUInt size, int* width,
                      int* height, int* subsampling, int* colorSpace);
LumoUInt decode(LumoJpgDecoder decoder, const unsigned char* data, LumoUInt size,
                unsigned char* dst, int width, int pitch, int height, int pixelFormat, int flags);

}  // namespace qarn::imgfmt::jpeg
