// TIFF files through libtiff. A written file goes under a temporary name beside its path and
// replaces the file there only when it is complete.
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common.h"
#include "file_io.h"
#include "format.h"
#include "tiff_codec.h"

// One open TIFF file, for reading or for writing.
struct LumoTiffFileRecord {
    // Set by open_tiff and closed by finish. The record has no destructor that closes it, so once
    // opening has succeeded the record must end in finish and not in a plain delete.
    TIFF* tif = nullptr;
    // Writers only.
    std::unique_ptr<qarn::imgfmt::replacing_file> output;
    // Errors and warnings libtiff reported on this file, and how many of them went to the log.
    unsigned errors = 0;
    // While a page is read a new warning counts as damage; for a writer only errors keep the file
    // from being committed.
    unsigned warnings = 0;
    unsigned logged = 0;
    // The page libtiff's directory stands at, -1 when unknown.
    long directory = -1;
    // Readers only.
    uint64_t fileSize = 0;
};

namespace qarn::imgfmt::tiff {
namespace {

// A forged file can claim any page size in a few bytes. No codec for samples of more than one
// bit expands a byte of the file into more than about 1400 decoded bytes (LZW; deflate 1032,
// JPEG less), which with the RGBA page the reader decodes into is at most 32768 bytes of work
// per byte of file; smaller pages are always tried. libtiff's own allocations get the same
// bound.
constexpr uint64_t kFreeWorkBytes = uint64_t(16) << 20;
constexpr uint64_t kWorkPerFileByte = 32768;
// A 1000-byte file gets 16,777,216 + 32,768,000 = 49,545,216 bytes.
uint64_t work_budget(uint64_t fileSize) { return kFreeWorkBytes + kWorkPerFileByte * fileSize; }

// Samples per pixel and bits per sample a page may have: colour with alpha and a few extra
// channels, 16 bits at most.
constexpr uint16_t kMaxSamples = 8;
constexpr unsigned kMaxBitsPerPixel = 64;
// Four samples of 16 bits make 64 and pass, five make 80 and fail. Depths such as 12 or 32 are
// refused whatever the sample count.
bool samples_acceptable(uint16_t bits, uint16_t samples) {
    bool bitsKnown = bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
    return bitsKnown && samples >= 1 && samples <= kMaxSamples &&
           unsigned(bits) * samples <= kMaxBitsPerPixel;
}

// A damaged file can draw a message for every strip: the first few tell what is wrong.
constexpr unsigned kMaxLoggedPerFile = 16;

void log_libtiff(LumoTiffFileRecord* record, const char* what, const char* module,
                 const char* format, va_list args) {
    // The counter also rises for messages that are dropped, so it tells how many arrived. The
    // first 16 are written.
    if (record->logged++ >= kMaxLoggedPerFile) return;
    char text[1024];
    // A longer message is cut at 1023 characters.
    std::vsnprintf(text, sizeof text, format, args);
    log_warning("libtiff %s: %s: %s", what, module ? module : "", text);
}

// libtiff's messages go to our log, never to standard error, and are counted on the file.
int on_error(TIFF*, void* user, const char* module, const char* format, va_list args) {
    // user is the record that open_tiff registered along with this handler.
    auto* record = static_cast<LumoTiffFileRecord*>(user);
    ++record->errors;
    log_libtiff(record, "error", module, format, args);
    // A nonzero result tells libtiff the message is dealt with, so its global handler, which by
    // default prints to standard error, is not called as well.
    return 1;
}
int on_warning(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* record = static_cast<LumoTiffFileRecord*>(user);
    ++record->warnings;
    log_libtiff(record, "warning", module, format, args);
    return 1;
}

// Opens with the record's message counters: by path for reading, on a descriptor for writing.
bool open_tiff(LumoTiffFileRecord* record, const std::string& path, int fd, const char* mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return false;
    // The handlers are in place before the file is opened, so messages from reading the first
    // directory are counted too. libtiff keeps the record's address, so the record must not move
    // while the file is open.
    TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, record);
    TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, record);
    if (fd < 0) {
        // Needs fileSize to be set already. The 4 GiB ceiling takes over at a file size of 130,560
        // bytes, where 16 MiB + 32768 * size reaches 2^32.
        uint64_t limit = std::min<uint64_t>(work_budget(record->fileSize), uint64_t(1) << 32);
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(limit));
    }
    // With a descriptor, the path only names the file in libtiff's messages.
    record->tif = fd >= 0 ? TIFFFdOpenExt(fd, path.c_str(), mode, options)
                          : TIFFOpenExt(path.c_str(), mode, options);
    // libtiff has copied what it needs by now, so the options can go whether or not the open
    // succeeded.
    TIFFOpenOptionsFree(options);
    return record->tif != nullptr;
}

