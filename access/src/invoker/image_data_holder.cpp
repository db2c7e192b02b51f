#include "invoker/image_data_holder.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include "QarnBase.h"
#include "common/layer_log.h"

namespace qarn::sane {

namespace {

constexpr int err_invalid_parameter = 256;
constexpr int err_no_data = 266;
constexpr int err_out_of_range = 268;

std::string temp_image_path() {
    char folder[4096] = {};
    if (LumoBase_GetTmpPath(folder, sizeof(folder)) != 0) return std::string();
    std::string templ = std::string(folder);
    if (!templ.empty() && templ.back() != '/') templ += '/';
    templ += "qarnimg-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    int fd = mkstemp(buf.data());
    if (fd < 0) return std::string();
    ::close(fd);
    return std::string(buf.data());
}

// The images of a scan are all about one size: the buffers of the images the data source has
// finished serve the next ones, which then do not fault in tens of megabytes of fresh pages.
// Two are kept, the two sides of a sheet, each serving a size up to an eighth below its own.
// The store has no destructor, so that an image released while the process ends still finds
// it; the library frees what it holds when it is unloaded.
class spare_buffers {
public:
    unsigned char* take(uint64_t size, uint64_t* capacity) {
        std::lock_guard<std::mutex> g(lock_);
        for (spare& s : spares_) {
            if (!s.bytes || s.capacity < size || s.capacity - size > s.capacity / 8) continue;
            unsigned char* bytes = s.bytes;
            *capacity = s.capacity;
            s = spare{};
            return bytes;
        }
        return nullptr;
    }
    void give(unsigned char* bytes, uint64_t capacity) {
        if (capacity < min_size) {
            std::free(bytes);
            return;
        }
        unsigned char* old;
        {
            // An empty place, else the older of the two.
            std::lock_guard<std::mutex> g(lock_);
            spare& place = !spares_[0].bytes ? spares_[0] : spares_[1];
            old = place.bytes;
            place = spare{bytes, capacity};
            if (&place == &spares_[1]) std::swap(spares_[0], spares_[1]);
        }
        std::free(old);
    }
    void free_all() {
        std::lock_guard<std::mutex> g(lock_);
        for (spare& s : spares_) {
            std::free(s.bytes);
            s = spare{};
        }
    }

private:
    struct spare {
        unsigned char* bytes = nullptr;
        uint64_t capacity = 0;
    };
    static constexpr uint64_t min_size = uint64_t(1) << 20;
    std::mutex lock_;
    spare spares_[2];
};
static_assert(std::is_trivially_destructible<spare_buffers>::value,
              "the spare buffers outlive every static object");

spare_buffers spares;

spare_buffers& spare() { return spares; }

__attribute__((destructor)) void free_spares() { spares.free_all(); }

}  // namespace

image_data_holder::image_data_holder() {
    long ps = sysconf(_SC_PAGESIZE);
    page_size_ = ps > 0 ? uint32_t(ps) : 4096;
    // Windows start on multiples of 64 KiB (a multiple of every page size in use).
    granularity_ = page_size_ > 65536 ? page_size_ : 65536;
}

image_data_holder::~image_data_holder() { reset(); }

void image_data_holder::reset() {
    if (in_memory_) {
        spare().give(base_, capacity_);
    } else if (base_) {
        munmap(base_, window_length_);
    }
    base_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (delete_on_release_ && !path_.empty()) ::unlink(path_.c_str());
    path_.clear();
    size_ = window_offset_ = capacity_ = 0;
    window_length_ = 0;
    delete_on_release_ = true;
    in_memory_ = false;
}

unsigned char* image_data_holder::allocate(const std::string& path, uint64_t size, bool force_file,
                                           bool zeroed) {
    reset();
    struct stat st;
    bool exists = !path.empty() && ::stat(path.c_str(), &st) == 0;
    if (!force_file && size <= memory_limit && !exists) {
        uint64_t capacity = 0;
        base_ = spare().take(size, &capacity);
        if (base_) {
            if (zeroed) std::memset(base_, 0, size_t(size));
        } else {
            capacity = size ? size : 1;
            base_ = static_cast<unsigned char*>(std::calloc(size_t(capacity), 1));
        }
        if (base_) {
            capacity_ = capacity;
            in_memory_ = true;
            size_ = size;
            window_length_ = uint32_t(size);
            return base_;
        }
    }
    std::string file = path.empty() ? temp_image_path() : path;
    if (file.empty() || !open_file(file, size)) return nullptr;
    return base_;
}

bool image_data_holder::open_file(const std::string& path, uint64_t size) {
    reset();
    if (size == 0) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        struct stat st;
        if (fd_ < 0 || fstat(fd_, &st) != 0 || st.st_size <= 0) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = -1;
            return false;
        }
        size = uint64_t(st.st_size);
    } else {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        bool made = fd_ >= 0;
        // Reserve the blocks now so that a full disk is an error here, not a fault while
        // writing through the mapping.
        if (made) {
            int r = posix_fallocate(fd_, 0, off_t(size));
            if (r == EOPNOTSUPP || r == EINVAL) r = ftruncate(fd_, off_t(size)) == 0 ? 0 : errno;
            made = r == 0;
            if (!made)
                QS_LOG(ErrorLog, "Reserving %llu bytes in %s failed: %s", (unsigned long long)size,
                       path.c_str(), std::strerror(r));
        }
        QS_LOG(InfoLog, "Mapping %llu bytes to file: %s", (unsigned long long)size, path.c_str());
        if (!made) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = -1;
            ::unlink(path.c_str());
            return false;
        }
    }
    size_ = size;
    path_ = path;
    in_memory_ = false;
    uint32_t len = 0;
    if (!map_window(0, &len)) {
        reset();
        return false;
    }
    return true;
}

