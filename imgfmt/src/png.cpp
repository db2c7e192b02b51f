// PNG files through libpng. libpng reports errors by a jump back to the call, so the code after
// each recovery point keeps its allocations in plain pointers that the recovery frees.
#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common.h"
#include "file_io.h"
#include "format.h"
#include "png_codec.h"

namespace qarn::imgfmt::png {
namespace {

// Gives the type an image gets when the caller passes 0. load calls it with the colour type and
// depth after the transformations, so palette files have already become RGB or RGBA. Gray with
// alpha maps to RGBA to keep the alpha.
LumoUInt natural_type(int colorType, int bitDepth) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
            return bitDepth == 1 ? LUMO_IMAGE_BINARY : LUMO_IMAGE_GRAY;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return LUMO_IMAGE_RGBA;
        default:
            return LUMO_IMAGE_RGB;
    }
}

// Rows as libpng delivers them (after the transformations) into the RGBA image.
LumoUInt fill_rgba(LumoImage target, unsigned char* const* rows, int colorType, int bitDepth,
                   size_t rowBytes, LumoUInt width, LumoUInt height) {
    // The one layout that still has packed bits. A row 10 pixels wide has 2 bytes, so the byte
    // loop below cannot index it by x, and the copy between image types does the unpacking.
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth == 1) {
        LumoImageInfo packed{width, height, LUMO_IMAGE_BINARY, LumoUInt(rowBytes),
                             LUMO_ORIGIN_TOP_LEFT};
        // The rows are one block, so the wrap sees them as an image of rowBytes per row.
        scoped_image wrap;
        if (LumoUInt rc = LumoBase_CreateImageWithData(rows[0], &packed, wrap.out())) return rc;
        return LumoBase_CopyImage(wrap.get(), target);
    }
    LumoImageInfo ii;
    unsigned char* pixels = nullptr;
    LumoBase_GetImageInfo(target, &ii);
    LumoBase_GetImageData(target, &pixels);
    for (LumoUInt y = 0; y < height; ++y) {
        const unsigned char* s = rows[y];
        // The target's rows are widthStep bytes apart, which need not equal width * 4. The product
        // is taken in size_t so that a large image does not overflow LumoUInt.
        unsigned char* d = pixels + size_t(y) * ii.widthStep;
        for (LumoUInt x = 0; x < width; ++x, d += 4) {
            switch (colorType) {
                case PNG_COLOR_TYPE_GRAY:
                    d[0] = d[1] = d[2] = s[x];
                    d[3] = 255;
                    break;
                case PNG_COLOR_TYPE_GRAY_ALPHA:
                    // Two bytes per pixel: x = 3 takes its gray from s[6] and its alpha from s[7].
                    d[0] = d[1] = d[2] = s[2 * x];
                    d[3] = s[2 * x + 1];
                    break;
                case PNG_COLOR_TYPE_RGB_ALPHA:
                    std::memcpy(d, s + 4 * size_t(x), 4);
                    break;
                default:
                    std::memcpy(d, s + 3 * size_t(x), 3);
                    d[3] = 255;
            }
        }
    }
    return LUMO_OK;
}

// libpng's messages go to our log, never to standard error; an error goes back to the call. A
// damaged file can draw a warning for every chunk: the first few tell what is wrong.
struct message_count {
    // Lives on load's stack and reaches the warning handler through libpng's error pointer, so
    // each load starts again at 0.
    unsigned logged = 0;
};
constexpr unsigned kMaxLoggedPerFile = 16;

// libpng requires that an error handler does not return. The jump lands at the setjmp in load or
// encode_png with the value 1, which selects the recovery branch there.
[[noreturn]] void png_error_to_log(png_structp png, png_const_charp message) {
    log_warning("libpng error: %s", message);
    png_longjmp(png, 1);
}
// The count is compared before it is raised: warnings 1 to 16 see 0 to 15 and are logged, the 17th
// sees 16 and is dropped. encode_png passes no counter, so its warnings are all logged.
void png_warning_to_log(png_structp png, png_const_charp message) {
    auto* count = static_cast<message_count*>(png_get_error_ptr(png));
    if (count && count->logged++ >= kMaxLoggedPerFile) return;
    log_warning("libpng warning: %s", message);
}

