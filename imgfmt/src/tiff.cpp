// TIFF files through libtiff. A written file goes under a temporary name beside its path and
// replaces the file there only when it is complete.
#include <tiffio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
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
    TIFF* tif = nullptr;
    std::unique_ptr<qarn::imgfmt::replacing_file> output;  // writers only
    unsigned errors = 0;                                   // errors libtiff reported on this file
};

namespace qarn::imgfmt::tiff {
namespace {

// Counts the file's errors; returning 0 lets libtiff's default handler print them as well.
int count_error(TIFF*, void* user, const char*, const char*, va_list) {
    ++static_cast<LumoTiffFileRecord*>(user)->errors;
    return 0;
}

// Opens with the record's error counter: by path for reading, on a descriptor for writing.
bool open_tiff(LumoTiffFileRecord* record, const std::string& path, int fd, const char* mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, count_error, record);
    record->tif = fd >= 0 ? TIFFFdOpenExt(fd, path.c_str(), mode, options)
                          : TIFFOpenExt(path.c_str(), mode, options);
    TIFFOpenOptionsFree(options);
    return record->tif != nullptr;
}

LumoUInt open_for_read(const char* path, std::unique_ptr<LumoTiffFileRecord>* out) {
    std::string native = native_path(path);
    if (!file_exists(native)) return LUMO_ERR_NOT_FOUND;
    auto record = std::make_unique<LumoTiffFileRecord>();
    if (!open_tiff(record.get(), native, -1, "r")) return LUMO_ERR_NOT_THIS_FORMAT;
    *out = std::move(record);
    return LUMO_OK;
}

LumoUInt natural_type(uint16_t bits, uint16_t samples) {
    if (samples == 4) return LUMO_IMAGE_RGBA;
    if (samples == 1) return bits == 1 ? LUMO_IMAGE_BINARY : LUMO_IMAGE_GRAY;
    return LUMO_IMAGE_RGB;
}

void set_resolution(LumoImage image, const LumoTiffLoadInfo& li) {
    if (li.resolutionUnit == RESUNIT_INCH) {
        LumoBase_SetImageDpi(image, LumoUInt(li.xResolution + 0.5f),
                             LumoUInt(li.yResolution + 0.5f));
    } else if (li.resolutionUnit == RESUNIT_CENTIMETER) {
        LumoBase_SetImageDpi(image, LumoUInt(double(li.xResolution) / 0.393700787402 + 0.5),
                             LumoUInt(double(li.yResolution) / 0.393700787402 + 0.5));
    }
}

LumoUInt tiff_ready_type(LumoUInt type) {
    if (type == LUMO_IMAGE_BGR) return LUMO_IMAGE_RGB;
    if (type == LUMO_IMAGE_BGRA) return LUMO_IMAGE_RGBA;
    return type;
}

// Ends the file: a writer's file replaces its path only when everything was written.
LumoUInt finish(LumoTiffFileRecord* record, bool keep) {
    LumoUInt rc = LUMO_OK;
    if (record->output) {
        bool ok = keep && TIFFFlush(record->tif) == 1 && record->errors == 0 &&
                  ::fsync(TIFFFileno(record->tif)) == 0;
        TIFFClose(record->tif);
        record->output->descriptor_closed();
        if (ok)
            rc = record->output->commit();
        else
            rc = LUMO_ERR_FILE_ACCESS;
        record->output.reset();
    } else {
        TIFFClose(record->tif);
    }
    delete record;
    return rc;
}

}  // namespace

LumoUInt check(const char* path, LumoUInt* isTiff) {
    if (!path || !isTiff) return LUMO_ERR_INVALID_ARG;
    std::unique_ptr<LumoTiffFileRecord> record;
    if (LumoUInt rc = open_for_read(path, &record)) return rc;
    *isTiff = 1;
    finish(record.release(), false);
    return LUMO_OK;
}

LumoUInt open_reader(const char* path, LumoTiffReader* reader) {
    if (!path || !reader) return LUMO_ERR_INVALID_ARG;
    std::unique_ptr<LumoTiffFileRecord> record;
    if (LumoUInt rc = open_for_read(path, &record)) return rc;
    *reader = record.release();
    return LUMO_OK;
}

LumoUInt page_count(LumoTiffReader reader, LumoUInt* count) {
    if (!reader || !count) return LUMO_ERR_INVALID_ARG;
    tdir_t n = TIFFNumberOfDirectories(reader->tif);
    *count = n > 65535 ? 65535 : LumoUInt(n);
    return LUMO_OK;
}

LumoUInt close(LumoTiffFileRecord* file) {
    if (!file) return LUMO_ERR_INVALID_ARG;
    return finish(file, true);
}

