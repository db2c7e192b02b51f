// Every exported LumoImgFmt_* call, each handed to the module that owns it.
#include "QarnImgFmt.h"
#include "bmp_codec.h"
#include "generic.h"
#include "gif_codec.h"
#include "jp2_codec.h"
#include "jpeg_codec.h"
#include "ofd_codec.h"
#include "pdf_codec.h"
#include "png_codec.h"
#include "pnm_codec.h"
#include "registry.h"
#include "tiff_codec.h"

using namespace qarn::imgfmt;

// ---- Format types and the generic calls ----

LumoUInt LumoImgFmt_GetImgFmtTypeFromFileName(const char* path, LumoUInt* type) {
    // The same lookup that generic::save and generic::open_writer use when they are given type 0.
    return type_from_file_name(path, type);
}
// Asks detect() for the format and writes *type only when that succeeds.
LumoUInt LumoImgFmt_GetImgFmtType(const char* path, LumoUInt* type) {
    return generic::get_type(path, type);
}
// No file is involved: the answer, 1 or 0, comes from the format's multi_page(). A type without a
// format gives LUMO_ERR_INVALID_ARG, not a 0 answer.
LumoUInt LumoImgFmt_IsMultiImgFmtType(LumoUInt type, LumoUInt* isMulti) {
    return generic::is_multi_type(type, isMulti);
}
// Type 0 tries the formats in turn, a type above kLastType is refused, and any other type goes to
// its one format. Of a multi-page file this gives the first page; the others need a reader.
LumoUInt LumoImgFmt_LoadImage(const char* path, LumoUInt type, LumoImgFmtLoadInfo* info,
                              LumoUInt imgType, LumoUInt origin, LumoImage* image) {
    return generic::load(path, type, info, imgType, origin, image);
}
// Type 0 takes the format from the file name, so a name that yields no type is refused as an
// invalid argument before anything is written.
LumoUInt LumoImgFmt_SaveImage(LumoImage image, LumoUInt type, const LumoImgFmtSaveInfo* info,
                              const char* path) {
    return generic::save(image, type, info, path);
}
// The handle keeps its own copy of the path, so the caller's string need not outlive this call.
// Given a single-image type, nothing is opened yet: a missing file is reported only by
// LumoImgFmt_LoadImageFromReader.
LumoUInt LumoImgFmt_OpenImageReader(const char* path, LumoUInt type, LumoImageReader* reader) {
    return generic::open_reader(path, type, reader);
}
// A single-image format gives 1 without a look at the file; a multi-page format is asked through
// its open page_reader.
LumoUInt LumoImgFmt_GetImagePageCount(LumoImageReader reader, LumoUInt* count) {
    return generic::page_count(reader, count);
}
// Pages count from 0, and a single-image format accepts page 0 alone. For such a format each call
// loads the file again from the stored path.
LumoUInt LumoImgFmt_LoadImageFromReader(LumoImageReader reader, LumoUInt page,
                                        LumoImgFmtLoadInfo* info, LumoUInt imgType, LumoUInt origin,
                                        LumoImage* image) {
    return generic::load_page(reader, page, info, imgType, origin, image);
}
// Deletes the record behind the handle and the page reader in it, so the handle must not be used
// afterwards.
LumoUInt LumoImgFmt_CloseImageReader(LumoImageReader reader) {
    return generic::close_reader(reader);
}
// Images go in through LumoImgFmt_SaveImageToWriter and LumoImgFmt_CloseImageWriter ends the work.
// For a single-image format this call writes nothing; the save does.
LumoUInt LumoImgFmt_OpenImageWriter(const char* path, LumoUInt type, LumoImageWriter* writer) {
    return generic::open_writer(path, type, writer);
}
// info comes with each image and not with the writer, so the pages of one file may be given
// different settings.
LumoUInt LumoImgFmt_SaveImageToWriter(LumoImageWriter writer, LumoImage image,
                                      const LumoImgFmtSaveInfo* info) {
    return generic::save_to_writer(writer, image, info);
}
// The result matters here, because a multi-page format completes its file in this call. The handle
// is freed even when the result is an error, so the call cannot be repeated.
LumoUInt LumoImgFmt_CloseImageWriter(LumoImageWriter writer) {
    return generic::close_writer(writer);
}

