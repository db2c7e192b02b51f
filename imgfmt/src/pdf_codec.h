// PDF: pages read through the renderer plug-in, pages written as JPEG images over libharu.
#pragma once

#include "QarnImgFmt.h"

namespace qarn::imgfmt::pdf {

LumoUInt check(const char* path, LumoUInt* isPdf);
// The handle stored through reader is the one page_count, page_info, render and close_reader take,
// so this call comes before them and close_reader ends its use.
LumoUInt open_reader(const char* path, LumoPdfReader* reader);
LumoUInt page_count(LumoPdfReader reader, LumoUInt* count);
LumoUInt page_info(LumoPdfReader reader, LumoUInt page, LumoPdfPageInfo* info);
LumoUInt render(LumoPdfReader reader, LumoUInt page, float xZoom, float yZoom, LumoUInt imgType,
                LumoUInt origin, LumoImage* image);
LumoUInt close_reader(LumoPdfReader reader);
// Takes a path rather than a reader handle, so a caller needs no open_reader or close_reader
// around it.
LumoUInt load(const char* path, LumoPdfPageInfo* info, LumoUInt imgType, LumoUInt origin,
              LumoImage* image);
// The handle goes to add_page for every image and last to close_writer.
LumoUInt open_writer(const char* path, LumoPdfImageWriter* writer);
LumoUInt add_page(LumoPdfImageWriter writer, LumoImage image, const LumoJpegSaveInfo* info);
LumoUInt close_writer(LumoPdfImageWriter writer);
LumoUInt save(LumoImage image, const LumoJpegSaveInfo* info, const char* path);

}  // namespace qarn::imgfmt::pdf