LumoUInt load_page(LumoTiffReader reader, LumoUInt page, LumoTiffLoadInfo* info, LumoUInt imgType,
                   LumoUInt origin, LumoImage* image) {
    if (!reader || !load_args_valid(imgType, origin, image)) return LUMO_ERR_INVALID_ARG;
    TIFF* tif = reader->tif;
    if (page > 65535 || !TIFFSetDirectory(tif, tdir_t(page))) return LUMO_ERR_FORMAT_LIBRARY;
    LumoTiffLoadInfo li{};
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &li.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &li.height);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &li.bitsPerSample);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &li.samplesPerPixel);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &li.compression);
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &li.resolutionUnit);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &li.xResolution);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &li.yResolution);
    if (info) *info = li;
    if (!image) return LUMO_OK;
    // Sizes are untrusted: a forged page size must not become an allocation.
    if (!size_acceptable(li.width, li.height)) return LUMO_ERR_FORMAT_LIBRARY;
    std::vector<uint32_t> pixels;
    try {
        pixels.resize(size_t(li.width) * li.height);
    } catch (const std::bad_alloc&) {
        return LUMO_ERR_NO_MEMORY;
    }
    // All strips are read even past a damaged one, but a page with damage is not handed out as
    // if it were whole.
    unsigned errorsBefore = reader->errors;
    if (!TIFFReadRGBAImageOriented(tif, li.width, li.height, pixels.data(), ORIENTATION_TOPLEFT,
                                   0) ||
        reader->errors != errorsBefore)
        return LUMO_ERR_FORMAT_LIBRARY;
    LumoImageInfo wrapInfo{li.width, li.height, LUMO_IMAGE_RGBA, li.width * 4,
                           LUMO_ORIGIN_TOP_LEFT};
    scoped_image wrapper;
    if (LumoUInt rc = LumoBase_CreateImageWithData(pixels.data(), &wrapInfo, wrapper.out()))
        return rc;
    set_resolution(wrapper.get(), li);
    return LumoBase_CloneImage(
        wrapper.get(), imgType ? imgType : natural_type(li.bitsPerSample, li.samplesPerPixel),
        origin_or_default(origin), image);
}

LumoUInt load(const char* path, LumoTiffLoadInfo* info, LumoUInt imgType, LumoUInt origin,
              LumoImage* image) {
    if (!path) return LUMO_ERR_INVALID_ARG;
    if (!load_args_valid(imgType, origin, image)) return LUMO_ERR_INVALID_ARG;
    std::unique_ptr<LumoTiffFileRecord> record;
    if (LumoUInt rc = open_for_read(path, &record)) return rc;
    LumoUInt rc = load_page(record.get(), 0, info, imgType, origin, image);
    finish(record.release(), false);
    return rc;
}

LumoUInt open_writer(const char* path, LumoTiffWriter* writer) {
    if (!path || !writer) return LUMO_ERR_INVALID_ARG;
    auto record = std::make_unique<LumoTiffFileRecord>();
    record->output = std::make_unique<replacing_file>();
    std::string native = native_path(path);
    if (!record->output->create(native) ||
        !open_tiff(record.get(), native, record->output->fd(), "w")) {
        log_error("LumoImgFmt_OpenTiffWriter: TIFFOpen fail, %s", path);
        return LUMO_ERR_FILE_ACCESS;
    }
    *writer = record.release();
    return LUMO_OK;
}

LumoUInt add_page(LumoTiffWriter writer, LumoImage image, const LumoTiffSaveInfo* info) {
    if (!writer || !image) return LUMO_ERR_INVALID_ARG;
    TIFF* tif = writer->tif;
    LumoImageInfo src;
    if (LumoUInt rc = LumoBase_GetImageInfo(image, &src)) return rc;
    scoped_image copy;
    {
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
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, ii.height);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (info) {
        LumoUInt compression = info->compression;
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
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        }
    } else {
        LumoUInt xDpi = 96, yDpi = 96;
        LumoBase_GetImageDpi(copy.get(), &xDpi, &yDpi);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(xDpi));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(yDpi));
    }
    for (LumoUInt y = 0; y < ii.height; ++y)
        TIFFWriteScanline(tif, pixels + size_t(y) * ii.widthStep, y, 0);
    TIFFWriteDirectory(tif);
    return LUMO_OK;
}

LumoUInt save(LumoImage image, const LumoTiffSaveInfo* info, const char* path) {
    if (!path || !image) return LUMO_ERR_INVALID_ARG;
    LumoTiffWriter writer = nullptr;
    if (LumoUInt rc = open_writer(path, &writer)) return rc;
    LumoUInt rc = add_page(writer, image, info);
    LumoUInt closed = finish(writer, rc == LUMO_OK);
    return rc ? rc : closed;
}

namespace {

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

LumoTiffSaveInfo from_generic(LumoImage image, const LumoImgFmtSaveInfo& info) {
    LumoUInt x = 96, y = 96;
    LumoBase_GetImageDpi(image, &x, &y);
    return LumoTiffSaveInfo{info.tiffCompression, info.tiffJpegQuality, RESUNIT_INCH, float(x),
                            float(y)};
}

class tiff_page_reader : public page_reader {
public:
    explicit tiff_page_reader(LumoTiffReader reader) : reader_(reader) {}
    ~tiff_page_reader() override { tiff::close(reader_); }
    LumoUInt page_count(LumoUInt* count) override { return tiff::page_count(reader_, count); }
    LumoUInt load_page(LumoUInt page, LumoImgFmtLoadInfo* info, LumoUInt imgType, LumoUInt origin,
                       LumoImage* image) override {
        LumoTiffLoadInfo li{};
        LumoUInt rc = tiff::load_page(reader_, page, info ? &li : nullptr, imgType, origin, image);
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
        writer_ = nullptr;
        return tiff::close(writer);
    }

private:
    LumoTiffWriter writer_;
};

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
    static const tiff::tiff_image_format format;
    return format;
}
}  // namespace qarn::imgfmt
