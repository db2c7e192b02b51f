/*
 * Finds the handler for an image file by its extension, by a type number or by asking the handlers
 * in turn. One table, built on first use, holds the same handlers twice: in probing order for the
 * detect functions and indexed by type for direct lookup. The extension lookup reads only the name
 * and does not open the file.
 */
#include "registry.h"

#include <strings.h>

#include <cstring>

namespace qarn::imgfmt {
namespace {

struct extension_entry {
    const char* extension;
    LumoUInt type;
};

// In the order of the type table: the first match wins.
constexpr extension_entry kExtensions[] = {
    {".jpg", LUMO_IMGFMT_JPEG},  {".jpeg", LUMO_IMGFMT_JPEG}, {".bmp", LUMO_IMGFMT_BMP},
    {".dib", LUMO_IMGFMT_BMP},   {".png", LUMO_IMGFMT_PNG},   {".tif", LUMO_IMGFMT_TIFF},
    {".tiff", LUMO_IMGFMT_TIFF}, {".pdf", LUMO_IMGFMT_PDF},   {".ofd", LUMO_IMGFMT_OFD},
    {".gif", LUMO_IMGFMT_GIF},   {".pbm", LUMO_IMGFMT_PNM},   {".pgm", LUMO_IMGFMT_PNM},
    {".ppm", LUMO_IMGFMT_PNM},   {".tga", LUMO_IMGFMT_TGA},   {".pcx", LUMO_IMGFMT_PCX},
    {".ras", LUMO_IMGFMT_RAS},   {".jp2", LUMO_IMGFMT_JP2},
};

struct format_table {
    const image_format* byProbe[kLastType];
    const image_format* byType[kLastType + 1];
    format_table()
        : byProbe{&jpeg_format(), &bmp_format(), &png_format(), &tiff_format(),
                  &pdf_format(),  &ofd_format(), &gif_format(), &pnm_format(),
                  &tga_format(),  &pcx_format(), &ras_format(), &jp2_format()},
          byType{} {
        // Each type() is used as an index unchecked, so it must not exceed kLastType. A slot that
        // no handler claims stays null.
        for (const image_format* f : byProbe) byType[f->type()] = f;
    }
};

const format_table& table() {
    static const format_table formats;
    return formats;
}

}  // namespace

const image_format* const* probe_order(size_t* count) {
    *count = kLastType;
    return table().byProbe;
}

const image_format* format_of_type(LumoUInt type) {
    return type >= 1 && type <= kLastType ? table().byType[type] : nullptr;
}

LumoUInt type_from_file_name(const char* path, LumoUInt* type) {
    if (!path || !type) return LUMO_ERR_INVALID_ARG;
    // Only the last dot counts: "a.tar.PNG" matches ".png" in any case. For "a.b/c" the ending is
    // ".b/c", which matches nothing and gives LUMO_ERR_FAIL.
    const char* dot = std::strrchr(path, '.');
    if (!dot) return LUMO_ERR_INVALID_ARG;
    for (const extension_entry& e : kExtensions) {
        if (strcasecmp(dot, e.extension) == 0) {
            *type = e.type;
            return LUMO_OK;
        }
    }
    return LUMO_ERR_FAIL;
}

// The flag decides, not the return code. When nothing matches, format is untouched and the last
// handler's code is returned.
LumoUInt detect(const char* path, const image_format** format) {
    LumoUInt rc = LUMO_ERR_FAIL;
    for (const image_format* f : table().byProbe) {
        LumoUInt found = 0;
        rc = f->check(path, &found);
        if (found) {
            *format = f;
            return LUMO_OK;
        }
    }
    return rc;
}

LumoUInt detect_and_open(const char* path, const image_format** format,
                         std::unique_ptr<page_reader>* reader) {
    LumoUInt rc = LUMO_ERR_FAIL;
    for (const image_format* f : table().byProbe) {
        if (f->multi_page()) {
            // For multi-page formats opening is itself the test, and the open reader goes to the
            // caller. A failure just moves on to the next handler.
            rc = f->open_reader(path, reader);
            if (rc == LUMO_OK) {
                *format = f;
                return LUMO_OK;
            }
            continue;
        }
        // Single-page formats are only checked, and reader is left as the caller passed it.
        LumoUInt found = 0;
        rc = f->check(path, &found);
        if (found) {
            *format = f;
            return LUMO_OK;
        }
    }
    return rc;
}

}  // namespace qarn::imgfmt