// Ancillary chunks (text, profiles) are read whole into memory: a forged chunk length must not
// become an allocation. No chunk a scanner or an editor writes comes near this.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t(8) << 20;
// The chunks of text, profiles and other metadata the loads never use are skipped unread, so that
// their claimed lengths are never allocated.
constexpr png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0pCAL\0sCAL\0hIST\0";
// Must equal the number of names above. libpng walks the list in steps of five bytes, four letters
// and a zero, so a larger count would read past its end.
constexpr int kSkippedChunkCount = 9;

// Deflate expands a byte into at most 1032 (1040 allowed): file rows (as stored, before any
// expansion) that the rest of the file cannot hold are a forged header, refused before the rows
// are allocated.
bool rows_plausible(size_t fileRowBytes, png_uint_32 height, uint64_t bytesLeft) {
    // The added 1 is the filter byte in front of each PNG row. An 8-bit RGB header of 1000 x 1000
    // claims 3001 * 1000 = 3001000 bytes, so at least 2634 bytes must be left: 262144 + 2634 *
    // 1040 = 3001504. Claims up to 262144 bytes pass whatever is left.
    const uint64_t filtered = (uint64_t(fileRowBytes) + 1) * height;
    return filtered <= (uint64_t(1) << 18) + bytesLeft * 1040;
}

// Counts from the current position without moving it. A failure gives 0, which leaves
// rows_plausible with only its fixed allowance.
uint64_t bytes_left(FILE* f) {
    struct stat st;
    long here = std::ftell(f);
    if (here < 0 || ::fstat(fileno(f), &st) != 0 || st.st_size < here) return 0;
    return uint64_t(st.st_size - here);
}

}  // namespace

