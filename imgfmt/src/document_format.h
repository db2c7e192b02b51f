// The generic image-format frame over a document format of JPEG pages (PDF, OFD): its reader,
// page writer and one-page calls, given as the static functions of `Doc`:
//   type, check, load, save, open_reader, close_reader, page_count, page_info, load_page,
//   open_writer, add_page, close_writer
// with Doc::reader and Doc::writer the format's handle types.
#pragma once

#include <memory>

#include "common.h"
#include "format.h"

namespace qarn::imgfmt {

// The JPEG record of a page: the save information's quality and the image's resolution.
inline LumoJpegSaveInfo page_jpeg_record(LumoImage image, const LumoImgFmtSaveInfo& info) {
    // Both start at 0, so a resolution that the call below leaves unset goes into the record as 0.
    LumoUInt x = 0, y = 0;
    LumoBase_GetImageDpi(image, &x, &y);
    return LumoJpegSaveInfo{info.jpegQuality, 1, (unsigned short)x, (unsigned short)y};
}

// Takes over the reader handle it is given and closes it in its destructor, so the code that
// opened the handle must not close it as well.
template <typename Doc>
class document_pages : public page_reader {
public:
    explicit document_pages(typename Doc::reader reader) : reader_(reader) {}
    ~document_pages() override { Doc::close_reader(reader_); }
    LumoUInt page_count(LumoUInt* count) override { return Doc::page_count(reader_, count); }
    LumoUInt load_page(LumoUInt page, LumoImgFmtLoadInfo* info, LumoUInt imgType, LumoUInt origin,
                       LumoImage* image) override {
        // The page information is fetched before the image and into a local record, so a failure
        // here returns with *info and *image untouched.
        if (info) {
            LumoPdfPageInfo pi{};
            if (LumoUInt rc = Doc::page_info(reader_, page, &pi)) return rc;
            *info = LumoImgFmtLoadInfo{pi.width, pi.height, pi.bitsPerPixel, 0, 0};
        }
        // A null image makes this an information-only call: *info, if wanted, is already filled
        // and the page is not loaded.
        if (!image) return LUMO_OK;
        return Doc::load_page(reader_, page, imgType, origin, image);
    }

private:
    typename Doc::reader reader_;
};

// Holds the writer handle until close(), which gives it up whatever the result. The destructor
// closes a handle for which close() was not called, but there the return code is lost, so a caller
// that must know whether the file was completed has to call close().
template <typename Doc>
class document_page_writer : public page_writer {
public:
    explicit document_page_writer(typename Doc::writer writer) : writer_(writer) {}
    ~document_page_writer() override {
        if (writer_) Doc::close_writer(writer_);
    }
    LumoUInt add_page(LumoImage image, const LumoImgFmtSaveInfo* info) override {
        if (!info) return Doc::add_page(writer_, image, nullptr);
        LumoJpegSaveInfo ji = page_jpeg_record(image, *info);
        return Doc::add_page(writer_, image, &ji);
    }
    LumoUInt close() override {
        LumoUInt rc = Doc::close_writer(writer_);
        // Cleared even after a failed close, so that the destructor does not close the handle a
        // second time.
        writer_ = nullptr;
        return rc;
    }

private:
    typename Doc::writer writer_;
};

// Adapts Doc to image_format. It holds no state: what is open lives in the page objects it hands
// out.
template <typename Doc>
class document_format : public image_format {
public:
    LumoUInt type() const override { return Doc::type; }
    bool multi_page() const override { return true; }
    LumoUInt check(const char* path, LumoUInt* found) const override {
        return Doc::check(path, found);
    }
    LumoUInt load(const char* path, LumoImgFmtLoadInfo* info, LumoUInt imgType, LumoUInt origin,
                  LumoImage* image) const override {
        if (!path || !load_args_valid(imgType, origin, image)) return LUMO_ERR_INVALID_ARG;
        LumoPdfPageInfo pi{};
        // Doc::load writes into a local record, converted only after success, so *info keeps its
        // old content when the load fails.
        LumoUInt rc = Doc::load(path, info ? &pi : nullptr, imgType, origin, image);
        if (rc == LUMO_OK && info)
            *info = LumoImgFmtLoadInfo{pi.width, pi.height, pi.bitsPerPixel, 0, 0};
        return rc;
    }
    LumoUInt save(LumoImage image, const LumoImgFmtSaveInfo* info,
                  const char* path) const override {
        if (!image || !path) return LUMO_ERR_INVALID_ARG;
        if (!info) return Doc::save(image, nullptr, path);
        LumoJpegSaveInfo ji = page_jpeg_record(image, *info);
        return Doc::save(image, &ji, path);
    }
    LumoUInt open_reader(const char* path, std::unique_ptr<page_reader>* out) const override {
        typename Doc::reader reader = nullptr;
        if (LumoUInt rc = Doc::open_reader(path, &reader)) return rc;
        // From here on the page object owns the handle.
        out->reset(new document_pages<Doc>(reader));
        return LUMO_OK;
    }
    LumoUInt open_writer(const char* path, std::unique_ptr<page_writer>* out) const override {
        typename Doc::writer writer = nullptr;
        if (LumoUInt rc = Doc::open_writer(path, &writer)) return rc;
        out->reset(new document_page_writer<Doc>(writer));
        return LUMO_OK;
    }
};

}  // namespace qarn::imgfmt
