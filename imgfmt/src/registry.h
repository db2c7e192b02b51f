// The table of formats: lookup by type code, type from a file name, and detection by content in
// the fixed probe order.
#pragma once

#include <memory>

#include "format.h"

namespace qarn::imgfmt {

constexpr LumoUInt kLastType = LUMO_IMGFMT_JP2;

// The formats in probe order: JPEG, BMP, PNG, TIFF, PDF, OFD, GIF, PNM, TGA, PCX, Sun raster,
// JPEG 2000.
const image_format* const* probe_order(size_t* count);
// Null outside 1 to 12.
const image_format* format_of_type(LumoUInt type);
// 0 and the type; 3 without a "." and 1 for an extension outside the table.
LumoUInt type_from_file_name(const char* path, LumoUInt* type);
// 0 and the first format that recognises the file; else the last probe's code.
LumoUInt detect(const char* path, const image_format** format);
// As detect, but a multi-page format's reader open is its probe and the reader is kept.
LumoUInt detect_and_open(const char* path, const image_format** format,
                         std::unique_ptr<page_reader>* reader);

}  // namespace qarn::imgfmt
