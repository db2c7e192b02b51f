// One image as a single-strip TIFF file (8-bit uncompressed, or 1-bit CCITT group 4), and the
// encoded strip bytes read back from such a file.
#pragma once

#include <cstdint>
#include <functional>
#include <opencv2/core.hpp>
#include <string>

namespace qarn {

// Gives a buffer of at least the byte count; the text argument is passed empty.
using tiff_allocator = std::function<void*(size_t bytes, const char* text)>;

class tiff_file {
public:
    static constexpr int32_t compression_group4 = 4;
    static constexpr int32_t mode_temporary = 1;

    // Mode 1 writes the image at once to a new private temporary file, removed with the
    // object; other modes keep the caller's path and write only on save().
    tiff_file(const cv::Mat& image, int32_t mode, const std::string& path, int32_t threshold,
              int32_t resolution, int32_t compression);
    ~tiff_file();
    tiff_file(const tiff_file&) = delete;
    tiff_file& operator=(const tiff_file&) = delete;

    // False when the file could not be written.
    bool save();
    // Throws std::runtime_error("mat channel error") for group 4 with more than one channel.
    bool write(const cv::Mat& image);
    // The strip bytes in a buffer from `allocate`, their count through `length`; null when
    // the file cannot be opened or is empty. Throws std::runtime_error("file is not exist")
    // for an empty path.
    void* read_encoded(uint64_t* length, const tiff_allocator& allocate) const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int32_t threshold_;
    int32_t resolution_;
    int32_t compression_;
    int32_t mode_;
    cv::Mat image_;
};

// The strip bytes of the TIFF file at `path`, as tiff_file::read_encoded.
void* read_tiff_encoded(const std::string& path, uint64_t* length, const tiff_allocator& allocate);

}  // namespace qarn
