// PNG through libpng, with the pHYs chunk for the resolution.
#pragma once

#include "QarnImgFmt.h"

namespace qarn::imgfmt::png {

LumoUInt check(const char* path, LumoUInt* isPng);
LumoUInt load(const char* path, LumoPngLoadInfo* info, LumoUInt imgType, LumoUInt origin,
              LumoImage* image);
LumoUInt save(LumoImage image, const LumoPngSaveInfo* info, const char* path);

}  // namespace qarn::imgfmt::png
