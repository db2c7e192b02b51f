// The fuzzer's bytes as a file: the library reads files by path, so every input is written into
// one in-memory file that the library opens through its /proc path.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "QarnImgFmt.h"

namespace qarn::imgfmt::fuzz {

inline const char* input_file(const uint8_t* data, size_t size) {
    static const int fd = ::memfd_create("imgfmt-fuzz-input", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ::ftruncate(fd, 0) != 0) std::abort();
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(fd, data + done, size - done, off_t(done));
        if (n <= 0) std::abort();
        done += size_t(n);
    }
    return path.c_str();
}

// Run-length bitmaps may claim a page of up to 2^28 pixels in a few bytes and are then made
// whole, which is right but only costs time here: such pages are checked, not decoded.
inline bool huge_bitmap(const uint8_t* data, size_t size) {
    if (size < 26 || data[0] != 'B' || data[1] != 'M') return false;
    auto at = [data](size_t i) {
        return uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 | uint32_t(data[i + 2]) << 16 |
               uint32_t(data[i + 3]) << 24;
    };
    int64_t width = int32_t(at(18)), height = int32_t(at(22));
    if (height < 0) height = -height;
    return width * height > (int64_t(1) << 24);
}

// A loaded image must be whole: its pixels are read from first to last byte.
inline void use_image(LumoImage image) {
    if (!image) return;
    LumoImageInfo info{};
    unsigned char* pixels = nullptr;
    if (LumoBase_GetImageInfo(image, &info) != 0 || LumoBase_GetImageData(image, &pixels) != 0 ||
        info.width == 0 || info.height == 0 || !pixels)
        std::abort();
    volatile unsigned sum = 0;
    for (size_t y = 0; y < info.height; y += 1 + info.height / 16)
        sum = sum + pixels[y * info.widthStep] + pixels[y * info.widthStep + info.widthStep - 1];
    LumoBase_DestroyImage(image);
}

}  // namespace qarn::imgfmt::fuzz
