// The interface of the PDF renderer plug-in (libQarnImgFmtPdf.so beside the library), which the
// PDF reader loads at run time so that the library itself does not link the renderer. Plain C
// calls, each returning 0 or 0x2001 (the renderer failed).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QarnPdfDocument QarnPdfDocument;

/* A document of its own rendering context; path in UTF-8. */
typedef unsigned (*QarnPdfOpenFunc)(const char* path, QarnPdfDocument** document);
typedef unsigned (*QarnPdfPageCountFunc)(QarnPdfDocument* document, unsigned* count);
/* The right and bottom coordinates of a PDF page's bounds at zoom 1, in points. */
typedef unsigned (*QarnPdfPageBoundsFunc)(QarnPdfDocument* document, unsigned page, float* right,
                                          float* bottom);
/* The page rendered at the zoom into red, green, blue rows, top row first; the pixels stay
 * valid until QarnPdfFreeRendering. */
typedef unsigned (*QarnPdfRenderFunc)(QarnPdfDocument* document, unsigned page, float xZoom,
                                      float yZoom, unsigned char** samples, unsigned* width,
                                      unsigned* height, unsigned* stride, void** rendering);
typedef void (*QarnPdfFreeRenderingFunc)(QarnPdfDocument* document, void* rendering);
typedef void (*QarnPdfCloseFunc)(QarnPdfDocument* document);

#define QARN_PDF_PLUGIN_FILE "libQarnImgFmtPdf.so"

#ifdef __cplusplus
}
#endif