// ---- BMP ----

LumoUInt LumoImgFmt_CheckBmpFile(const char* path, LumoUInt* isBmp) {
    return bmp::check(path, isBmp);
}
// The typed calls of this and the following sections go round the registry and the generic
// records: the format is fixed by the function called, and info is the format's own record.
// Arguments are passed on unchecked and the module's result code is returned as it is.
LumoUInt LumoImgFmt_LoadBmpImage(const char* path, LumoBmpLoadInfo* info, LumoUInt imgType,
                                 LumoUInt origin, LumoImage* image) {
    return bmp::load(path, info, imgType, origin, image);
}
LumoUInt LumoImgFmt_SaveBmpImage(LumoImage image, const LumoBmpSaveInfo* info, const char* path) {
    return bmp::save(image, info, path);
}

// ---- JPEG ----

LumoUInt LumoImgFmt_CheckJpegFile(const char* path, LumoUInt* isJpeg) {
    return jpeg::check(path, isJpeg);
}
LumoUInt LumoImgFmt_LoadJpegImage(const char* path, LumoJpegLoadInfo* info, LumoUInt imgType,
                                  LumoUInt origin, LumoImage* image) {
    return jpeg::load(path, info, imgType, origin, image);
}
// Takes a LumoBuffer in place of the path; the other arguments match the file version, in the same
// order.
LumoUInt LumoImgFmt_LoadJpegImageFromBuffer(LumoBuffer buffer, LumoJpegLoadInfo* info,
                                            LumoUInt imgType, LumoUInt origin, LumoImage* image) {
    return jpeg::load_buffer(buffer, info, imgType, origin, image);
}
LumoUInt LumoImgFmt_SaveJpegImage(LumoImage image, const LumoJpegSaveInfo* info, const char* path) {
    return jpeg::save(image, info, path);
}
// buffer is an output, passed by address, and stands last, where the file version has its path.
LumoUInt LumoImgFmt_SaveJpegImageToBuffer(LumoImage image, const LumoJpegSaveInfo* info,
                                          LumoBuffer* buffer) {
    return jpeg::save_buffer(image, info, buffer);
}
// The decoder calls share the handle made here: head and decode take it as their first argument,
// and LumoImgFmt_DestroyJpgDecoder ends its life.
LumoUInt LumoImgFmt_CreateJpgDecoder(LumoJpgDecoder* decoder) {
    return jpeg::create_decoder(decoder);
}
LumoUInt LumoImgFmt_DestroyJpgDecoder(LumoJpgDecoder decoder) {
    return jpeg::destroy_decoder(decoder);
}
// Works on size bytes in memory, not on a file. Width and height come back as int, the type in
// which LumoImgFmt_JpgDecode takes them.
LumoUInt LumoImgFmt_JpgDecoderHead(LumoJpgDecoder decoder, const unsigned char* data, LumoUInt size,
                                   int* width, int* height, int* subsampling, int* colorSpace) {
    return jpeg::decoder_head(decoder, data, size, width, height, subsampling, colorSpace);
}
// dst is the caller's memory, and pitch stands between width and height. All three are int, as are
// pixelFormat and flags, so the compiler would not notice two of them swapped.
LumoUInt LumoImgFmt_JpgDecode(LumoJpgDecoder decoder, const unsigned char* data, LumoUInt size,
                              unsigned char* dst, int width, int pitch, int height, int pixelFormat,
                              int flags) {
    return jpeg::decode(decoder, data, size, dst, width, pitch, height, pixelFormat, flags);
}

// ---- PNG and PNM ----