// out is set only on success. A missing path or a directory gives LUMO_ERR_NOT_FOUND; a file
// libtiff won't open gives LUMO_ERR_NOT_THIS_FORMAT.
LumoUInt open_for_read(const char* path, std::unique_ptr<LumoTiffFileRecord>* out) {
    std::string native = native_path(path);
    struct stat st;
    if (::stat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return LUMO_ERR_NOT_FOUND;
    auto record = std::make_unique<LumoTiffFileRecord>();
    // Stored before open_tiff, which derives the allocation limit from it; read_rgba uses it again
    // for its work budget.
    record->fileSize = uint64_t(st.st_size);
    if (!open_tiff(record.get(), native, -1, "r")) return LUMO_ERR_NOT_THIS_FORMAT;
    // Opening for reading has already loaded the first directory, so select_page has nothing to do
    // for page 0.
    record->directory = 0;
    *out = std::move(record);
    return LUMO_OK;
}

// Moves to the page: the next one is read from where libtiff stands, so that reading every page
// of a long file in turn does not walk the chain of directories from the start each time.
bool select_page(LumoTiffFileRecord* record, LumoUInt page) {
    if (record->directory == long(page)) return true;
    // Going from page 2 to 3 reads one directory; going from 2 back to 0 uses TIFFSetDirectory.
    // The test for >= 0 matters after a failure: with -1 stored, page 0 would otherwise look like
    // the next page.
    bool ok = record->directory >= 0 && long(page) == record->directory + 1
                  ? TIFFReadDirectory(record->tif) == 1
                  : TIFFSetDirectory(record->tif, tdir_t(page)) == 1;
    // After a failed move libtiff's position is not known, so -1 makes the next call position
    // absolutely.
    record->directory = ok ? long(page) : -1;
    return ok;
}

// Unassociated alpha keeps its colours: libtiff's RGBA reader would premultiply them.
uint32_t pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    // Red goes into the lowest byte, as in libtiff's own raster: pack(1, 2, 3, 4) is 0x04030201.
    // On a little-endian machine the bytes lie in memory as R, G, B, A, the layout read_rgba
    // declares for the raster.
    return r | g << 8 | b << 16 | a << 24;
}
// Rounds to nearest: 128 gives 0, 129 gives 1, 32768 gives 128 and 65535 gives 255. The largest
// intermediate value fits 32 bits.
uint32_t to8(uint16_t v) { return (uint32_t(v) * 255 + 32767) / 65535; }

// The signature is the one libtiff calls for interleaved samples. h and w are the block's size;
// the skews lead from the end of one row to the start of the next, and toskew may be negative when
// the raster is filled bottom up.
void put_unassociated_contig8(TIFFRGBAImage* img, uint32_t* cp, uint32_t, uint32_t, uint32_t w,
                              uint32_t h, int32_t fromskew, int32_t toskew, unsigned char* pp) {
    const int spp = img->samplesperpixel;
    // fromskew counts pixels, so it is multiplied by the samples per pixel. Samples after the
    // fourth are stepped over.
    for (; h > 0; --h, cp += toskew, pp += fromskew * spp)
        for (uint32_t x = 0; x < w; ++x, pp += spp) *cp++ = pack(pp[0], pp[1], pp[2], pp[3]);
}

void put_unassociated_contig16(TIFFRGBAImage* img, uint32_t* cp, uint32_t, uint32_t, uint32_t w,
                               uint32_t h, int32_t fromskew, int32_t toskew, unsigned char* bytes) {
    const int spp = img->samplesperpixel;
    // With a 16-bit pointer the steps and skews count samples, as in the 8-bit version. libtiff
    // has already brought the samples into the machine's byte order.
    const uint16_t* pp = reinterpret_cast<const uint16_t*>(bytes);
    for (; h > 0; --h, cp += toskew, pp += fromskew * spp)
        for (uint32_t x = 0; x < w; ++x, pp += spp)
            *cp++ = pack(to8(pp[0]), to8(pp[1]), to8(pp[2]), to8(pp[3]));
}