unsigned char* image_data_holder::map_window(uint64_t offset, uint32_t* length) {
    uint64_t wanted = length && *length ? *length : window_cap_;
    if (offset + wanted > size_ || offset + wanted < offset)
        wanted = size_ > offset ? size_ - offset : 0;
    if (base_ && offset >= window_offset_ && offset < window_offset_ + window_length_ &&
        offset + wanted <= window_offset_ + window_length_) {
        if (length) *length = uint32_t(window_offset_ + window_length_ - offset);
        return base_ + (offset - window_offset_);
    }
    if (in_memory_ || offset >= size_ || fd_ < 0) return nullptr;
    if (base_) munmap(base_, window_length_);
    base_ = nullptr;
    window_offset_ = offset / granularity_ * granularity_;
    uint64_t len = size_ - window_offset_;
    if (len > window_cap_) len = window_cap_ / granularity_ * granularity_;
    if (len > 0xFFFFFFFFull) len = 0xFFFFFFFFull / granularity_ * granularity_;
    void* p =
        mmap(nullptr, size_t(len), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, off_t(window_offset_));
    if (p == MAP_FAILED) {
        len = len / granularity_ * granularity_;
        while (len > granularity_) {
            p = mmap(nullptr, size_t(len), PROT_READ | PROT_WRITE, MAP_SHARED, fd_,
                     off_t(window_offset_));
            if (p != MAP_FAILED) break;
            len /= 2;
        }
        if (p == MAP_FAILED) {
            window_length_ = 0;
            return nullptr;
        }
    }
    base_ = static_cast<unsigned char*>(p);
    window_length_ = uint32_t(len);
    if (offset >= window_offset_ + window_length_) return nullptr;
    if (length) *length = uint32_t(window_offset_ + window_length_ - offset);
    return base_ + (offset - window_offset_);
}

int image_data_holder::read(void* buffer, uint64_t* length, uint64_t offset) {
    if (!length) return err_invalid_parameter;
    if (!base_ && fd_ < 0) return err_no_data;
    uint64_t want = *length, done = 0;
    while (done < want) {
        uint32_t len = uint32_t(want - done > 0x40000000ull ? 0x40000000ull : want - done);
        unsigned char* p = map_window(offset + done, &len);
        if (!p || !len) break;
        uint64_t n = len < want - done ? len : want - done;
        std::memcpy(static_cast<unsigned char*>(buffer) + done, p, size_t(n));
        done += n;
    }
    *length = done;
    return done == want ? 0 : err_out_of_range;
}

bool image_data_holder::write(const void* source, uint64_t* length, uint64_t offset) {
    if (!length) return false;
    uint64_t want = *length, done = 0;
    while (done < want) {
        uint32_t len = uint32_t(want - done > 0x40000000ull ? 0x40000000ull : want - done);
        unsigned char* p = map_window(offset + done, &len);
        if (!p || !len) break;
        uint64_t n = len < want - done ? len : want - done;
        std::memcpy(p, static_cast<const unsigned char*>(source) + done, size_t(n));
        done += n;
    }
    if (done != want) *length = done;
    return done == want;
}

void image_data_holder::release_window() {
    if (in_memory_ || !base_) return;
    munmap(base_, window_length_);
    base_ = nullptr;
    window_offset_ = 0;
    window_length_ = 0;
}

}  // namespace qarn::sane
