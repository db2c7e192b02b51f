/* The image-format library: detection, loading and saving of raster image files, the generic
 * reader and writer objects (multi-page for TIFF, PDF, OFD and GIF), and the JPEG decoder object
 * the scanner driver decodes device JPEG data with.
 *
 * Every call returns a result code: the base codes (0 success, 1 failure, 2 out of memory,
 * 3 invalid argument, 4 file cannot be opened or created, 5 size mismatch, 9 file not found) and
 * the library's own 11 (the file is not of this format) and 0x2001 (a format library failed).
 * Outputs come back through the pointers placed last.
 *
 * Per-format calls share one shape:
 *  - Check (path, flag): on recognition 1 is written to the flag and 0 returned; otherwise the
 *    flag is left untouched and the reason returned.
 *  - Load (path, load information or null, imgType, origin, image or null): a null image asks for
 *    the information alone and then imgType and origin must be 0; with an image imgType is 0 to
 *    6 (0: the format's natural type) and origin 0 to 2 (0: top-left). The caller destroys the
 *    image with LumoBase_DestroyImage.
 *  - Save (image, save information or null, path): a null record means the format's defaults.
 *    An existing file is replaced only once the new one is complete: a failed save leaves it as
 *    it was.
 * Resolutions convert as pixels per metre = DPI x 39.3700787 + 0.5 and DPI = pixels per metre /
 * 39.3700787 + 0.5, truncated. Paths use "/"; "\" is accepted as a separator too. */
#ifndef QARNIMGFMT_H
#define QARNIMGFMT_H

#include "QarnBase.h"

#ifdef __cplusplus
#define LUMOIMGFMT_API extern "C" __attribute__((visibility("default")))
#else
#define LUMOIMGFMT_API __attribute__((visibility("default")))
#endif

/* ---- Format types and the generic calls ---------------------------------------------------- */

typedef LumoUInt LumoImgFmtType;
enum {
    LUMO_IMGFMT_JPEG = 1, /* ".jpg", ".jpeg" */
    LUMO_IMGFMT_BMP = 2,  /* ".bmp", ".dib" */
    LUMO_IMGFMT_PNG = 3,  /* ".png" */
    LUMO_IMGFMT_TIFF = 4, /* ".tif", ".tiff"; several pages */
    LUMO_IMGFMT_PDF = 5,  /* ".pdf"; several pages */
    LUMO_IMGFMT_OFD = 6,  /* ".ofd"; several pages */
    LUMO_IMGFMT_GIF = 7,  /* ".gif"; several frames */
    LUMO_IMGFMT_PNM = 8,  /* ".pbm", ".pgm", ".ppm" */
    LUMO_IMGFMT_TGA = 9,  /* ".tga" */
    LUMO_IMGFMT_PCX = 10, /* ".pcx" */
    LUMO_IMGFMT_RAS = 11, /* ".ras" (Sun raster) */
    LUMO_IMGFMT_JP2 = 12  /* ".jp2" (JPEG 2000) */
};

typedef struct LumoImgFmtLoadInfo {
    LumoUInt width;
    LumoUInt height;
    LumoUInt bpp;  /* bits per pixel as the file stores them */
    LumoUInt xDpi; /* 0 when the file gives none */
    LumoUInt yDpi;
} LumoImgFmtLoadInfo;

typedef struct LumoImgFmtSaveInfo {
    LumoUInt jpegQuality;     /* 0 to 100: JPEG files, JPEG pages of PDF and OFD */
    LumoUInt tiffCompression; /* 1 none, 4 CCITT Group 4, 5 LZW, 7 JPEG */
    LumoUInt tiffJpegQuality; /* JPEG-compressed TIFF pages */
    float jp2Rate;            /* JPEG 2000 compression rate */
} LumoImgFmtSaveInfo;

typedef struct LumoImageReaderRecord* LumoImageReader;
typedef struct LumoImageWriterRecord* LumoImageWriter;

