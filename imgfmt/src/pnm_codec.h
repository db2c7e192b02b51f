// PBM, PGM and PPM in their plain-text and raw forms, read and written by the library itself.
#pragma once

#include "QarnImgFmt.h"

namespace qarn::imgfmt::pnm {

LumoUInt check(const char* path, LumoUInt* isPnm);
LumoUInt load(const char* path, LumoPnmLoadInfo* info, LumoUInt imgType, LumoUInt origin,
              LumoImage* image);
LumoUInt save(LumoImage image, const LumoUInt* subType, const char* path);
LumoUInt type_from_file_name(const char* path, LumoUInt* subType);

}  // namespace qarn::imgfmt::pnm