// Here each channel has its own plane with one sample per pixel, so fromskew applies to each
// pointer unmultiplied.
void put_unassociated_separate8(TIFFRGBAImage*, uint32_t* cp, uint32_t, uint32_t, uint32_t w,
                                uint32_t h, int32_t fromskew, int32_t toskew, unsigned char* r,
                                unsigned char* g, unsigned char* b, unsigned char* a) {
    for (; h > 0; --h, cp += toskew, r += fromskew, g += fromskew, b += fromskew, a += fromskew)
        for (uint32_t x = 0; x < w; ++x) *cp++ = pack(*r++, *g++, *b++, *a++);
}

void put_unassociated_separate16(TIFFRGBAImage*, uint32_t* cp, uint32_t, uint32_t, uint32_t w,
                                 uint32_t h, int32_t fromskew, int32_t toskew, unsigned char* r8,
                                 unsigned char* g8, unsigned char* b8, unsigned char* a8) {
    // The planes arrive as byte pointers; they are converted first so that ++ and fromskew move by
    // whole 16-bit samples.
    auto* r = reinterpret_cast<const uint16_t*>(r8);
    auto* g = reinterpret_cast<const uint16_t*>(g8);
    auto* b = reinterpret_cast<const uint16_t*>(b8);
    auto* a = reinterpret_cast<const uint16_t*>(a8);
    for (; h > 0; --h, cp += toskew, r += fromskew, g += fromskew, b += fromskew, a += fromskew)
        for (uint32_t x = 0; x < w; ++x) *cp++ = pack(to8(*r++), to8(*g++), to8(*b++), to8(*a++));
}

// Must run between TIFFRGBAImageBegin, which chooses the put routine, and TIFFRGBAImageGet, which
// calls it. Pages with associated alpha, another photometric or another depth keep libtiff's
// choice.
void keep_unassociated_alpha(TIFFRGBAImage* img) {
    if (img->alpha != EXTRASAMPLE_UNASSALPHA || img->photometric != PHOTOMETRIC_RGB ||
        img->samplesperpixel < 4)
        return;
    if (img->bitspersample == 8) {
        if (img->isContig)
            img->put.contig = put_unassociated_contig8;
        else
            img->put.separate = put_unassociated_separate8;
    } else if (img->bitspersample == 16) {
        if (img->isContig)
            img->put.contig = put_unassociated_contig16;
        else
            img->put.separate = put_unassociated_separate16;
    }
}

// Used when the caller names no type. One sample of 2, 4, 8 or 16 bits gives gray; two, three or
// more than four samples give RGB.
LumoUInt natural_type(uint16_t bits, uint16_t samples) {
    if (samples == 4) return LUMO_IMAGE_RGBA;
    if (samples == 1) return bits == 1 ? LUMO_IMAGE_BINARY : LUMO_IMAGE_GRAY;
    return LUMO_IMAGE_RGB;
}

// Rounds to whole dots per inch: 118.11 per centimetre / 0.3937 is 299.999 and gives 300. With
// another unit the image's resolution is left alone.
void set_resolution(LumoImage image, const LumoTiffLoadInfo& li) {
    if (li.resolutionUnit == RESUNIT_INCH) {
        LumoBase_SetImageDpi(image, LumoUInt(li.xResolution + 0.5f),
                             LumoUInt(li.yResolution + 0.5f));
    } else if (li.resolutionUnit == RESUNIT_CENTIMETER) {
        LumoBase_SetImageDpi(image, LumoUInt(double(li.xResolution) / 0.393700787402 + 0.5),
                             LumoUInt(double(li.yResolution) / 0.393700787402 + 0.5));
    }
}

// TIFF stores red first, so blue-first images are reordered when add_page clones them; other types
// pass through.
LumoUInt tiff_ready_type(LumoUInt type) {
    if (type == LUMO_IMAGE_BGR) return LUMO_IMAGE_RGB;
    if (type == LUMO_IMAGE_BGRA) return LUMO_IMAGE_RGBA;
    return type;
}