LumoUInt LumoImgFmt_CheckPngFile(const char* path, LumoUInt* isPng) {
    return png::check(path, isPng);
}
LumoUInt LumoImgFmt_LoadPngImage(const char* path, LumoPngLoadInfo* info, LumoUInt imgType,
                                 LumoUInt origin, LumoImage* image) {
    return png::load(path, info, imgType, origin, image);
}
LumoUInt LumoImgFmt_SavePngImage(LumoImage image, const LumoPngSaveInfo* info, const char* path) {
    return png::save(image, info, path);
}
LumoUInt LumoImgFmt_CheckPnmFile(const char* path, LumoUInt* isPnm) {
    return pnm::check(path, isPnm);
}
LumoUInt LumoImgFmt_LoadPnmImage(const char* path, LumoPnmLoadInfo* info, LumoUInt imgType,
                                 LumoUInt origin, LumoImage* image) {
    return pnm::load(path, info, imgType, origin, image);
}
// PNM has no save record: a pointer to the subType stands where the other formats take theirs.
LumoUInt LumoImgFmt_SavePnmImage(LumoImage image, const LumoUInt* subType, const char* path) {
    return pnm::save(image, subType, path);
}
// Gives a PNM subType, the kind of value that LumoImgFmt_SavePnmImage takes by pointer, and not
// one of the format types of the generic calls.
LumoUInt LumoImgFmt_GetPnmTypeFromFileName(const char* path, LumoUInt* subType) {
    return pnm::type_from_file_name(path, subType);
}

// ---- TIFF ----

LumoUInt LumoImgFmt_CheckTiffFile(const char* path, LumoUInt* isTiff) {
    return tiff::check(path, isTiff);
}
// A LumoTiffReader belongs to the TIFF calls alone. The generic LumoImageReader points to a record
// of path, format and page reader, so neither handle can stand in for the other.
LumoUInt LumoImgFmt_OpenTiffReader(const char* path, LumoTiffReader* reader) {
    return tiff::open_reader(path, reader);
}
LumoUInt LumoImgFmt_GetTiffPageCount(LumoTiffReader reader, LumoUInt* count) {
    return tiff::page_count(reader, count);
}
// info comes with each page load, since the pages of one TIFF file may differ in size and depth.
LumoUInt LumoImgFmt_LoadImageFromTiffReader(LumoTiffReader reader, LumoUInt page,
                                            LumoTiffLoadInfo* info, LumoUInt imgType,
                                            LumoUInt origin, LumoImage* image) {
    return tiff::load_page(reader, page, info, imgType, origin, image);
}
// Readers and writers both end in tiff::close, where the GIF, PDF and OFD modules have separate
// close_reader and close_writer functions.
LumoUInt LumoImgFmt_CloseTiffReader(LumoTiffReader reader) { return tiff::close(reader); }
LumoUInt LumoImgFmt_LoadTiffImage(const char* path, LumoTiffLoadInfo* info, LumoUInt imgType,
                                  LumoUInt origin, LumoImage* image) {
    return tiff::load(path, info, imgType, origin, image);
}
LumoUInt LumoImgFmt_OpenTiffWriter(const char* path, LumoTiffWriter* writer) {
    return tiff::open_writer(path, writer);
}
// info belongs to the page and not to the file, so each page added may have its own settings.
LumoUInt LumoImgFmt_SaveImageToTiffWriter(LumoTiffWriter writer, LumoImage image,
                                          const LumoTiffSaveInfo* info) {
    return tiff::add_page(writer, image, info);
}
LumoUInt LumoImgFmt_CloseTiffWriter(LumoTiffWriter writer) { return tiff::close(writer); }
LumoUInt LumoImgFmt_SaveTiffImage(LumoImage image, const LumoTiffSaveInfo* info, const char* path) {
    return tiff::save(image, info, path);
}

// ---- GIF ----

