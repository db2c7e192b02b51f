// The generic calls over the format table: load and save by type, and the reader and writer
// objects (an inner page reader or writer for the multi-page formats, the path alone for the
// others).
#pragma once

#include "QarnImgFmt.h"

namespace qarn::imgfmt::generic {

LumoUInt get_type(const char* path, LumoUInt* type);
LumoUInt is_multi_type(LumoUInt type, LumoUInt* isMulti);
LumoUInt load(const char* path, LumoUInt type, LumoImgFmtLoadInfo* info, LumoUInt imgType,
              LumoUInt origin, LumoImage* image);
LumoUInt save(LumoImage image, LumoUInt type, const LumoImgFmtSaveInfo* info, const char* path);

LumoUInt open_reader(const char* path, LumoUInt type, LumoImageReader* reader);
LumoUInt page_count(LumoImageReader reader, LumoUInt* count);
LumoUInt load_page(LumoImageReader reader, LumoUInt page, LumoImgFmtLoadInfo* info,
                   LumoUInt imgType, LumoUInt origin, LumoImage* image);
LumoUInt close_reader(LumoImageReader reader);

LumoUInt open_writer(const char* path, LumoUInt type, LumoImageWriter* writer);
LumoUInt save_to_writer(LumoImageWriter writer, LumoImage image, const LumoImgFmtSaveInfo* info);
LumoUInt close_writer(LumoImageWriter writer);

}  // namespace qarn::imgfmt::generic