// Ends the file: a writer's file replaces its path only when everything was written.
LumoUInt finish(LumoTiffFileRecord* record, bool keep) {
    LumoUInt rc = LUMO_OK;
    if (record->output) {
        // The order matters. Flushing comes before the error count is read, so that errors raised
        // by the flush are included, and fsync needs the descriptor that TIFFClose is about to
        // close. One error since the file was opened is enough to prevent the commit.
        bool ok = keep && TIFFFlush(record->tif) == 1 && record->errors == 0 &&
                  ::fsync(TIFFFileno(record->tif)) == 0;
        TIFFClose(record->tif);
        // TIFFClose has closed the descriptor that output lent to libtiff, so output is told
        // before it commits or is destroyed.
        record->output->descriptor_closed();
        if (ok)
            rc = record->output->commit();
        else
            rc = LUMO_ERR_FILE_ACCESS;
        record->output.reset();
    } else {
        TIFFClose(record->tif);
    }
    // The record is gone whatever the result, so callers must not use the handle again, even after
    // an error.
    delete record;
    return rc;
}

}  // namespace

// isTiff is written only when the file opens; otherwise the return code carries the answer.
LumoUInt check(const char* path, LumoUInt* isTiff) {
    if (!path || !isTiff) return LUMO_ERR_INVALID_ARG;
    std::unique_ptr<LumoTiffFileRecord> record;
    if (LumoUInt rc = open_for_read(path, &record)) return rc;
    *isTiff = 1;
    finish(record.release(), false);
    return LUMO_OK;
}

// On success the caller owns the handle and gives it back through close.
LumoUInt open_reader(const char* path, LumoTiffReader* reader) {
    if (!path || !reader) return LUMO_ERR_INVALID_ARG;
    std::unique_ptr<LumoTiffFileRecord> record;
    if (LumoUInt rc = open_for_read(path, &record)) return rc;
    *reader = record.release();
    return LUMO_OK;
}

LumoUInt page_count(LumoTiffReader reader, LumoUInt* count) {
    if (!reader || !count) return LUMO_ERR_INVALID_ARG;
    // Counting walks the chain of directories but leaves the current one in place, so
    // record->directory stays true. The result is capped at 65535, which keeps counted page
    // numbers within what load_page accepts.
    tdir_t n = TIFFNumberOfDirectories(reader->tif);
    *count = n > 65535 ? 65535 : LumoUInt(n);
    return LUMO_OK;
}

// Serves readers and writers alike; keep has an effect only for a writer, whose file is still not
// committed if libtiff reported an error.
LumoUInt close(LumoTiffFileRecord* file) {
    if (!file) return LUMO_ERR_INVALID_ARG;
    return finish(file, true);
}

namespace {

// Messages libtiff gave while a page's pixels were read: an error or a warning there (a strip
// cut short, a codec that ran out of data) means the page is damaged and is not handed out as if
// it were whole.
class damage_watch {
public:
    // Takes the counts as they stand, so it has to be created just before the pixels are read:
    // messages from opening the file or reading its directory then don't count against the page.
    explicit damage_watch(const LumoTiffFileRecord* record)
        : record_(record), errors_(record->errors), warnings_(record->warnings) {}
    bool damaged() const { return record_->errors != errors_ || record_->warnings != warnings_; }

private:
    // Not owned; the record must outlive the watch.
    const LumoTiffFileRecord* record_;
    unsigned errors_, warnings_;
};

// Black-and-white pages in strips, as scanners and fax software write them, are read row by
// row straight into a binary image: their codecs pack a whole white page into a few bytes, so
// these pages are not bounded by the file's size, but their pixels take only a bit each.
bool plain_bilevel(TIFF* tif, const LumoTiffLoadInfo& li) {
    // The photometric tag has no default to fall back on, so a page without it fails the test
    // below and goes to read_rgba. Planar configuration and orientation are read with their
    // defaults, because many files omit them.
    uint16_t photometric = 0, planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    return li.bitsPerSample == 1 && li.samplesPerPixel == 1 && !TIFFIsTiled(tif) &&
           TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) &&
           (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK) &&
           orientation == ORIENTATION_TOPLEFT && planar == PLANARCONFIG_CONTIG;
}

