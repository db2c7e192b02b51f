/*
 * Holds the bytes of a packet in memory or in a file mapped a window at a time, and turns them
 * into pixel rows. Reading and writing go through data(), which hides where the bytes lie and may
 * grant less than was asked. For a dumped frame the first buffer's decode() creates the dump file,
 * later buffers append to it through their own decode(), and complete() on the first one loads the
 * result. A frame too large to load ends up as a file for the user. The header steers all of this,
 * so it must be set before decode() and complete().
 */
#include "api/util/tiny_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <limits>
#include <new>

#include "api/status/status_codes.h"
#include "api/util/driver_log.h"
#include "api/util/driver_status.h"
#include "api/util/driver_utils.h"
#include "api/util/text_services.h"

namespace qarn {

namespace {

std::string make_name(const char* folder, const char* prefix, const char* extension,
                      uint32_t index) {
    // Holds at most 95 characters; snprintf() cuts a longer extension short.
    char tail[96];
    std::snprintf(tail, sizeof tail, "_%llu_%05u.%s",
                  static_cast<unsigned long long>(current_thread_id()), index,
                  extension ? extension : "tmp");
    std::string name = folder ? folder : "";
    if (!name.empty() && name.back() != '/') name += '/';
    return name + (prefix ? prefix : "mapf") + tail;
}

// A new private file at `path`, or, when that name is taken, at a unique name made from it
// (the suffix kept). Never opens an existing file or follows a link.
FILE* create_new_file(const std::string& path, const std::string& suffix, std::string& used) {
    if (FILE* f = open_private_file(path)) {
        used = path;
        return f;
    }
    // Only a taken name is worth a second try. Other failures return with errno still set for the
    // caller's log line.
    if (errno != EEXIST) return nullptr;
    // `path` must end with `suffix`: "/f/a.ppm" with ".ppm" becomes the pattern "/f/a.XXXXXX.ppm".
    const std::string stem = path.substr(0, path.size() - suffix.size());
    std::string pattern = stem + ".XXXXXX" + suffix;
    // mkostemps() writes the chosen name over the X's, so it needs a writable array with a closing
    // zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        ::unlink(name.data());
        return nullptr;
    }
    used = name.data();
    return f;
}

bool write_all(FILE* f, const void* data, uint64_t length) {
    return length == 0 || std::fwrite(data, 1, length, f) == length;
}

}  // namespace

tiny_buffer::tiny_buffer(uint64_t size, const char* folder, const char* prefix,
                         const char* extension, uint32_t index, bool use_file,
                         bool no_file_fallback, uint64_t view_limit)
    : size_(size), folder_(folder ? folder : "") {
    // Done before the name is built, since the name and the mapped file both use this folder.
    for (char& c : folder_)
        if (c == '\\') c = '/';
    name_ = make_name(folder_.c_str(), prefix, extension, index);
    map_.set_view_limit(view_limit);
    header_.format = packet_header::initial_format;
    header_.index = index & 0xFFFFFu;
    allocate(use_file, no_file_fallback);
}

tiny_buffer::tiny_buffer(std::shared_ptr<uint8_t> bytes, uint64_t size, const char* folder,
                         const char* prefix, const char* extension, uint32_t index)
    : tiny_buffer(0, folder, prefix, extension, index) {
    if (!bytes || size == 0) return;
    memory_ = std::move(bytes);
    has_memory_ = true;
    size_ = size;
}

// Unlike the blocks made by allocate(), these bytes are not zeroed; the caller must fill them
// before reading. Null means size 0 or no memory.
std::shared_ptr<uint8_t> allocate_block(uint64_t size) {
    if (size == 0 || size > std::numeric_limits<size_t>::max()) return nullptr;
    uint8_t* p = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    if (!p) return nullptr;
    return std::shared_ptr<uint8_t>(p, [](uint8_t* q) { std::free(q); });
}

