// Small forged files (a header claiming a huge page, a chunk claiming gigabytes) are refused
// before the library allocates for what they claim: no file under 1 KB makes a load or a type
// detection allocate more than 64 MB. Every allocation of the process is counted: through the
// sanitizer's allocation hooks in a sanitizer build, else by wrapping the C library's allocator.
#include <malloc.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imgfmt_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define IMGFMT_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IMGFMT_TEST_ASAN 1
#endif
#endif

namespace {

std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};
std::atomic<uint64_t> g_largestRequest{0};

void note_request(size_t bytes) {
    uint64_t largest = g_largestRequest.load(std::memory_order_relaxed);
    while (bytes > largest && !g_largestRequest.compare_exchange_weak(largest, bytes)) {
    }
}
void note_alloc(size_t bytes) {
    int64_t live = g_live.fetch_add(int64_t(bytes), std::memory_order_relaxed) + int64_t(bytes);
    int64_t peak = g_peak.load(std::memory_order_relaxed);
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
}
void note_free(size_t bytes) { g_live.fetch_sub(int64_t(bytes), std::memory_order_relaxed); }

}  // namespace

// The definitions below replace or hook the allocator of the whole process, so the other
// libraries must see them.
#define IMGFMT_TEST_EXPORT __attribute__((visibility("default")))

#ifdef IMGFMT_TEST_ASAN
// The sanitizer runtime's allocation hooks (declared here: not every compiler ships the header).
extern "C" {
size_t __sanitizer_get_allocated_size(const volatile void* p);
IMGFMT_TEST_EXPORT void __sanitizer_malloc_hook(const volatile void*, size_t size) {
    note_request(size);
    note_alloc(size);
}
IMGFMT_TEST_EXPORT void __sanitizer_free_hook(const volatile void* p) {
    if (p) note_free(__sanitizer_get_allocated_size(p));
}
}
#else
// The C library's allocator under its own names; every allocation of the process, in any
// library, comes through the wrappers below.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

IMGFMT_TEST_EXPORT void* malloc(size_t size) {
    note_request(size);
    void* p = __libc_malloc(size);
    if (p) note_alloc(malloc_usable_size(p));
    return p;
}
IMGFMT_TEST_EXPORT void* calloc(size_t count, size_t size) {
    note_request(size && count > SIZE_MAX / size ? SIZE_MAX : count * size);
    void* p = __libc_calloc(count, size);
    if (p) note_alloc(malloc_usable_size(p));
    return p;
}
IMGFMT_TEST_EXPORT void* realloc(void* old, size_t size) {
    note_request(size);
    size_t before = old ? malloc_usable_size(old) : 0;
    void* p = __libc_realloc(old, size);
    if (p) {
        note_free(before);
        note_alloc(malloc_usable_size(p));
    } else if (size == 0) {
        note_free(before);
    }
    return p;
}
IMGFMT_TEST_EXPORT void free(void* p) {
    if (p) note_free(malloc_usable_size(p));
    __libc_free(p);
}
IMGFMT_TEST_EXPORT void* memalign(size_t alignment, size_t size) {
    note_request(size);
    void* p = __libc_memalign(alignment, size);
    if (p) note_alloc(malloc_usable_size(p));
    return p;
}
IMGFMT_TEST_EXPORT void* aligned_alloc(size_t alignment, size_t size) {
    return memalign(alignment, size);
}
IMGFMT_TEST_EXPORT int posix_memalign(void** out, size_t alignment, size_t size) {
    void* p = memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}
#endif

using namespace qarn::imgfmt::test;

namespace {

constexpr uint64_t kLimit = uint64_t(64) << 20;

// What one call cost: the highest the process's live heap rose above where it started, and the
// largest single request (made or refused).
struct Cost {
    uint64_t peakGrowth;
    uint64_t largestRequest;
};

template <typename F>
Cost measure(F&& call) {
    int64_t start = g_live.load();
    g_peak.store(start);
    g_largestRequest.store(0);
    call();
    return {uint64_t(g_peak.load() - start), g_largestRequest.load()};
}

void put16le(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8);
}
void put32le(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    put16le(b, at, v), put16le(b, at + 2, v >> 16);
}
void put32be(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}

