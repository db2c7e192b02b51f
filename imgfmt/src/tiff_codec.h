// TIFF through libtiff: the check, the page reader, the page writer and the one-image calls.
#pragma once

#include "QarnImgFmt.h"

namespace qarn::imgfmt::tiff {

LumoUInt check(const char* path, LumoUInt* isTiff);
LumoUInt open_reader(const char* path, LumoTiffReader* reader);
LumoUInt page_count(LumoTiffReader reader, LumoUInt* count);
LumoUInt load_page(LumoTiffReader reader, LumoUInt page, LumoTiffLoadInfo* info, LumoUInt imgType,
                   LumoUInt origin, LumoImage* image);
LumoUInt close(LumoTiffFileRecord* file);
LumoUInt load(const char* path, LumoTiffLoadInfo* info, LumoUInt imgType, LumoUInt origin,
              LumoImage* image);
LumoUInt open_writer(const char* path, LumoTiffWriter* writer);
LumoUInt add_page(LumoTiffWriter writer, LumoImage image, const LumoTiffSaveInfo* info);
LumoUInt save(LumoImage image, const LumoTiffSaveInfo* info, const char* path);

}  // namespace qarn::imgfmt::tiff
