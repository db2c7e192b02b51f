// Image exchange with the platform: global memory blocks, packed DIBs written out as bitmap
// files and streams, and the loading of image files and streams through the bitmap reader.
#include "qarnbase/image_exchange.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

#include "image_exchange_bmp.h"
#include "path_internal.h"

struct LumoGlobalMemRecord {
    unsigned char* data;
    LumoUInt64 size;
    LumoUInt locks;
};

struct LumoStreamRecord {
    std::vector<uint8_t> bytes;
    uint64_t position;  // after the last byte written
};

namespace {

using qarn::base::DibLayout;
using qarn::base::kBmpFileHeaderSize;

// Live global memory blocks: a handle that is not one of them (freed, or made elsewhere) is
// refused instead of being read.
class GlobalRegistry {
public:
    void add(LumoGlobalMemRecord* block) {
        std::lock_guard<std::mutex> lock(mutex_);
        blocks_.insert(block);
    }
    bool remove(LumoGlobalMemRecord* block) {
        std::lock_guard<std::mutex> lock(mutex_);
        return blocks_.erase(block) == 1;
    }
    // Runs `use` on the block under the registry's lock; false when the block is not live.
    template <typename Use>
    bool with(LumoGlobalMemRecord* block, Use use) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (blocks_.count(block) == 0) return false;
        use(*block);
        return true;
    }

private:
    std::mutex mutex_;
    std::unordered_set<LumoGlobalMemRecord*> blocks_;
};

GlobalRegistry& registry() {
    static GlobalRegistry* r = new GlobalRegistry;  // outlives every static destructor
    return *r;
}

void put_u16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put_u32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// A locked packed DIB and the bitmap file header that goes in front of it.
class LockedDib {
public:
    explicit LockedDib(LumoHGlobal memory) : memory_(memory) {
        void* data = nullptr;
        if (LumoBase_GlobalLock(memory, &data) != LUMO_OK) return;
        locked_ = true;
        LumoBase_GlobalSize(memory, &size_);
        data_ = static_cast<const uint8_t*>(data);
        DibLayout layout;
        // The whole file must be describable by the header's 32-bit size field.
        if (!qarn::base::dib_complete(data_, size_, layout) ||
            size_ > UINT32_MAX - kBmpFileHeaderSize)
            return;
        header_[0] = 'B';
        header_[1] = 'M';
        put_u32(header_ + 2, uint32_t(size_ + kBmpFileHeaderSize));
        put_u16(header_ + 6, 0);
        put_u16(header_ + 8, 0);
        put_u32(header_ + 10, uint32_t(kBmpFileHeaderSize + layout.pixelOffset));
        valid_ = true;
    }
    ~LockedDib() {
        if (locked_) LumoBase_GlobalUnlock(memory_);
    }
    LockedDib(const LockedDib&) = delete;
    LockedDib& operator=(const LockedDib&) = delete;

    bool valid() const { return valid_; }
    const uint8_t* header() const { return header_; }
    const uint8_t* data() const { return data_; }
    uint64_t size() const { return size_; }

private:
    LumoHGlobal memory_;
    bool locked_ = false;
    bool valid_ = false;
    const uint8_t* data_ = nullptr;
    LumoUInt64 size_ = 0;
    uint8_t header_[kBmpFileHeaderSize] = {};
};

bool write_all(FILE* f, const void* data, size_t size) {
    return size == 0 || fwrite(data, 1, size, f) == size;
}

bool read_all(int fd, uint8_t* to, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = read(fd, to + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The whole content of a regular bitmap file: 1 when it cannot be opened or read or does not
// start with "BM" (told by its first two bytes, before the rest is read), 2 when out of memory.
LumoUInt read_bitmap_file(const char* path, std::vector<uint8_t>& bytes) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return LUMO_ERR_FAIL;
    struct stat st;
    uint8_t magic[2];
    LumoUInt rc = LUMO_OK;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < off_t(sizeof magic) ||
        !read_all(fd, magic, sizeof magic) || magic[0] != 'B' || magic[1] != 'M') {
        rc = LUMO_ERR_FAIL;
    } else {
        try {
            bytes.resize(size_t(st.st_size));
        } catch (const std::bad_alloc&) {
            rc = LUMO_ERR_NO_MEMORY;
        }
        if (rc == LUMO_OK) {
            std::memcpy(bytes.data(), magic, sizeof magic);
            if (!read_all(fd, bytes.data() + sizeof magic, bytes.size() - sizeof magic))
                rc = LUMO_ERR_FAIL;
        }
    }
    close(fd);
    return rc;
}

}  // namespace

LUMOBASE_API LumoUInt LumoBase_GlobalAlloc(LumoUInt64 size, LumoHGlobal* memory) {
    if (size == 0 || memory == nullptr) return LUMO_ERR_INVALID_ARG;
    if (size > LumoUInt64(PTRDIFF_MAX))  // no allocator hands out more
        return LUMO_ERR_NO_MEMORY;
    auto* block = new (std::nothrow) LumoGlobalMemRecord{nullptr, size, 0};
    if (block == nullptr) return LUMO_ERR_NO_MEMORY;
    block->data = static_cast<unsigned char*>(calloc(size_t(size), 1));
    if (block->data == nullptr) {
        delete block;
        return LUMO_ERR_NO_MEMORY;
    }
    registry().add(block);
    *memory = block;
    return LUMO_OK;
}

