// Corrupt files for every decoder: each valid file of each format is cut short, given forged
// sizes and mutated byte by byte. Cut and forged files are refused with an error code by every
// load (type 0 tries each decoder in turn) and by the format's own load; mutated files must never
// crash a decoder (run under the sanitizers) and are either refused or loaded as a valid image.
#include <cstdint>
#include <cstring>
#include <string>

#include "imgfmt_test_support.h"

using namespace qarn::imgfmt::test;

namespace {

// One valid sample file held in memory. format is the number the library uses for the kind of
// file: SeedsAreValid expects type detection to report it, loads take it to pick a decoder, and
// forged_sizes switches on it to find the size fields.
struct Seed {
    std::string name;
    LumoUInt format;
    std::vector<unsigned char> bytes;
    bool truncatable;  // run-length BMP data may end anywhere; plain PNM text may lose its last LF
};

// Bit-by-bit CRC-32 in its reflected form, the checksum PNG puts after each chunk. 0u - (c & 1) is
// all ones when the low bit is set and zero otherwise, so the polynomial is mixed in without a
// branch.
uint32_t crc32(const unsigned char* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Overwrites four bytes in place, lowest byte first. The vector does not grow, so at + 4 must not
// exceed its size.
void put32le(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void put32be(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}
uint32_t get16le(const std::vector<unsigned char>& b, size_t at) { return b[at] | b[at + 1] << 8; }
// get16le returns an unsigned value, so shifting the upper half by 16 cannot run into a sign bit.
uint32_t get32le(const std::vector<unsigned char>& b, size_t at) {
    return get16le(b, at) | get16le(b, at + 2) << 16;
}

// Saves with format 0, so the extension in name decides the kind of file. The file is deleted once
// read, which lets many seeds share names such as s.bmp. A failed save is reported with EXPECT
// because ASSERT cannot be used in a function that returns a value.
std::vector<unsigned char> saved_file(const TempDir& dir, LumoImage image, const char* name,
                                      const LumoImgFmtSaveInfo* info = nullptr) {
    std::string path = dir.file(name);
    EXPECT_EQ(LumoImgFmt_SaveImage(image, 0, info, path.c_str()), 0u) << name;
    std::vector<unsigned char> bytes = read_bytes(path);
    ::unlink(path.c_str());
    return bytes;
}

// An RLE8 bitmap of 4 x 2 pixels: a run, end of line, a literal, end of bitmap.
std::vector<unsigned char> rle8_bitmap() {
    // 14 bytes of file header, 40 of info header and two 4-byte palette entries put the pixel data
    // at offset 62. Fields not set below stay 0.
    std::vector<unsigned char> b(14 + 40 + 8, 0);
    b[0] = 'B', b[1] = 'M';
    put32le(b, 10, 14 + 40 + 8);
    put32le(b, 14, 40);
    put32le(b, 18, 4);
    put32le(b, 22, 2);
    // One plane, 8 bits per pixel, compression 1 (RLE8). Setting the low byte is enough, as the
    // upper bytes are already 0.
    b[26] = 1, b[28] = 8, b[30] = 1;
    put32le(b, 46, 2);
    const unsigned char palette[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    std::memcpy(&b[54], palette, 8);
    // 4 1 is a run of four pixels of index 1 and 0 0 ends the row. 0 4 announces four literal
    // indices, 1 0 1 0, which need no padding since their number is even. 0 1 ends the bitmap.
    const unsigned char data[] = {4, 1, 0, 0, 0, 4, 1, 0, 1, 0, 0, 1};
    for (unsigned char c : data) b.push_back(c);
    return b;
}

std::vector<unsigned char> text(const std::string& s) { return {s.begin(), s.end()}; }

// Builds the samples afresh for each test. The seeds hold only bytes, so the pattern images can be
// freed on return.
std::vector<Seed> make_seeds(const TempDir& dir) {
    std::vector<Seed> seeds;
    ImagePtr binary = make_pattern(32, 24, LUMO_IMAGE_BINARY);
    ImagePtr gray = make_pattern(32, 24, LUMO_IMAGE_GRAY);
    ImagePtr colour = make_pattern(32, 24, LUMO_IMAGE_RGB);
    ImagePtr alpha = make_pattern(32, 24, LUMO_IMAGE_RGBA);
    LumoImgFmtSaveInfo jpegTiff{90, 7, 90, 10.0f};
    seeds.push_back({"bmp1", 2, saved_file(dir, binary.get(), "s.bmp"), true});
    seeds.push_back({"bmp8", 2, saved_file(dir, gray.get(), "s.bmp"), true});
    seeds.push_back({"bmp24", 2, saved_file(dir, colour.get(), "s.bmp"), true});
    seeds.push_back({"bmp32", 2, saved_file(dir, alpha.get(), "s.bmp"), true});
    seeds.push_back({"bmprle8", 2, rle8_bitmap(), false});
    seeds.push_back({"jpeggray", 1, saved_file(dir, gray.get(), "s.jpg"), true});
    seeds.push_back({"jpegrgb", 1, saved_file(dir, colour.get(), "s.jpg"), true});
    seeds.push_back({"png1", 3, saved_file(dir, binary.get(), "s.png"), true});
    seeds.push_back({"pngrgba", 3, saved_file(dir, alpha.get(), "s.png"), true});
    seeds.push_back({"tifflzw", 4, saved_file(dir, colour.get(), "s.tif"), true});
    seeds.push_back({"tiffg4", 4, saved_file(dir, binary.get(), "s.tif", &jpegTiff), true});
    seeds.push_back({"tiffjpeg", 4, saved_file(dir, colour.get(), "s.tif", &jpegTiff), true});
    seeds.push_back({"pbmraw", 8, saved_file(dir, binary.get(), "s.pbm"), true});
    seeds.push_back({"ppmraw", 8, saved_file(dir, colour.get(), "s.ppm"), true});
    seeds.push_back({"pbmplain", 8, text("P1\n4 2\n1 0 1 0\n0 1 0 1\n"), false});
    // The comment line sits between the two rows of samples, so the reader has to skip comments
    // inside the pixel data as well as in the header.
    seeds.push_back({"pgmplain", 8, text("P2\n3 2\n255\n0 128 255\n# c\n1 2 3\n"), false});
    return seeds;
}

// The same file with its width and height forged to sizes no page has.
std::vector<std::vector<unsigned char>> forged_sizes(const Seed& seed) {
    std::vector<std::vector<unsigned char>> out;
    const std::vector<unsigned char>& b = seed.bytes;
    // Width and height pairs. The product of the first overflows 32 bits by far. 40000 x 40000 is
    // 1.6 billion pixels, which fits, but three bytes for each make 4.8 billion, which does not.
    // The third is extreme in height only, and the last is -1 wide where the field is signed, as
    // in BMP.
    const uint32_t sizes[][2] = {
        {0x7FFFFFFF, 0x7FFFFFFF}, {40000, 40000}, {1, 0x7FFFFFF0}, {0xFFFFFFFF, 2}};
    for (const auto& s : sizes) {
        std::vector<unsigned char> f = b;
        switch (seed.format) {
            case 2:
                put32le(f, 18, s[0]);
                put32le(f, 22, s[1]);
                break;
            case 3:  // IHDR width and height, with the chunk's CRC made right again
                put32be(f, 16, s[0]);
                put32be(f, 20, s[1]);
                // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12,
                // and is stored right after them at 29. With a stale CRC the file could be refused
                // for its checksum, and the sizes would go untested.
                put32be(f, 29, crc32(&f[12], 17));
                break;
            case 1:
                // Looks for the first baseline (C0) or progressive (C2) frame header. After the
                // marker come two length bytes and one of precision, then height and width, high
                // byte first. The loop bound keeps i + 8 inside the file.
                for (size_t i = 0; i + 9 < f.size(); ++i) {
                    if (f[i] == 0xFF && (f[i + 1] == 0xC0 || f[i + 1] == 0xC2)) {
                        // JPEG sizes have 16 bits, so only the low half is kept: 0x7FFFFFFF
                        // becomes 65535 and 0x7FFFFFF0 becomes 65520, while 40000 stays as it is.
                        f[i + 5] = uint8_t(s[1] >> 8), f[i + 6] = uint8_t(s[1]);
                        f[i + 7] = uint8_t(s[0] >> 8), f[i + 8] = uint8_t(s[0]);
                        break;
                    }
                }
                break;
            case 4: {  // little-endian directory: width, length and strip offsets as LONGs
                size_t ifd = get32le(f, 4);
                uint32_t count = get16le(f, ifd);
                for (uint32_t e = 0; e < count; ++e) {
                    // Entries of 12 bytes follow the 2-byte count: tag at 0, type at 2, number of
                    // values at 4, value or its offset at 8.
                    size_t at = ifd + 2 + 12 * e;
                    uint32_t tag = get16le(f, at);
                    // Tag 256 is the width and 257 the length. 0 means the entry is left alone,
                    // which works because no forged size is 0.
                    uint32_t value = tag == 256 ? s[0] : tag == 257 ? s[1] : 0;
                    // Tag 273 holds the strip offset itself, or the place of a list of them.
                    // Either way, a million bytes further on lies far past the end of such a small
                    // file.
                    if (tag == 273) value = get32le(f, at + 8) + 1000000;
                    if (!value) continue;
                    // Type 4 is LONG. If the entry stayed a SHORT, only 16 bits of the forged
                    // value would be read.
                    f[at + 2] = 4, f[at + 3] = 0;
                    put32le(f, at + 8, value);
                }
                break;
            }
            case 8: {
                std::string t(f.begin(), f.end());
                // Relies on the magic number standing alone on the first line and the sizes on the
                // second. "P6\n32 24\n255\n" becomes "P6\n40000 40000\n255\n", with the maximum
                // value and the pixels carried over in rest.
                size_t lf = t.find('\n');
                size_t end = t.find('\n', lf + 1);
                std::string header = t.substr(0, 2) + "\n" + std::to_string(s[0]) + " " +
                                     std::to_string(s[1]) + "\n";
                std::string rest = t.substr(end + 1);
                f.assign(header.begin(), header.end());
                f.insert(f.end(), rest.begin(), rest.end());
                break;
            }
        }
        out.push_back(f);
    }
    return out;
}

// Tries the file with type 0 and then with its own format. Each load must fail and also leave
// image null, so a caller never gets a half-built image along with an error.
void expect_refused(const std::string& path, LumoUInt format, const std::string& what) {
    LumoImage image = nullptr;
    LumoImgFmtLoadInfo info{};
    EXPECT_NE(LumoImgFmt_LoadImage(path.c_str(), 0, &info, 0, 0, &image), 0u) << what;
    EXPECT_EQ(image, nullptr) << what;
    EXPECT_NE(LumoImgFmt_LoadImage(path.c_str(), format, &info, 0, 0, &image), 0u) << what;
    EXPECT_EQ(image, nullptr) << what;
    LumoBase_DestroyImage(image);
}

}  // namespace

// The baseline for the other tests: a refused cut or forged file proves something only if the
// untouched file loads. The names have no extension, so the type must be found from the content.
TEST(CorruptFiles, SeedsAreValid) {
    TempDir dir;
    for (const Seed& seed : make_seeds(dir)) {
        std::string path = dir.file(seed.name);
        write_bytes(path, seed.bytes);
        LumoUInt type = 0;
        EXPECT_EQ(LumoImgFmt_GetImgFmtType(path.c_str(), &type), 0u) << seed.name;
        EXPECT_EQ(type, seed.format) << seed.name;
        LumoImage image = nullptr;
        EXPECT_EQ(LumoImgFmt_LoadImage(path.c_str(), seed.format, nullptr, 0, 0, &image), 0u)
            << seed.name;
        LumoBase_DestroyImage(image);
    }
}

TEST(CorruptFiles, CutFilesAreRefusedByEveryDecoder) {
    TempDir dir;
    for (const Seed& seed : make_seeds(dir)) {
        if (!seed.truncatable) continue;
        const size_t n = seed.bytes.size();
        // The fixed cuts fall in signatures and headers: 13 is one byte short of the BMP file
        // header, 33 is the end of PNG's IHDR chunk, 54 the end of both BMP headers. The fractions
        // of n cut later, mostly in the pixel data.
        const size_t cuts[] = {0, 1, 2, 7, 13, 20, 33, 54, n / 3, n / 2, n * 3 / 4};
        for (size_t cut : cuts) {
            // Such a cut would leave the file whole, and it would rightly load.
            if (cut >= n) continue;
            std::string path = dir.file(seed.name + "-cut" + std::to_string(cut));
            write_bytes(path, std::vector<unsigned char>(seed.bytes.begin(),
                                                         seed.bytes.begin() + long(cut)));
            expect_refused(path, seed.format, path);
        }
    }
}

TEST(CorruptFiles, ForgedSizesAreRefusedWithoutAHugeAllocation) {
    TempDir dir;
    for (const Seed& seed : make_seeds(dir)) {
        // These are the seeds with truncatable false, but they are picked by name: another such
        // seed would be forged unless it is listed here.
        if (seed.name == "bmprle8" || seed.name == "pgmplain" || seed.name == "pbmplain") continue;
        int k = 0;
        for (const auto& forged : forged_sizes(seed)) {
            // The number is the index into the sizes of forged_sizes, so a failure on
            // "ppmraw-forged1" means 40000 x 40000.
            std::string path = dir.file(seed.name + "-forged" + std::to_string(k++));
            write_bytes(path, forged);
            expect_refused(path, seed.format, path);
        }
    }
}

TEST(CorruptFiles, MutatedFilesNeverCrashADecoder) {
    TempDir dir;
    uint32_t state = 12345;
    // A linear congruential generator with a fixed start, so each run makes the same files. The
    // low bits of such a generator repeat quickly, hence the shift. The state carries on from seed
    // to seed, so a new seed changes the mutations of those after it.
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    for (const Seed& seed : make_seeds(dir)) {
        for (int m = 0; m < 60; ++m) {
            std::vector<unsigned char> bytes = seed.bytes;
            int flips = 1 + int(next() % 4);
            for (int i = 0; i < flips; ++i) {
                // Most mutations hit the headers, where the sizes and tables are.
                size_t span = (m % 3 == 0) ? bytes.size() : std::min<size_t>(bytes.size(), 96);
                bytes[next() % span] = uint8_t(next());
            }
            std::string path = dir.file(seed.name + "-mut");
            write_bytes(path, bytes);
            LumoImage image = nullptr;
            LumoImgFmtLoadInfo info{};
            // Type 0, because a mutation may hit the signature and so bring the file to other
            // decoders.
            LumoUInt rc = LumoImgFmt_LoadImage(path.c_str(), 0, &info, 0, 0, &image);
            // Both outcomes are allowed, as a changed byte may be harmless or even get its old
            // value back. The return code and the image must agree, though.
            if (rc == 0) {
                ASSERT_NE(image, nullptr);
                LumoImageInfo ii = info_of(image);
                EXPECT_GT(ii.width, 0u);
                LumoBase_DestroyImage(image);
            } else {
                EXPECT_EQ(image, nullptr);
            }
            LumoImageReader reader = nullptr;
            // The reader is a second way into the decoders. Its results are not checked, since
            // here only a crash counts as failure.
            if (LumoImgFmt_OpenImageReader(path.c_str(), 0, &reader) == 0) {
                LumoUInt pages = 0;
                LumoImgFmt_GetImagePageCount(reader, &pages);
                LumoImage page = nullptr;
                if (LumoImgFmt_LoadImageFromReader(reader, 0, nullptr, 0, 0, &page) == 0)
                    LumoBase_DestroyImage(page);
                LumoImgFmt_CloseImageReader(reader);
            }
        }
    }
}

// One decoder object handles good, wrong and cut data in turn, so an error must not spoil it for
// the next call.
TEST(CorruptFiles, JpegDecoderObjectRefusesCorruptData) {
    TempDir dir;
    ImagePtr colour = make_pattern(32, 24, LUMO_IMAGE_RGB);
    std::vector<unsigned char> jpeg = saved_file(dir, colour.get(), "d.jpg");
    LumoJpgDecoder decoder = nullptr;
    ASSERT_EQ(LumoImgFmt_CreateJpgDecoder(&decoder), 0u);
    ASSERT_NE(decoder, nullptr);
    int w = 0, h = 0, sub = 0, cs = 0;
    ASSERT_EQ(
        LumoImgFmt_JpgDecoderHead(decoder, jpeg.data(), LumoUInt(jpeg.size()), &w, &h, &sub, &cs),
        0u);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 24);
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    EXPECT_EQ(LumoImgFmt_JpgDecode(decoder, jpeg.data(), LumoUInt(jpeg.size()), rgb.data(), w, 0, h,
                                   0, 0),
              0u);
    std::vector<unsigned char> notJpeg(200, 0x41);
    EXPECT_EQ(LumoImgFmt_JpgDecoderHead(decoder, notJpeg.data(), 200, &w, &h, &sub, &cs), 0x2001u);
    // Uses 32 and 24 instead of w and h, which were handed to the failing header call just before.
    // The numbers match the 32 * 24 * 3 = 2304 bytes of rgb.
    EXPECT_EQ(LumoImgFmt_JpgDecode(decoder, notJpeg.data(), 200, rgb.data(), 32, 0, 24, 0, 0),
              0x2001u);
    // Cut data: TurboJPEG may warn and fill the missing rows; it must stay inside the buffer.
    LumoImgFmt_JpgDecode(decoder, jpeg.data(), LumoUInt(jpeg.size() / 3), rgb.data(), 32, 0, 24, 0,
                         0);
    EXPECT_EQ(LumoImgFmt_DestroyJpgDecoder(decoder), 0u);
    // The buffers are still valid here, and the expected code is 3 instead of the 0x2001 given for
    // corrupt data, so a null decoder is told apart from a bad file.
    EXPECT_EQ(LumoImgFmt_JpgDecode(nullptr, jpeg.data(), 10, rgb.data(), 32, 0, 24, 0, 0), 3u);
    EXPECT_EQ(LumoImgFmt_DestroyJpgDecoder(nullptr), 3u);
    EXPECT_EQ(LumoImgFmt_CreateJpgDecoder(nullptr), 3u);
}
