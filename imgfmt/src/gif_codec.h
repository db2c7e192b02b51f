// GIF over giflib: a reader that renders frames onto a canvas and a writer that centres frames
// on a screen, reduces them to 256 colours and writes the animated file at close.
#pragma once

#include "QarnImgFmt.h"

namespace qarn::imgfmt::gif {

LumoUInt check(const char* path, LumoUInt* isGif);
LumoUInt open_reader(const char* path, LumoGifLoadInfo* info, LumoGifReader* reader);
LumoUInt load_frame(LumoGifReader reader, LumoUInt frame, LumoUInt* delay, LumoUInt imgType,
                    LumoUInt origin, LumoImage* image);
LumoUInt next_frame(LumoGifReader reader, LumoUInt* frame, LumoUInt* delay, LumoUInt imgType,
                    LumoUInt origin, LumoImage* image);
LumoUInt close_reader(LumoGifReader reader);
LumoUInt load(const char* path, LumoGifLoadInfo* info, LumoUInt* delay, LumoUInt imgType,
              LumoUInt origin, LumoImage* image);
LumoUInt open_writer(const char* path, const LumoGifSaveInfo* info, LumoGifWriter* writer);
LumoUInt add_frame(LumoGifWriter writer, LumoUInt delay, LumoUInt background, LumoImage image);
LumoUInt close_writer(LumoGifWriter writer);
LumoUInt save(LumoImage image, const LumoGifSaveInfo* info, LumoUInt delay, LumoUInt background,
              const char* path);

}  // namespace qarn::imgfmt::gif
