// Every piece of image data in the driver lives in a tiny_buffer: a raw USB packet, a frame
// assembled from several packets, a finished image. Bytes are in one memory block or in a
// temporary file seen through a movable view window. The buffer carries the image header and a
// few packet attributes, and converts itself in place through functions its user supplies.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/util/image_records.h"
#include "api/util/mapped_file.h"

namespace qarn {

// Receives converted output: address, length and a value it ignores.
using pixel_sink = std::function<void(const void* data, uint64_t length, int value)>;
// Receives expanded output: address and length.
using block_sink = std::function<void(const void* data, uint64_t length)>;
// Converts a chunk of pixel data into rows of 8-bit samples (chunk, length, image type,
// channels, sink); the buffer's storage is not touched by it.
using pixel_converter =
    std::function<void(const uint8_t* chunk, uint64_t length, uint32_t image_type,
                       uint32_t channels, const pixel_sink& sink)>;
// Expands a chunk of compression code 5 into blocks; passes any other chunk through unchanged
// (chunk, length, compression code, sink).
using chunk_decompressor = std::function<void(const uint8_t* chunk, uint64_t length,
                                              uint32_t compression, const block_sink& sink)>;

class tiny_buffer {
public:
    // Images above this many bytes are not loaded into memory when a frame is completed.
    static constexpr uint64_t max_loadable_bytes = 6442450943ull;  // 6 GiB - 1

    // Memory first; a temporary file in `folder` when `use_file` is set, or when memory runs
    // out and `no_file_fallback` is clear. Without storage data() gives null.
    tiny_buffer(uint64_t size, const char* folder, const char* prefix, const char* extension,
                uint32_t index, bool use_file = false, bool no_file_fallback = false,
                uint64_t view_limit = 0);
    // Takes `bytes` (`size` of them, already written) as its memory block, without copying;
    // the block is freed through the owner it carries.
    tiny_buffer(std::shared_ptr<uint8_t> bytes, uint64_t size, const char* folder,
                const char* prefix, const char* extension, uint32_t index);
    ~tiny_buffer();
    tiny_buffer(const tiny_buffer&) = delete;
    tiny_buffer& operator=(const tiny_buffer&) = delete;

    uint64_t size() const { return size_; }
    std::string file_path() const { return map_.path(); }
    bool file_backed() const { return !map_.path().empty(); }
    FILE* file() const { return dump_; }
    const std::string& name() const { return name_; }
    const std::string& dump_path() const { return dump_path_; }

    // Address of the byte at `offset`, `length` cut to what can be given at once (the rest of
    // the block, or of the view window); null when offset >= size or nothing can be given.
    // Callers copy in a loop, advancing by the returned length.
    uint8_t* data(uint64_t offset, uint64_t* length);
    // Why the last data() gave null: 268 out of range / view refused, 258 address space short.
    uint32_t last_error() const;
    // The memory block holding the bytes, shared with whoever keeps it; null for bytes in a
    // file.
    std::shared_ptr<uint8_t> memory_block() const { return has_memory_ ? memory_ : nullptr; }

    packet_header* image_header() { return &header_; }
    bool header_flag() const { return header_.last_packet(); }
    uint32_t image_type() const { return header_.image_type(); }
    // Copies the record and takes the result from its status; null resets the header.
    void set_image_header(const packet_header* header);

    uint32_t result() const { return result_; }
    void set_result(uint32_t v) { result_ = v; }
    uint32_t height() const { return height_; }
    void set_height(uint32_t v) { height_ = v; }
    uint32_t width() const { return width_; }
    void set_width(uint32_t v) { width_ = v; }
    uint32_t color_type() const { return color_type_; }
    void set_color_type(uint32_t v) { color_type_ = v; }
    uint32_t link_flag() const { return link_flag_; }
    void set_link_flag(uint32_t v) { link_flag_ = v; }
    const std::string& note() const { return note_; }
    void set_note(const std::string& note) { note_ = note; }

    // Makes a file-backed buffer addressable again from offset 0; true in memory.
    bool reload();
    // Expands and converts the bytes in place, or spools the output to the dump file (`dump`:
    // a dump file of this buffer when `dump_file` is null, else `dump_file`, the dump file of
    // the frame this packet continues). 0, or 258 when the output cannot be kept.
    uint32_t decode(const pixel_converter& converter, const chunk_decompressor& decompressor,
                    bool dump, FILE* dump_file);
    // Finishes a whole image: drops the discarded lines and loads a spooled frame. 0; 256
    // without data; 271 when the spooled frame cannot be read back; 286 (with the path of the
    // kept file in its text) for an image too large to load.
    uint32_t complete();
    // The text of the last 286 result.
    const std::string& message() const { return message_; }

private:
    void allocate(bool use_file, bool no_file_fallback);
    bool map_file();
    void release_data();
    void take_memory(std::vector<uint8_t>&& bytes);
    void apply_discard(uint64_t& length);
    uint32_t save_oversized(uint64_t length);
    void close_dump(bool remove);

    uint64_t size_;
    std::shared_ptr<uint8_t> memory_;
    bool has_memory_ = false;
    mapped_file map_;
    std::string folder_;
    uint32_t result_ = 0;
    uint32_t height_ = 0;
    uint32_t width_ = 0;
    uint32_t color_type_ = 1;
    uint32_t link_flag_ = 0;
    packet_header header_{};
    FILE* dump_ = nullptr;
    std::string dump_path_;
    std::string name_;
    std::string note_;
    std::string message_;
    uint32_t memory_error_ = 0;
};

void delete_tiny_buffer(tiny_buffer*& buffer);

// A block of `size` bytes in one allocation, left as it is (its user writes every byte); null
// when memory is short.
std::shared_ptr<uint8_t> allocate_block(uint64_t size);
// The bytes of `bytes` as a block, the vector's memory kept (no copy).
std::shared_ptr<uint8_t> adopt_block(std::vector<uint8_t>&& bytes);

}  // namespace qarn