/* Type of the path's extension (text from the last "."): 3 without a ".", 1 for an unknown one. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_GetImgFmtTypeFromFileName(const char* path, LumoUInt* type);
/* Type by content, probing JPEG, BMP, PNG, TIFF, PDF, OFD, GIF, PNM, TGA, PCX, Sun raster and
 * JPEG 2000 in that order; when none recognises the file: 9 for a missing file, else 1. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_GetImgFmtType(const char* path, LumoUInt* type);
LUMOIMGFMT_API LumoUInt LumoImgFmt_IsMultiImgFmtType(LumoUInt type, LumoUInt* isMulti);
/* First page or frame; type 0 tries every format in the probe order. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_LoadImage(const char* path, LumoUInt type,
                                             LumoImgFmtLoadInfo* info, LumoUInt imgType,
                                             LumoUInt origin, LumoImage* image);
/* One image; type 0 takes the type from the path's extension. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_SaveImage(LumoImage image, LumoUInt type,
                                             const LumoImgFmtSaveInfo* info, const char* path);

LUMOIMGFMT_API LumoUInt LumoImgFmt_OpenImageReader(const char* path, LumoUInt type,
                                                   LumoImageReader* reader);
LUMOIMGFMT_API LumoUInt LumoImgFmt_GetImagePageCount(LumoImageReader reader, LumoUInt* count);
LUMOIMGFMT_API LumoUInt LumoImgFmt_LoadImageFromReader(LumoImageReader reader, LumoUInt page,
                                                       LumoImgFmtLoadInfo* info, LumoUInt imgType,
                                                       LumoUInt origin, LumoImage* image);
LUMOIMGFMT_API LumoUInt LumoImgFmt_CloseImageReader(LumoImageReader reader);

/* Single-image types write their one image at the first save and refuse a second one with 1;
 * multi-page types append a page per save and complete the file at close. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_OpenImageWriter(const char* path, LumoUInt type,
                                                   LumoImageWriter* writer);
LUMOIMGFMT_API LumoUInt LumoImgFmt_SaveImageToWriter(LumoImageWriter writer, LumoImage image,
                                                     const LumoImgFmtSaveInfo* info);
LUMOIMGFMT_API LumoUInt LumoImgFmt_CloseImageWriter(LumoImageWriter writer);

/* ---- BMP ------------------------------------------------------------------------------------ */

typedef struct LumoBmpLoadInfo {
    LumoUInt width;
    LumoUInt height;         /* absolute value of the header's height */
    unsigned short bitCount; /* 0 in the header is reported as 8 */
    LumoUInt compression;    /* 0 none, 1 RLE8, 2 RLE4, 3 bit fields */
    LumoUInt xPelsPerMeter;
    LumoUInt yPelsPerMeter;
} LumoBmpLoadInfo;

typedef struct LumoBmpSaveInfo {
    LumoUInt xPelsPerMeter;
    LumoUInt yPelsPerMeter;
} LumoBmpSaveInfo;

LUMOIMGFMT_API LumoUInt LumoImgFmt_CheckBmpFile(const char* path, LumoUInt* isBmp);
LUMOIMGFMT_API LumoUInt LumoImgFmt_LoadBmpImage(const char* path, LumoBmpLoadInfo* info,
                                                LumoUInt imgType, LumoUInt origin,
                                                LumoImage* image);
/* 1, 8, 24 or 32 bits per pixel by image type, 40-byte header, bottom-up rows. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_SaveBmpImage(LumoImage image, const LumoBmpSaveInfo* info,
                                                const char* path);

/* ---- JPEG ----------------------------------------------------------------------------------- */

typedef struct LumoJpegLoadInfo {
    LumoUInt width;
    LumoUInt height;
    LumoUInt components;       /* 1, 3, or 4 for CMYK */
    LumoUInt colorSpace;       /* 0 unknown, 1 gray, 2 RGB, 3 YCbCr, 4 CMYK, 5 YCCK */
    unsigned char densityUnit; /* 0 none, 1 dots per inch, 2 dots per centimetre */
    unsigned short xDensity;
    unsigned short yDensity;
} LumoJpegLoadInfo;

typedef struct LumoJpegSaveInfo {
    LumoUInt quality; /* 0 to 100 */
    unsigned char densityUnit;
    unsigned short xDensity;
    unsigned short yDensity;
} LumoJpegSaveInfo;

typedef struct LumoJpgDecoderRecord* LumoJpgDecoder;

