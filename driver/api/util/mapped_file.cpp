/*
 * Keeps a buffer's bytes in a temporary file and shows them through one shared, writable mapping
 * at a time. map() creates and reserves the file, view_at() then moves the window on demand
 * through map_view(), and unmap() removes both window and file. Moving the window invalidates
 * addresses handed out earlier, so a caller works through one stretch before asking for the next.
 */
#include "api/util/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "api/util/driver_log.h"
#include "api/util/driver_status.h"

namespace qarn {

mapped_file::~mapped_file() { unmap(); }

uint64_t mapped_file::granularity() {
    static const uint64_t g = [] {
        const long page = ::sysconf(_SC_PAGESIZE);
        return page > 0 ? static_cast<uint64_t>(page) : uint64_t{4096};
    }();
    return g;
}

void mapped_file::set_view_limit(uint64_t bytes) {
    const uint64_t g = granularity();
    // A nonzero limit becomes a whole number of units, at least one: with 4096-byte units, 10000
    // gives 8192 and 100 gives 4096.
    view_limit_ = bytes == 0 ? 0 : (bytes < g ? g : bytes / g * g);
}

uint32_t mapped_file::map(const std::string& folder, const std::string& name_stem, uint64_t size) {
    unmap();
    // A unique new file (mkstemp: O_EXCL, mode 0600), so no other file is ever truncated or
    // followed through a link.
    std::string pattern = folder;
    if (!pattern.empty() && pattern.back() != '/') pattern += '/';
    pattern += name_stem + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    uint32_t result = drv_status::ok;
    // Size 0 skips the creation and is reported as insufficient memory. On success mkostemp has
    // replaced the X characters in `name` with the unique ending, which is why path_ is taken from
    // there.
    const int fd = size == 0 ? -1 : ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        result = drv_status::insufficient_memory;
    } else {
        // The disk space is reserved now: a full disk is an error here, never a fault on a
        // later write through the view.
        const int e = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
        if (e != 0) {
            ::close(fd);
            ::unlink(name.data());
            result = drv_status::insufficient_memory;
        } else {
            fd_ = fd;
            size_ = size;
            path_ = name.data();
        }
    }
    driver_log(log_level::debug, "map([%s]%s) = %d", "new",
               result ? pattern.c_str() : path_.c_str(), static_cast<int>(result));
    return result;
}

void mapped_file::unmap_view() {
    if (view_) ::munmap(view_, view_length_);
    view_ = nullptr;
    view_offset_ = 0;
    view_length_ = 0;
}

uint32_t mapped_file::map_view(uint64_t offset) {
    if (fd_ < 0 || offset >= size_) return last_error_ = drv_status::out_of_range;
    const uint64_t g = granularity();
    const uint64_t start = offset / g * g;
    uint64_t length = size_ - start;
    if (view_limit_ && length > view_limit_) length = view_limit_;
    // The current view is kept only if it holds `offset` and reaches as far as a new one would. A
    // view shortened by lack of address space is therefore tried again at full length here.
    if (view_ && view_offset_ <= offset && offset - view_offset_ < view_length_ &&
        view_offset_ + view_length_ >= start + length)
        return last_error_ = drv_status::ok;
    unmap_view();
    // Address space may be short: shrink one granularity unit at a time.
    while (true) {
        void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_,
                         static_cast<off_t>(start));
        if (p != MAP_FAILED) {
            view_ = static_cast<uint8_t*>(p);
            view_offset_ = start;
            view_length_ = length;
            return last_error_ = drv_status::ok;
        }
        if (errno != ENOMEM) return last_error_ = drv_status::out_of_range;
        // Keep the part that reaches `offset`.
        const uint64_t shrunk = length > g ? (length - 1) / g * g : 0;
        // `offset` lies less than one unit past `start`, so even a single unit still holds it. A
        // length of 5904 shrinks to 4096 and then to 0, which ends the attempts.
        if (shrunk == 0 || start + shrunk <= offset)
            return last_error_ = drv_status::insufficient_memory;
        length = shrunk;
    }
}

uint8_t* mapped_file::view_at(uint64_t offset, uint64_t* length) {
    if (offset >= size_) {
        last_error_ = drv_status::out_of_range;
        return nullptr;
    }
    const bool holds = view_ && offset >= view_offset_ && offset - view_offset_ < view_length_;
    if (!holds && map_view(offset) != drv_status::ok) return nullptr;
    // With a 10000-byte file and a view of bytes 0 to 8191, asking for 500 bytes at 8000 yields
    // 192; the next call, at 8192, maps the remaining 1808.
    const uint64_t left = view_offset_ + view_length_ - offset;
    if (length && *length > left) *length = left;
    return view_ + (offset - view_offset_);
}

// Also runs at the start of map() and from the destructor, so it must work with nothing mapped.
// The view limit survives and applies to the next file.
void mapped_file::unmap() {
    unmap_view();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
    size_ = 0;
}

}  // namespace qarn
