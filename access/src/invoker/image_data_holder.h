// The bytes of one scanned image: one process-memory buffer, or a temporary file reached
// through one mapped window at a time.
#pragma once

#include <cstdint>
#include <string>

namespace qarn::sane {

class image_data_holder {
public:
    // Data above this size goes to a file.
    static constexpr uint64_t memory_limit = 104857599;

    image_data_holder();
    ~image_data_holder();
    image_data_holder(const image_data_holder&) = delete;
    image_data_holder& operator=(const image_data_holder&) = delete;

    // Memory or file by size (or force_file, or an existing file at the path); an empty path
    // makes a temporary file when one is needed. The base pointer, or null. The bytes are zero
    // unless `zeroed` is false, for a caller that writes every byte itself.
    unsigned char* allocate(const std::string& path, uint64_t size, bool force_file,
                            bool zeroed = true);
    // Creates the file at `size` bytes and maps its first window (size 0: an existing file at
    // its own size). False when the file cannot be made or mapped.
    bool open_file(const std::string& path, uint64_t size);
    unsigned char* map_window(uint64_t offset, uint32_t* length);
    // 0, 268 with length = bytes copied when the span cannot be read whole, 256, 266.
    int read(void* buffer, uint64_t* length, uint64_t offset);
    bool write(const void* source, uint64_t* length, uint64_t offset);
    void release_window();
    void reset();

    uint64_t size() const { return size_; }
    bool in_memory() const { return in_memory_; }
    const std::string& file_path() const { return path_; }
    void set_delete_on_release(bool del) { delete_on_release_ = del; }
    uint32_t granularity() const { return granularity_; }
    // For tests: the largest window a file mapping may use (default 1 GiB).
    void set_window_cap(uint64_t cap) { window_cap_ = cap; }

private:
    uint64_t size_ = 0;
    uint64_t capacity_ = 0;  // of the memory buffer, at least size_
    uint64_t window_offset_ = 0;
    uint32_t page_size_;
    uint32_t granularity_;
    uint32_t window_length_ = 0;
    int fd_ = -1;
    bool in_memory_ = false;
    unsigned char* base_ = nullptr;
    std::string path_;
    bool delete_on_release_ = true;
    uint64_t window_cap_ = uint64_t(1) << 30;
};

}  // namespace qarn::sane