LumoUInt read_bilevel(LumoTiffFileRecord* record, const LumoTiffLoadInfo& li, scoped_image* page) {
    TIFF* tif = record->tif;
    // TIFFReadScanline writes as many bytes as libtiff computes for a row, so that number must
    // match a packed row of the image: 1001 pixels need 126 bytes. A larger one would write beyond
    // the row.
    if (tmsize_t(TIFFScanlineSize(tif)) != tmsize_t((uint64_t(li.width) + 7) / 8))
        return LUMO_ERR_FORMAT_LIBRARY;
    if (LumoUInt rc = LumoBase_CreateImage(li.width, li.height, LUMO_IMAGE_BINARY,
                                           LUMO_ORIGIN_TOP_LEFT, page->out()))
        return rc;
    LumoImageInfo ii;
    unsigned char* pixels = nullptr;
    LumoBase_GetImageInfo(page->get(), &ii);
    LumoBase_GetImageData(page->get(), &pixels);
    damage_watch watch(record);
    // Rows are read in ascending order, as compressed strips decode forward only. The first
    // failure or new message ends the read, and load_page does not pass on the partly filled
    // image.
    for (uint32_t y = 0; y < li.height; ++y) {
        if (TIFFReadScanline(tif, pixels + size_t(y) * ii.widthStep, y, 0) != 1 || watch.damaged())
            return LUMO_ERR_FORMAT_LIBRARY;
    }
    // plain_bilevel has already found this tag and limited it to the two bilevel values, so the
    // result needs no test.
    uint16_t photometric = 0;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    // A binary image's bit 1 is white.
    if (photometric == PHOTOMETRIC_MINISWHITE) LumoBase_ReverseImage(page->get(), nullptr);
    return LUMO_OK;
}

// Every other page through libtiff's RGBA reader, which knows all photometric interpretations,
// converted into the type and origin asked. The reader stops at the first damaged strip.
LumoUInt read_rgba(LumoTiffFileRecord* record, const LumoTiffLoadInfo& li, LumoUInt type,
                   LumoUInt origin, scoped_image* page) {
    TIFF* tif = record->tif;
    const uint64_t pixels = uint64_t(li.width) * li.height;
    // Row bytes are rounded up before multiplying. A 1000 x 1000 RGB page at 8 bits needs
    // 3,000,000 decoded plus 4,000,000 for the raster, which passes at any file size; at 10000 x
    // 10000 the sum is 700,000,000 and the file must have at least 20,851 bytes.
    const uint64_t decoded =
        (uint64_t(li.width) * li.bitsPerSample * li.samplesPerPixel + 7) / 8 * li.height;
    if (pixels * 4 + decoded > work_budget(record->fileSize)) {
        log_warning("TIFF: %ux%u pixels in %llu bytes refused", li.width, li.height,
                    (unsigned long long)record->fileSize);
        return LUMO_ERR_FORMAT_LIBRARY;
    }
    char message[1024] = "";
    TIFFRGBAImage img;
    // The 1 asks libtiff to stop at the first read error instead of carrying on with the remaining
    // strips.
    if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&img, tif, 1, message)) {
        log_warning("TIFF: %s", message);
        return LUMO_ERR_FORMAT_LIBRARY;
    }
    // TIFFRGBAImageBegin sets bottom-left as the raster's origin, so this has to follow it and
    // precede the read.
    img.req_orientation = ORIENTATION_TOPLEFT;
    keep_unassociated_alpha(&img);
    std::vector<uint32_t> raster;
    LumoUInt rc = LUMO_OK;
    // From Begin to TIFFRGBAImageEnd nothing may leave the function, or libtiff's buffers would
    // leak. That is why the exception becomes a code here and rc is returned only after End.
    try {
        raster.resize(size_t(pixels));
    } catch (const std::bad_alloc&) {
        rc = LUMO_ERR_NO_MEMORY;
    }
    if (rc == LUMO_OK) {
        damage_watch watch(record);
        // A warning alone fails the page, even when libtiff itself reports success.
        if (!TIFFRGBAImageGet(&img, raster.data(), li.width, li.height) || watch.damaged())
            rc = LUMO_ERR_FORMAT_LIBRARY;
    }
    TIFFRGBAImageEnd(&img);
    if (rc) return rc;
    LumoImageInfo wrapInfo{li.width, li.height, LUMO_IMAGE_RGBA, li.width * 4,
                           LUMO_ORIGIN_TOP_LEFT};
    // Declared after raster and so destroyed before it; the pixels it was made from outlive it.
    // The caller receives the clone, in the type and origin asked for.
    scoped_image wrapper;
    if (LumoUInt made = LumoBase_CreateImageWithData(raster.data(), &wrapInfo, wrapper.out()))
        return made;
    set_resolution(wrapper.get(), li);
    return LumoBase_CloneImage(wrapper.get(), type, origin, page->out());
}

}  // namespace

