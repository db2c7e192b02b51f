/*
 * Carries pixels between image files and LumoImage objects through an in-memory picture, leaving
 * the format-specific steps to a codec. A load recognises the file, reads it whole, decodes it,
 * raises low depths to 24 bits and has the base library clone the result into the wanted type. A
 * save copies the image into a picture, lets the codec prepare and encode it, and commits the
 * output file last. kit_format puts both behind the image_format interface, with one static object
 * each for TGA, PCX and Sun raster.
 */
#include "raster_kit.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "common.h"
#include "file_io.h"
#include "format.h"

namespace qarn::imgfmt::kit {
namespace {

// A file of these formats holds at most a 32-bit page of the cap and its palette.
constexpr uint64_t kMaxFileBytes = kMaxPixels * 4 + (uint64_t(1) << 20);

// The size is checked before memory is taken for it. An empty file succeeds with no bytes, and a
// short read fails.
LumoUInt read_file(const std::string& path, std::vector<uint8_t>* bytes) {
    scoped_file file;
    if (LumoUInt rc = open_for_reading(path, file.out())) return rc;
    struct stat st;
    if (::fstat(fileno(file.get()), &st) != 0 || st.st_size < 0 ||
        uint64_t(st.st_size) > kMaxFileBytes)
        return LUMO_ERR_FAIL;
    try {
        bytes->resize(size_t(st.st_size));
    } catch (const std::bad_alloc&) {
        return LUMO_ERR_NO_MEMORY;
    }
    if (!bytes->empty() && std::fread(bytes->data(), 1, bytes->size(), file.get()) != bytes->size())
        return LUMO_ERR_FAIL;
    return LUMO_OK;
}

// binary means something only when the result is true. Every entry counts, whether or not a pixel
// uses it: one entry of 128, 128, 128 makes the palette gray but not binary. An empty palette
// passes as both.
bool palette_gray(const picture& pic, bool* binary) {
    *binary = true;
    for (size_t i = 0; i + 3 < pic.palette.size(); i += 4) {
        const uint8_t* e = &pic.palette[i];
        if (e[0] != e[1] || e[1] != e[2]) return false;
        if (e[0] != 0 && e[0] != 255) *binary = false;
    }
    return true;
}

// Keeps the codec's accessor rather than the codec, so the codec is first asked for when an
// operation runs.
class kit_format : public image_format {
public:
    kit_format(LumoUInt type, const codec& (*codecOf)()) : type_(type), codecOf_(codecOf) {}
    LumoUInt type() const override { return type_; }
    // Unlike kit::check, reports an unrecognised file as an error and then leaves found alone, so
    // the caller must set it to 0 beforehand.
    LumoUInt check(const char* path, LumoUInt* found) const override {
        LumoUInt recognised = 0;
        LumoUInt rc = kit::check(codecOf_(), path, &recognised);
        if (rc) return rc;
        if (!recognised) return LUMO_ERR_FAIL;
        *found = 1;
        return LUMO_OK;
    }
    LumoUInt load(const char* path, LumoImgFmtLoadInfo* info, LumoUInt imgType, LumoUInt origin,
                  LumoImage* image) const override {
        return kit::load(codecOf_(), path, info, imgType, origin, image);
    }
    LumoUInt save(LumoImage image, const LumoImgFmtSaveInfo*, const char* path) const override {
        return kit::save(codecOf_(), image, path);
    }

private:
    LumoUInt type_;
    const codec& (*codecOf_)();
};

// Holds the global lock to the end of the scope, early returns included. If there is no lock, both
// ends do nothing. A copy would leave the lock twice, hence the deleted copies.
class held_lock {
public:
    held_lock() : lock_(global_lock()) {
        if (lock_) LumoBase_EnterLock(lock_);
    }
    ~held_lock() {
        if (lock_) LumoBase_LeaveLock(lock_);
    }
    held_lock(const held_lock&) = delete;
    held_lock& operator=(const held_lock&) = delete;

private:
    LumoLock lock_;
};

}  // namespace

// The size test comes before the products below are formed. On success the pixels are all zero;
// the palette is left as it was.
bool picture::create(uint64_t w, uint64_t h, uint32_t depth) {
    if (!size_acceptable(w, h)) return false;
    width = uint32_t(w);
    height = uint32_t(h);
    bpp = depth;
    // Rounds up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, so 12 bytes.
    rowBytes = size_t((w * depth + 31) / 32 * 4);
    try {
        pixels.assign(rowBytes * size_t(h), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void picture::set_gray_palette() {
    palette.resize(256 * 4);
    for (uint32_t i = 0; i < 256; ++i) {
        uint8_t* e = &palette[i * 4];
        e[0] = e[1] = e[2] = uint8_t(i);
        e[3] = 0;
    }
}

// Builds the result in a second picture, so a failed create leaves this one unchanged.
bool picture::raise_to_24() {
    if (bpp >= 24) return true;
    picture out;
    if (!out.create(width, height, 24)) return false;
    // The move below replaces every field, so the resolution has to be carried over.
    out.xDpi = xDpi;
    out.yDpi = yDpi;
    const size_t entries = palette.size() / 4;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = row(y);
        uint8_t* dst = out.row(y);
        for (uint32_t x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
            uint32_t index = bpp == 1 ? (src[x / 8] >> (7 - x % 8)) & 1 : src[x];
            // An index beyond the palette shows black.
            if (index < entries) std::memcpy(dst + size_t(x) * 3, &palette[index * 4], 3);
        }
    }
    *this = std::move(out);
    palette.clear();
    return true;
}

LumoUInt natural_type(const picture& pic) {
    if (pic.bpp <= 8) {
        bool binary = false;
        if (!palette_gray(pic, &binary)) return LUMO_IMAGE_RGB;
        return binary ? LumoUInt(LUMO_IMAGE_BINARY) : LumoUInt(LUMO_IMAGE_GRAY);
    }
    return pic.bpp == 32 ? LumoUInt(LUMO_IMAGE_RGBA) : LumoUInt(LUMO_IMAGE_RGB);
}

LumoUInt check(const codec& c, const char* path, LumoUInt* found) {
    if (!path || !found) return LUMO_ERR_INVALID_ARG;
    scoped_file file(std::fopen(native_path(path).c_str(), "rb"));
    if (!file.get()) return LUMO_ERR_FAIL;
    uint8_t head[kHeadBytes];
    size_t got = std::fread(head, 1, sizeof head, file.get());
    uint8_t tail[18];
    bool hasTail = false;
    struct stat st;
    // With 18 bytes or fewer, or a failed seek or read, the codec gets a null tail.
    if (::fstat(fileno(file.get()), &st) == 0 && st.st_size > 18 &&
        std::fseek(file.get(), -18, SEEK_END) == 0)
        hasTail = std::fread(tail, 1, sizeof tail, file.get()) == sizeof tail;
    *found = c.recognise(head, got, hasTail ? tail : nullptr) ? 1 : 0;
    return LUMO_OK;
}

LumoUInt load(const codec& c, const char* path, LumoImgFmtLoadInfo* info, LumoUInt imgType,
              LumoUInt origin, LumoImage* image) {
    if (!path || !load_args_valid(imgType, origin, image)) return LUMO_ERR_INVALID_ARG;
    const std::string file = native_path(path);
    if (!file_exists(file)) return LUMO_ERR_NOT_FOUND;
    LumoUInt recognised = 0;
    if (check(c, path, &recognised) != LUMO_OK || !recognised) return LUMO_ERR_FAIL;
    std::vector<uint8_t> bytes;
    if (LumoUInt rc = read_file(file, &bytes))
        return rc == LUMO_ERR_NO_MEMORY ? rc : LumoUInt(LUMO_ERR_FAIL);

    // Taken after the file is read, so that the reading does not hold up other users of the lock.
    held_lock lock;
    picture pic;
    if (!c.decode(bytes.data(), bytes.size(), &pic)) return LUMO_ERR_FAIL;
    // Filled before the raise, so a 1-bit file is reported as 1 bit. A null image ends the load
    // here.
    if (info) *info = LumoImgFmtLoadInfo{pic.width, pic.height, pic.bpp, pic.xDpi, pic.yDpi};
    if (!image) return LUMO_OK;
    // Must come before raise_to_24, which drops the palette that natural_type examines.
    const LumoUInt want = imgType ? imgType : natural_type(pic);
    if (!pic.raise_to_24()) return LUMO_ERR_NO_MEMORY;
    // 32-bit pictures keep their alpha: they are wrapped with it.
    LumoImageInfo wrap{pic.width, pic.height,
                       pic.bpp == 32 ? LumoUInt(LUMO_IMAGE_BGRA) : LumoUInt(LUMO_IMAGE_BGR),
                       LumoUInt(pic.rowBytes), LUMO_ORIGIN_BOTTOM_LEFT};
    // Declared after pic, so it is released while the pixels it wraps still exist.
    scoped_image wrapper;
    if (LumoUInt rc = LumoBase_CreateImageWithData(pic.pixels.data(), &wrap, wrapper.out()))
        return rc;
    LumoBase_SetImageDpi(wrapper.get(), pic.xDpi, pic.yDpi);
    return LumoBase_CloneImage(wrapper.get(), want, origin_or_default(origin), image);
}

LumoUInt save(const codec& c, LumoImage image, const char* path) {
    if (!image || !path) return LUMO_ERR_INVALID_ARG;
    LumoImageInfo ii;
    if (LumoUInt rc = LumoBase_GetImageInfo(image, &ii)) return rc;
    // Types not named here, those with alpha among them, go through 32 bits.
    uint32_t depth = ii.type == LUMO_IMAGE_GRAY                               ? 8
                     : ii.type == LUMO_IMAGE_BGR || ii.type == LUMO_IMAGE_RGB ? 24
                     : ii.type == LUMO_IMAGE_BINARY                           ? 1
                                                                              : 32;
    picture pic;
    if (!pic.create(ii.width, ii.height, depth)) return LUMO_ERR_FAIL;
    if (depth == 1) pic.palette = {0, 0, 0, 0, 255, 255, 255, 0};
    if (depth == 8) pic.set_gray_palette();
    const LumoUInt wrapType = depth == 1    ? LumoUInt(LUMO_IMAGE_BINARY)
                              : depth == 8  ? LumoUInt(LUMO_IMAGE_GRAY)
                              : depth == 24 ? LumoUInt(LUMO_IMAGE_BGR)
                                            : LumoUInt(LUMO_IMAGE_BGRA);
    LumoImageInfo wrap{pic.width, pic.height, wrapType, LumoUInt(pic.rowBytes),
                       LUMO_ORIGIN_BOTTOM_LEFT};
    {
        // Wraps the picture's own pixels, so the copy lands in them. The inner scope releases the
        // wrapper before prepare, which may replace that buffer.
        scoped_image wrapper;
        if (LumoUInt rc = LumoBase_CreateImageWithData(pic.pixels.data(), &wrap, wrapper.out()))
            return rc;
        whole_image whole(image);
        if (LumoUInt rc = LumoBase_CopyImage(image, wrapper.get())) return rc;
    }
    LumoBase_GetImageDpi(image, &pic.xDpi, &pic.yDpi);
    c.prepare(&pic);
    // Encoding is finished in memory first, so a refusal by the codec leaves the output file
    // uncreated.
    std::vector<uint8_t> bytes;
    if (!c.encode(pic, &bytes)) return LUMO_ERR_FAIL;
    replacing_file out;
    if (!out.create(native_path(path))) {
        log_error("SaveCxImage: cannot create %s errno=%d", path, errno);
        return LUMO_ERR_FAIL;
    }
    FILE* f = out.stream();
    // The tests run in order: commit is reached only after every byte was written, and a nonzero
    // result from it is a failure.
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || out.commit()) {
        log_error("SaveCxImage: write fail, %s errno=%d", path, errno);
        return LUMO_ERR_FAIL;
    }
    return LUMO_OK;
}

}  // namespace qarn::imgfmt::kit

namespace qarn::imgfmt {
// Built on the first call and shared by all later ones, as are the two below.
const image_format& tga_format() {
    static const kit::kit_format format(LUMO_IMGFMT_TGA, &kit::tga_codec);
    return format;
}
const image_format& pcx_format() {
    static const kit::kit_format format(LUMO_IMGFMT_PCX, &kit::pcx_codec);
    return format;
}
const image_format& ras_format() {
    static const kit::kit_format format(LUMO_IMGFMT_RAS, &kit::ras_codec);
    return format;
}
}  // namespace qarn::imgfmt
