// The format libraries' own messages ("Not a JPEG file", "IHDR: CRC error", "Not a TIFF file",
// warnings about damaged data) go to the log: detecting and loading bad files prints nothing on
// standard output or standard error.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "imgfmt_test_support.h"

using namespace qarn::imgfmt::test;

namespace {

// Everything written to file descriptors 1 and 2 while the call runs.
template <typename F>
std::string printed_during(F&& call) {
    // Text already waiting in the stdio buffers is pushed out first; otherwise it would land in
    // the sink and count as printed by the call.
    std::fflush(stdout);
    std::fflush(stderr);
    FILE* sink = std::tmpfile();
    // The caller expects an empty string, so returning a message makes the test fail instead of
    // passing with nothing captured.
    if (!sink) return "no temporary file";
    // The swap is made on the descriptors, not on the stdout and stderr streams, so it also
    // catches a library that writes to 1 or 2 directly. The duplicates are what the originals are
    // restored from.
    int savedOut = ::dup(1), savedErr = ::dup(2);
    ::dup2(fileno(sink), 1);
    ::dup2(fileno(sink), 2);
    call();
    // Flushing has to come before the descriptors are restored, or buffered output of the call
    // would go to the real streams and be missed.
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    ::close(savedOut);
    ::close(savedErr);
    std::string text;
    // The duplicated descriptors share the sink's file offset, which now stands after the last
    // byte written.
    std::rewind(sink);
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, sink)) > 0) text.append(buffer, n);
    std::fclose(sink);
    return text;
}

std::vector<std::pair<std::string, std::vector<unsigned char>>> bad_files(const TempDir& dir) {
    std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
    // The helper returns a value, so it can use EXPECT but not ASSERT. With format 0 only the file
    // name tells one output format from another.
    auto saved = [&](LumoUInt type, const char* name, const LumoImgFmtSaveInfo* info) {
        ImagePtr picture = make_pattern(64, 48, type);
        std::string path = dir.file(name);
        EXPECT_EQ(LumoImgFmt_SaveImage(picture.get(), 0, info, path.c_str()), 0u);
        return read_bytes(path);
    };
    std::vector<unsigned char> png = saved(LUMO_IMAGE_RGB, "s.png", nullptr);
    std::vector<unsigned char> badCrc = png;
    // Eight signature bytes, four of length, four of chunk type and thirteen of header data put
    // the first checksum byte at 29.
    badCrc[29] ^= 0xFF;  // the header chunk's checksum
    files.push_back({"png-crc", badCrc});
    // The closing IEND chunk takes the last 12 bytes, so dropping 40 also removes data before it.
    files.push_back({"png-cut", std::vector<unsigned char>(png.begin(), png.end() - 40)});
    std::vector<unsigned char> jpeg = saved(LUMO_IMAGE_RGB, "s.jpg", nullptr);
    std::vector<unsigned char> jpegCut(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2));
    jpegCut.insert(jpegCut.end(), {0xFF, 0xD9});
    files.push_back({"jpeg-cut", jpegCut});
    std::vector<unsigned char> jpegNoise = jpeg;
    // Inside coded data 0xFF announces a marker unless a zero follows, so the decoder meets false
    // markers. The last two bytes, the end-of-image marker, are left alone.
    for (size_t i = jpeg.size() / 2; i < jpeg.size() - 2; i += 7) jpegNoise[i] = 0xFF;
    files.push_back({"jpeg-noise", jpegNoise});
    LumoImgFmtSaveInfo jpegTiff{90, 7, 90, 10.0f};
    std::vector<unsigned char> tiff = saved(LUMO_IMAGE_RGB, "s.tif", &jpegTiff);
    std::vector<unsigned char> tiffNoise = tiff;
    // Starting at 16 keeps the eight-byte TIFF header, so the file is still recognised and the
    // damage is met later.
    for (size_t i = 16; i < tiff.size() / 2; i += 5) tiffNoise[i] ^= 0x5A;
    files.push_back({"tiff-noise", tiffNoise});
    // The directory offset reads 65535, far beyond the eight bytes there are.
    files.push_back({"tiff-no-directory", {'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0}});
    // 43 is the BigTIFF number, but the header of that form needs 16 bytes and the file ends after
    // 12.
    files.push_back({"tiff-bad-magic", {'I', 'I', 43, 0, 8, 0, 0, 0, 0, 0, 0, 0}});
    files.push_back({"text", {'h', 'e', 'l', 'l', 'o', '\n'}});
    return files;
}

}  // namespace

TEST(LibraryMessages, DetectingAndLoadingBadFilesPrintsNothing) {
    TempDir dir;
    for (const auto& [name, bytes] : bad_files(dir)) {
        std::string path = dir.file(name);
        write_bytes(path, bytes);
        std::string printed = printed_during([&] {
            LumoUInt type = 0;
            LumoImgFmt_GetImgFmtType(path.c_str(), &type);
            LumoImage image = nullptr;
            // Either outcome is accepted, since a decoder may get through damaged data with a
            // warning. Only what is printed counts, and an image that does come back is destroyed.
            if (LumoImgFmt_LoadImage(path.c_str(), 0, nullptr, 0, 0, &image) == 0)
                LumoBase_DestroyImage(image);
            // Forcing each format in turn sends every file to decoders it was not made for, which
            // detection alone would never do.
            for (LumoUInt format = 1; format <= 4; ++format) {
                image = nullptr;
                if (LumoImgFmt_LoadImage(path.c_str(), format, nullptr, 0, 0, &image) == 0)
                    LumoBase_DestroyImage(image);
            }
            LumoImageReader reader = nullptr;
            if (LumoImgFmt_OpenImageReader(path.c_str(), 0, &reader) == 0) {
                image = nullptr;
                if (LumoImgFmt_LoadImageFromReader(reader, 0, nullptr, 0, 0, &image) == 0)
                    LumoBase_DestroyImage(image);
                LumoImgFmt_CloseImageReader(reader);
            }
        });
        // The comparison waits until the descriptors are restored, so a failure report reaches the
        // real output.
        EXPECT_EQ(printed, "") << name;
    }
}