uint32_t crc32(const unsigned char* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A little-endian TIFF with one directory of SHORT and LONG entries (inline values only) and the
// given strip bytes after it; tag 273 (strip offset) is filled in.
std::vector<unsigned char> tiff_file(std::vector<std::pair<uint16_t, uint32_t>> entries,
                                     const std::vector<unsigned char>& strip) {
    entries.push_back({273, 0});
    std::sort(entries.begin(), entries.end());
    const size_t dataAt = 8 + 2 + 12 * entries.size() + 4;
    std::vector<unsigned char> b(dataAt, 0);
    b[0] = 'I', b[1] = 'I', b[2] = 42;
    put32le(b, 4, 8);
    put16le(b, 8, uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        size_t at = 10 + 12 * i;
        uint16_t tag = entries[i].first;
        bool wide = tag == 256 || tag == 257 || tag == 273 || tag == 278 || tag == 279;
        put16le(b, at, tag);
        put16le(b, at + 2, wide ? 4 : 3);
        put32le(b, at + 4, 1);
        uint32_t value = tag == 273 ? uint32_t(dataAt) : entries[i].second;
        if (wide)
            put32le(b, at + 8, value);
        else
            put16le(b, at + 8, value);
    }
    b.insert(b.end(), strip.begin(), strip.end());
    return b;
}

std::vector<unsigned char> png_chunk(const char* type, const std::vector<unsigned char>& data,
                                     uint32_t claimedLength) {
    std::vector<unsigned char> c(8 + data.size() + 4, 0);
    put32be(c, 0, claimedLength);
    std::memcpy(&c[4], type, 4);
    std::copy(data.begin(), data.end(), c.begin() + 8);
    put32be(c, c.size() - 4, crc32(&c[4], 4 + data.size()));
    return c;
}

std::vector<unsigned char> png_file(uint32_t width, uint32_t height,
                                    const std::vector<std::vector<unsigned char>>& chunks) {
    std::vector<unsigned char> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> ihdr(13, 0);
    put32be(ihdr, 0, width);
    put32be(ihdr, 4, height);
    ihdr[8] = 8, ihdr[9] = 2;  // 8-bit RGB
    std::vector<unsigned char> head = png_chunk("IHDR", ihdr, 13);
    b.insert(b.end(), head.begin(), head.end());
    for (const auto& c : chunks) b.insert(b.end(), c.begin(), c.end());
    return b;
}

struct Forged {
    std::string name;
    std::vector<unsigned char> bytes;
};

std::vector<Forged> forged_files(const TempDir& dir) {
    std::vector<Forged> out;
    // A small JPEG with its frame header patched to 16000 x 16000.
    {
        ImagePtr picture = make_pattern(16, 16, LUMO_IMAGE_RGB);
        std::string path = dir.file("small.jpg");
        LumoJpegSaveInfo save{50, 1, 72, 72};
        EXPECT_EQ(LumoImgFmt_SaveJpegImage(picture.get(), &save, path.c_str()), 0u);
        std::vector<unsigned char> jpeg = read_bytes(path);
        for (size_t i = 0; i + 9 < jpeg.size(); ++i) {
            if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
                jpeg[i + 5] = 16000 >> 8, jpeg[i + 6] = 16000 & 0xFF;
                jpeg[i + 7] = 16000 >> 8, jpeg[i + 8] = 16000 & 0xFF;
                break;
            }
        }
        out.push_back({"jpeg-16000", jpeg});
    }
    const std::vector<unsigned char> someBytes(24, 0x5A);
    // TIFF pages of 2^28 pixels with a few bytes of data: gray LZW, RGB uncompressed, and a
    // black-and-white G4 page of 32768 x 8192.
    out.push_back({"tiff-gray-lzw", tiff_file({{256, 16384},
                                               {257, 16384},
                                               {258, 8},
                                               {259, 5},
                                               {262, 1},
                                               {277, 1},
                                               {278, 16384},
                                               {279, 24}},
                                              someBytes)});
    out.push_back({"tiff-rgb", tiff_file({{256, 16384},
                                          {257, 16384},
                                          {258, 8},
                                          {259, 1},
                                          {262, 2},
                                          {277, 3},
                                          {278, 1},
                                          {279, 24}},
                                         someBytes)});
    out.push_back({"tiff-g4", tiff_file({{256, 32768},
                                         {257, 8192},
                                         {258, 1},
                                         {259, 4},
                                         {262, 0},
                                         {277, 1},
                                         {278, 8192},
                                         {279, 24}},
                                        someBytes)});
    // 65535 samples per pixel.
    out.push_back({"tiff-samples", tiff_file({{256, 3000},
                                              {257, 3000},
                                              {258, 8},
                                              {259, 1},
                                              {262, 1},
                                              {277, 65535},
                                              {278, 3000},
                                              {279, 24}},
                                             someBytes)});
    // A PNG whose text chunk claims 1.9 GB, and one whose header claims 16000 x 16000.
    out.push_back({"png-text", png_file(8, 8, {png_chunk("tEXt", someBytes, 0x71000000u)})});
    out.push_back({"png-16000", png_file(16000, 16000, {png_chunk("IDAT", someBytes, 24)})});
    // A run-length BMP of 16000 x 16000 whose data goes wrong after a few runs.
    {
        std::vector<unsigned char> b(14 + 40 + 8, 0);
        b[0] = 'B', b[1] = 'M';
        put32le(b, 10, 14 + 40 + 8);
        put32le(b, 14, 40);
        put32le(b, 18, 16000);
        put32le(b, 22, 16000);
        b[26] = 1, b[28] = 8, b[30] = 1;
        put32le(b, 46, 2);
        for (unsigned char c : {255, 1, 255, 0, 0, 0, 20, 7}) b.push_back(c);  // index 7: no colour
        out.push_back({"bmp-rle8", b});
    }
    // Netpbm headers claiming 2^28 pixels.
    std::string pgm = "P5\n16384 16384\n255\n" + std::string(24, 'x');
    out.push_back({"pgm", std::vector<unsigned char>(pgm.begin(), pgm.end())});
    std::string pbm = "P1\n16384 16384\n" + std::string(24, '0');
    out.push_back({"pbm-plain", std::vector<unsigned char>(pbm.begin(), pbm.end())});
    // A GIF of a small screen whose frame claims 16000 x 16000 pixels; Sun raster, PCX and TGA
    // headers claiming pages of the cap.
    out.push_back({"gif-frame", {'G',  'I',  'F',  '8',  '9', 'a', 16,  0,    8,    0, 0x80, 0,
                                 0,    0,    0,    0,    255, 255, 255, 0x2C, 0,    0, 0,    0,
                                 0x80, 0x3E, 0x80, 0x3E, 0,   2,   2,   0x4C, 0x01, 0, 0x3B}});
    std::vector<unsigned char> ras(32, 0);
    put32be(ras, 0, 0x59A66A95u), put32be(ras, 4, 16000), put32be(ras, 8, 16000);
    put32be(ras, 12, 8), put32be(ras, 20, 2);
    ras.insert(ras.end(), {0x80, 0xFF, 0});
    out.push_back({"ras-rle", ras});
    std::vector<unsigned char> pcx(128, 0);
    pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[65] = 1;
    put16le(pcx, 8, 15999), put16le(pcx, 10, 15999), put16le(pcx, 66, 16000);
    pcx.insert(pcx.end(), {0xFF, 0});
    out.push_back({"pcx-rle", pcx});
    std::vector<unsigned char> tga(18, 0);
    tga[2] = 11, tga[16] = 8;
    put16le(tga, 12, 16000), put16le(tga, 14, 16000);
    tga.insert(tga.end(), {0xFF, 0});
    out.push_back({"tga-rle", tga});
    return out;
}

}  // namespace

