// JPEG files and buffers through libjpeg-turbo's libjpeg interface. The library reports fatal
// errors by a jump back to the call's recovery point, so the code between the recovery point and
// the end of each call holds no objects with destructors.
#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// clang-format off
#include <jpeglib.h>  // needs <cstdio> first
#include <jerror.h>
// clang-format on

#include "common.h"
#include "file_io.h"
#include "format.h"
#include "jpeg_codec.h"

namespace qarn::imgfmt::jpeg {
namespace {

struct error_context {
    jpeg_error_mgr mgr;
    jmp_buf recovery;
};

// The library's messages go to our log, never to standard error.
void JpegOutputMessage(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    log_warning("libjpeg: %s", text);
}

// The library's fatal-error exit: its message to the log, then back to the call.
void JpegErrorExit(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<error_context*>(cinfo->err)->recovery, 1);
}

// Data that ends before the last row (the file ends, or a marker comes where entropy-coded data
// should be) makes the library pad the missing rows with gray and report success: such a
// truncated page is refused. Other warnings are logged, the first of each decode only, as the
// library itself does.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    const int code = cinfo->err->msg_code;
    if ((code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) && cinfo->is_decompressor) {
        auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (d->output_scanline < d->output_height || d->output_height == 0) JpegErrorExit(cinfo);
    }
    if (cinfo->err->num_warnings++ == 0) (*cinfo->err->output_message)(cinfo);
}

void install_errors(error_context* context) {
    jpeg_std_error(&context->mgr);
    context->mgr.error_exit = JpegErrorExit;
    context->mgr.emit_message = JpegEmitMessage;
    context->mgr.output_message = JpegOutputMessage;
}

// A forged header can claim any page size in a few bytes, and the library allocates for the
// whole page (all of it for progressive data) before it reads any pixel. Huffman-coded data
// needs at least a bit for every 8 x 8 block of the component it codes, so a file holds at most
// 512 pixels per byte (1024 allowed here); arithmetic coding packs more, so it is given twice
// that. Pages up to kFreePixels are always tried.
bool size_plausible(const jpeg_decompress_struct& c, uint64_t dataBytes) {
    constexpr uint64_t kFreePixels = uint64_t(1) << 21;
    if (!size_acceptable(c.image_width, c.image_height)) return false;
    if (c.num_components < 1 || c.num_components > 4) return false;
    const uint64_t pixels = uint64_t(c.image_width) * c.image_height;
    const uint64_t perByte = c.arith_code ? 2048 : 1024;
    return pixels <= kFreePixels + perByte * dataBytes;
}

LumoUInt dpi_of(unsigned unit, unsigned density) {
    if (unit == 1) return density;
    if (unit == 2) return LumoUInt(density / 0.393700787402 + 0.5);
    return 0;
}

