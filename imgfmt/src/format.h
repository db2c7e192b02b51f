// The one interface every format implements, behind which the registry detects and dispatches:
// a check by content, a load and a save in the generic records, and, for the multi-page formats,
// page readers and writers.
#pragma once

#include <memory>

#include "QarnImgFmt.h"

namespace qarn::imgfmt {

// Pages of one open multi-page file.
class page_reader {
public:
    virtual ~page_reader() = default;
    virtual LumoUInt page_count(LumoUInt* count) = 0;
    virtual LumoUInt load_page(LumoUInt page, LumoImgFmtLoadInfo* info, LumoUInt imgType,
                               LumoUInt origin, LumoImage* image) = 0;
};

// A multi-page file being written: close() completes it.
class page_writer {
public:
    virtual ~page_writer() = default;
    virtual LumoUInt add_page(LumoImage image, const LumoImgFmtSaveInfo* info) = 0;
    virtual LumoUInt close() = 0;
};

class image_format {
public:
    virtual ~image_format() = default;
    virtual LumoUInt type() const = 0;
    virtual bool multi_page() const { return false; }
    // 0 and *found = 1 when the file is of this format; else the reason, *found untouched.
    virtual LumoUInt check(const char* path, LumoUInt* found) const = 0;
    // The first page, its information converted into the generic record.
    virtual LumoUInt load(const char* path, LumoImgFmtLoadInfo* info, LumoUInt imgType,
                          LumoUInt origin, LumoImage* image) const = 0;
    // info null: the format's own defaults; else the format's record built from it and the
    // image's DPI.
    virtual LumoUInt save(LumoImage image, const LumoImgFmtSaveInfo* info,
                          const char* path) const = 0;
    virtual LumoUInt open_reader(const char* path, std::unique_ptr<page_reader>* out) const {
        return LUMO_ERR_INVALID_ARG;
    }
    virtual LumoUInt open_writer(const char* path, std::unique_ptr<page_writer>* out) const {
        return LUMO_ERR_INVALID_ARG;
    }
};

// The formats, each defined in its own file.
const image_format& jpeg_format();
const image_format& bmp_format();
const image_format& png_format();
const image_format& tiff_format();
const image_format& pnm_format();
// Formats this build cannot read or write yet: they recognise no file and save none.
const image_format& pdf_format();
const image_format& ofd_format();
const image_format& gif_format();
const image_format& tga_format();
const image_format& pcx_format();
const image_format& ras_format();
const image_format& jp2_format();

}  // namespace qarn::imgfmt