LumoUInt LumoImgFmt_CheckGifFile(const char* path, LumoUInt* isGif) {
    return gif::check(path, isGif);
}
// Unlike with the TIFF reader, info is asked for at opening and not with each image; the frame
// calls have only the delay to report.
LumoUInt LumoImgFmt_OpenGifReader(const char* path, LumoGifLoadInfo* info, LumoGifReader* reader) {
    return gif::open_reader(path, info, reader);
}
LumoUInt LumoImgFmt_LoadImageFromGifReader(LumoGifReader reader, LumoUInt frame, LumoUInt* delay,
                                           LumoUInt imgType, LumoUInt origin, LumoImage* image) {
    return gif::load_frame(reader, frame, delay, imgType, origin, image);
}
// frame is passed by address, unlike in the call above, so the module can write a frame number
// back. The work goes to next_frame, not to load_frame.
LumoUInt LumoImgFmt_RetrieveImageFromGifReader(LumoGifReader reader, LumoUInt* frame,
                                               LumoUInt* delay, LumoUInt imgType, LumoUInt origin,
                                               LumoImage* image) {
    return gif::next_frame(reader, frame, delay, imgType, origin, image);
}
LumoUInt LumoImgFmt_CloseGifReader(LumoGifReader reader) { return gif::close_reader(reader); }
LumoUInt LumoImgFmt_LoadGifImage(const char* path, LumoGifLoadInfo* info, LumoUInt* delay,
                                 LumoUInt imgType, LumoUInt origin, LumoImage* image) {
    return gif::load(path, info, delay, imgType, origin, image);
}
// info is given once, at opening; delay and background follow with each frame.
LumoUInt LumoImgFmt_OpenGifWriter(const char* path, const LumoGifSaveInfo* info,
                                  LumoGifWriter* writer) {
    return gif::open_writer(path, info, writer);
}
// The image comes last here, unlike in the other writer calls. delay and background are both
// LumoUInt, so a swap of the two would compile.
LumoUInt LumoImgFmt_SaveImageToGifWriter(LumoGifWriter writer, LumoUInt delay, LumoUInt background,
                                         LumoImage image) {
    return gif::add_frame(writer, delay, background, image);
}
LumoUInt LumoImgFmt_CloseGifWriter(LumoGifWriter writer) { return gif::close_writer(writer); }
// Takes in one call what the writer spreads over two: info from the opening, delay and background
// from the frame.
LumoUInt LumoImgFmt_SaveGifImage(LumoImage image, const LumoGifSaveInfo* info, LumoUInt delay,
                                 LumoUInt background, const char* path) {
    return gif::save(image, info, delay, background, path);
}

// ---- JPEG 2000 ----

LumoUInt LumoImgFmt_CheckJp2File(const char* path, LumoUInt* isJp2) {
    return jp2::check(path, isJp2);
}
// JPEG 2000 has one-call loads and saves only, so there is no handle to keep or close.
LumoUInt LumoImgFmt_LoadJp2Image(const char* path, LumoJp2LoadInfo* info, LumoUInt imgType,
                                 LumoUInt origin, LumoImage* image) {
    return jp2::load(path, info, imgType, origin, image);
}
LumoUInt LumoImgFmt_SaveJp2Image(LumoImage image, const LumoJp2SaveInfo* info, const char* path) {
    return jp2::save(image, info, path);
}

// ---- PDF ----

LumoUInt LumoImgFmt_CheckPdfFile(const char* path, LumoUInt* isPdf) {
    return pdf::check(path, isPdf);
}
LumoUInt LumoImgFmt_OpenPdfReader(const char* path, LumoPdfReader* reader) {
    return pdf::open_reader(path, reader);
}
LumoUInt LumoImgFmt_GetPdfPageCount(LumoPdfReader reader, LumoUInt* count) {
    return pdf::page_count(reader, count);
}
// The way to a page's record on an open reader: LumoImgFmt_LoadImageFromPdfReader has no info
// argument.
LumoUInt LumoImgFmt_GetPdfPageInfo(LumoPdfReader reader, LumoUInt page, LumoPdfPageInfo* info) {
    return pdf::page_info(reader, page, info);
}
// Goes to pdf::render with a separate zoom for each axis. The generic reader call has no zoom
// arguments, so a caller who needs a scale has to use this one.
LumoUInt LumoImgFmt_LoadImageFromPdfReader(LumoPdfReader reader, LumoUInt page, float xZoom,
                                           float yZoom, LumoUInt imgType, LumoUInt origin,
                                           LumoImage* image) {
    return pdf::render(reader, page, xZoom, yZoom, imgType, origin, image);
}
LumoUInt LumoImgFmt_ClosePdfReader(LumoPdfReader reader) { return pdf::close_reader(reader); }
LumoUInt LumoImgFmt_LoadPdfImage(const char* path, LumoPdfPageInfo* info, LumoUInt imgType,
                                 LumoUInt origin, LumoImage* image) {
    return pdf::load(path, info, imgType, origin, image);
}
LumoUInt LumoImgFmt_OpenPdfImageWriter(const char* path, LumoPdfImageWriter* writer) {
    return pdf::open_writer(path, writer);
}
// The resolution in info is the caller's to set here. The generic writer fills it from the image's
// DPI through page_jpeg_record, so one image can get different values on the two routes.
LumoUInt LumoImgFmt_SaveJpegImageToPdfImageWriter(LumoPdfImageWriter writer, LumoImage image,
                                                  const LumoJpegSaveInfo* info) {
    return pdf::add_page(writer, image, info);
}
LumoUInt LumoImgFmt_ClosePdfImageWriter(LumoPdfImageWriter writer) {
    return pdf::close_writer(writer);
}
LumoUInt LumoImgFmt_SavePdfJpegImage(LumoImage image, const LumoJpegSaveInfo* info,
                                     const char* path) {
    return pdf::save(image, info, path);
}