LUMOIMGFMT_API LumoUInt LumoImgFmt_CheckJpegFile(const char* path, LumoUInt* isJpeg);
LUMOIMGFMT_API LumoUInt LumoImgFmt_LoadJpegImage(const char* path, LumoJpegLoadInfo* info,
                                                 LumoUInt imgType, LumoUInt origin,
                                                 LumoImage* image);
LUMOIMGFMT_API LumoUInt LumoImgFmt_LoadJpegImageFromBuffer(LumoBuffer buffer,
                                                           LumoJpegLoadInfo* info, LumoUInt imgType,
                                                           LumoUInt origin, LumoImage* image);
/* Binary and gray images become one-component JPEGs, the others three-component ones. Defaults:
 * quality 80, dots per inch, the image's DPI. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_SaveJpegImage(LumoImage image, const LumoJpegSaveInfo* info,
                                                 const char* path);
/* A new buffer holding exactly the JPEG file's bytes; free it with LumoBase_DestroyBuffer. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_SaveJpegImageToBuffer(LumoImage image,
                                                         const LumoJpegSaveInfo* info,
                                                         LumoBuffer* buffer);

/* The decoder object: one TurboJPEG decompressor, used by one thread at a time. A handle that
 * cannot be made comes back null with result 0. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_CreateJpgDecoder(LumoJpgDecoder* decoder);
LUMOIMGFMT_API LumoUInt LumoImgFmt_DestroyJpgDecoder(LumoJpgDecoder decoder);
/* Width, height, subsampling and colour space as TurboJPEG defines them. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_JpgDecoderHead(LumoJpgDecoder decoder, const unsigned char* data,
                                                  LumoUInt size, int* width, int* height,
                                                  int* subsampling, int* colorSpace);
/* Decodes into dst with TurboJPEG's pitch (0: packed rows), pixel format (0 RGB, 6 gray) and
 * flags. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_JpgDecode(LumoJpgDecoder decoder, const unsigned char* data,
                                             LumoUInt size, unsigned char* dst, int width,
                                             int pitch, int height, int pixelFormat, int flags);

/* ---- PNG and PNM ---------------------------------------------------------------------------- */

typedef struct LumoPngLoadInfo {
    LumoUInt width;
    LumoUInt height;
    unsigned char bitDepth;
    unsigned char colorType; /* 0 gray, 2 RGB, 3 palette, 4 gray with alpha, 6 RGBA */
    unsigned char channels;
    unsigned char filterType;
    unsigned char interlaceType;
    unsigned char compressionType;
    unsigned char pixelDepth;
    unsigned char physUnit; /* 0 unknown or no pHYs chunk, 1 metre */
    LumoUInt xPixelsPerUnit;
    LumoUInt yPixelsPerUnit;
} LumoPngLoadInfo;

typedef struct LumoPngSaveInfo {
    unsigned char physUnit; /* 1 = metre */
    LumoUInt xPixelsPerUnit;
    LumoUInt yPixelsPerUnit;
} LumoPngSaveInfo;

/* PNM sub-types: 1 "P1", 2 "P4" (bitmaps), 3 "P2", 4 "P5" (gray maps), 5 "P3", 6 "P6" (pixel
 * maps); odd numbers are the plain-text forms. */
typedef struct LumoPnmLoadInfo {
    LumoUInt width;
    LumoUInt height;
    LumoUInt subType;
} LumoPnmLoadInfo;

LUMOIMGFMT_API LumoUInt LumoImgFmt_CheckPngFile(const char* path, LumoUInt* isPng);
LUMOIMGFMT_API LumoUInt LumoImgFmt_LoadPngImage(const char* path, LumoPngLoadInfo* info,
                                                LumoUInt imgType, LumoUInt origin,
                                                LumoImage* image);
LUMOIMGFMT_API LumoUInt LumoImgFmt_SavePngImage(LumoImage image, const LumoPngSaveInfo* info,
                                                const char* path);

LUMOIMGFMT_API LumoUInt LumoImgFmt_CheckPnmFile(const char* path, LumoUInt* isPnm);
LUMOIMGFMT_API LumoUInt LumoImgFmt_LoadPnmImage(const char* path, LumoPnmLoadInfo* info,
                                                LumoUInt imgType, LumoUInt origin,
                                                LumoImage* image);
