// PNM files. PBM's 1 is black while a binary image's bit 1 is white, so bitmaps are inverted on
// the way in and out.
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "common.h"
#include "file_io.h"
#include "format.h"
#include "pnm_codec.h"

namespace qarn::imgfmt::pnm {
namespace {

// Sub-types in magic order: "P1" ... "P6" give 1, 3, 5, 2, 4, 6.
constexpr LumoUInt kSubTypeOfDigit[7] = {0, 1, 3, 5, 2, 4, 6};
// Indexed by sub-type, the inverse of the table above: digit 4 gives sub-type 2, and entry 2 is
// P4. Odd sub-types are plain text and even ones raw, which the code below tests with % 2.
constexpr const char* kMagic[7] = {"", "P1", "P4", "P2", "P5", "P3", "P6"};
// Header and sample numbers hold at most this many digits; a longer one is malformed.
constexpr size_t kMaxDigits = 255;

// Neither '#' nor a digit counts as a separator; the readers handle both themselves and refuse
// every other byte.
bool is_separator(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The sub-types come in plain and raw pairs: 1 and 2 are bitmaps, 3 and 4 gray, 5 and 6 colour.
LumoUInt image_type_of(LumoUInt subType) {
    return subType <= 2 ? LUMO_IMAGE_BINARY : subType <= 4 ? LUMO_IMAGE_GRAY : LUMO_IMAGE_RGB;
}

// Parses decimal digits; false for more than kMaxDigits or a value above 32 bits.
bool parse_number(const std::string& digits, uint64_t* value) {
    // An empty string is refused as well, and *value is written only on success.
    if (digits.empty() || digits.size() > kMaxDigits) return false;
    uint64_t v = 0;
    for (char c : digits) {
        v = v * 10 + uint64_t(c - '0');
        // Tested after every digit, so v is at most 32 bits before the next multiplication and
        // cannot wrap in 64. 4294967295 passes, 4294967296 fails at its last digit, and leading
        // zeros do no harm.
        if (v > 0xFFFFFFFFu) return false;
    }
    *value = v;
    return true;
}

// The header numbers after the magic; the stream is left at the first pixel byte.
LumoUInt read_header(FILE* f, int count, uint64_t* numbers) {
    for (int i = 0; i < count; ++i) {
        std::string digits;
        int c;
        // Collects one number. Separators and comments before the first digit are skipped; the
        // first one after a digit ends the number.
        for (;;) {
            c = std::fgetc(f);
            // The end of the file is an error even straight after a digit, because pixels must
            // follow the header.
            if (c == EOF) return LUMO_ERR_NOT_THIS_FORMAT;
            if (c >= '0' && c <= '9') {
                digits.push_back(char(c));
                if (digits.size() > kMaxDigits) return LUMO_ERR_NOT_THIS_FORMAT;
                continue;
            }
            bool comment = c == '#';
            if (!comment && !is_separator(c)) return LUMO_ERR_NOT_THIS_FORMAT;
            // A comment is consumed up to and including its newline. It also ends a number: "12#x"
            // followed by a newline gives 12.
            if (comment) {
                while ((c = std::fgetc(f)) != '\n')
                    if (c == EOF) return LUMO_ERR_NOT_THIS_FORMAT;
            }
            // Stops after exactly one separator. Skipping further ones would eat raw pixel bytes
            // that happen to equal a space or newline.
            if (!digits.empty()) break;
        }
        // Refusing zero also protects read_plain, which divides by the number of samples per row.
        if (!parse_number(digits, &numbers[i]) || numbers[i] == 0) return LUMO_ERR_NOT_THIS_FORMAT;
    }
    return LUMO_OK;
}

// A failure gives 0, which read_pnm_body treats as too short, since an image needs at least one
// byte.
uint64_t bytes_left(FILE* f) {
    struct stat st;
    long here = std::ftell(f);
    if (here < 0 || ::fstat(fileno(f), &st) != 0 || st.st_size < here) return 0;
    return uint64_t(st.st_size - here);
}

// Handles the even sub-types. The file's rows follow each other without padding, while the image's
// rows are widthStep bytes apart, so each row is read on its own.
LumoUInt read_raw(FILE* f, LumoUInt subType, LumoImage image, const LumoImageInfo& ii) {
    unsigned char* pixels = nullptr;
    LumoBase_GetImageData(image, &pixels);
    // A width of 10 gives 2 bytes for a bitmap, 10 for gray and 30 for colour.
    size_t rowBytes = subType == 2   ? (size_t(ii.width) + 7) / 8
                      : subType == 4 ? ii.width
                                     : size_t(ii.width) * 3;
    for (LumoUInt y = 0; y < ii.height; ++y)
        if (std::fread(pixels + size_t(y) * ii.widthStep, 1, rowBytes, f) != rowBytes)
            return LUMO_ERR_NOT_THIS_FORMAT;
    // PBM's bits were read as they stand, so they are inverted once all the rows are in.
    if (subType == 2) LumoBase_ReverseImage(image, nullptr);
    return LUMO_OK;
}

// Plain text samples, read in blocks, stored left to right and top to bottom.
LumoUInt read_plain(FILE* f, LumoUInt subType, LumoUInt maxval, LumoImage image,
                    const LumoImageInfo& ii) {
    unsigned char* pixels = nullptr;
    LumoBase_GetImageData(image, &pixels);
    // Counted in samples, not pixels, and in 64 bits. For colour of width 4 a row has 12 samples,
    // so sample 26 lands in row 2 at x = 2, the blue of its first pixel.
    const uint64_t perRow = subType == 5 ? uint64_t(ii.width) * 3 : ii.width;
    const uint64_t total = perRow * ii.height;
    uint64_t stored = 0;
    // The digits collected so far and the comment state outlive a block, so a number or comment
    // may be split between two reads.
    std::string digits;
    bool inComment = false;
    auto store = [&](uint64_t value) {
        uint64_t y = stored / perRow, x = stored % perRow;
        unsigned char* row = pixels + y * ii.widthStep;
        if (subType == 1) {
            // The leftmost pixel is the highest bit: x = 10 is bit 0x20 of byte 1. A sample of 1
            // is black and clears the bit, 0 is white and sets it.
            unsigned char bit = uint8_t(0x80 >> (x % 8));
            if (value)
                row[x / 8] &= uint8_t(~bit);
            else
                row[x / 8] |= bit;
        } else {
            // The narrowing loses nothing: finish_number has refused anything above maxval, which
            // is 255 here.
            row[x] = uint8_t(value);
        }
        ++stored;
    };
    // Turns the collected digits into the next sample. They are cleared only on success; a failure
    // ends the whole read.
    auto finish_number = [&]() -> bool {
        uint64_t value;
        if (!parse_number(digits, &value) || value > maxval) return false;
        digits.clear();
        store(value);
        return true;
    };
    unsigned char block[2048];
    size_t got;
    // Reading stops once the last sample is stored, so whatever follows it in the file is not
    // examined.
    while (stored < total && (got = std::fread(block, 1, sizeof block, f)) > 0) {
        for (size_t i = 0; i < got && stored < total; ++i) {
            int c = block[i];
            if (inComment) {
                if (c == '\n') inComment = false;
                continue;
            }
            // A plain bitmap's samples are single digits that need no separators ("0101").
            if (subType == 1 && (c == '0' || c == '1')) {
                store(uint64_t(c - '0'));
                continue;
            }
            // In a bitmap the digits 2 to 9 fail this test and are refused just below.
            if (c >= '0' && c <= '9' && subType != 1) {
                digits.push_back(char(c));
                if (digits.size() > kMaxDigits) return LUMO_ERR_NOT_THIS_FORMAT;
                continue;
            }
            if (c != '#' && !is_separator(c)) return LUMO_ERR_NOT_THIS_FORMAT;
            // In a run of separators only the first one finds digits to finish; the others do
            // nothing.
            if (!digits.empty() && !finish_number()) return LUMO_ERR_NOT_THIS_FORMAT;
            inComment = c == '#';
        }
    }
    // The last sample may end with the file itself.
    if (stored < total && !inComment && !digits.empty() && !finish_number())
        return LUMO_ERR_NOT_THIS_FORMAT;
    // Too few samples fail the load, so a partly filled image is not returned.
    return stored == total ? LUMO_OK : LUMO_ERR_NOT_THIS_FORMAT;
}

// The header and, with an image output, the pixels; the stream stands after the magic.
LumoUInt read_pnm_body(FILE* f, LumoUInt subType, LumoPnmLoadInfo* info, LumoUInt imgType,
                       LumoUInt origin, LumoImage* image) {
    // The third entry is the maxval for bitmaps, whose header has only width and height.
    uint64_t numbers[3] = {0, 0, 1};
    const bool hasMaxval = subType >= 3;
    if (LumoUInt rc = read_header(f, hasMaxval ? 3 : 2, numbers)) return rc;
    // With 255 as the only accepted maxval, samples go into the image's bytes without scaling.
    if (hasMaxval && numbers[2] != 255) return LUMO_ERR_NOT_THIS_FORMAT;
    // Filled before the size checks, so a header can be reported even though its pixels would be
    // refused.
    if (info) *info = LumoPnmLoadInfo{LumoUInt(numbers[0]), LumoUInt(numbers[1]), subType};
    if (!image) return LUMO_OK;
    const uint64_t width = numbers[0], height = numbers[1];
    // Sizes are untrusted: the file must be able to hold the samples before anything is made.
    if (!size_acceptable(width, height)) return LUMO_ERR_NOT_THIS_FORMAT;
    uint64_t samples = width * height * (subType >= 5 ? 3 : 1);
    // Raw samples take a byte each, plain ones at least a digit each.
    uint64_t needed = subType == 2 ? (width + 7) / 8 * height : samples;
    // A 10 x 4 image needs 2 * 4 = 8 bytes as a raw bitmap and at least 40 as plain gray. For
    // plain files this is a lower bound only; read_plain still checks the real count.
    if (bytes_left(f) < needed) return LUMO_ERR_NOT_THIS_FORMAT;

    const LumoUInt made = image_type_of(subType);
    scoped_image result;
    if (LumoUInt rc = LumoBase_CreateImage(LumoUInt(width), LumoUInt(height), made,
                                           LUMO_ORIGIN_TOP_LEFT, result.out()))
        return rc;
    LumoImageInfo ii;
    LumoBase_GetImageInfo(result.get(), &ii);
    LumoUInt rc = subType % 2 == 0 ? read_raw(f, subType, result.get(), ii)
                                   : read_plain(f, subType, numbers[2], result.get(), ii);
    if (rc) return rc;
    // An imgType of 0 keeps the type the file was read into.
    const LumoUInt wantType = imgType ? imgType : made;
    const LumoUInt wantOrigin = origin_or_default(origin);
    // Nothing to convert, so the image itself is handed to the caller; release keeps result from
    // destroying it on return.
    if (wantType == made && wantOrigin == LUMO_ORIGIN_TOP_LEFT) {
        *image = result.release();
        return LUMO_OK;
    }
    return LumoBase_CloneImage(result.get(), wantType, wantOrigin, image);
}

// 0 and the sub-type of the file's magic; 9, 4 or 11 otherwise.
LumoUInt open_pnm(const char* path, FILE** f, LumoUInt* subType) {
    if (LumoUInt rc = open_for_reading(native_path(path), f)) return rc;
    // The two reads happen in this order because each declarator is complete before the next. In a
    // file too short for the magic, EOF fails the comparisons below.
    int p = std::fgetc(*f), digit = std::fgetc(*f);
    if (p != 'P' || digit < '1' || digit > '6') return LUMO_ERR_NOT_THIS_FORMAT;
    *subType = kSubTypeOfDigit[digit - '0'];
    return LUMO_OK;
}

// Finds the last dot of the whole path, or null if there is none. With "/a.b/c" it returns ".b/c",
// which matches no known extension.
const char* extension_of(const char* path) { return std::strrchr(path, '.'); }

}  // namespace

// Validates the magic and header without reading pixels. *isPnm is written only on success, so a
// caller must set it to 0 first.
LumoUInt check(const char* path, LumoUInt* isPnm) {
    if (!path || !isPnm) return LUMO_ERR_INVALID_ARG;
    scoped_file file;
    LumoUInt subType = 0;
    if (LumoUInt rc = open_pnm(path, file.out(), &subType)) return rc;
    LumoUInt rc = read_pnm_body(file.get(), subType, nullptr, 0, 0, nullptr);
    if (rc == LUMO_OK) *isPnm = 1;
    return rc;
}

// Both outputs may be null; without image only the header is read.
LumoUInt load(const char* path, LumoPnmLoadInfo* info, LumoUInt imgType, LumoUInt origin,
              LumoImage* image) {
    if (!path || !load_args_valid(imgType, origin, image)) return LUMO_ERR_INVALID_ARG;
    scoped_file file;
    LumoUInt subType = 0;
    if (LumoUInt rc = open_pnm(path, file.out(), &subType)) return rc;
    return read_pnm_body(file.get(), subType, info, imgType, origin, image);
}

// Yields raw sub-types only and ignores case. On every error *subType keeps its value, which save
// relies on for its default.
LumoUInt type_from_file_name(const char* path, LumoUInt* subType) {
    if (!path || !subType) return LUMO_ERR_INVALID_ARG;
    const char* ext = extension_of(path);
    if (!ext) return LUMO_ERR_INVALID_ARG;
    if (strcasecmp(ext, ".pbm") == 0)
        *subType = 2;
    else if (strcasecmp(ext, ".pgm") == 0)
        *subType = 4;
    else if (strcasecmp(ext, ".ppm") == 0)
        *subType = 6;
    else
        return LUMO_ERR_FAIL;
    return LUMO_OK;
}

namespace {

// One row of samples as text, lines of at most 70 characters.
void append_plain_row(std::string* text, const unsigned char* row, LumoUInt subType,
                      LumoUInt width) {
    // The samples of one image row, three per pixel for colour.
    const uint64_t count = subType == 5 ? uint64_t(width) * 3 : width;
    size_t lineLength = 0;
    // Room for the longest sample, "255", and the terminating zero.
    char sample[4];
    for (uint64_t i = 0; i < count; ++i) {
        // Takes bits from the highest down and inverts them: i = 10 reads byte 1 shifted right by
        // 5, and a white 1 is written as 0.
        unsigned value = subType == 1 ? ((row[i / 8] >> (7 - i % 8)) & 1 ? 0 : 1) : row[i];
        int n = std::snprintf(sample, sizeof sample, "%u", value);
        if (lineLength > 0) {
            // The 1 counts the space in front of the sample. Seventeen three-digit samples with
            // their spaces take 67 characters; an eighteenth would make 71 and starts a new line.
            if (lineLength + 1 + size_t(n) > 70) {
                text->push_back('\n');
                lineLength = 0;
            } else {
                text->push_back(' ');
                ++lineLength;
            }
        }
        text->append(sample, size_t(n));
        lineLength += size_t(n);
    }
    text->push_back('\n');
}

// Expects an image that already has the type image_type_of gives for the sub-type, which save
// ensures. Either origin will do.
LumoUInt write_pnm(LumoImage image, const char* path, LumoUInt subType) {
    replacing_file out;
    FILE* f = out.create(native_path(path)) ? out.stream() : nullptr;
    if (!f) {
        log_error("PnmSaveImage: fopen fail, %s errno=%d", path, errno);
        return LUMO_ERR_FILE_ACCESS;
    }
    LumoImageInfo ii;
    unsigned char* pixels = nullptr;
    LumoBase_GetImageInfo(image, &ii);
    LumoBase_GetImageData(image, &pixels);
    // The newline after the last header number is the single separator read_header consumes, so
    // raw pixels must start directly behind it.
    std::fprintf(f, "%s\n%u\n%u\n", kMagic[subType], ii.width, ii.height);
    if (subType >= 3) std::fputs("255\n", f);
    const size_t rawBytes = subType == 2   ? (size_t(ii.width) + 7) / 8
                            : subType == 4 ? ii.width
                                           : size_t(ii.width) * 3;
    // Bitmap rows are inverted in this buffer so that the caller's image stays unchanged.
    std::vector<unsigned char> inverted(subType == 2 ? rawBytes : 0);
    std::string text;
    for (LumoUInt k = 0; k < ii.height; ++k) {
        // PNM stores the top row first. In a bottom-left image of height 5, k = 0 therefore takes
        // memory row 4.
        LumoUInt memRow = ii.origin == LUMO_ORIGIN_BOTTOM_LEFT ? ii.height - 1 - k : k;
        const unsigned char* row = pixels + size_t(memRow) * ii.widthStep;
        if (subType % 2 == 1) {
            text.clear();
            append_plain_row(&text, row, subType, ii.width);
            std::fwrite(text.data(), 1, text.size(), f);
        } else if (subType == 2) {
            for (size_t i = 0; i < rawBytes; ++i) inverted[i] = uint8_t(~row[i]);
            std::fwrite(inverted.data(), 1, rawBytes, f);
        } else {
            std::fwrite(row, 1, rawBytes, f);
        }
    }
    // Reached only after all the rows have been handed to the stream; its result is the result of
    // the save.
    LumoUInt rc = out.commit();
    if (rc) log_error("PnmSaveImage: write fail, %s errno=%d", path, errno);
    return rc;
}

}  // namespace

// Chooses the sub-type from subTypeIn or, when that is null, from the image and file name, then
// converts the image only if its type does not fit.
LumoUInt save(LumoImage image, const LumoUInt* subTypeIn, const char* path) {
    if (!image || !path) return LUMO_ERR_INVALID_ARG;
    if (subTypeIn && (*subTypeIn == 0 || *subTypeIn > 6)) return LUMO_ERR_INVALID_ARG;
    LumoImageInfo ii;
    if (LumoUInt rc = LumoBase_GetImageInfo(image, &ii)) return rc;
    LumoUInt subType;
    if (subTypeIn) {
        subType = *subTypeIn;
    } else {
        subType = ii.type == LUMO_IMAGE_GRAY ? 4 : ii.type == LUMO_IMAGE_BINARY ? 2 : 6;
        // The result is ignored on purpose: a known extension replaces the default, any other name
        // leaves it. A gray image saved as .ppm changes from 4 to 6 and is converted to RGB below.
        type_from_file_name(path, &subType);
    }
    const LumoUInt needed = image_type_of(subType);
    // A matching image is written without a copy, whatever its origin, so the guard has to last
    // through the whole write.
    if (ii.type == needed) {
        whole_image whole(image);
        return write_pnm(image, path, subType);
    }
    scoped_image copy;
    if (LumoUInt rc = LumoBase_CloneImage(image, needed, LUMO_ORIGIN_TOP_LEFT, copy.out()))
        return rc;
    return write_pnm(copy.get(), path, subType);
}

namespace {

// Connects the functions above with the common format interface; it has no state of its own.
class pnm_image_format : public image_format {
public:
    LumoUInt type() const override { return LUMO_IMGFMT_PNM; }
    LumoUInt check(const char* path, LumoUInt* found) const override {
        return pnm::check(path, found);
    }
    LumoUInt load(const char* path, LumoImgFmtLoadInfo* info, LumoUInt imgType, LumoUInt origin,
                  LumoImage* image) const override {
        LumoPnmLoadInfo pi{};
        LumoUInt rc = pnm::load(path, info ? &pi : nullptr, imgType, origin, image);
        if (rc == LUMO_OK && info) {
            // Bits per pixel as stored raw, the same for the plain variant. The two zeros below
            // are the resolution, which the header does not carry.
            LumoUInt bpp = pi.subType == 3 || pi.subType == 4   ? 8
                           : pi.subType == 5 || pi.subType == 6 ? 24
                                                                : 1;
            *info = LumoImgFmtLoadInfo{pi.width, pi.height, bpp, 0, 0};
        }
        return rc;
    }
    LumoUInt save(LumoImage image, const LumoImgFmtSaveInfo*, const char* path) const override {
        // The null sub-type lets the file extension and the image's type decide.
        return pnm::save(image, nullptr, path);
    }
};

}  // namespace
}  // namespace qarn::imgfmt::pnm

namespace qarn::imgfmt {
const image_format& pnm_format() {
    // Constructed once, on the first call, and shared by all callers afterwards.
    static const pnm::pnm_image_format format;
    return format;
}
}  // namespace qarn::imgfmt