LUMOBASE_API LumoUInt LumoBase_GlobalLock(LumoHGlobal memory, void** data) {
    if (memory == nullptr || data == nullptr) return LUMO_ERR_INVALID_ARG;
    bool live = registry().with(memory, [&](LumoGlobalMemRecord& b) {
        ++b.locks;
        *data = b.data;
    });
    return live ? LUMO_OK : LUMO_ERR_FAIL;
}

LUMOBASE_API LumoUInt LumoBase_GlobalUnlock(LumoHGlobal memory) {
    if (memory == nullptr) return LUMO_ERR_INVALID_ARG;
    bool unlocked = false;
    bool live = registry().with(memory, [&](LumoGlobalMemRecord& b) {
        if (b.locks > 0) {
            --b.locks;
            unlocked = true;
        }
    });
    return live && unlocked ? LUMO_OK : LUMO_ERR_FAIL;
}

LUMOBASE_API LumoUInt LumoBase_GlobalSize(LumoHGlobal memory, LumoUInt64* size) {
    if (memory == nullptr || size == nullptr) return LUMO_ERR_INVALID_ARG;
    bool live = registry().with(memory, [&](LumoGlobalMemRecord& b) { *size = b.size; });
    return live ? LUMO_OK : LUMO_ERR_FAIL;
}

LUMOBASE_API LumoUInt LumoBase_GlobalFree(LumoHGlobal memory) {
    if (memory == nullptr) return LUMO_ERR_INVALID_ARG;
    if (!registry().remove(memory)) return LUMO_ERR_FAIL;
    free(memory->data);
    delete memory;
    return LUMO_OK;
}

LUMOBASE_API LumoUInt LumoBase_CreateDIBFile(LumoHGlobal dib, const char* fileName) {
    if (dib == nullptr || fileName == nullptr) return LUMO_ERR_INVALID_ARG;
    LockedDib locked(dib);
    if (!locked.valid()) return LUMO_ERR_FAIL;
    FILE* f = fopen(qarn::base::system_path(fileName).c_str(), "wb");
    if (f == nullptr) return LUMO_ERR_FAIL;
    bool ok = write_all(f, locked.header(), kBmpFileHeaderSize) &&
              write_all(f, locked.data(), size_t(locked.size()));
    if (fclose(f) != 0) ok = false;
    return ok ? LUMO_OK : LUMO_ERR_FAIL;
}

LUMOBASE_API LumoUInt LumoBase_CreateDIBStream(LumoHGlobal dib, LumoStream* stream) {
    if (dib == nullptr || stream == nullptr) return LUMO_ERR_INVALID_ARG;
    LockedDib locked(dib);
    if (!locked.valid()) return LUMO_ERR_FAIL;
    auto* s = new (std::nothrow) LumoStreamRecord;
    if (s == nullptr) return LUMO_ERR_FAIL;
    try {
        s->bytes.reserve(size_t(locked.size()) + kBmpFileHeaderSize);
        s->bytes.insert(s->bytes.end(), locked.header(), locked.header() + kBmpFileHeaderSize);
        s->bytes.insert(s->bytes.end(), locked.data(), locked.data() + locked.size());
    } catch (const std::bad_alloc&) {
        delete s;
        return LUMO_ERR_FAIL;
    }
    s->position = s->bytes.size();
    *stream = s;
    return LUMO_OK;
}

LUMOBASE_API LumoUInt LumoBase_DestroyStream(LumoStream stream) {
    if (stream == nullptr) return LUMO_ERR_INVALID_ARG;
    delete stream;
    return LUMO_OK;
}

LUMOBASE_API LumoUInt LumoBase_CreateImageFromFile(const char* fileName, const LumoImageRoi* roi,
                                                   LumoUInt type, LumoUInt origin,
                                                   LumoImage* image) {
    if (fileName == nullptr || image == nullptr) return LUMO_ERR_INVALID_ARG;
    std::vector<uint8_t> bytes;
    LumoUInt rc = read_bitmap_file(qarn::base::system_path(fileName).c_str(), bytes);
    if (rc != LUMO_OK) return rc;
    return qarn::base::bmp_decode(bytes.data(), bytes.size(), roi, type, origin, image);
}

LUMOBASE_API LumoUInt LumoBase_CreateImageFromStream(LumoStream stream, const LumoImageRoi* roi,
                                                     LumoUInt type, LumoUInt origin,
                                                     LumoImage* image) {
    if (stream == nullptr || image == nullptr) return LUMO_ERR_INVALID_ARG;
    return qarn::base::bmp_decode(stream->bytes.data(), stream->bytes.size(), roi, type, origin,
                                  image);
}

LUMOBASE_API LumoUInt LumoBase_CreateImageFromHBITMAP(LumoHBitmap bitmap, const LumoImageRoi* roi,
                                                      LumoUInt type, LumoUInt origin,
                                                      LumoImage* image) {
    if (bitmap == nullptr || image == nullptr) return LUMO_ERR_INVALID_ARG;
    return LUMO_ERR_MISMATCH;  // no handle here describes a DIB section
}

LUMOBASE_API LumoUInt LumoBase_CreateHBITMAPFromImage(LumoImage image, LumoHBitmap* bitmap) {
    return LUMO_ERR_NOT_IMPLEMENTED;
}

LUMOBASE_API LumoUInt LumoBase_CreateDIBFromImage(LumoImage image, LumoHGlobal* dib) {
    return LUMO_ERR_NOT_IMPLEMENTED;
}
