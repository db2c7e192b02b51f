// PDF documents. Reading goes through the renderer plug-in, loaded from this library's own
// folder by each reader; a page is counted and rendered only within the document's own pages,
// and its rendering only when its size at the zoom is within the page cap. Writing puts one
// JPEG image per page through libharu, and the file takes the path's place at close.
#include <hpdf.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "common.h"
#include "document_format.h"
#include "file_io.h"
#include "jpeg_codec.h"
#include "pdf_codec.h"
#include "pdf_plugin.h"

// Reads PDF pages through functions looked up in a plug-in library, and writes images as JPEG
// pages of a libharu document. A reader owns its own plug-in handle and open document; a page
// number is checked against the count, then the page is measured, and only then rendered. A writer
// gathers pages in memory between open_writer and close_writer, and the file's content is produced
// at close. Both handles are heap records whose destructors release what they hold, including
// after a half-finished open. The one-call load and save run these same steps, and an adapter at
// the end hands them to the generic document frame.
struct LumoPdfReaderRecord {
    LumoDll library = nullptr;
    QarnPdfDocument* document = nullptr;
    QarnPdfPageCountFunc count = nullptr;
    QarnPdfPageBoundsFunc bounds = nullptr;
    QarnPdfRenderFunc render = nullptr;
    QarnPdfFreeRenderingFunc free = nullptr;
    QarnPdfCloseFunc close = nullptr;
    ~LumoPdfReaderRecord() {
        // The close function lives inside the library, so the document has to go before the
        // library is unloaded.
        if (document && close) close(document);
        if (library) LumoBase_DestroyDll(library);
    }
};

// libharu keeps a pointer to this record for its error handler, so the record must stay at one
// address for as long as pdf exists.
struct LumoPdfImageWriterRecord {
    HPDF_Doc pdf = nullptr;
    bool failed = false;
    qarn::imgfmt::replacing_file file;
    ~LumoPdfImageWriterRecord() {
        if (pdf) HPDF_Free(pdf);
    }
};