// Reads the signature and header, fills info, then decodes to an RGBA image and clones that into
// the wanted type and origin. info and image may each be null; without image the work stops after
// the header. info is filled before the pixels are read, so it can hold values even when the call
// fails later.
LumoUInt load(const char* path, LumoPngLoadInfo* info, LumoUInt imgType, LumoUInt origin,
              LumoImage* image) {
    if (!path || !load_args_valid(imgType, origin, image)) return LUMO_ERR_INVALID_ARG;
    scoped_file file;
    if (LumoUInt rc = open_for_reading(native_path(path), file.out())) return rc;
    unsigned char signature[8];
    // A file shorter than the signature gives LUMO_ERR_FAIL, while a full but different signature
    // gives LUMO_ERR_NOT_THIS_FORMAT.
    if (std::fread(signature, 1, 8, file.get()) != 8) return LUMO_ERR_FAIL;
    if (png_sig_cmp(signature, 0, 8) != 0) return LUMO_ERR_NOT_THIS_FORMAT;

    message_count messages;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &messages, png_error_to_log,
                                             png_warning_to_log);
    if (!png) return LUMO_ERR_FORMAT_LIBRARY;
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, kSkippedChunkCount);
    // A header with a longer side makes png_read_info raise an error, which ends in the recovery
    // branch below.
    png_set_user_limits(png, png_uint_32(kMaxSide), png_uint_32(kMaxSide));
    png_infop pi = png_create_info_struct(png);
    if (!pi) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return LUMO_ERR_FORMAT_LIBRARY;
    }
    // These locals change after setjmp and are read after the jump; without volatile their values
    // would then be indeterminate. Null marks what has not been made yet, and free accepts null.
    unsigned char* volatile pixels = nullptr;
    unsigned char** volatile rows = nullptr;
    LumoImage volatile rgba = nullptr;
    // The result for errors that libpng raises itself. Code below that calls png_error for its own
    // reasons must set rc first.
    volatile LumoUInt rc = LUMO_ERR_FAIL;
    // Entered when png_longjmp returns here a second time. No object with a destructor may be
    // alive below this point where png_error can be raised, because the jump would skip the
    // destructor.
    if (setjmp(png_jmpbuf(png))) {
        if (rgba) LumoBase_DestroyImage(rgba);
        std::free(rows);
        std::free(pixels);
        png_destroy_read_struct(&png, &pi, nullptr);
        return rc;
    }
    // libpng expects to read the eight signature bytes itself, so the stream goes back to the
    // start.
    std::rewind(file.get());
    png_init_io(png, file.get());
    png_read_info(png, pi);
    const png_uint_32 width = png_get_image_width(png, pi);
    const png_uint_32 height = png_get_image_height(png, pi);
    const int bitDepth = png_get_bit_depth(png, pi);
    const int colorType = png_get_color_type(png, pi);
    png_uint_32 xRes = 0, yRes = 0;
    int unit = 0;
    // Without a pHYs chunk the unit is 0, so no resolution is set on the image further down.
    if (!png_get_pHYs(png, pi, &xRes, &yRes, &unit)) xRes = yRes = 0, unit = 0;
    // These values describe the file as stored, before any expansion: a 16-bit RGBA file reports 4
    // channels and a pixelDepth of 64, an 8-bit palette file 1 channel and 8.
    if (info) {
        info->width = width;
        info->height = height;
        info->bitDepth = uint8_t(bitDepth);
        info->colorType = uint8_t(colorType);
        info->channels = png_get_channels(png, pi);
        info->filterType = uint8_t(png_get_filter_type(png, pi));
        info->interlaceType = uint8_t(png_get_interlace_type(png, pi));
        info->compressionType = uint8_t(png_get_compression_type(png, pi));
        info->pixelDepth = uint8_t(bitDepth * png_get_channels(png, pi));
        info->physUnit = uint8_t(unit);
        info->xPixelsPerUnit = xRes;
        info->yPixelsPerUnit = yRes;
    }
    // Nothing but libpng's own structures exists yet, so this early return has only those to
    // release.
    if (!image) {
        png_destroy_read_struct(&png, &pi, nullptr);
        return LUMO_OK;
    }
    // The jump returns whatever rc holds, so the code is stored before png_error is called.
    if (!size_acceptable(width, height)) {
        rc = LUMO_ERR_FORMAT_LIBRARY;
        png_error(png, "image too large");
    }
    // Has to run before png_read_update_info: until then png_get_rowbytes gives the row size in
    // the file, which is what the remaining bytes must account for.
    if (!rows_plausible(png_get_rowbytes(png, pi), height, bytes_left(file.get()))) {
        rc = LUMO_ERR_FORMAT_LIBRARY;
        png_error(png, "image data cannot hold the rows the header claims");
    }
    // fill_rgba reads one byte per sample, so 16-bit samples are scaled to 8. The expansion below
    // turns palette colours into RGB, 2- and 4-bit gray into 8 bits, and transparency entries into
    // an alpha channel.
    if (bitDepth == 16) png_set_scale_16(png);
    // A 1-bit gray file stays packed; a 1-bit palette file is expanded like the other depths.
    if (bitDepth != 1 || colorType == PNG_COLOR_TYPE_PALETTE) png_set_expand(png);
    // Makes png_read_image run all the passes of an interlaced file; it must be requested before
    // png_read_update_info.
    png_set_interlace_handling(png);
    // From here on the getters describe the transformed rows, so type, depth and row size are read
    // again for the buffers and for fill_rgba.
    png_read_update_info(png, pi);
    const int outType = png_get_color_type(png, pi);
    const int outDepth = png_get_bit_depth(png, pi);
    const size_t rowBytes = png_get_rowbytes(png, pi);
    // One block for all the rows: fill_rgba hands rows[0] over as a complete image when the data
    // is packed.
    pixels = static_cast<unsigned char*>(std::malloc(rowBytes * height));
    rows = static_cast<unsigned char**>(std::malloc(sizeof(unsigned char*) * height));
    if (!pixels || !rows) {
        rc = LUMO_ERR_NO_MEMORY;
        png_error(png, "out of memory");
    }
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + rowBytes * y;
    png_read_image(png, rows);
    // Reads on to the end chunk, so a file cut off after its pixel data still fails to load.
    png_read_end(png, nullptr);

    // The call needs a plain pointer to write to. rgba takes the handle only after success, so the
    // recovery never destroys an image that was not made.
    LumoImage created = nullptr;
    rc = LumoBase_CreateImage(width, height, LUMO_IMAGE_RGBA, LUMO_ORIGIN_TOP_LEFT, &created);
    if (rc != LUMO_OK) png_error(png, "image creation failed");
    rgba = created;
    // Only this unit makes the values pixels per metre; otherwise pHYs gives just an aspect ratio.
    if (unit == PNG_RESOLUTION_METER)
        LumoBase_SetImageDpi(rgba, ppm_to_dpi(xRes), ppm_to_dpi(yRes));
    // No libpng error can be raised from here to the clean-up, so failures travel in rc and both
    // outcomes run the same releases.
    rc = fill_rgba(rgba, rows, outType, outDepth, rowBytes, width, height);
    if (rc == LUMO_OK)
        rc = LumoBase_CloneImage(rgba, imgType ? imgType : natural_type(outType, outDepth),
                                 origin_or_default(origin), image);
    LumoBase_DestroyImage(rgba);
    std::free(rows);
    std::free(pixels);
    png_destroy_read_struct(&png, &pi, nullptr);
    return rc;
}