std::shared_ptr<uint8_t> adopt_block(std::vector<uint8_t>&& bytes) {
    auto keep = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
    uint8_t* p = keep->data();
    // The result points at the vector's bytes but shares ownership of the vector, so nothing is
    // copied and the last owner frees it.
    return std::shared_ptr<uint8_t>(std::move(keep), p);
}

tiny_buffer::~tiny_buffer() {
    // Deletes a dump that was never completed. A file kept for the user survives, because
    // save_oversized() has cleared the path by then.
    close_dump(true);
    release_data();
}

void delete_tiny_buffer(tiny_buffer*& buffer) {
    delete buffer;
    buffer = nullptr;
}

bool tiny_buffer::map_file() {
    const size_t cut = name_.find_last_of('/');
    const std::string stem = cut == std::string::npos ? name_ : name_.substr(cut + 1);
    if (map_.map(folder_, stem, size_) != drv_status::ok) return false;
    // The first window is mapped at once, so a failure shows at creation and not on the first
    // access.
    return map_.map_view(0) == drv_status::ok;
}

void tiny_buffer::allocate(bool use_file, bool no_file_fallback) {
    if (size_ == 0) return;
    if (use_file && !folder_.empty()) {
        // No fallback to memory here: the buffer stays without storage, and data() then reports
        // insufficient_memory.
        if (!map_file()) map_.unmap();
        return;
    }
    // Zeroed, as a partly written packet must read; calloc takes fresh pages from the system
    // without writing them.
    if (size_ <= std::numeric_limits<size_t>::max()) {
        if (uint8_t* p = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size_), 1))) {
            memory_.reset(p, [](uint8_t* q) { std::free(q); });
            has_memory_ = true;
            return;
        }
    }
    // Memory ran out, so a file takes over, unless the caller ruled that out or gave no folder.
    if (no_file_fallback || folder_.empty()) return;
    if (!map_file()) map_.unmap();
}

uint8_t* tiny_buffer::data(uint64_t offset, uint64_t* length) {
    // Cleared on each call; otherwise an old error would hide the one map_ reports through
    // last_error().
    memory_error_ = 0;
    // Checked first, so that size_ - offset below cannot wrap around. With size 100, a wish for 50
    // bytes at offset 60 is cut to 40.
    if (offset >= size_) {
        memory_error_ = drv_status::out_of_range;
        return nullptr;
    }
    if (has_memory_) {
        if (length && *length > size_ - offset) *length = size_ - offset;
        return memory_.get() + offset;
    }
    if (!file_backed()) {
        memory_error_ = drv_status::insufficient_memory;
        return nullptr;
    }
    return map_.view_at(offset, length);
}

uint32_t tiny_buffer::last_error() const {
    return memory_error_ ? memory_error_ : map_.last_error();
}

void tiny_buffer::set_image_header(const packet_header* header) {
    if (header) {
        header_ = *header;
        result_ = header->status;
    } else {
        // result_ is left as it was, so the last status outlives the reset.
        header_ = packet_header{};
        header_.format = packet_header::initial_format;
    }
}

bool tiny_buffer::reload() {
    if (!file_backed()) return true;
    map_.unmap_view();
    return map_.map_view(0) == drv_status::ok;
}

void tiny_buffer::release_data() {
    memory_.reset();
    has_memory_ = false;
    map_.unmap();
}

// The old storage goes first, so `bytes` must not be a view into it. has_memory_ becomes true even
// for an empty vector, which lets complete() accept an empty result.
void tiny_buffer::take_memory(std::vector<uint8_t>&& bytes) {
    release_data();
    size_ = bytes.size();
    memory_ = adopt_block(std::move(bytes));
    has_memory_ = true;
}