// With a null image only info is filled in. With an image, bilevel strip pages take read_bilevel
// and the rest read_rgba. image is assigned only from a completely decoded page.
LumoUInt load_page(LumoTiffReader reader, LumoUInt page, LumoTiffLoadInfo* info, LumoUInt imgType,
                   LumoUInt origin, LumoImage* image) {
    if (!reader || !load_args_valid(imgType, origin, image)) return LUMO_ERR_INVALID_ARG;
    TIFF* tif = reader->tif;
    if (page > 65535 || !select_page(reader, page)) return LUMO_ERR_FORMAT_LIBRARY;
    // TIFFGetField leaves its target untouched when a tag is absent, so fields without a tag read
    // as 0.
    LumoTiffLoadInfo li{};
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &li.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &li.height);
    // Both tags may be omitted from a file; the defaulted call then supplies 1 bit and 1 sample.
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &li.bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &li.samplesPerPixel);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &li.compression);
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &li.resolutionUnit);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &li.xResolution);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &li.yResolution);
    // Filled before the size checks, so the caller gets the header values even when the page is
    // then refused.
    if (info) *info = li;
    if (!image) return LUMO_OK;
    // Sizes are untrusted: a forged page size must not become an allocation.
    if (!size_acceptable(li.width, li.height) ||
        !samples_acceptable(li.bitsPerSample, li.samplesPerPixel))
        return LUMO_ERR_FORMAT_LIBRARY;
    const LumoUInt wantType =
        imgType ? imgType : natural_type(li.bitsPerSample, li.samplesPerPixel);
    const LumoUInt wantOrigin = origin_or_default(origin);
    scoped_image decoded;
    if (!plain_bilevel(tif, li)) {
        if (LumoUInt rc = read_rgba(reader, li, wantType, wantOrigin, &decoded)) return rc;
        *image = decoded.release();
        return LUMO_OK;
    }
    if (LumoUInt rc = read_bilevel(reader, li, &decoded)) return rc;
    set_resolution(decoded.get(), li);
    // read_bilevel already produced this type and origin, so the image is handed over without
    // another copy.
    if (wantType == LUMO_IMAGE_BINARY && wantOrigin == LUMO_ORIGIN_TOP_LEFT) {
        *image = decoded.release();
        return LUMO_OK;
    }
    return LumoBase_CloneImage(decoded.get(), wantType, wantOrigin, image);
}

LumoUInt load(const char* path, LumoTiffLoadInfo* info, LumoUInt imgType, LumoUInt origin,
              LumoImage* image) {
    if (!path) return LUMO_ERR_INVALID_ARG;
    if (!load_args_valid(imgType, origin, image)) return LUMO_ERR_INVALID_ARG;
    std::unique_ptr<LumoTiffFileRecord> record;
    if (LumoUInt rc = open_for_read(path, &record)) return rc;
    LumoUInt rc = load_page(record.get(), 0, info, imgType, origin, image);
    // For a reader finish returns LUMO_OK, so the result of load_page is the one to report.
    finish(record.release(), false);
    return rc;
}

LumoUInt open_writer(const char* path, LumoTiffWriter* writer) {
    if (!path || !writer) return LUMO_ERR_INVALID_ARG;
    auto record = std::make_unique<LumoTiffFileRecord>();
    record->output = std::make_unique<replacing_file>();
    std::string native = native_path(path);
    // create comes first because it provides the descriptor that libtiff writes to. If either step
    // fails the record goes out of scope, output with it, and writer is not set.
    if (!record->output->create(native) ||
        !open_tiff(record.get(), native, record->output->fd(), "w")) {
        log_error("LumoImgFmt_OpenTiffWriter: TIFFOpen fail, %s", path);
        return LUMO_ERR_FILE_ACCESS;
    }
    *writer = record.release();
    return LUMO_OK;
}

