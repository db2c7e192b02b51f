// The queue of finished images between a scanner's image thread (which appends) and the
// threads of the driver's callers (which read image information and bytes from its front). It
// keeps the byte total of the images it holds and implements the byte-stream protocol of image
// reading, with the optional extra end-of-file read.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/util/image_records.h"

namespace qarn {

class tiny_buffer;

class final_image_list {
public:
    final_image_list() = default;
    ~final_image_list();
    final_image_list(const final_image_list&) = delete;
    final_image_list& operator=(const final_image_list&) = delete;

    // With data: copies the bytes into a new buffer (memory first, a temporary file in
    // `folder` when memory runs out) and appends the image; false when the copy failed. Without
    // data: appends an end marker and gives false.
    bool put(uint32_t width, uint32_t lines, uint32_t bits_per_sample, uint32_t channels,
             uint32_t bytes_per_line, const void* data, uint64_t bytes, uint32_t status,
             const char* folder, const char* prefix, const char* extension, uint32_t index,
             uint32_t image_id, const char* note);
    // Appends an image whose bytes are already in `buffer` (its size is the byte count).
    bool put_buffer(const final_image_info& info, std::shared_ptr<tiny_buffer> buffer,
                    const char* note);

    bool front(final_image_info& info);
    // The first entry's byte count in 64 bits; 0 when the list is empty.
    uint64_t front_bytes();
    // Copies up to *length next bytes of the first image and sets *length to the bytes given;
    // `finished` is set true when the image (or the list) has ended. 0; 256 for a null length
    // with images queued; 266 when the first entry is an end marker; 258 or 268 when a stretch
    // of a file-backed image cannot be mapped (nothing is given and the read position stays).
    uint32_t fetch(void* buffer, uint64_t* length, bool* finished);
    size_t pop_front();
    size_t count();
    int64_t total_bytes() const { return total_.load(std::memory_order_relaxed); }
    void clear();
    void set_extra_eof(bool on);

private:
    struct entry {
        final_image_info info;
        uint64_t bytes;
        uint64_t position;
        std::shared_ptr<tiny_buffer> buffer;
    };
    void finish_front();

    std::mutex mutex_;
    std::vector<entry> entries_;
    std::atomic<int64_t> total_{0};
    bool extra_eof_ = true;
};

}  // namespace qarn