/* A null sub-type: from the image type, then from a ".pbm", ".pgm" or ".ppm" extension. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_SavePnmImage(LumoImage image, const LumoUInt* subType,
                                                const char* path);
/* 2, 4 or 6 for ".pbm", ".pgm", ".ppm"; 1 for another extension, 3 without one. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_GetPnmTypeFromFileName(const char* path, LumoUInt* subType);

/* ---- TIFF ----------------------------------------------------------------------------------- */

/* Both are one open TIFF file; either close call closes either. */
typedef struct LumoTiffFileRecord* LumoTiffReader;
typedef struct LumoTiffFileRecord* LumoTiffWriter;

typedef struct LumoTiffLoadInfo {
    LumoUInt width;
    LumoUInt height;
    unsigned short bitsPerSample;
    unsigned short samplesPerPixel;
    unsigned short compression;
    unsigned short resolutionUnit; /* 1 none, 2 inch, 3 centimetre */
    float xResolution;
    float yResolution;
} LumoTiffLoadInfo;

typedef struct LumoTiffSaveInfo {
    LumoUInt compression; /* 1 none, 4 CCITT Group 4, 5 LZW, 7 JPEG */
    LumoUInt jpegQuality;
    unsigned short resolutionUnit;
    float xResolution;
    float yResolution;
} LumoTiffSaveInfo;

LUMOIMGFMT_API LumoUInt LumoImgFmt_CheckTiffFile(const char* path, LumoUInt* isTiff);
LUMOIMGFMT_API LumoUInt LumoImgFmt_OpenTiffReader(const char* path, LumoTiffReader* reader);
LUMOIMGFMT_API LumoUInt LumoImgFmt_GetTiffPageCount(LumoTiffReader reader, LumoUInt* count);
LUMOIMGFMT_API LumoUInt LumoImgFmt_LoadImageFromTiffReader(LumoTiffReader reader, LumoUInt page,
                                                           LumoTiffLoadInfo* info, LumoUInt imgType,
                                                           LumoUInt origin, LumoImage* image);
LUMOIMGFMT_API LumoUInt LumoImgFmt_CloseTiffReader(LumoTiffReader reader);
LUMOIMGFMT_API LumoUInt LumoImgFmt_LoadTiffImage(const char* path, LumoTiffLoadInfo* info,
                                                 LumoUInt imgType, LumoUInt origin,
                                                 LumoImage* image);
/* The file is written beside the path and takes its place at close; an existing file stays
 * untouched until then. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_OpenTiffWriter(const char* path, LumoTiffWriter* writer);
LUMOIMGFMT_API LumoUInt LumoImgFmt_SaveImageToTiffWriter(LumoTiffWriter writer, LumoImage image,
                                                         const LumoTiffSaveInfo* info);
LUMOIMGFMT_API LumoUInt LumoImgFmt_CloseTiffWriter(LumoTiffWriter writer);
LUMOIMGFMT_API LumoUInt LumoImgFmt_SaveTiffImage(LumoImage image, const LumoTiffSaveInfo* info,
                                                 const char* path);

/* ---- GIF ------------------------------------------------------------------------------------ */

typedef struct LumoGifLoadInfo {
    LumoUInt width; /* logical screen */
    LumoUInt height;
    LumoUInt colorResolution;
    LumoUInt frameCount;
} LumoGifLoadInfo;

/* The writer's screen; 0 takes the first frame's width or height. */
typedef struct LumoGifSaveInfo {
    LumoUInt width;
    LumoUInt height;
} LumoGifSaveInfo;

typedef struct LumoGifReaderRecord* LumoGifReader;
typedef struct LumoGifWriterRecord* LumoGifWriter;

