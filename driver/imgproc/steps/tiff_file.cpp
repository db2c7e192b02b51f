/*
 * Writes an 8-bit image through libtiff and reads the encoded strip back as raw bytes. In
 * temporary mode the constructor makes and writes the file and the destructor unlinks it; in other
 * modes writing waits for save() or write(). All rows go into one strip, and read_tiff_encoded()
 * relies on that layout. If no temporary file can be made the path stays empty, and read_encoded()
 * then throws.
 */
#include "imgproc/steps/tiff_file.h"

#include <tiffio.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "api/util/driver_log.h"
#include "api/util/text_services.h"

namespace qarn {

namespace {

// A new private file in the per-user temp folder; empty when none can be made.
std::string make_temporary_tiff() {
    const std::string folder = temp_folder_name();
    if (folder.empty()) return std::string();
    std::string name = folder + "/imgtiffXXXXXX.tif";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    // The call replaces the six X's in place, hence the writable buffer; 4 is the length of the
    // ".tif" suffix it keeps. The descriptor is not needed further, as libtiff opens the file by
    // path.
    const int fd = ::mkstemps(buffer.data(), 4);
    if (fd < 0) return std::string();
    ::close(fd);
    return std::string(buffer.data());
}

// Closes the file on each way out of write(), early returns included. TIFFClose() also writes what
// is still pending, so the file must not be read before write() has returned.
struct tiff_closer {
    TIFF* tiff;
    ~tiff_closer() {
        if (tiff) TIFFClose(tiff);
    }
};

// libtiff's own messages go to the log: a library prints nothing.
void log_handler(const char* module, const char* format, va_list arguments) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    driver_log(log_level::warning, "TIFF writing: %s: %s", module ? module : "libtiff", text);
}

}  // namespace

// The stored cv::Mat shares its pixels with the caller's image, so a later save() writes whatever
// they hold by then.
tiff_file::tiff_file(const cv::Mat& image, int32_t mode, const std::string& path, int32_t threshold,
                     int32_t resolution, int32_t compression)
    : path_(path),
      threshold_(threshold),
      resolution_(resolution),
      compression_(compression),
      mode_(mode),
      image_(image) {
    if (mode_ != mode_temporary) return;
    path_ = make_temporary_tiff();
    if (path_.empty())
        driver_log(log_level::error, "TIFF writing: no temporary file could be made.");
    else
        write(image_);
}

tiff_file::~tiff_file() {
    if (mode_ == mode_temporary && !path_.empty()) ::unlink(path_.c_str());
}

bool tiff_file::save() { return write(image_); }

bool tiff_file::write(const cv::Mat& image) {
    const bool group4 = compression_ == compression_group4;
    if (group4 && image.channels() > 1) throw std::runtime_error("mat channel error");
    if (path_.empty() || image.empty() || image.depth() != CV_8U) return false;
    // The handlers are global to libtiff and stay set after write() returns.
    TIFFSetErrorHandler(log_handler);
    TIFFSetWarningHandler(log_handler);
    tiff_closer out{TIFFOpen(path_.c_str(), "w")};
    if (!out.tiff) {
        driver_log(log_level::error, "TIFF writing: can't open TIFF descriptor.");
        return false;
    }
    TIFF* t = out.tiff;
    struct field {
        const char* label;
        bool ok;
    };
    const float dpi = float(resolution_);
    // All tags are set while this array is built; the loop below then reports the first that
    // failed. TIFFSetField() is variadic, so each argument must have the type libtiff reads for
    // its tag.
    const field fields[] = {
        {"width", TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(image.cols)) == 1},
        {"length", TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(image.rows)) == 1},
        {"bits per sample", TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, group4 ? 1 : 8) == 1},
        {"samples per pixel",
         TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, group4 ? 1 : image.channels()) == 1},
        {"rows per strip", TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(image.rows)) == 1},
        {"compression", TIFFSetField(t, TIFFTAG_COMPRESSION, compression_) == 1},
        {"photometric", TIFFSetField(t, TIFFTAG_PHOTOMETRIC, 0) == 1},
        {"fill order", TIFFSetField(t, TIFFTAG_FILLORDER, 1) == 1},
        {"planar config", TIFFSetField(t, TIFFTAG_PLANARCONFIG, 1) == 1},
        {"res x", TIFFSetField(t, TIFFTAG_XRESOLUTION, dpi) == 1},
        {"res y", TIFFSetField(t, TIFFTAG_YRESOLUTION, dpi) == 1},
        {"res unit", TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, 2) == 1},
    };
    for (const field& f : fields) {
        if (!f.ok) {
            driver_log(log_level::error, "TIFF writing: Error %s", f.label);
            return false;
        }
    }
    std::vector<uint8_t> packed(size_t(image.cols + 7) / 8);
    for (int r = 0; r < image.rows; ++r) {
        const uint8_t* row = image.ptr<uint8_t>(r);
        void* line = const_cast<uint8_t*>(row);
        if (group4) {
            // Bits are only OR-ed in, so the previous row must be cleared first. With 10 columns
            // the buffer has 17 / 8 = 2 bytes, and the last pixel, j = 9, sets 0x80 >> 1 = 0x40 in
            // byte 1 when it is below the threshold.
            std::fill(packed.begin(), packed.end(), uint8_t(0));
            for (int j = 0; j < image.cols; ++j)
                if (row[j] < threshold_) packed[size_t(j / 8)] |= uint8_t(0x80u >> (j % 8));
            line = packed.data();
        }
        if (TIFFWriteScanline(t, line, uint32_t(r), 0) != 1) {
            driver_log(log_level::error, "TIFF writing: Error write scanline");
            return false;
        }
    }
    return true;
}

void* tiff_file::read_encoded(uint64_t* length, const tiff_allocator& allocate) const {
    if (path_.empty()) throw std::runtime_error("file is not exist");
    return read_tiff_encoded(path_, length, allocate);
}

void* read_tiff_encoded(const std::string& path, uint64_t* length, const tiff_allocator& allocate) {
    if (length) *length = 0;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    void* result = nullptr;
    uint8_t header[8];
    // The strip lies between the header and the first directory, as write() puts it.
    if (size >= 8 && std::fread(header, 1, 8, f) == 8) {
        // Bytes 4 to 7 give the offset of the first directory, read as little-endian. An offset of
        // 1008 means 1000 bytes after the header, where the file position already stands.
        const uint32_t directory = uint32_t(header[4]) | uint32_t(header[5]) << 8 |
                                   uint32_t(header[6]) << 16 | uint32_t(header[7]) << 24;
        if (directory > 8 && long(directory) <= size && allocate) {
            const size_t bytes = directory - 8;
            result = allocate(bytes, "");
            // After a short read the buffer is still returned, with a count of 0, so callers must
            // check the count as well as the pointer.
            if (result && std::fread(result, 1, bytes, f) == bytes) {
                if (length) *length = bytes;
            } else if (result && length) {
                *length = 0;
            }
        }
    }
    std::fclose(f);
    return result;
}

}  // namespace qarn