TEST(AllocationLimits, SmallForgedFilesAreRefusedBeforeLargeAllocations) {
    TempDir dir;
    for (const Forged& f : forged_files(dir)) {
        SCOPED_TRACE(f.name);
        ASSERT_LT(f.bytes.size(), 1024u);
        std::string path = dir.file(f.name);
        write_bytes(path, f.bytes);
        LumoUInt rc = 0;
        LumoImage image = nullptr;
        Cost load =
            measure([&] { rc = LumoImgFmt_LoadImage(path.c_str(), 0, nullptr, 0, 0, &image); });
        EXPECT_NE(rc, 0u);
        EXPECT_EQ(image, nullptr);
        LumoBase_DestroyImage(image);
        EXPECT_LE(load.peakGrowth, kLimit);
        EXPECT_LE(load.largestRequest, kLimit);

        LumoUInt type = 0;
        Cost detect = measure([&] { LumoImgFmt_GetImgFmtType(path.c_str(), &type); });
        EXPECT_LE(detect.peakGrowth, kLimit);
        EXPECT_LE(detect.largestRequest, kLimit);

        Cost pages = measure([&] {
            LumoImageReader reader = nullptr;
            if (LumoImgFmt_OpenImageReader(path.c_str(), 0, &reader) != 0) return;
            LumoImage page = nullptr;
            EXPECT_NE(LumoImgFmt_LoadImageFromReader(reader, 0, nullptr, 0, 0, &page), 0u);
            LumoBase_DestroyImage(page);
            LumoImgFmt_CloseImageReader(reader);
        });
        EXPECT_LE(pages.peakGrowth, kLimit);
        EXPECT_LE(pages.largestRequest, kLimit);
    }
}