LUMOIMGFMT_API LumoUInt LumoImgFmt_CheckGifFile(const char* path, LumoUInt* isGif);
/* Frames are rendered one after another onto a canvas of the screen's size. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_OpenGifReader(const char* path, LumoGifLoadInfo* info,
                                                 LumoGifReader* reader);
LUMOIMGFMT_API LumoUInt LumoImgFmt_LoadImageFromGifReader(LumoGifReader reader, LumoUInt frame,
                                                          LumoUInt* delay, LumoUInt imgType,
                                                          LumoUInt origin, LumoImage* image);
/* The next frame, the first again after the last. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_RetrieveImageFromGifReader(LumoGifReader reader, LumoUInt* frame,
                                                              LumoUInt* delay, LumoUInt imgType,
                                                              LumoUInt origin, LumoImage* image);
LUMOIMGFMT_API LumoUInt LumoImgFmt_CloseGifReader(LumoGifReader reader);
LUMOIMGFMT_API LumoUInt LumoImgFmt_LoadGifImage(const char* path, LumoGifLoadInfo* info,
                                                LumoUInt* delay, LumoUInt imgType, LumoUInt origin,
                                                LumoImage* image);
/* Frames are centred on the screen over the background (0x00BBGGRR, -1 white), reduced to 256
 * colours and written, looping for ever, when the writer closes; an existing file stays
 * untouched until then. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_OpenGifWriter(const char* path, const LumoGifSaveInfo* info,
                                                 LumoGifWriter* writer);
LUMOIMGFMT_API LumoUInt LumoImgFmt_SaveImageToGifWriter(LumoGifWriter writer, LumoUInt delay,
                                                        LumoUInt background, LumoImage image);
LUMOIMGFMT_API LumoUInt LumoImgFmt_CloseGifWriter(LumoGifWriter writer);
LUMOIMGFMT_API LumoUInt LumoImgFmt_SaveGifImage(LumoImage image, const LumoGifSaveInfo* info,
                                                LumoUInt delay, LumoUInt background,
                                                const char* path);

/* ---- JPEG 2000 ------------------------------------------------------------------------------ */

typedef struct LumoJp2LoadInfo {
    LumoUInt width;
    LumoUInt height;
    LumoUInt components;
    LumoUInt xPelsPerMeter; /* always 0: the file's resolution is not read */
    LumoUInt yPelsPerMeter;
} LumoJp2LoadInfo;

typedef struct LumoJp2SaveInfo {
    float rate;             /* compression ratio of the one quality layer; default 10 */
    LumoUInt xPelsPerMeter; /* not stored */
    LumoUInt yPelsPerMeter;
} LumoJp2SaveInfo;

/* JP2 files only (a bare codestream is refused); sRGB, sYCC and gray. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_CheckJp2File(const char* path, LumoUInt* isJp2);
LUMOIMGFMT_API LumoUInt LumoImgFmt_LoadJp2Image(const char* path, LumoJp2LoadInfo* info,
                                                LumoUInt imgType, LumoUInt origin,
                                                LumoImage* image);
LUMOIMGFMT_API LumoUInt LumoImgFmt_SaveJp2Image(LumoImage image, const LumoJp2SaveInfo* info,
                                                const char* path);

/* ---- PDF and OFD ---------------------------------------------------------------------------- */

/* A page of a PDF or OFD reader: PDF pages in points at zoom 1 (rounded up) and 24 bits; OFD
 * pages as their JPEG image's pixels and components x 8. */
typedef struct LumoPdfPageInfo {
    LumoUInt width;
    LumoUInt height;
    LumoUInt bitsPerPixel;
} LumoPdfPageInfo;

typedef struct LumoPdfReaderRecord* LumoPdfReader;
typedef struct LumoPdfImageWriterRecord* LumoPdfImageWriter;

/* PDF files are read through the renderer plug-in libQarnImgFmtPdf.so beside this library:
 * without it (10) no file is a PDF. Files must begin with "%PDF" (else 11). */
LUMOIMGFMT_API LumoUInt LumoImgFmt_CheckPdfFile(const char* path, LumoUInt* isPdf);
LUMOIMGFMT_API LumoUInt LumoImgFmt_OpenPdfReader(const char* path, LumoPdfReader* reader);
LUMOIMGFMT_API LumoUInt LumoImgFmt_GetPdfPageCount(LumoPdfReader reader, LumoUInt* count);
LUMOIMGFMT_API LumoUInt LumoImgFmt_GetPdfPageInfo(LumoPdfReader reader, LumoUInt page,
                                                  LumoPdfPageInfo* info);
