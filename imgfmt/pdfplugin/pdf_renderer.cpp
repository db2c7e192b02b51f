// The PDF renderer plug-in over MuPDF: one context per document, the renderer's own messages
// kept quiet, every MuPDF call inside its try block.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cmath>
#include <new>

#include "pdf_plugin.h"

// Opens a document into a heap-allocated handle, then counts its pages, measures one page or
// renders one to RGB samples through that handle. Results travel through out-parameters, and the
// return value is 0 or one failure code. A rendering keeps its pixmap alive until it is freed, so
// renderings go back before the handle is closed.
#define QARN_PDF_EXPORT extern "C" __attribute__((visibility("default")))

struct QarnPdfDocument {
    fz_context* context = nullptr;
    fz_document* document = nullptr;
};

namespace {

constexpr unsigned kFailed = 0x2001;
// 2^28 bytes, 256 MiB: the ceiling for MuPDF's store of cached resources in one context.
constexpr size_t kStoreLimit = size_t(1) << 28;

void quiet(void*, const char*) {}

}  // namespace

QARN_PDF_EXPORT unsigned QarnPdfOpen(const char* path, QarnPdfDocument** out) {
    auto* doc = new (std::nothrow) QarnPdfDocument;
    if (!doc) return kFailed;
    // No lock callbacks are passed, so one handle must not be used from two threads at once.
    doc->context = fz_new_context(nullptr, nullptr, kStoreLimit);
    if (!doc->context) {
        delete doc;
        return kFailed;
    }
    fz_set_error_callback(doc->context, quiet, nullptr);
    fz_set_warning_callback(doc->context, quiet, nullptr);
    unsigned rc = 0;
    // fz_try is built on setjmp; without fz_var a local changed inside the block could hold a
    // stale value after an error.
    fz_var(rc);
    fz_try(doc->context) {
        fz_register_document_handlers(doc->context);
        doc->document = fz_open_document(doc->context, path);
    }
    fz_catch(doc->context) { rc = kFailed; }
    if (rc) {
        fz_drop_context(doc->context);
        delete doc;
        return rc;
    }
    *out = doc;
    return 0;
}

QARN_PDF_EXPORT unsigned QarnPdfPageCount(QarnPdfDocument* doc, unsigned* count) {
    unsigned rc = 0;
    int pages = 0;
    fz_var(rc);
    fz_var(pages);
    fz_try(doc->context) { pages = fz_count_pages(doc->context, doc->document); }
    fz_catch(doc->context) { rc = kFailed; }
    // The caller's count is written only on success.
    if (!rc) *count = pages < 0 ? 0u : unsigned(pages);
    return rc;
}

QARN_PDF_EXPORT unsigned QarnPdfPageBounds(QarnPdfDocument* doc, unsigned page, float* right,
                                           float* bottom) {
    // Starts as failure because a page that is not a PDF page gives a null pdfPage without raising
    // an error.
    unsigned rc = kFailed;
    fz_page* loaded = nullptr;
    fz_var(loaded);
    fz_var(rc);
    fz_try(doc->context) {
        loaded = fz_load_page(doc->context, doc->document, int(page));
        pdf_page* pdfPage = pdf_page_from_fz_page(doc->context, loaded);
        if (pdfPage) {
            fz_rect bounds = pdf_bound_page(doc->context, pdfPage);
            *right = bounds.x1;
            *bottom = bounds.y1;
            rc = 0;
        }
    }
    // Runs on both paths; loaded is still null when loading itself failed, which fz_drop_page
    // accepts.
    fz_always(doc->context) { fz_drop_page(doc->context, loaded); }
    fz_catch(doc->context) { rc = kFailed; }
    return rc;
}

QARN_PDF_EXPORT unsigned QarnPdfRender(QarnPdfDocument* doc, unsigned page, float xZoom,
                                       float yZoom, unsigned char** samples, unsigned* width,
                                       unsigned* height, unsigned* stride, void** rendering) {
    unsigned rc = 0;
    fz_pixmap* pixmap = nullptr;
    fz_var(pixmap);
    fz_var(rc);
    fz_try(doc->context) {
        pixmap =
            fz_new_pixmap_from_page_number(doc->context, doc->document, int(page),
                                           fz_scale(xZoom, yZoom), fz_device_rgb(doc->context), 0);
    }
    fz_catch(doc->context) { rc = kFailed; }
    // Returning here, outside the try block, leaves MuPDF's exception stack balanced.
    if (rc) return rc;
    // Callers get exactly three bytes per pixel, red, green and blue without alpha.
    if (fz_pixmap_components(doc->context, pixmap) != 3) {
        fz_drop_pixmap(doc->context, pixmap);
        return kFailed;
    }
    *samples = fz_pixmap_samples(doc->context, pixmap);
    *width = unsigned(fz_pixmap_width(doc->context, pixmap));
    *height = unsigned(fz_pixmap_height(doc->context, pixmap));
    *stride = unsigned(fz_pixmap_stride(doc->context, pixmap));
    *rendering = pixmap;
    return 0;
}

// Releases the pixmap that owns the samples, so the samples pointer dies with it.
QARN_PDF_EXPORT void QarnPdfFreeRendering(QarnPdfDocument* doc, void* rendering) {
    fz_drop_pixmap(doc->context, static_cast<fz_pixmap*>(rendering));
}

// The document goes before the context that its release needs. Null is accepted.
QARN_PDF_EXPORT void QarnPdfClose(QarnPdfDocument* doc) {
    if (!doc) return;
    fz_drop_document(doc->context, doc->document);
    fz_drop_context(doc->context);
    delete doc;
}