// A GIF whose screen is 16000 x 16000 pixels is a valid file, but detecting it and opening a
// reader on it cost only what the file holds: the canvas is made when a frame is rendered.
TEST(AllocationLimits, AGifScreenIsMadeOnlyForRendering) {
    TempDir dir;
    std::string path = dir.file("screen.gif");
    write_bytes(path, {'G', 'I', 'F', '8', '9', 'a', 0x80, 0x3E, 0x80, 0x3E, 0x80, 0,
                       0,   0,   0,   0,   255, 255, 255,  0x2C, 0,    0,    0,    0,
                       1,   0,   1,   0,   0,   2,   2,    0x4C, 0x01, 0,    0x3B});
    LumoUInt type = 0;
    Cost detect = measure([&] { EXPECT_EQ(LumoImgFmt_GetImgFmtType(path.c_str(), &type), 0u); });
    EXPECT_EQ(type, LUMO_IMGFMT_GIF);
    LumoImageReader reader = nullptr;
    Cost open = measure([&] { LumoImgFmt_OpenImageReader(path.c_str(), 0, &reader); });
    ASSERT_NE(reader, nullptr);
    LumoUInt pages = 0;
    EXPECT_EQ(LumoImgFmt_GetImagePageCount(reader, &pages), 0u);
    EXPECT_EQ(pages, 1u);
    LumoImgFmt_CloseImageReader(reader);
    EXPECT_LE(detect.peakGrowth, kLimit);
    EXPECT_LE(open.peakGrowth, kLimit);
}

// Loading a frame of a huge screen that one small frame covers costs the image handed out and
// little more: the canvas covers only what the frames cover.
TEST(AllocationLimits, AGifScreenCostsNoMoreThanTheImageHandedOut) {
    TempDir dir;
    std::string path = dir.file("screen.gif");
    write_bytes(path, {'G', 'I', 'F', '8', '9', 'a', 0x40, 0x1F, 0x40, 0x1F, 0x80, 0,
                       0,   0,   0,   0,   255, 255, 255,  0x2C, 0,    0,    0,    0,
                       1,   0,   1,   0,   0,   2,   2,    0x4C, 0x01, 0,    0x3B});
    LumoImage image = nullptr;
    Cost load = measure([&] { LumoImgFmt_LoadImage(path.c_str(), 0, nullptr, 0, 0, &image); });
    ASSERT_NE(image, nullptr);
    const LumoImageInfo info = info_of(image);
    LumoBase_DestroyImage(image);
    EXPECT_EQ(info.width, 8000u);
    EXPECT_LE(load.peakGrowth, uint64_t(info.widthStep) * info.height + (uint64_t(4) << 20));
}

// A package whose page image or page content is a huge entry that deflates into little (tens of
// megabytes of filler in a file of tens of kilobytes) fails without the entry being read whole:
// the image goes through its decoder as it is read, the content is refused for its size.
TEST(AllocationLimits, HugeEntriesOfAnOfdPackageAreNotReadWhole) {
    TempDir dir;
    const uint64_t filler = uint64_t(40) << 20;
    for (const char* entry : {"Doc_0/Res/image_0.jpg", "Doc_0/Pages/Page_0/Content.xml"}) {
        SCOPED_TRACE(entry);
        std::string path = dir.file("page.ofd");
        ImagePtr picture = make_pattern(60, 40, LUMO_IMAGE_RGB);
        ASSERT_EQ(LumoImgFmt_SaveOfdJpegImage(picture.get(), nullptr, path.c_str()), 0u);
        int error = 0;
        zip_t* z = zip_open(path.c_str(), 0, &error);
        ASSERT_NE(z, nullptr);
        void* bytes = std::calloc(1, filler);
        std::memset(bytes, ' ', filler);
        zip_source_t* source = zip_source_buffer(z, bytes, filler, 1);
        ASSERT_GE(zip_file_add(z, entry, source, ZIP_FL_OVERWRITE), 0);
        ASSERT_EQ(zip_close(z), 0);
        LumoPdfPageInfo info{};
        LumoImage image = nullptr;
        LumoUInt rc = 0;
        Cost load =
            measure([&] { rc = LumoImgFmt_LoadOfdImage(path.c_str(), &info, 0, 0, &image); });
        EXPECT_NE(rc, 0u);
        EXPECT_EQ(image, nullptr);
        EXPECT_LE(load.peakGrowth, uint64_t(8) << 20);
        EXPECT_LE(load.largestRequest, uint64_t(8) << 20);
    }
}