namespace qarn::imgfmt::pdf {
namespace {

// The folder of this library, where its plug-in lies.
std::string own_folder() {
    char module[4096] = {};
    char folder[4096] = {};
    // The address of an object inside this library tells LumoBase_GetModuleName which module is
    // meant; its value does not matter.
    static const int anchor = 0;
    if (LumoBase_GetModuleName(&anchor, module, sizeof module) != LUMO_OK ||
        LumoBase_GetFilePath(module, folder, sizeof folder) != LUMO_OK)
        return std::string();
    return folder;
}

// F is taken from the pointer passed in and the cast is unchecked, so the name and the pointer's
// type must belong together. The output is left alone when the name is not found.
template <typename F>
bool find(LumoDll library, const char* name, F* out) {
    void* proc = nullptr;
    if (LumoBase_GetDllProcAddress(library, name, &proc) != LUMO_OK || !proc) return false;
    *out = reinterpret_cast<F>(proc);
    return true;
}

// The open function goes back separately because it is needed just once, while the others are kept
// in the record. If a name is missing, the library stays in r, whose destructor unloads it.
LumoUInt load_plugin(LumoPdfReaderRecord* r, QarnPdfOpenFunc* open) {
    // The two parts are joined as they are, so the separator has to come from one of them.
    const std::string path = own_folder() + QARN_PDF_PLUGIN_FILE;
    if (LumoUInt rc = LumoBase_CreateDll(path.c_str(), &r->library)) {
        // Keeps the record's destructor from unloading a library that was not loaded.
        r->library = nullptr;
        return rc;
    }
    if (!find(r->library, "QarnPdfOpen", open) ||
        !find(r->library, "QarnPdfPageCount", &r->count) ||
        !find(r->library, "QarnPdfPageBounds", &r->bounds) ||
        !find(r->library, "QarnPdfRender", &r->render) ||
        !find(r->library, "QarnPdfFreeRendering", &r->free) ||
        !find(r->library, "QarnPdfClose", &r->close))
        return LUMO_ERR_LOAD_LIBRARY;
    return LUMO_OK;
}

// Pages count from zero: a document of three pages accepts 0, 1 and 2. An error from the plug-in's
// count is passed on unchanged.
LumoUInt page_within(LumoPdfReader r, LumoUInt page) {
    LumoUInt count = 0;
    if (LumoUInt rc = r->count(r->document, &count)) return rc;
    return page < count ? LumoUInt(LUMO_OK) : LumoUInt(LUMO_ERR_FORMAT_LIBRARY);
}

}  // namespace

// The first four bytes are tested before the plug-in is loaded, so a file of another kind is
// turned down cheaply and with its own code. The caller's handle is written only on success.
LumoUInt open_reader(const char* path, LumoPdfReader* reader) {
    if (!reader || !path) return LUMO_ERR_INVALID_ARG;
    const std::string file = native_path(path);
    scoped_file f;
    if (LumoUInt rc = open_for_reading(file, f.out())) return rc;
    char magic[4] = {};
    if (std::fread(magic, 1, 4, f.get()) != 4 || std::memcmp(magic, "%PDF", 4) != 0)
        return LUMO_ERR_NOT_THIS_FORMAT;
    auto r = std::unique_ptr<LumoPdfReaderRecord>(new (std::nothrow) LumoPdfReaderRecord);
    if (!r) return LUMO_ERR_NO_MEMORY;
    QarnPdfOpenFunc open = nullptr;
    if (LumoUInt rc = load_plugin(r.get(), &open)) return rc;
    if (LumoUInt rc = open(file.c_str(), &r->document)) {
        // Without this the destructor could call close on a document that failed to open.
        r->document = nullptr;
        return rc;
    }
    *reader = r.release();
    return LUMO_OK;
}

// Opens the document in full, so a positive answer also means the plug-in could open it. On an
// error isPdf keeps the caller's value.
LumoUInt check(const char* path, LumoUInt* isPdf) {
    if (!path || !isPdf) return LUMO_ERR_INVALID_ARG;
    LumoPdfReader reader = nullptr;
    if (LumoUInt rc = open_reader(path, &reader)) return rc;
    *isPdf = 1;
    close_reader(reader);
    return LUMO_OK;
}

LumoUInt page_count(LumoPdfReader reader, LumoUInt* count) {
    if (!reader || !count) return LUMO_ERR_INVALID_ARG;
    return reader->count(reader->document, count);
}

LumoUInt page_info(LumoPdfReader reader, LumoUInt page, LumoPdfPageInfo* info) {
    if (!reader || !info) return LUMO_ERR_INVALID_ARG;
    if (LumoUInt rc = page_within(reader, page)) return rc;
    float right = 0, bottom = 0;
    if (reader->bounds(reader->document, page, &right, &bottom)) return LUMO_ERR_FORMAT_LIBRARY;
    // Written as a negated test so that NaN, which fails each comparison, is refused too. The
    // upper limit keeps the rounded sizes below 2^32. Sizes are rounded up, so 595.3 becomes 596.
    if (!(right >= 0 && bottom >= 0 && right < 4e9f && bottom < 4e9f))
        return LUMO_ERR_FORMAT_LIBRARY;
    *info = LumoPdfPageInfo{LumoUInt(std::ceil(right)), LumoUInt(std::ceil(bottom)), 24};
    return LUMO_OK;
}

// The pixels belong to the plug-in: they are wrapped as an image, cloned into the type and origin
// asked for, and then given back. The caller receives the clone.
LumoUInt render(LumoPdfReader reader, LumoUInt page, float xZoom, float yZoom, LumoUInt imgType,
                LumoUInt origin, LumoImage* image) {
    if (!reader) return LUMO_ERR_INVALID_ARG;
    if (origin > LUMO_ORIGIN_BOTTOM_LEFT || !image || imgType > LUMO_IMAGE_RGBA)
        return LUMO_ERR_INVALID_ARG;
    // Negated for the same reason as in page_info: a NaN zoom must not pass.
    if (!(xZoom > 0 && yZoom > 0 && std::isfinite(xZoom) && std::isfinite(yZoom)))
        return LUMO_ERR_INVALID_ARG;
    LumoPdfPageInfo info{};
    if (LumoUInt rc = page_info(reader, page, &info)) return rc;
    // The rendering's size is known before it is made: a page beyond the cap is refused.
    const double width = std::ceil(double(info.width) * xZoom) + 1;
    const double height = std::ceil(double(info.height) * yZoom) + 1;
    // The sides are compared as doubles first, so a huge value is not cast to an integer. A width
    // of 596 at a zoom of 200/72 comes to 1656, and 1657 with the added pixel.
    if (width > double(kMaxSide) || height > double(kMaxSide) ||
        !size_acceptable(uint64_t(width), uint64_t(height)))
        return LUMO_ERR_FORMAT_LIBRARY;
    unsigned char* samples = nullptr;
    unsigned w = 0, h = 0, stride = 0;
    void* rendering = nullptr;
    if (reader->render(reader->document, page, xZoom, yZoom, &samples, &w, &h, &stride, &rendering))
        return LUMO_ERR_FORMAT_LIBRARY;
    LumoImageInfo wrap{w, h, LUMO_IMAGE_RGB, stride, LUMO_ORIGIN_TOP_LEFT};
    scoped_image wrapper;
    LumoUInt rc = LumoBase_CreateImageWithData(samples, &wrap, wrapper.out());
    if (rc == LUMO_OK) {
        // Zoom 1 stands for 72 dpi, so 200/72 is recorded as 200; adding 0.5 rounds to the nearest
        // whole number.
        LumoBase_SetImageDpi(wrapper.get(), LumoUInt(xZoom * 72.0f + 0.5f),
                             LumoUInt(yZoom * 72.0f + 0.5f));
        // An image type of zero selects RGB. The clone has to be made while the samples are still
        // there.
        rc = LumoBase_CloneImage(wrapper.get(), imgType ? imgType : LumoUInt(LUMO_IMAGE_RGB),
                                 origin_or_default(origin), image);
    } else {
        rc = LUMO_ERR_FORMAT_LIBRARY;
    }
    // The wrapper refers to the plug-in's samples, so it goes before they are freed. release()
    // keeps scoped_image from destroying it a second time.
    LumoBase_DestroyImage(wrapper.release());
    reader->free(reader->document, rendering);
    return rc;
}

LumoUInt close_reader(LumoPdfReader reader) {
    if (!reader) return LUMO_ERR_INVALID_ARG;
    delete reader;
    return LUMO_OK;
}

// Works on the first page only. Either output may be null and is then skipped; if the page info
// fails, nothing is rendered. The reader is closed in both cases.
LumoUInt load(const char* path, LumoPdfPageInfo* info, LumoUInt imgType, LumoUInt origin,
              LumoImage* image) {
    LumoPdfReader reader = nullptr;
    if (LumoUInt rc = open_reader(path, &reader)) return rc;
    LumoUInt rc = LUMO_OK;
    if (info) rc = page_info(reader, 0, info);
    if (rc == LUMO_OK && image)
        rc = render(reader, 0, 200.0f / 72.0f, 200.0f / 72.0f, imgType, origin, image);
    close_reader(reader);
    return rc;
}

namespace {

// user is the writer record handed to HPDF_New. The handler only raises the flag and returns, so
// the code that made the libharu call has to look at it afterwards.
void on_hpdf_error(HPDF_STATUS, HPDF_STATUS, void* user) {
    static_cast<LumoPdfImageWriterRecord*>(user)->failed = true;
}

}  // namespace

LumoUInt open_writer(const char* path, LumoPdfImageWriter* writer) {
    if (!writer || !path) return LUMO_ERR_INVALID_ARG;
    auto w = std::unique_ptr<LumoPdfImageWriterRecord>(new (std::nothrow) LumoPdfImageWriterRecord);
    if (!w) return LUMO_ERR_NO_MEMORY;
    w->pdf = HPDF_New(on_hpdf_error, w.get());
    if (!w->pdf) return LUMO_ERR_FORMAT_LIBRARY;
    w->pdf->pdf_version = HPDF_VER_14;
    HPDF_SetCompressionMode(w->pdf, HPDF_COMP_ALL);
    // The output file is created here and not at close, so a path that cannot be written fails
    // before any page is compressed.
    if (!w->file.create(native_path(path))) {
        log_error("LumoPdfImageWriterImpl::Open: PDF_begin_document fail, %s", path);
        return LUMO_ERR_FILE_ACCESS;
    }
    *writer = w.release();
    return LUMO_OK;
}

// A page libharu cannot take is reported (0x2001) and adds nothing.
LumoUInt add_page(LumoPdfImageWriter writer, LumoImage image, const LumoJpegSaveInfo* info) {
    if (!writer) return LUMO_ERR_INVALID_ARG;
    LumoBuffer jpeg = nullptr;
    // The image is compressed before libharu is touched, so an error here leaves the document
    // unchanged.
    if (LumoUInt rc = jpeg::save_buffer(image, info, &jpeg)) return rc;
    void* data = nullptr;
    LumoUInt64 size = 0;
    LumoBase_GetBufferData(jpeg, &data);
    LumoBase_GetBufferSize(jpeg, &size);
    writer->failed = false;
    HPDF_Image picture = HPDF_LoadJpegImageFromMem(writer->pdf, static_cast<const HPDF_BYTE*>(data),
                                                   HPDF_UINT(size));
    // libharu has copied the bytes into its own stream by now. Destroying the buffer ahead of the
    // check covers the failure return as well.
    LumoBase_DestroyBuffer(jpeg);
    if (!picture || writer->failed) return LUMO_ERR_FORMAT_LIBRARY;
    LumoUInt xDpi = 0, yDpi = 0;
    LumoBase_GetImageDpi(image, &xDpi, &yDpi);
    // A density in info wins over the image's own, but only if both directions are set. Unit 1 is
    // per inch; unit 2 is per centimetre and is converted.
    if (info && info->densityUnit == 1 && info->xDensity && info->yDensity) {
        xDpi = info->xDensity, yDpi = info->yDensity;
    } else if (info && info->densityUnit == 2 && info->xDensity && info->yDensity) {
        xDpi = dpcm_to_dpi(info->xDensity), yDpi = dpcm_to_dpi(info->yDensity);
    }
    // With no resolution known, one pixel becomes one point. This also keeps the divisions below
    // from dividing by zero.
    if (!xDpi) xDpi = 72;
    if (!yDpi) yDpi = 72;
    // Page sizes are in points, 72 to the inch: 1654 pixels at 200 dpi are 595.44 points.
    const float width = float(HPDF_Image_GetWidth(picture)) * 72.0f / float(xDpi);
    const float height = float(HPDF_Image_GetHeight(picture)) * 72.0f / float(yDpi);
    // A picture smaller than the smallest page libharu makes sits at the top left of a page of
    // that size.
    const float pageWidth = std::max(width, float(HPDF_MIN_PAGE_WIDTH));
    const float pageHeight = std::max(height, float(HPDF_MIN_PAGE_HEIGHT));
    HPDF_Page page = HPDF_AddPage(writer->pdf);
    if (!page) return LUMO_ERR_FORMAT_LIBRARY;
    HPDF_Page_SetWidth(page, pageWidth);
    HPDF_Page_SetHeight(page, pageHeight);
    // PDF measures y from the bottom of the page, so the difference in height moves a small
    // picture up to the top edge. It is zero when the page is as tall as the picture.
    HPDF_Page_DrawImage(page, picture, 0, pageHeight - height, width, height);
    // The results of the page calls are not looked at one by one; an error in them shows up
    // through the flag.
    return writer->failed ? LumoUInt(LUMO_ERR_FORMAT_LIBRARY) : LumoUInt(LUMO_OK);
}

// The document is written beside the path and renamed over it: 4 when it cannot be written.
LumoUInt close_writer(LumoPdfImageWriter writer) {
    if (!writer) return LUMO_ERR_INVALID_ARG;
    LumoUInt rc = LUMO_OK;
    FILE* f = writer->file.stream();
    if (!f || HPDF_SaveToStream(writer->pdf) != HPDF_OK) {
        rc = LUMO_ERR_FORMAT_LIBRARY;
    } else {
        // Goes back to the start of the document that was just saved into libharu's memory stream,
        // so that it is read whole.
        HPDF_ResetStream(writer->pdf);
        HPDF_BYTE buffer[65536];
        for (;;) {
            // n carries the buffer's capacity in and the number of bytes read out, so it must be
            // set again for each block.
            HPDF_UINT32 n = sizeof buffer;
            HPDF_STATUS status = HPDF_ReadFromStream(writer->pdf, buffer, &n);
            // The last, partly filled block can arrive together with the end-of-stream status, so
            // the bytes are written before the status is examined.
            if (n && std::fwrite(buffer, 1, n, f) != n) rc = LUMO_ERR_FILE_ACCESS;
            if (status == HPDF_STREAM_EOF || n == 0 || rc) break;
            if (status != HPDF_OK) {
                rc = LUMO_ERR_FORMAT_LIBRARY;
                break;
            }
        }
        // Only a copy that met no error is committed to the path.
        if (rc == LUMO_OK) rc = writer->file.commit();
    }
    if (rc) log_error("LumoPdfImageWriterImpl::Close: the document could not be written");
    // The writer is gone whatever the result, so the handle must not be used or closed again.
    delete writer;
    return rc;
}

// The writer is closed even when the page failed, as that is what frees it. The page's error is
// returned ahead of the one from closing.
LumoUInt save(LumoImage image, const LumoJpegSaveInfo* info, const char* path) {
    LumoPdfImageWriter writer = nullptr;
    if (LumoUInt rc = open_writer(path, &writer)) return rc;
    LumoUInt rc = add_page(writer, image, info);
    LumoUInt closed = close_writer(writer);
    return rc ? rc : closed;
}

namespace {

// The document format's calls for the generic frame.
struct pdf_document {
    using reader = LumoPdfReader;
    using writer = LumoPdfImageWriter;
    static constexpr LumoUInt type = LUMO_IMGFMT_PDF;
    // The pdf:: prefix is needed here and below: inside the struct the plain name would find the
    // member itself, and the call would recurse.
    static LumoUInt check(const char* path, LumoUInt* found) { return pdf::check(path, found); }
    static LumoUInt load(const char* path, LumoPdfPageInfo* info, LumoUInt imgType, LumoUInt origin,
                         LumoImage* image) {
        return pdf::load(path, info, imgType, origin, image);
    }
    static LumoUInt save(LumoImage image, const LumoJpegSaveInfo* info, const char* path) {
        return pdf::save(image, info, path);
    }
    static LumoUInt open_reader(const char* path, reader* r) { return pdf::open_reader(path, r); }
    static LumoUInt close_reader(reader r) { return pdf::close_reader(r); }
    static LumoUInt page_count(reader r, LumoUInt* count) { return pdf::page_count(r, count); }
    static LumoUInt page_info(reader r, LumoUInt page, LumoPdfPageInfo* info) {
        return pdf::page_info(r, page, info);
    }
    static LumoUInt load_page(reader r, LumoUInt page, LumoUInt imgType, LumoUInt origin,
                              LumoImage* image) {
        // Uses the same zoom as load, so a page comes out at 200 dpi by either way.
        return render(r, page, 200.0f / 72.0f, 200.0f / 72.0f, imgType, origin, image);
    }
    static LumoUInt open_writer(const char* path, writer* w) { return pdf::open_writer(path, w); }
    static LumoUInt add_page(writer w, LumoImage image, const LumoJpegSaveInfo* info) {
        return pdf::add_page(w, image, info);
    }
    static LumoUInt close_writer(writer w) { return pdf::close_writer(w); }
};

}  // namespace
}  // namespace qarn::imgfmt::pdf

namespace qarn::imgfmt {
// Built on the first call and shared by later ones. The adapter has only static functions, so it
// holds no state for a document.
const image_format& pdf_format() {
    static const document_format<pdf::pdf_document> format;
    return format;
}
}  // namespace qarn::imgfmt