// Runs load without outputs, so it reads the signature and header but no pixels. *isPng is written
// only on success; a caller must set it to 0 beforehand.
LumoUInt check(const char* path, LumoUInt* isPng) {
    if (!path || !isPng) return LUMO_ERR_INVALID_ARG;
    LumoUInt rc = load(path, nullptr, 0, 0, nullptr);
    if (rc == LUMO_OK) *isPng = 1;
    return rc;
}

namespace {

// encode_png passes rows to libpng unchanged, and PNG stores red first, so the blue-first types
// are converted by the clone in save.
LumoUInt png_ready_type(LumoUInt type) {
    if (type == LUMO_IMAGE_BGR) return LUMO_IMAGE_RGB;
    if (type == LUMO_IMAGE_BGRA) return LUMO_IMAGE_RGBA;
    return type;
}

// Binary images are gray too; encode_png tells them apart by a bit depth of 1.
int png_colour_type(LumoUInt type) {
    switch (type) {
        case LUMO_IMAGE_RGB:
            return PNG_COLOR_TYPE_RGB;
        case LUMO_IMAGE_RGBA:
            return PNG_COLOR_TYPE_RGB_ALPHA;
        default:
            return PNG_COLOR_TYPE_GRAY;
    }
}

// Writes the copy (origin 1, a PNG-ready type) into the open stream.
LumoUInt encode_png(LumoImage copy, const LumoPngSaveInfo* info, FILE* f) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_error_to_log,
                                              png_warning_to_log);
    if (!png) return LUMO_ERR_FORMAT_LIBRARY;
    // The lowest level that still compresses: fast to write, at the price of larger files.
    png_set_compression_level(png, 1);
    png_infop pi = png_create_info_struct(png);
    if (!pi) {
        png_destroy_write_struct(&png, nullptr);
        return LUMO_ERR_FORMAT_LIBRARY;
    }
    // Volatile for the same reason as in load. It is the only allocation made here; the copy stays
    // with the caller.
    png_bytep* volatile rows = nullptr;
    volatile LumoUInt rc = LUMO_ERR_FAIL;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        png_destroy_write_struct(&png, &pi);
        return rc;
    }
    LumoImageInfo ii;
    unsigned char* pixels = nullptr;
    LumoBase_GetImageInfo(copy, &ii);
    LumoBase_GetImageData(copy, &pixels);
    // The fallback resolution, should the call below leave the variables untouched.
    LumoUInt xDpi = 96, yDpi = 96;
    LumoBase_GetImageDpi(copy, &xDpi, &yDpi);
    png_init_io(png, f);
    // PNG's 1-bit gray has 1 for white, as a binary image does, so the bits need no inversion.
    png_set_IHDR(png, pi, ii.width, ii.height, ii.type == LUMO_IMAGE_BINARY ? 1 : 8,
                 png_colour_type(ii.type), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // A caller's values go in as given, unit included. This must happen before png_write_info,
    // since pHYs has to precede the pixel data.
    if (info)
        png_set_pHYs(png, pi, info->xPixelsPerUnit, info->yPixelsPerUnit, info->physUnit);
    else
        png_set_pHYs(png, pi, dpi_to_ppm(xDpi), dpi_to_ppm(yDpi), PNG_RESOLUTION_METER);
    png_write_info(png, pi);
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * ii.height));
    if (!rows) {
        rc = LUMO_ERR_NO_MEMORY;
        png_error(png, "out of memory");
    }
    // The pointers lead straight into the copy, whose origin is top left, so row 0 in memory is
    // the top row PNG wants first.
    for (LumoUInt y = 0; y < ii.height; ++y) rows[y] = pixels + size_t(y) * ii.widthStep;
    png_write_image(png, rows);
    png_write_end(png, pi);
    std::free(rows);
    png_destroy_write_struct(&png, &pi);
    return LUMO_OK;
}

}  // namespace

