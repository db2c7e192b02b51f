// The backing file of a file-backed image buffer, seen through a movable view window so that
// images larger than the free address space can pass.
#pragma once

#include <cstdint>
#include <string>

namespace qarn {

class mapped_file {
public:
    mapped_file() = default;
    ~mapped_file();
    mapped_file(const mapped_file&) = delete;
    mapped_file& operator=(const mapped_file&) = delete;

    // Creates a new file in `folder` named from `name_stem` (a unique name, never an existing
    // file), reserves `size` bytes of disk for it, and maps it. 0, or 258 when the file cannot
    // be created or the disk has no room.
    uint32_t map(const std::string& folder, const std::string& name_stem, uint64_t size);
    // Moves the view so that it holds `offset`. 0; 268 when offset is beyond the file or the
    // view cannot be mapped; 258 when address space is short.
    uint32_t map_view(uint64_t offset);
    // Address of the byte at `offset`, with `length` cut to what the view holds; null when
    // offset is beyond the file or no view can be mapped there (last_error tells why).
    uint8_t* view_at(uint64_t offset, uint64_t* length);
    // Drops the view and the mapping and deletes the file.
    void unmap();
    void unmap_view();

    // Largest view in bytes (rounded down to the granularity, at least one unit); 0: no limit.
    void set_view_limit(uint64_t bytes);

    uint64_t size() const { return size_; }
    const std::string& path() const { return path_; }
    uint32_t last_error() const { return last_error_; }
    static uint64_t granularity();

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    uint8_t* view_ = nullptr;
    uint64_t view_offset_ = 0;
    uint64_t view_length_ = 0;
    uint64_t view_limit_ = 0;
    uint32_t last_error_ = 0;
    std::string path_;
};

}  // namespace qarn