// ---- OFD ----

LumoUInt LumoImgFmt_OpenOfdImageWriter(const char* path, LumoOfdImageWriter* writer) {
    return ofd::open_writer(path, writer);
}
LumoUInt LumoImgFmt_SaveJpegImageToOfdImageWriter(LumoOfdImageWriter writer, LumoImage image,
                                                  const LumoJpegSaveInfo* info) {
    return ofd::add_page(writer, image, info);
}
// The same add_page as in the call above with two more arguments, the words and their number;
// wordCount has to match the array, whose length a pointer does not carry.
LumoUInt LumoImgFmt_SaveJpegImageToOfdImageWriterWithText(LumoOfdImageWriter writer,
                                                          LumoImage image,
                                                          const LumoJpegSaveInfo* info,
                                                          const LumoOfdTextWord* words,
                                                          LumoUInt wordCount) {
    return ofd::add_page(writer, image, info, words, wordCount);
}
LumoUInt LumoImgFmt_CloseOfdImageWriter(LumoOfdImageWriter writer) {
    return ofd::close_writer(writer);
}
LumoUInt LumoImgFmt_SaveOfdJpegImage(LumoImage image, const LumoJpegSaveInfo* info,
                                     const char* path) {
    return ofd::save(image, info, path);
}
LumoUInt LumoImgFmt_OpenOfdReader(const char* path, LumoOfdReader* reader) {
    return ofd::open_reader(path, reader);
}
LumoUInt LumoImgFmt_GetOfdPageCount(LumoOfdReader reader, LumoUInt* count) {
    return ofd::page_count(reader, count);
}
// OFD pages are described by the same LumoPdfPageInfo as PDF pages, which lets document_format
// convert the records of both with the same code.
LumoUInt LumoImgFmt_GetOfdPageInfo(LumoOfdReader reader, LumoUInt page, LumoPdfPageInfo* info) {
    return ofd::page_info(reader, page, info);
}
// The two floats stand where the PDF call has its zoom factors. They are unnamed and not passed
// on, so 2.0 gives the same image as 1.0.
LumoUInt LumoImgFmt_LoadImageFromOfdReader(LumoOfdReader reader, LumoUInt page, float, float,
                                           LumoUInt imgType, LumoUInt origin, LumoImage* image) {
    return ofd::load_page(reader, page, imgType, origin, image);
}
LumoUInt LumoImgFmt_CloseOfdReader(LumoOfdReader reader) { return ofd::close_reader(reader); }
LumoUInt LumoImgFmt_LoadOfdImage(const char* path, LumoPdfPageInfo* info, LumoUInt imgType,
                                 LumoUInt origin, LumoImage* image) {
    return ofd::load(path, info, imgType, origin, image);
}
LumoUInt LumoImgFmt_CheckOfdFile(const char* path, LumoUInt* isOfd) {
    return ofd::check(path, isOfd);
}