// Clones the image into a type and origin PNG can store, encodes the clone, and commits the output
// only if every step before succeeded.
LumoUInt save(LumoImage image, const LumoPngSaveInfo* info, const char* path) {
    if (!image || !path) return LUMO_ERR_INVALID_ARG;
    replacing_file out;
    FILE* f = out.create(native_path(path)) ? out.stream() : nullptr;
    if (!f) {
        log_error("LumoImgFmt_SavePngImage: fopen fail, %s errno=%d", path, errno);
        return LUMO_ERR_FILE_ACCESS;
    }
    LumoImageInfo src;
    if (LumoUInt rc = LumoBase_GetImageInfo(image, &src)) return rc;
    scoped_image copy;
    {
        // Its scope covers just the clone, because encode_png works on the copy alone.
        whole_image whole(image);
        if (LumoUInt rc = LumoBase_CloneImage(image, png_ready_type(src.type), LUMO_ORIGIN_TOP_LEFT,
                                              copy.out()))
            return rc;
    }
    if (LumoUInt rc = encode_png(copy.get(), info, f)) return rc;
    LumoUInt rc = out.commit();
    if (rc) log_error("LumoImgFmt_SavePngImage: write fail, %s errno=%d", path, errno);
    return rc;
}

namespace {

// Adapts the functions above to the common format interface. It has no data members, so one shared
// object serves all callers.
class png_image_format : public image_format {
public:
    LumoUInt type() const override { return LUMO_IMGFMT_PNG; }
    LumoUInt check(const char* path, LumoUInt* found) const override {
        return png::check(path, found);
    }
    LumoUInt load(const char* path, LumoImgFmtLoadInfo* info, LumoUInt imgType, LumoUInt origin,
                  LumoImage* image) const override {
        LumoPngLoadInfo pi{};
        LumoUInt rc = png::load(path, info ? &pi : nullptr, imgType, origin, image);
        if (rc == LUMO_OK && info) {
            // Without the metre unit the common info reports 0 dpi in both directions.
            bool metre = pi.physUnit == PNG_RESOLUTION_METER;
            *info = LumoImgFmtLoadInfo{pi.width, pi.height, pi.pixelDepth,
                                       metre ? ppm_to_dpi(pi.xPixelsPerUnit) : 0,
                                       metre ? ppm_to_dpi(pi.yPixelsPerUnit) : 0};
        }
        return rc;
    }
    LumoUInt save(LumoImage image, const LumoImgFmtSaveInfo* info,
                  const char* path) const override {
        if (!info) return png::save(image, nullptr, path);
        LumoUInt x = 96, y = 96;
        // Takes the resolution from the image itself, where png::save with a null info takes it
        // from the clone. 96 dpi is about 3780 pixels per metre.
        LumoBase_GetImageDpi(image, &x, &y);
        LumoPngSaveInfo pi{PNG_RESOLUTION_METER, dpi_to_ppm(x), dpi_to_ppm(y)};
        return png::save(image, &pi, path);
    }
};

}  // namespace
}  // namespace qarn::imgfmt::png

namespace qarn::imgfmt {
const image_format& png_format() {
    // Built on the first call, which C++ makes thread-safe, and kept until the program ends, so
    // the reference stays usable.
    static const png::png_image_format format;
    return format;
}
}  // namespace qarn::imgfmt