uint32_t tiny_buffer::decode(const pixel_converter& converter,
                             const chunk_decompressor& decompressor, bool dump, FILE* dump_file) {
    FILE* target = nullptr;
    if (dump) {
        if (dump_file) {
            target = dump_file;
        } else {
            // Removes a dump left by an earlier decode(), so a buffer owns one dump file at most.
            close_dump(true);
            dump_ = create_new_file(name_ + ".1", ".1", dump_path_);
            if (!dump_) {
                driver_log(log_level::error, "Create dump file '%s.1' failed: %d", name_.c_str(),
                           errno);
                return drv_status::open_file_failed;
            }
            target = dump_;
        }
    }
    // Visits the bytes a view (or the whole block) at a time.
    auto walk = [this](const std::function<void(const uint8_t*, uint64_t)>& visit) {
        for (uint64_t offset = 0; offset < size_;) {
            uint64_t length = size_ - offset;
            const uint8_t* p = data(offset, &length);
            // A length of 0 would keep offset in place and the loop would never end, so it counts
            // as failure.
            if (!p || length == 0) return false;
            visit(p, length);
            offset += length;
        }
        return true;
    };

    try {
        // Expansion comes first because the converter must see the expanded bytes.
        if (header_.compression() == packet_header::compression_compressed) {
            // Collected apart, because walk() still reads the old storage; it is replaced only
            // after the last visit.
            std::vector<uint8_t> out;
            const uint32_t code = header_.compression();
            const bool whole = walk([&](const uint8_t* p, uint64_t n) {
                decompressor(p, n, code, [&out](const void* d, uint64_t len) {
                    const uint8_t* b = static_cast<const uint8_t*>(d);
                    out.insert(out.end(), b, b + len);
                });
            });
            if (!whole) return last_error();
            take_memory(std::move(out));
            // Without this a second decode() would try to expand plain data.
            header_.clear_compression();
        }
        const uint32_t type = header_.image_type();
        if (type != packet_header::type_pixel_rows && type != packet_header::type_device_data) {
            std::vector<uint8_t> out;
            bool written = true;
            const uint32_t channels = header_.channels();
            const bool whole = walk([&](const uint8_t* p, uint64_t n) {
                converter(p, n, type, channels, [&](const void* d, uint64_t len, int) {
                    if (target) {
                        // The write stands before the &&, so one failure keeps the flag false
                        // while later pieces are still written.
                        written = write_all(target, d, len) && written;
                    } else {
                        const uint8_t* b = static_cast<const uint8_t*>(d);
                        out.insert(out.end(), b, b + len);
                    }
                });
            });
            if (!whole) return last_error();
            if (!written) return drv_status::insufficient_memory;
            if (target) {
                // The frame's bytes are in the dump file now; complete() sets the size.
                const uint64_t keep = size_;
                release_data();
                size_ = keep;
            } else {
                take_memory(std::move(out));
            }
            // Marks the conversion as done, so the bytes are not converted twice.
            header_.set_image_type(packet_header::type_pixel_rows);
        } else if (target) {
            // Pixel rows and device data need no conversion and are appended to the dump as they
            // are.
            bool written = true;
            const bool whole = walk([&](const uint8_t* p, uint64_t n) {
                written = write_all(target, p, n) && written;
            });
            if (!whole) return last_error();
            if (!written) return drv_status::insufficient_memory;
            const uint64_t keep = size_;
            release_data();
            size_ = keep;
        }
    } catch (const std::bad_alloc&) {
        // Turns a failed allocation of the output into a status, so that it does not reach the
        // caller as an exception.
        return drv_status::insufficient_memory;
    }
    return drv_status::ok;
}

void tiny_buffer::apply_discard(uint64_t& length) {
    const uint64_t lines = header_.discard_lines();
    const uint64_t cut = lines * header_.bytes_per_line();
    // A cut as large as the data or larger is ignored, so the length can neither wrap nor become
    // 0. With 12 bytes and lines of 4, one line leaves 8, while three lines leave all 12.
    if (lines > 0 && cut < length) {
        length -= cut;
        driver_log(log_level::debug, "Discard last %d lines.", static_cast<int>(lines));
    }
}