// Appends one page; several calls in a row make a multi-page file. The tags are set afresh for
// each page, and the codec has to be chosen before the tags that belong to it.
LumoUInt add_page(LumoTiffWriter writer, LumoImage image, const LumoTiffSaveInfo* info) {
    if (!writer || !image) return LUMO_ERR_INVALID_ARG;
    TIFF* tif = writer->tif;
    LumoImageInfo src;
    if (LumoUInt rc = LumoBase_GetImageInfo(image, &src)) return rc;
    scoped_image copy;
    {
        // whole lives only as long as the clone is being made; after the block only copy is read.
        whole_image whole(image);
        if (LumoUInt rc = LumoBase_CloneImage(image, tiff_ready_type(src.type),
                                              LUMO_ORIGIN_TOP_LEFT, copy.out()))
            return rc;
    }
    LumoImageInfo ii;
    unsigned char* pixels = nullptr;
    LumoBase_GetImageInfo(copy.get(), &ii);
    LumoBase_GetImageData(copy.get(), &pixels);
    const bool binary = ii.type == LUMO_IMAGE_BINARY;
    const uint16_t samples = ii.type == LUMO_IMAGE_RGB ? 3 : ii.type == LUMO_IMAGE_RGBA ? 4 : 1;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, ii.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, ii.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, binary ? 1 : 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    // MINISBLACK means bit 1 is white, the binary image's own meaning, so rows are written without
    // inversion.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    if (samples == 4) {
        // The image's alpha is a channel of its own, its colours not premultiplied.
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The whole page becomes a single strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, ii.height);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (info) {
        LumoUInt compression = info->compression;
        // JPEG can't code 1-bit samples and Group 4 fax codes nothing else, so an unsuitable
        // choice is replaced by LZW.
        if (compression == COMPRESSION_JPEG && binary) compression = COMPRESSION_LZW;
        if (compression == COMPRESSION_CCITTFAX4 && !binary) compression = COMPRESSION_LZW;
        TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
        // The quality pseudo-tag exists only once the JPEG codec is selected.
        if (compression == COMPRESSION_JPEG)
            TIFFSetField(tif, TIFFTAG_JPEGQUALITY, int(info->jpegQuality));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, info->resolutionUnit);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, info->xResolution);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, info->yResolution);
        if (info->compression == COMPRESSION_JPEG && ii.type == LUMO_IMAGE_RGB) {
            // The rows handed to libtiff stay RGB and its JPEG codec converts them, so the file
            // holds YCbCr and the photometric set earlier is replaced. This mode too is known only
            // after JPEG has been selected.
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        }
    } else {
        // Without info the page is LZW-compressed and takes its resolution from the image.
        LumoUInt xDpi = 96, yDpi = 96;
        LumoBase_GetImageDpi(copy.get(), &xDpi, &yDpi);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(xDpi));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(yDpi));
    }
    // Write results are not looked at here. Errors libtiff reports are counted on the record by
    // on_error, and finish then refuses to commit, so they show up when the file is closed.
    for (LumoUInt y = 0; y < ii.height; ++y)
        TIFFWriteScanline(tif, pixels + size_t(y) * ii.widthStep, y, 0);
    // Ends this page and leaves libtiff with an empty directory for the next one.
    TIFFWriteDirectory(tif);
    return LUMO_OK;
}

LumoUInt save(LumoImage image, const LumoTiffSaveInfo* info, const char* path) {
    if (!path || !image) return LUMO_ERR_INVALID_ARG;
    LumoTiffWriter writer = nullptr;
    if (LumoUInt rc = open_writer(path, &writer)) return rc;
    LumoUInt rc = add_page(writer, image, info);
    // Runs after a failed add_page too, as it frees the writer; keep is then false and the path is
    // not replaced. The page's error takes precedence over the one from closing.
    LumoUInt closed = finish(writer, rc == LUMO_OK);
    return rc ? rc : closed;
}