// The counting itself works, for the library's own allocations and for those of the libraries
// below it: a real page costs what it holds.
TEST(AllocationLimits, TheCounterSeesLargeAllocationsInEveryLibrary) {
    LumoImage made = nullptr;
    Cost create = measure(
        [&] { LumoBase_CreateImage(3000, 3000, LUMO_IMAGE_RGB, LUMO_ORIGIN_TOP_LEFT, &made); });
    ASSERT_NE(made, nullptr);
    LumoBase_DestroyImage(made);
    EXPECT_GE(create.peakGrowth, uint64_t(3000) * 3000 * 3);
    EXPECT_GE(create.largestRequest, uint64_t(3000) * 3000 * 3);

    TempDir dir;
    ImagePtr picture = make_pattern(3000, 3000, LUMO_IMAGE_RGB);
    std::string path = dir.file("big.bmp");
    ASSERT_EQ(LumoImgFmt_SaveImage(picture.get(), 0, nullptr, path.c_str()), 0u);
    LumoImage image = nullptr;
    Cost load = measure([&] { LumoImgFmt_LoadImage(path.c_str(), 0, nullptr, 0, 0, &image); });
    ASSERT_NE(image, nullptr);
    LumoBase_DestroyImage(image);
    EXPECT_GE(load.peakGrowth, uint64_t(3000) * 3000 * 3);
}

// The limits refuse only what a file cannot hold: real pages that compress into a few kilobytes
// (blank pages, in every type and codec, ours and another writer's) still load.
TEST(AllocationLimits, BlankPagesThatCompressIntoAFewKilobytesStillLoad) {
    TempDir dir;
    std::vector<std::string> files;
    const LumoImgFmtSaveInfo g4{80, 4, 80, 10.0f}, deflate{80, 8, 80, 10.0f};
    struct {
        LumoUInt type;
        const char* name;
        const LumoImgFmtSaveInfo* info;
    } ours[] = {
        {LUMO_IMAGE_BINARY, "binary.png", nullptr}, {LUMO_IMAGE_GRAY, "gray.png", nullptr},
        {LUMO_IMAGE_RGBA, "rgba.png", nullptr},     {LUMO_IMAGE_BINARY, "binary.tif", &g4},
        {LUMO_IMAGE_BINARY, "lzw.tif", nullptr},    {LUMO_IMAGE_GRAY, "gray.tif", &deflate},
        {LUMO_IMAGE_RGB, "rgb.tif", nullptr},       {LUMO_IMAGE_RGB, "rgb.jpg", nullptr},
        {LUMO_IMAGE_GRAY, "gray.jpg", nullptr},
    };
    for (const auto& o : ours) {
        LumoImage blank = nullptr;
        ASSERT_EQ(LumoBase_CreateImage(3000, 2000, o.type, LUMO_ORIGIN_TOP_LEFT, &blank), 0u);
        ImagePtr held(blank);
        unsigned char* pixels = nullptr;
        LumoBase_GetImageData(blank, &pixels);
        std::memset(pixels, 0xFF, size_t(info_of(blank).widthStep) * 2000);  // white
        std::string path = dir.file(o.name);
        ASSERT_EQ(LumoImgFmt_SaveImage(blank, 0, o.info, path.c_str()), 0u);
        files.push_back(path);
    }
    const std::string convert = "/usr/bin/convert";
    if (program_exists(convert)) {
        const std::vector<std::vector<std::string>> theirs = {
            {"xc:white", "-type", "palette", "-colors", "2", "png8:" + dir.file("palette.png")},
            {"xc:white", "-interlace", "JPEG", dir.file("progressive.jpg")},
            {"xc:white", "-compress", "zip", dir.file("zip.tif")},
        };
        for (const auto& args : theirs) {
            std::vector<std::string> all = {"-size", "3000x2000"};
            all.insert(all.end(), args.begin(), args.end());
            ASSERT_EQ(run_program(convert, all).status, 0) << args.back();
            std::string path = args.back();
            files.push_back(
                path.substr(path.find(':') == std::string::npos ? 0 : path.find(':') + 1));
        }
    }
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        ASSERT_LT(read_bytes(path).size(), size_t(200000));
        LumoImage image = nullptr;
        ASSERT_EQ(LumoImgFmt_LoadImage(path.c_str(), 0, nullptr, 0, 0, &image), 0u);
        ImagePtr held(image);
        EXPECT_EQ(info_of(image).width, 3000u);
        EXPECT_EQ(info_of(image).height, 2000u);
    }
}
