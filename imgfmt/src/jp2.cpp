// JPEG 2000 in the JP2 file format over OpenJPEG: sRGB, sYCC and gray files whose components
// all have the image's full size; saved as gray or sRGB with one quality layer at the rate.
#include <openjpeg.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "common.h"
#include "file_io.h"
#include "format.h"
#include "jp2_codec.h"

namespace qarn::imgfmt::jp2 {
namespace {

void quiet(const char*, void*) {}
void log_opj_error(const char* text, void*) { log_warning("OpenJPEG: %s", text); }

void set_handlers(opj_codec_t* codec) {
    opj_set_info_handler(codec, quiet, nullptr);
    opj_set_warning_handler(codec, quiet, nullptr);
    opj_set_error_handler(codec, log_opj_error, nullptr);
}

struct opj_parts {
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    opj_image_t* image = nullptr;
    ~opj_parts() {
        if (image) opj_image_destroy(image);
        if (stream) opj_stream_destroy(stream);
        if (codec) opj_destroy_codec(codec);
    }
};

uint8_t clamp8(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Every component must cover the image at full resolution with 1 to 16 bits.
bool components_usable(const opj_image_t* im, uint32_t width, uint32_t height) {
    for (uint32_t c = 0; c < im->numcomps; ++c) {
        const opj_image_comp_t& comp = im->comps[c];
        if (comp.dx != 1 || comp.dy != 1 || comp.w != width || comp.h != height || !comp.data ||
            comp.prec < 1 || comp.prec > 16)
            return false;
    }
    return true;
}

LumoUInt convert(const opj_image_t* im, uint32_t width, uint32_t height, LumoImage* out) {
    const int maxval = (1 << im->comps[0].prec) - 1;
    auto scale = [maxval](int s) { return int(std::min(std::max(s, 0), maxval) * 255 / maxval); };
    const bool gray = im->color_space == OPJ_CLRSPC_GRAY;
    const bool colour = im->color_space == OPJ_CLRSPC_SRGB || im->color_space == OPJ_CLRSPC_SYCC;
    if ((gray && im->numcomps != 1) || (colour && im->numcomps != 3) || (!gray && !colour))
        return LUMO_ERR_FAIL;
    scoped_image made;
    if (LumoUInt rc = LumoBase_CreateImage(width, height, gray ? LUMO_IMAGE_GRAY : LUMO_IMAGE_RGB,
                                           LUMO_ORIGIN_TOP_LEFT, made.out()))
        return rc;
    LumoImageInfo ii;
    unsigned char* pixels = nullptr;
    LumoBase_GetImageInfo(made.get(), &ii);
    LumoBase_GetImageData(made.get(), &pixels);
    for (uint32_t y = 0; y < height; ++y) {
        unsigned char* row = pixels + size_t(y) * ii.widthStep;
        for (uint32_t x = 0; x < width; ++x) {
            const size_t k = size_t(y) * width + x;
            if (gray) {
                row[x] = uint8_t(scale(im->comps[0].data[k]));
                continue;
            }
            int r = im->comps[0].data[k], g = im->comps[1].data[k], b = im->comps[2].data[k];
            if (im->color_space == OPJ_CLRSPC_SYCC) {
                const int c = 298 * (r - 16), cb = g - 128, cr = b - 128;
                r = clamp8((c + 409 * cr + 128) >> 8);
                g = clamp8((c - 100 * cb - 208 * cr + 128) >> 8);
                b = clamp8((c + 516 * cb + 128) >> 8);
            }
            row[x * 3] = uint8_t(scale(r));
            row[x * 3 + 1] = uint8_t(scale(g));
            row[x * 3 + 2] = uint8_t(scale(b));
        }
    }
    LumoBase_SetImageDpi(made.get(), 0, 0);
    *out = made.release();
    return LUMO_OK;
}

}  // namespace

LumoUInt load(const char* path, LumoJp2LoadInfo* info, LumoUInt imgType, LumoUInt origin,
              LumoImage* image) {
    if (!path || !load_args_valid(imgType, origin, image)) return LUMO_ERR_INVALID_ARG;
    const std::string file = native_path(path);
    if (!file_exists(file)) return LUMO_ERR_NOT_FOUND;
    opj_parts p;
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (!(p.codec = opj_create_decompress(OPJ_CODEC_JP2))) return LUMO_ERR_FAIL;
    set_handlers(p.codec);
    if (!opj_setup_decoder(p.codec, &params)) return LUMO_ERR_FAIL;
    if (!(p.stream = opj_stream_create_default_file_stream(file.c_str(), OPJ_TRUE)))
        return LUMO_ERR_FAIL;
    if (!opj_read_header(p.stream, p.codec, &p.image) || !p.image || p.image->numcomps == 0)
        return LUMO_ERR_FAIL;
    const uint64_t width = uint64_t(p.image->x1) - p.image->x0;
    const uint64_t height = uint64_t(p.image->y1) - p.image->y0;
    if (p.image->x1 < p.image->x0 || p.image->y1 < p.image->y0) return LUMO_ERR_FAIL;
    if (info) *info = LumoJp2LoadInfo{LumoUInt(width), LumoUInt(height), p.image->numcomps, 0, 0};
    if (!image) return LUMO_OK;
    // The page cap holds before the decoder allocates the samples.
    if (!size_acceptable(width, height) || p.image->numcomps > 4) return LUMO_ERR_FAIL;
    if (!opj_decode(p.codec, p.stream, p.image) || !opj_end_decompress(p.codec, p.stream))
        return LUMO_ERR_FAIL;
    if (!components_usable(p.image, uint32_t(width), uint32_t(height))) return LUMO_ERR_FAIL;
    scoped_image made;
    if (LumoUInt rc = convert(p.image, uint32_t(width), uint32_t(height), made.out())) return rc;
    LumoImageInfo ii;
    LumoBase_GetImageInfo(made.get(), &ii);
    return LumoBase_CloneImage(made.get(), imgType ? imgType : ii.type, origin_or_default(origin),
                               image);
}

LumoUInt check(const char* path, LumoUInt* isJp2) {
    if (!path || !isJp2) return LUMO_ERR_INVALID_ARG;
    LumoUInt rc = load(path, nullptr, 0, 0, nullptr);
    if (rc == LUMO_OK) *isJp2 = 1;
    return rc;
}

namespace {

OPJ_SIZE_T write_out(void* data, OPJ_SIZE_T size, void* user) {
    FILE* f = static_cast<replacing_file*>(user)->stream();
    return f ? std::fwrite(data, 1, size, f) : OPJ_SIZE_T(-1);
}
OPJ_OFF_T skip_out(OPJ_OFF_T bytes, void* user) {
    FILE* f = static_cast<replacing_file*>(user)->stream();
    return f && std::fseek(f, long(bytes), SEEK_CUR) == 0 ? bytes : -1;
}
OPJ_BOOL seek_out(OPJ_OFF_T at, void* user) {
    FILE* f = static_cast<replacing_file*>(user)->stream();
    return f && std::fseek(f, long(at), SEEK_SET) == 0;
}

}  // namespace

LumoUInt save(LumoImage image, const LumoJp2SaveInfo* info, const char* path) {
    if (!image || !path) return LUMO_ERR_INVALID_ARG;
    LumoImageInfo ii;
    if (LumoUInt rc = LumoBase_GetImageInfo(image, &ii)) return rc;
    const bool gray = ii.type == LUMO_IMAGE_BINARY || ii.type == LUMO_IMAGE_GRAY;
    scoped_image copy;
    {
        whole_image whole(image);
        if (LumoUInt rc = LumoBase_CloneImage(image, gray ? LUMO_IMAGE_GRAY : LUMO_IMAGE_RGB,
                                              LUMO_ORIGIN_TOP_LEFT, copy.out()))
            return rc;
    }
    LumoBase_GetImageInfo(copy.get(), &ii);
    opj_parts p;
    if (!(p.codec = opj_create_compress(OPJ_CODEC_JP2))) return LUMO_ERR_FAIL;
    set_handlers(p.codec);
    const int count = gray ? 1 : 3;
    opj_image_cmptparm_t parts[3];
    std::memset(parts, 0, sizeof parts);
    for (int c = 0; c < count; ++c) {
        parts[c].dx = parts[c].dy = 1;
        parts[c].w = ii.width;
        parts[c].h = ii.height;
        parts[c].prec = 8;
        parts[c].sgnd = 0;
    }
    p.image = opj_image_create(OPJ_UINT32(count), parts, gray ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    if (!p.image) return LUMO_ERR_FAIL;
    p.image->x0 = p.image->y0 = 0;
    p.image->x1 = ii.width;
    p.image->y1 = ii.height;
    unsigned char* pixels = nullptr;
    LumoBase_GetImageData(copy.get(), &pixels);
    for (uint32_t y = 0; y < ii.height; ++y) {
        const unsigned char* row = pixels + size_t(y) * ii.widthStep;
        for (uint32_t x = 0; x < ii.width; ++x)
            for (int c = 0; c < count; ++c)
                p.image->comps[c].data[size_t(y) * ii.width + x] = row[x * count + c];
    }
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    params.tcp_rates[0] = info ? info->rate : 10.0f;
    params.cp_disto_alloc = 1;
    // The default six resolution levels need sides of 32 pixels; smaller pages get fewer.
    while (params.numresolution > 1 &&
           (uint32_t(1) << (params.numresolution - 1)) > std::min(ii.width, ii.height))
        --params.numresolution;
    if (!opj_setup_encoder(p.codec, &params, p.image)) return LUMO_ERR_FAIL;
    replacing_file out;
    if (!out.create(native_path(path))) {
        log_error("LumoImgFmt_SaveJp2Image: cannot create %s errno=%d", path, errno);
        return LUMO_ERR_FAIL;
    }
    if (!(p.stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE))) return LUMO_ERR_FAIL;
    opj_stream_set_user_data(p.stream, &out, nullptr);
    opj_stream_set_write_function(p.stream, write_out);
    opj_stream_set_skip_function(p.stream, skip_out);
    opj_stream_set_seek_function(p.stream, seek_out);
    if (!opj_start_compress(p.codec, p.image, p.stream) || !opj_encode(p.codec, p.stream) ||
        !opj_end_compress(p.codec, p.stream))
        return LUMO_ERR_FAIL;
    opj_stream_destroy(p.stream);
    p.stream = nullptr;
    return out.commit() == LUMO_OK ? LumoUInt(LUMO_OK) : LumoUInt(LUMO_ERR_FAIL);
}

namespace {

class jp2_image_format : public image_format {
public:
    LumoUInt type() const override { return LUMO_IMGFMT_JP2; }
    LumoUInt check(const char* path, LumoUInt* found) const override {
        return jp2::check(path, found);
    }
    LumoUInt load(const char* path, LumoImgFmtLoadInfo* info, LumoUInt imgType, LumoUInt origin,
                  LumoImage* image) const override {
        LumoJp2LoadInfo ji{};
        LumoUInt rc = jp2::load(path, info ? &ji : nullptr, imgType, origin, image);
        if (rc == LUMO_OK && info)
            *info = LumoImgFmtLoadInfo{ji.width, ji.height, ji.components * 8, 0, 0};
        return rc;
    }
    LumoUInt save(LumoImage image, const LumoImgFmtSaveInfo* info,
                  const char* path) const override {
        if (!info) return jp2::save(image, nullptr, path);
        LumoUInt x = 0, y = 0;
        LumoBase_GetImageDpi(image, &x, &y);
        LumoJp2SaveInfo ji{info->jp2Rate, dpi_to_ppm(x), dpi_to_ppm(y)};
        return jp2::save(image, &ji, path);
    }
};

}  // namespace
}  // namespace qarn::imgfmt::jp2

namespace qarn::imgfmt {
const image_format& jp2_format() {
    static const jp2::jp2_image_format format;
    return format;
}
}  // namespace qarn::imgfmt
