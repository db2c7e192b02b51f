// OFD packages: the writer of the one-image-per-page layout over libzip and tinyxml2 (with an
// invisible text layer of recognised words when it is given one), and the reader of that layout.
#pragma once

#include "QarnImgFmt.h"

namespace qarn::imgfmt::ofd {

LumoUInt open_writer(const char* path, LumoOfdImageWriter* writer);
LumoUInt add_page(LumoOfdImageWriter writer, LumoImage image, const LumoJpegSaveInfo* info,
                  const LumoOfdTextWord* words = nullptr, LumoUInt wordCount = 0);
LumoUInt close_writer(LumoOfdImageWriter writer);
LumoUInt save(LumoImage image, const LumoJpegSaveInfo* info, const char* path);
LumoUInt open_reader(const char* path, LumoOfdReader* reader);
LumoUInt page_count(LumoOfdReader reader, LumoUInt* count);
LumoUInt page_info(LumoOfdReader reader, LumoUInt page, LumoPdfPageInfo* info);
LumoUInt load_page(LumoOfdReader reader, LumoUInt page, LumoUInt imgType, LumoUInt origin,
                   LumoImage* image);
LumoUInt close_reader(LumoOfdReader reader);
LumoUInt load(const char* path, LumoPdfPageInfo* info, LumoUInt imgType, LumoUInt origin,
              LumoImage* image);
LumoUInt check(const char* path, LumoUInt* isOfd);

}  // namespace qarn::imgfmt::ofd
