// JPEG 2000 (JP2 files) over OpenJPEG.
#pragma once

#include "QarnImgFmt.h"

namespace qarn::imgfmt::jp2 {

LumoUInt check(const char* path, LumoUInt* isJp2);
LumoUInt load(const char* path, LumoJp2LoadInfo* info, LumoUInt imgType, LumoUInt origin,
              LumoImage* image);
LumoUInt save(LumoImage image, const LumoJp2SaveInfo* info, const char* path);

}  // namespace qarn::imgfmt::jp2