void tiny_buffer::close_dump(bool remove) {
    if (dump_) std::fclose(dump_);
    dump_ = nullptr;
    // With `remove` false the path is kept, since complete() and save_oversized() open the file
    // again by name.
    if (remove && !dump_path_.empty()) ::unlink(dump_path_.c_str());
    if (remove) dump_path_.clear();
}

uint32_t tiny_buffer::complete() {
    if (!dump_) {
        if (!has_memory_ && !file_backed()) return drv_status::invalid_parameter;
        uint64_t length = size_;
        apply_discard(length);
        // The storage keeps its full extent; only the readable size shrinks.
        size_ = length;
        return drv_status::ok;
    }
    // Bytes still in the stream's buffer would be missing from the size that fstat() reports. The
    // file is measured because other buffers may have written to it as well.
    std::fflush(dump_);
    struct stat st;
    uint64_t length = ::fstat(::fileno(dump_), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    apply_discard(length);
    // Freed before the frame is loaded, so that both are not held at the same time.
    release_data();
    close_dump(false);
    if (length > max_loadable_bytes) return save_oversized(length);

    std::vector<uint8_t> block;
    try {
        block.resize(length);
    } catch (const std::exception&) {
        // A frame that does not fit in memory is treated like one above the limit.
        return save_oversized(length);
    }
    uint32_t result = drv_status::ok;
    FILE* in = std::fopen(dump_path_.c_str(), "rb");
    // Reads only the shortened length, which leaves the discarded lines at the end of the file
    // behind.
    if (!in || std::fread(block.data(), 1, length, in) != length) {
        result = drv_status::open_file_failed;
        release_data();
        size_ = 0;
    } else {
        take_memory(std::move(block));
    }
    if (in) std::fclose(in);
    ::unlink(dump_path_.c_str());
    dump_path_.clear();
    return result;
}

uint32_t tiny_buffer::save_oversized(uint64_t length) {
    message_ =
        from_default_language("图像文件太大，无法加载处理。原始数据已经存入文件：\n'") + name_;
    const uint64_t line = header_.bytes_per_line();
    // Without a line size no picture can be written: the raw data stays where it is.
    const uint64_t lines = line ? length / line : 0;
    FILE* in = line ? std::fopen(dump_path_.c_str(), "rb") : nullptr;
    std::string ppm_path;
    FILE* out = in ? create_new_file(name_ + ".ppm", ".ppm", ppm_path) : nullptr;
    bool copied = false;
    if (in && out) {
        copied =
            std::fprintf(out, header_.channels() == 3 ? "P6\n%u %u\n255\n" : "P5\n%u %u\n255\n",
                         header_.width(), static_cast<unsigned>(lines)) > 0;
        std::vector<uint8_t> row;
        try {
            // Copies one row at a time, since the whole frame did not fit in memory.
            row.resize(line);
        } catch (const std::exception&) {
            copied = false;
        }
        for (uint64_t i = 0; copied && i < lines; ++i)
            copied =
                std::fread(row.data(), 1, line, in) == line && write_all(out, row.data(), line);
        // fclose() writes out the last buffered bytes, so its failure spoils the copy too.
        // Standing first, it runs even when the copy has already failed.
        copied = std::fclose(out) == 0 && copied;
        out = nullptr;
        if (!copied) ::unlink(ppm_path.c_str());
    }
    if (out) std::fclose(out);
    if (in) std::fclose(in);
    // The raw dump is deleted only after a complete picture exists; otherwise it stays and the
    // message ends with its suffix.
    if (copied) {
        message_ += ".ppm'";
        ::unlink(dump_path_.c_str());
    } else {
        message_ += ".1'";
    }
    // The kept file belongs to the user now.
    dump_path_.clear();
    size_ = 0;
    // Ties the text to the returned status, so that a lookup by code finds the message.
    qarn::set_custom_error_text(static_cast<int>(drv_status::unlisted), message_.c_str());
    return drv_status::unlisted;
}

}  // namespace qarn
