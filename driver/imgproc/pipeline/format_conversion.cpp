// Image format conversion for the control interface: a BMP, from a file or memory, becomes a
// TIFF (uncompressed or group 4), JPEG or PNG file or an encoded buffer in memory.
#include "imgproc/pipeline/format_conversion.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "QarnScannerQd.h"
#include "api/util/driver_log.h"
#include "api/util/driver_utils.h"
#include "api/util/image_codecs.h"
#include "imgproc/pipeline/imgproc.h"
#include "imgproc/pipeline_api.h"
#include "imgproc/steps/tiff_file.h"

namespace qarn {

namespace {

constexpr int32_t format_tiff = 0;
constexpr int32_t format_bmp = 2;
constexpr int32_t format_jpeg = 4;
constexpr int32_t format_png = 7;
constexpr int32_t compression_none = 0;
constexpr int32_t compression_group4 = 5;
constexpr int32_t compression_jpeg = 6;
// The 14-byte file header and the 40-byte info header together.
constexpr size_t bmp_headers = 54;

// BMP fields are little-endian. Putting them together byte by byte works on any host and at any
// alignment.
uint16_t u16_at(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32_at(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Rounds to the nearest whole number: 2835 pixels per metre give 72 dpi, 11811 give 300. The field
// is read as signed, and the detour through int64_t keeps a negative value from being converted
// directly from double to unsigned.
uint32_t dpi_of(uint32_t pixels_per_metre) {
    return uint32_t(int64_t(double(int32_t(pixels_per_metre)) / 39.37 + 0.5));
}

// The whole source: the file's bytes, or the caller's memory.
uint32_t read_source(const image_descriptor& source, std::vector<uint8_t>& file,
                     const uint8_t*& bytes, size_t& size) {
    // For a file source data holds the path, for a memory source the BMP itself; neither may be
    // null.
    if (!source.data) return SCANNER_ERR_INVALID_PARAMETER;
    if (!source.is_file) {
        // No copy is made: the caller's memory has to stay valid until the conversion is over.
        bytes = static_cast<const uint8_t*>(source.data);
        size = source.length;
        return imgproc_status::ok;
    }
    FILE* f = std::fopen(static_cast<const char*>(source.data), "rb");
    if (!f) return SCANNER_ERR_OPEN_FILE_FAILED;
    uint8_t chunk[65536];
    size_t n = 0;
    // A read error ends the loop just as the end of the file does. parse_bmp() then refuses the
    // data if fewer bytes arrived than the header declares.
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        file.insert(file.end(), chunk, chunk + n);
    std::fclose(f);
    // Taken only after the last insert, because growing the vector may move its storage. The
    // vector must outlive every use of this pointer.
    bytes = file.data();
    size = file.size();
    return imgproc_status::ok;
}

// Rows of the image as the TIFF writer and OpenCV take them, with red and blue swapped.
cv::Mat swapped(const cv::Mat& image) {
    // A one-channel image comes back sharing its pixels with the argument, without a copy.
    if (image.channels() != 3) return image;
    cv::Mat out;
    cv::cvtColor(image, out, cv::COLOR_BGR2RGB);
    return out;
}

void store_memory(image_descriptor& target, const std::vector<uint8_t>& encoded) {
    // Cleared first, so empty input or a failed allocation leaves null and length 0 instead of
    // what the caller had there.
    target.data = nullptr;
    target.length = 0;
    if (encoded.empty()) return;
    void* buffer = alloc_conversion_buffer(encoded.size());
    if (!buffer) return;
    std::memcpy(buffer, encoded.data(), encoded.size());
    // Ownership passes to the caller along with the pointer. The buffer comes from
    // alloc_conversion_buffer(), whose counterpart is free_conversion_buffer().
    target.data = buffer;
    target.length = uint32_t(encoded.size());
}

// A TIFF through the TIFF helper: saved at the target path, or its strip bytes in memory.
// False when the file could not be written.
bool write_tiff(image_descriptor& target, const cv::Mat& image, int32_t threshold, uint32_t dpi,
                int32_t compression) {
    if (target.is_file) {
        tiff_file file(image, 0, static_cast<const char*>(target.data), threshold, int32_t(dpi),
                       compression);
        if (file.save()) return true;
        driver_log(log_level::error, "Convert image format: the TIFF file was not written.");
        return false;
    }
    tiff_file file(image, tiff_file::mode_temporary, "", threshold, int32_t(dpi), compression);
    uint64_t length = 0;
    // The helper obtains its buffer through the callback, so TIFF results come from the same
    // allocator as those of store_memory().
    void* buffer = file.read_encoded(
        &length, [](size_t bytes, const char*) { return alloc_conversion_buffer(bytes); });
    target.data = length > 0 ? buffer : nullptr;
    target.length = uint32_t(length);
    // A buffer without content is not handed out: the target has already been set to null above,
    // and the buffer is released here.
    if (buffer && length == 0) free_conversion_buffer(buffer);
    return true;
}

// An image file written by OpenCV's codecs; its failure is the caller's write failure.
uint32_t write_with_opencv(const image_descriptor& target, const cv::Mat& image) {
    if (write_image(static_cast<const char*>(target.data), image)) return imgproc_status::ok;
    driver_log(log_level::error, "Convert image format: the image file was not written.");
    return SCANNER_ERR_WRITE_FILE_FAILED;
}

uint32_t write_target(image_descriptor& target, const bmp_view& bmp, int32_t threshold) {
    const bool to_tiff = target.format == format_tiff;
    // Only 1-bit sources are inverted, and only for a TIFF with the none or JPEG compression code.
    // A group 4 TIFF keeps the polarity of the source.
    const bool invert =
        bmp.bits == 1 && to_tiff &&
        (target.compression == compression_none || target.compression == compression_jpeg);
    // BMP stores the bottom row first, so reading from the last stored row upwards gives an
    // upright page. PNG is read in file order and flipped further down.
    const bool bottom_up = invert || to_tiff || target.format == format_jpeg;
    cv::Mat image = bmp_to_mat(bmp, bottom_up, invert);
    if (target.format == format_jpeg) {
        // For JPEG targets format_detail carries the quality.
        const std::vector<int> params{cv::IMWRITE_JPEG_QUALITY, target.format_detail};
        std::vector<uint8_t> encoded;
        // A failed encoding leaves an empty buffer, which store_memory() turns into null data and
        // length 0.
        if (!encode_image(".jpg", image, encoded, params)) encoded.clear();
        if (!target.is_file) {
            store_memory(target, encoded);
            return imgproc_status::ok;
        }
        const std::string path = static_cast<const char*>(target.data);
        // The data goes to a second name beside the target, page.jpg.jpg for page.jpg, and is
        // renamed when complete. Until then an existing file at the target path stays as it was.
        const std::string temporary = path + ".jpg";
        FILE* f = std::fopen(temporary.c_str(), "wb");
        if (!f) return SCANNER_ERR_OPEN_FILE_FAILED;
        const bool written = std::fwrite(encoded.data(), 1, encoded.size(), f) == encoded.size();
        // The close result counts as well, since buffered bytes may only reach the disk here. It
        // has to come before the rename.
        const bool closed = std::fclose(f) == 0;
        if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
            std::remove(temporary.c_str());
            return SCANNER_ERR_OPEN_FILE_FAILED;
        }
        return imgproc_status::ok;
    }
    if (target.format == format_png) {
        // The rows were taken in file order: the page comes upright with one flip.
        if (!target.is_file) return imgproc_status::ok;
        cv::flip(image, image, 0);
        return write_with_opencv(target, image);
    }
    if (target.compression == compression_group4) {
        // Group 4 encodes black and white only, so colour is first reduced to grey for the helper
        // to threshold. The threshold is compression_detail, which convert_image_format() has
        // replaced with the scanner's value.
        if (image.channels() != 1) cv::cvtColor(image, image, cv::COLOR_BGR2GRAY);
        return write_tiff(target, image, target.compression_detail, bmp.x_dpi,
                          tiff_file::compression_group4)
                   ? imgproc_status::ok
                   : uint32_t(SCANNER_ERR_WRITE_FILE_FAILED);
    }
    if (to_tiff) {
        const cv::Mat rgb = swapped(image);
        // OpenCV's writer expects blue-green-red and so gets the unswapped image. The swapped one
        // is for the TIFF helper, which handles 1-bit sources and memory targets.
        if (target.is_file && bmp.bits != 1) return write_with_opencv(target, image);
        if (!write_tiff(target, rgb, threshold, bmp.x_dpi, 1)) return SCANNER_ERR_WRITE_FILE_FAILED;
    }
    return imgproc_status::ok;
}

}  // namespace

// The view's rows point into `bytes`, so that memory must outlive the view. On false, the view may
// already be partly filled.
bool parse_bmp(const uint8_t* bytes, size_t size, bmp_view& view) {
    if (!bytes || size <= bmp_headers || bytes[0] != 'B' || bytes[1] != 'M') return false;
    const uint32_t file_size = u32_at(bytes + 2);
    const uint32_t offset = u32_at(bytes + 10);
    const uint32_t info_size = u32_at(bytes + 14);
    // Extra bytes after the declared file size are accepted. An info header under 40 bytes is
    // refused, since the fields read below would not all lie within it.
    if (file_size > size || offset > size || offset < bmp_headers || info_size < 40) return false;
    view.width = int32_t(u32_at(bytes + 18));
    view.height = int32_t(u32_at(bytes + 22));
    view.bits = u16_at(bytes + 28);
    const uint32_t compression = u32_at(bytes + 30);
    // A negative height, which marks a BMP stored top row first, is refused, as is any compressed
    // one.
    if (view.width <= 0 || view.height <= 0 || compression != 0) return false;
    if (view.bits != 1 && view.bits != 8 && view.bits != 24) return false;
    // Rows are padded to a multiple of 4 bytes. Ten pixels take 2 bytes at 1 bit and 30 bytes at
    // 24 bits, giving 4 and 32.
    view.row_bytes = ((uint64_t(view.width) * view.bits + 7) / 8 + 3) / 4 * 4;
    // The subtraction cannot wrap, as an offset beyond the size was refused above. bmp_to_mat()
    // relies on this check and reads the rows without testing bounds.
    if (uint64_t(view.row_bytes) * uint64_t(view.height) > uint64_t(size - offset)) return false;
    view.x_dpi = dpi_of(u32_at(bytes + 38));
    view.y_dpi = dpi_of(u32_at(bytes + 42));
    view.rows = bytes + offset;
    return true;
}

cv::Mat bmp_to_mat(const bmp_view& view, bool bottom_up, bool invert) {
    // Sources of 1 and 8 bits give one channel, 24 bits give blue-green-red. 8-bit values are
    // copied as they stand; the colour table is not consulted.
    cv::Mat image(view.height, view.width, view.bits <= 8 ? CV_8UC1 : CV_8UC3);
    // A set bit becomes 255, or 0 with invert. The flag has no effect on 8 and 24-bit sources.
    const uint8_t on = invert ? 0 : 255, off = invert ? 255 : 0;
    for (int y = 0; y < view.height; ++y) {
        const uint8_t* src =
            view.rows + size_t(bottom_up ? view.height - 1 - y : y) * view.row_bytes;
        uint8_t* dst = image.ptr<uint8_t>(y);
        if (view.bits == 1) {
            for (int x = 0; x < view.width; ++x)
                dst[x] = (src[x / 8] & (0x80u >> (x % 8))) ? on : off;
        } else {
            // Copies the pixels only and leaves the row padding behind.
            std::memcpy(dst, src, size_t(view.width) * (view.bits / 8));
        }
    }
    return image;
}

uint32_t convert_image_format(void* request, unsigned*, int32_t threshold) {
    if (!request) return SCANNER_ERR_INVALID_PARAMETER;
    auto& params = *static_cast<image_convert_params*>(request);
    const image_descriptor& source = params.source;
    image_descriptor& target = params.target;
    if (source.format != format_bmp || source.compression != compression_none)
        return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    // TIFF and JPEG targets pass with any compression code; other formats must name none or group
    // 4.
    if (target.format != format_tiff && target.format != format_jpeg &&
        target.compression != compression_none && target.compression != compression_group4)
        return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    // A file target needs its path. A memory target may come with null data, because the pointer
    // is an output there.
    if (target.is_file && !target.data) return SCANNER_ERR_INVALID_PARAMETER;
    // Declared out here because the parsed view points into it until write_target() is done.
    std::vector<uint8_t> file;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    const uint32_t read = read_source(source, file, bytes, size);
    if (read != imgproc_status::ok) return read;
    bmp_view bmp;
    if (!parse_bmp(bytes, size, bmp)) {
        driver_log(log_level::error, "Convert image format: the source is not a usable BMP.");
        return SCANNER_ERR_DATA_DAMAGED;
    }
    // The scanner's threshold stands in for the caller's for this call.
    const int32_t callers_threshold = target.compression_detail;
    target.compression_detail = threshold;
    uint32_t status = imgproc_status::ok;
    // Catching here ensures that the caller's compression_detail is put back below even when
    // OpenCV or an allocation throws.
    try {
        status = write_target(target, bmp, threshold);
    } catch (const std::exception& e) {
        driver_log(log_level::error, "Convert image format failed: %s", e.what());
        status = SCANNER_ERR_DEVICE_NOT_SUPPORT;
    }
    target.compression_detail = callers_threshold;
    return status;
}

}  // namespace qarn