namespace {

// Depth is the total per pixel: 3 samples of 8 bits give 24. Without a known unit the resolution
// stays 0.
void to_generic(const LumoTiffLoadInfo& li, LumoImgFmtLoadInfo* info) {
    LumoUInt x = 0, y = 0;
    if (li.resolutionUnit == RESUNIT_INCH) {
        x = LumoUInt(li.xResolution + 0.5);
        y = LumoUInt(li.yResolution + 0.5);
    } else if (li.resolutionUnit == RESUNIT_CENTIMETER) {
        x = dpcm_to_dpi(li.xResolution);
        y = dpcm_to_dpi(li.yResolution);
    }
    *info = LumoImgFmtLoadInfo{li.width, li.height, LumoUInt(li.bitsPerSample) * li.samplesPerPixel,
                               x, y};
}

// The resolution comes from the image, as dots per inch, and not from info.
LumoTiffSaveInfo from_generic(LumoImage image, const LumoImgFmtSaveInfo& info) {
    LumoUInt x = 96, y = 96;
    LumoBase_GetImageDpi(image, &x, &y);
    return LumoTiffSaveInfo{info.tiffCompression, info.tiffJpegQuality, RESUNIT_INCH, float(x),
                            float(y)};
}

// Owns the handle from construction on and closes it in the destructor.
class tiff_page_reader : public page_reader {
public:
    explicit tiff_page_reader(LumoTiffReader reader) : reader_(reader) {}
    ~tiff_page_reader() override { tiff::close(reader_); }
    // The tiff:: prefix is needed: inside the class the plain name means this method, not the
    // function of the namespace.
    LumoUInt page_count(LumoUInt* count) override { return tiff::page_count(reader_, count); }
    LumoUInt load_page(LumoUInt page, LumoImgFmtLoadInfo* info, LumoUInt imgType, LumoUInt origin,
                       LumoImage* image) override {
        LumoTiffLoadInfo li{};
        LumoUInt rc = tiff::load_page(reader_, page, info ? &li : nullptr, imgType, origin, image);
        // li is converted only after success, so on an error the caller's info keeps its contents.
        if (rc == LUMO_OK && info) to_generic(li, info);
        return rc;
    }

private:
    LumoTiffReader reader_;
};

class tiff_page_writer : public page_writer {
public:
    explicit tiff_page_writer(LumoTiffWriter writer) : writer_(writer) {}
    ~tiff_page_writer() override {
        // A writer destroyed without close is abandoned: keep is false, so the file at the path is
        // not replaced.
        if (writer_) finish(writer_, false);
    }
    LumoUInt add_page(LumoImage image, const LumoImgFmtSaveInfo* info) override {
        if (!image) return LUMO_ERR_INVALID_ARG;
        if (!info) return tiff::add_page(writer_, image, nullptr);
        LumoTiffSaveInfo ti = from_generic(image, *info);
        return tiff::add_page(writer_, image, &ti);
    }
    LumoUInt close() override {
        LumoTiffWriter writer = writer_;
        // Cleared before closing because the record is deleted even on failure; the destructor
        // then has nothing left to finish. A second close, or add_page after it, passes null and
        // gets LUMO_ERR_INVALID_ARG.
        writer_ = nullptr;
        return tiff::close(writer);
    }

private:
    LumoTiffWriter writer_;
};

// Holds no state; it translates between the general info structures and the TIFF ones and passes
// the calls on.
class tiff_image_format : public image_format {
public:
    LumoUInt type() const override { return LUMO_IMGFMT_TIFF; }
    bool multi_page() const override { return true; }
    LumoUInt check(const char* path, LumoUInt* found) const override {
        return tiff::check(path, found);
    }
    LumoUInt load(const char* path, LumoImgFmtLoadInfo* info, LumoUInt imgType, LumoUInt origin,
                  LumoImage* image) const override {
        LumoTiffLoadInfo li{};
        LumoUInt rc = tiff::load(path, info ? &li : nullptr, imgType, origin, image);
        if (rc == LUMO_OK && info) to_generic(li, info);
        return rc;
    }
    LumoUInt save(LumoImage image, const LumoImgFmtSaveInfo* info,
                  const char* path) const override {
        // A null image also goes this way, so that tiff::save rejects it before from_generic asks
        // for its resolution.
        if (!info || !image) return tiff::save(image, nullptr, path);
        LumoTiffSaveInfo ti = from_generic(image, *info);
        return tiff::save(image, &ti, path);
    }
    LumoUInt open_reader(const char* path, std::unique_ptr<page_reader>* out) const override {
        LumoTiffReader reader = nullptr;
        if (LumoUInt rc = tiff::open_reader(path, &reader)) return rc;
        *out = std::make_unique<tiff_page_reader>(reader);
        return LUMO_OK;
    }
    LumoUInt open_writer(const char* path, std::unique_ptr<page_writer>* out) const override {
        LumoTiffWriter writer = nullptr;
        if (LumoUInt rc = tiff::open_writer(path, &writer)) return rc;
        *out = std::make_unique<tiff_page_writer>(writer);
        return LUMO_OK;
    }
};

}  // namespace
}  // namespace qarn::imgfmt::tiff

namespace qarn::imgfmt {
const image_format& tiff_format() {
    // Built on the first call and shared by all callers, which works because the object has no
    // data of its own.
    static const tiff::tiff_image_format format;
    return format;
}
}  // namespace qarn::imgfmt