// The load shared by files, streams and buffers: exactly one of file and data is given; for a
// file, size is the count of bytes it holds when known (0: asked of the file system).
LumoUInt decode_jpeg(FILE* file, const unsigned char* data, unsigned long size,
                     LumoJpegLoadInfo* info, LumoUInt imgType, LumoUInt origin, LumoImage* image) {
    jpeg_decompress_struct cinfo;
    error_context errors;
    LumoImage volatile temp = nullptr;
    volatile LumoUInt rc = LUMO_ERR_FORMAT_LIBRARY;
    cinfo.err = &errors.mgr;
    install_errors(&errors);
    if (setjmp(errors.recovery)) {
        if (temp) LumoBase_DestroyImage(temp);
        jpeg_destroy_decompress(&cinfo);
        return rc;
    }
    jpeg_create_decompress(&cinfo);
    uint64_t dataBytes = size;
    if (file) {
        struct stat st;
        if (!dataBytes)
            dataBytes =
                ::fstat(fileno(file), &st) == 0 && st.st_size > 0 ? uint64_t(st.st_size) : 0;
        jpeg_stdio_src(&cinfo, file);
    } else {
        jpeg_mem_src(&cinfo, data, size);
    }
    jpeg_read_header(&cinfo, TRUE);
    if (info) {
        info->width = cinfo.image_width;
        info->height = cinfo.image_height;
        info->components = LumoUInt(cinfo.num_components);
        info->colorSpace = LumoUInt(cinfo.jpeg_color_space);
        info->densityUnit = cinfo.density_unit;
        info->xDensity = cinfo.X_density;
        info->yDensity = cinfo.Y_density;
    }
    if (!image) {
        jpeg_destroy_decompress(&cinfo);
        return LUMO_OK;
    }
    if (!size_plausible(cinfo, dataBytes)) {
        log_warning("JPEG: %ux%u pixels in %llu bytes refused", cinfo.image_width,
                    cinfo.image_height, (unsigned long long)dataBytes);
        longjmp(errors.recovery, 1);
    }
    const LumoUInt natural =
        cinfo.out_color_space == JCS_GRAYSCALE ? LUMO_IMAGE_GRAY : LUMO_IMAGE_RGB;
    const LumoUInt type = imgType ? imgType : natural;
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    LumoImage created = nullptr;
    rc = LumoBase_CreateImage(cinfo.output_width, cinfo.output_height, LUMO_IMAGE_RGB,
                              LUMO_ORIGIN_TOP_LEFT, &created);
    if (rc != LUMO_OK) longjmp(errors.recovery, 1);
    temp = created;
    rc = LUMO_ERR_FORMAT_LIBRARY;
    LumoUInt xDpi = dpi_of(cinfo.density_unit, cinfo.X_density);
    LumoUInt yDpi = dpi_of(cinfo.density_unit, cinfo.Y_density);
    if (cinfo.density_unit == 1 || cinfo.density_unit == 2) LumoBase_SetImageDpi(temp, xDpi, yDpi);
    LumoImageInfo ii;
    unsigned char* pixels = nullptr;
    LumoBase_GetImageInfo(temp, &ii);
    LumoBase_GetImageData(temp, &pixels);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + size_t(cinfo.output_scanline) * ii.widthStep;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // The decoded image is handed out as it is when it already has the asked type and origin.
    if (type == LUMO_IMAGE_RGB && origin_or_default(origin) == LUMO_ORIGIN_TOP_LEFT) {
        *image = temp;
        return LUMO_OK;
    }
    rc = LumoBase_CloneImage(temp, type, origin_or_default(origin), image);
    LumoBase_DestroyImage(temp);
    return rc;
}

// The save shared by files and buffers: into the file when given, else into a memory block of
// the library's that the caller frees.
LumoUInt encode_jpeg(LumoImage image, const LumoJpegSaveInfo* info, FILE* file,
                     unsigned char** block, unsigned long* blockSize) {
    jpeg_compress_struct cinfo;
    error_context errors;
    LumoImage volatile copy = nullptr;
    cinfo.err = &errors.mgr;
    install_errors(&errors);
    if (setjmp(errors.recovery)) {
        if (copy) LumoBase_DestroyImage(copy);
        jpeg_destroy_compress(&cinfo);
        return LUMO_ERR_FORMAT_LIBRARY;
    }
    jpeg_create_compress(&cinfo);
    if (file)
        jpeg_stdio_dest(&cinfo, file);
    else
        jpeg_mem_dest(&cinfo, block, blockSize);

    LumoImageInfo src;
    LumoBase_GetImageInfo(image, &src);
    const bool gray = src.type == LUMO_IMAGE_BINARY || src.type == LUMO_IMAGE_GRAY;
    LumoImage cloned = nullptr;
    LumoUInt rc;
    {
        whole_image whole(image);
        rc = LumoBase_CloneImage(image, gray ? LUMO_IMAGE_GRAY : LUMO_IMAGE_RGB,
                                 LUMO_ORIGIN_TOP_LEFT, &cloned);
    }
    if (rc != LUMO_OK) {
        jpeg_destroy_compress(&cinfo);
        return rc;
    }
    copy = cloned;
    LumoImageInfo ii;
    unsigned char* pixels = nullptr;
    LumoBase_GetImageInfo(copy, &ii);
    LumoBase_GetImageData(copy, &pixels);
    LumoUInt xDpi = 96, yDpi = 96;
    LumoBase_GetImageDpi(copy, &xDpi, &yDpi);

    cinfo.image_width = ii.width;
    cinfo.image_height = ii.height;
    cinfo.input_components = gray ? 1 : 3;
    cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.density_unit = info ? info->densityUnit : 1;
    cinfo.X_density = info ? info->xDensity : uint16_t(xDpi);
    cinfo.Y_density = info ? info->yDensity : uint16_t(yDpi);
    jpeg_set_quality(&cinfo, info ? int(info->quality) : 80, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = pixels + size_t(cinfo.next_scanline) * ii.widthStep;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    LumoBase_DestroyImage(copy);
    return LUMO_OK;
}

}  // namespace

LumoUInt load(const char* path, LumoJpegLoadInfo* info, LumoUInt imgType, LumoUInt origin,
              LumoImage* image) {
    if (!path || !load_args_valid(imgType, origin, image)) return LUMO_ERR_INVALID_ARG;
    scoped_file file;
    if (LumoUInt rc = open_for_reading(native_path(path), file.out())) return rc;
    return decode_jpeg(file.get(), nullptr, 0, info, imgType, origin, image);
}