/* The page rendered at the zoom (DPI = zoom x 72 + 0.5); pages beyond the last give 0x2001. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_LoadImageFromPdfReader(LumoPdfReader reader, LumoUInt page,
                                                          float xZoom, float yZoom,
                                                          LumoUInt imgType, LumoUInt origin,
                                                          LumoImage* image);
LUMOIMGFMT_API LumoUInt LumoImgFmt_ClosePdfReader(LumoPdfReader reader);
/* Page 0 at 200 DPI. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_LoadPdfImage(const char* path, LumoPdfPageInfo* info,
                                                LumoUInt imgType, LumoUInt origin,
                                                LumoImage* image);
/* One JPEG image per page, the page as large as the image at its resolution; the file takes the
 * path's place when the writer closes. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_OpenPdfImageWriter(const char* path, LumoPdfImageWriter* writer);
LUMOIMGFMT_API LumoUInt LumoImgFmt_SaveJpegImageToPdfImageWriter(LumoPdfImageWriter writer,
                                                                 LumoImage image,
                                                                 const LumoJpegSaveInfo* info);
LUMOIMGFMT_API LumoUInt LumoImgFmt_ClosePdfImageWriter(LumoPdfImageWriter writer);
LUMOIMGFMT_API LumoUInt LumoImgFmt_SavePdfJpegImage(LumoImage image, const LumoJpegSaveInfo* info,
                                                    const char* path);

/* ---- OFD ------------------------------------------------------------------------------------ */

typedef struct LumoOfdReaderRecord* LumoOfdReader;
typedef struct LumoOfdImageWriterRecord* LumoOfdImageWriter;

/* OFD packages of one background JPEG image per page, in the layout the writer makes (parts
 * under "Doc_0"). Part names read from a package that leave it ("..", a leading "/") or exceed
 * 127 bytes are refused with 0x2001. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_OpenOfdImageWriter(const char* path, LumoOfdImageWriter* writer);
/* The page size follows the image's pixels and its resolution (or the record's density). */
LUMOIMGFMT_API LumoUInt LumoImgFmt_SaveJpegImageToOfdImageWriter(LumoOfdImageWriter writer,
                                                                 LumoImage image,
                                                                 const LumoJpegSaveInfo* info);
/* A recognised word of a page's text layer: UTF-8 text and its box in the page image's pixels,
 * left and top inclusive, right and bottom exclusive, counted from the top-left corner. */
typedef struct LumoOfdTextWord {
    const char* text;
    LumoUInt left, top, right, bottom;
} LumoOfdTextWord;
/* The page as LumoImgFmt_SaveJpegImageToOfdImageWriter adds it, with the words as an invisible
 * text layer over the image (one text object per word, sized to its box), so that the document
 * can be searched and its text selected. Words without text or box are left out. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_SaveJpegImageToOfdImageWriterWithText(
    LumoOfdImageWriter writer, LumoImage image, const LumoJpegSaveInfo* info,
    const LumoOfdTextWord* words, LumoUInt wordCount);
/* Writes the package (4 when it cannot be written). */
LUMOIMGFMT_API LumoUInt LumoImgFmt_CloseOfdImageWriter(LumoOfdImageWriter writer);
LUMOIMGFMT_API LumoUInt LumoImgFmt_SaveOfdJpegImage(LumoImage image, const LumoJpegSaveInfo* info,
                                                    const char* path);
LUMOIMGFMT_API LumoUInt LumoImgFmt_OpenOfdReader(const char* path, LumoOfdReader* reader);
LUMOIMGFMT_API LumoUInt LumoImgFmt_GetOfdPageCount(LumoOfdReader reader, LumoUInt* count);
LUMOIMGFMT_API LumoUInt LumoImgFmt_GetOfdPageInfo(LumoOfdReader reader, LumoUInt page,
                                                  LumoPdfPageInfo* info);
/* The zoom is accepted and not used: a page is its image. */
LUMOIMGFMT_API LumoUInt LumoImgFmt_LoadImageFromOfdReader(LumoOfdReader reader, LumoUInt page,
                                                          float xZoom, float yZoom,
                                                          LumoUInt imgType, LumoUInt origin,
                                                          LumoImage* image);
LUMOIMGFMT_API LumoUInt LumoImgFmt_CloseOfdReader(LumoOfdReader reader);
LUMOIMGFMT_API LumoUInt LumoImgFmt_LoadOfdImage(const char* path, LumoPdfPageInfo* info,
                                                LumoUInt imgType, LumoUInt origin,
                                                LumoImage* image);
LUMOIMGFMT_API LumoUInt LumoImgFmt_CheckOfdFile(const char* path, LumoUInt* isOfd);

#endif
