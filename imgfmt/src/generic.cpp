/*
 * Carries out the format-independent calls by choosing an image_format and forwarding to it. Type
 * 0 means that the format is to be found: loads and readers try the file itself, saves and writers
 * go by its name. The open calls make a heap record as the handle and the close calls delete it.
 * In between, a set `pages` sends the work to the page object, while an empty one means a single
 * image, handled through the stored format and path.
 */
#include "generic.h"

#include <memory>
#include <new>
#include <string>

#include "registry.h"

struct LumoImageReaderRecord {
    std::string path;
    const qarn::imgfmt::image_format* format = nullptr;
    std::unique_ptr<qarn::imgfmt::page_reader> pages;  // multi-page formats only
};

struct LumoImageWriterRecord {
    std::string path;
    const qarn::imgfmt::image_format* format = nullptr;
    std::unique_ptr<qarn::imgfmt::page_writer> pages;  // multi-page formats only
    LumoUInt used = 0;                                 // a single-image writer that holds its image
};

namespace qarn::imgfmt::generic {

LumoUInt get_type(const char* path, LumoUInt* type) {
    if (!path || !type) return LUMO_ERR_INVALID_ARG;
    const image_format* format = nullptr;
    if (LumoUInt rc = detect(path, &format)) return rc;
    *type = format->type();
    return LUMO_OK;
}

LumoUInt is_multi_type(LumoUInt type, LumoUInt* isMulti) {
    const image_format* format = format_of_type(type);
    if (!format || !isMulti) return LUMO_ERR_INVALID_ARG;
    *isMulti = format->multi_page() ? 1 : 0;
    return LUMO_OK;
}

LumoUInt load(const char* path, LumoUInt type, LumoImgFmtLoadInfo* info, LumoUInt imgType,
              LumoUInt origin, LumoImage* image) {
    if (!path || type > kLastType) return LUMO_ERR_INVALID_ARG;
    // A stated type gets one attempt, with no fallback to another format.
    if (type != 0) return format_of_type(type)->load(path, info, imgType, origin, image);
    size_t count = 0;
    const image_format* const* formats = probe_order(&count);
    // The first format that loads the file wins. If they all fail, the caller gets the code of the
    // last one tried; this starting value is returned only for an empty list.
    LumoUInt rc = LUMO_ERR_FAIL;
    for (size_t i = 0; i < count; ++i) {
        rc = formats[i]->load(path, info, imgType, origin, image);
        if (rc == LUMO_OK) return rc;
    }
    return rc;
}

LumoUInt save(LumoImage image, LumoUInt type, const LumoImgFmtSaveInfo* info, const char* path) {
    if (!image || !path || type > kLastType) return LUMO_ERR_INVALID_ARG;
    // type is a by-value parameter, so the looked-up type goes into the local copy. The lookup's
    // own error code is replaced.
    if (type == 0 && type_from_file_name(path, &type) != LUMO_OK) return LUMO_ERR_INVALID_ARG;
    return format_of_type(type)->save(image, info, path);
}

LumoUInt open_reader(const char* path, LumoUInt type, LumoImageReader* reader) {
    if (!path || !reader || type > kLastType) return LUMO_ERR_INVALID_ARG;
    auto record = std::unique_ptr<LumoImageReaderRecord>(new (std::nothrow) LumoImageReaderRecord);
    if (!record) return LUMO_ERR_NO_MEMORY;
    record->path = path;
    if (type == 0) {
        // The unique_ptr frees the record on an early return, and *reader is set only once opening
        // has succeeded.
        if (LumoUInt rc = detect_and_open(path, &record->format, &record->pages)) return rc;
    } else {
        record->format = format_of_type(type);
        // A single-image format is only noted here; its file is first touched by load_page().
        if (record->format->multi_page()) {
            if (LumoUInt rc = record->format->open_reader(path, &record->pages)) return rc;
        }
    }
    *reader = record.release();
    return LUMO_OK;
}

LumoUInt page_count(LumoImageReader reader, LumoUInt* count) {
    if (!reader || !count) return LUMO_ERR_INVALID_ARG;
    if (reader->pages) return reader->pages->page_count(count);
    *count = 1;
    return LUMO_OK;
}

LumoUInt load_page(LumoImageReader reader, LumoUInt page, LumoImgFmtLoadInfo* info,
                   LumoUInt imgType, LumoUInt origin, LumoImage* image) {
    if (!reader) return LUMO_ERR_INVALID_ARG;
    if (reader->pages) return reader->pages->load_page(page, info, imgType, origin, image);
    if (page != 0) return LUMO_ERR_INVALID_ARG;
    return reader->format->load(reader->path.c_str(), info, imgType, origin, image);
}

LumoUInt close_reader(LumoImageReader reader) {
    if (!reader) return LUMO_ERR_INVALID_ARG;
    delete reader;
    return LUMO_OK;
}

LumoUInt open_writer(const char* path, LumoUInt type, LumoImageWriter* writer) {
    if (!path || !writer || type > kLastType) return LUMO_ERR_INVALID_ARG;
    if (type == 0 && type_from_file_name(path, &type) != LUMO_OK) return LUMO_ERR_INVALID_ARG;
    auto record = std::unique_ptr<LumoImageWriterRecord>(new (std::nothrow) LumoImageWriterRecord);
    if (!record) return LUMO_ERR_NO_MEMORY;
    record->path = path;
    record->format = format_of_type(type);
    if (record->format->multi_page()) {
        // A failed open also frees the record and leaves *writer as it was.
        if (LumoUInt rc = record->format->open_writer(path, &record->pages)) return rc;
    }
    *writer = record.release();
    return LUMO_OK;
}

LumoUInt save_to_writer(LumoImageWriter writer, LumoImage image, const LumoImgFmtSaveInfo* info) {
    if (!writer) return LUMO_ERR_INVALID_ARG;
    if (writer->pages) return writer->pages->add_page(image, info);
    // The path holds one image, and a second save would overwrite it. A failed save leaves used at
    // 0, so it may be tried again.
    if (writer->used) return LUMO_ERR_FAIL;
    LumoUInt rc = writer->format->save(image, info, writer->path.c_str());
    if (rc == LUMO_OK) writer->used = 1;
    return rc;
}

// A multi-page file that could not be completed is reported, and the file that was at the path
// stays as it was.
LumoUInt close_writer(LumoImageWriter writer) {
    if (!writer) return LUMO_ERR_INVALID_ARG;
    // close() has to run before the delete, since a destructor has no result to return. A
    // single-image writer that never got an image also closes with LUMO_OK.
    LumoUInt rc = writer->pages ? writer->pages->close() : LumoUInt(LUMO_OK);
    delete writer;
    return rc;
}

}  // namespace qarn::imgfmt::generic