LumoUInt load_stream(FILE* stream, uint64_t size, LumoJpegLoadInfo* info, LumoUInt imgType,
                     LumoUInt origin, LumoImage* image) {
    if (!stream || !size || !load_args_valid(imgType, origin, image)) return LUMO_ERR_INVALID_ARG;
    return decode_jpeg(stream, nullptr, (unsigned long)size, info, imgType, origin, image);
}

LumoUInt load_buffer(LumoBuffer buffer, LumoJpegLoadInfo* info, LumoUInt imgType, LumoUInt origin,
                     LumoImage* image) {
    if (!buffer || !load_args_valid(imgType, origin, image)) return LUMO_ERR_INVALID_ARG;
    void* data = nullptr;
    LumoUInt64 size = 0;
    if (LumoUInt rc = LumoBase_GetBufferData(buffer, &data)) return rc;
    if (LumoUInt rc = LumoBase_GetBufferSize(buffer, &size)) return rc;
    // The library takes the size as a 32-bit count.
    if (size > 0xFFFFFFFFu) return LUMO_ERR_INVALID_ARG;
    return decode_jpeg(nullptr, static_cast<const unsigned char*>(data), (unsigned long)size, info,
                       imgType, origin, image);
}

LumoUInt check(const char* path, LumoUInt* isJpeg) {
    if (!path || !isJpeg) return LUMO_ERR_INVALID_ARG;
    LumoUInt rc = load(path, nullptr, 0, 0, nullptr);
    if (rc == LUMO_OK) *isJpeg = 1;
    return rc;
}

LumoUInt save(LumoImage image, const LumoJpegSaveInfo* info, const char* path) {
    if (!image || !path) return LUMO_ERR_INVALID_ARG;
    replacing_file out;
    FILE* f = out.create(native_path(path)) ? out.stream() : nullptr;
    if (!f) {
        log_error("LumoImgFmt_SaveJpegImage: fopen fail, %s errno=%d", path, errno);
        return LUMO_ERR_FILE_ACCESS;
    }
    if (LumoUInt rc = encode_jpeg(image, info, f, nullptr, nullptr)) return rc;
    LumoUInt rc = out.commit();
    if (rc) log_error("LumoImgFmt_SaveJpegImage: write fail, %s errno=%d", path, errno);
    return rc;
}

LumoUInt save_buffer(LumoImage image, const LumoJpegSaveInfo* info, LumoBuffer* buffer) {
    if (!image || !buffer) return LUMO_ERR_INVALID_ARG;
    unsigned char* block = nullptr;
    unsigned long blockSize = 0;
    LumoUInt rc = encode_jpeg(image, info, nullptr, &block, &blockSize);
    if (rc == LUMO_OK) rc = LumoBase_CreateBufferFromData(block, blockSize, buffer);
    std::free(block);
    return rc;
}

namespace {

class jpeg_image_format : public image_format {
public:
    LumoUInt type() const override { return LUMO_IMGFMT_JPEG; }
    LumoUInt check(const char* path, LumoUInt* found) const override {
        return jpeg::check(path, found);
    }
    LumoUInt load(const char* path, LumoImgFmtLoadInfo* info, LumoUInt imgType, LumoUInt origin,
                  LumoImage* image) const override {
        LumoJpegLoadInfo ji{};
        LumoUInt rc = jpeg::load(path, info ? &ji : nullptr, imgType, origin, image);
        if (rc == LUMO_OK && info)
            *info = LumoImgFmtLoadInfo{ji.width, ji.height, ji.components * 8,
                                       dpi_of(ji.densityUnit, ji.xDensity),
                                       dpi_of(ji.densityUnit, ji.yDensity)};
        return rc;
    }
    LumoUInt save(LumoImage image, const LumoImgFmtSaveInfo* info,
                  const char* path) const override {
        if (!info) return jpeg::save(image, nullptr, path);
        LumoUInt x = 96, y = 96;
        LumoBase_GetImageDpi(image, &x, &y);
        LumoJpegSaveInfo ji{info->jpegQuality, 1, uint16_t(x), uint16_t(y)};
        return jpeg::save(image, &ji, path);
    }
};

}  // namespace
}  // namespace qarn::imgfmt::jpeg

namespace qarn::imgfmt {
const image_format& jpeg_format() {
    static const jpeg::jpeg_image_format format;
    return format;
}
}  // namespace qarn::imgfmt
