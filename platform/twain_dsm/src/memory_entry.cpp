#include "memory_entry.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "qarn_twain_dsm/twain_dsm.h"

namespace qarn::twain {
namespace {

// Interim handle table until the kit's is merged.
struct Table {
    std::mutex mutex;
    std::unordered_map<void*, size_t> blocks;
};

Table& table() {
    static Table* t = new Table;
    return *t;
}

TW_HANDLE allocate_entry(TW_UINT32 size) { return dsm_mem_allocate(size); }
void free_entry(TW_HANDLE handle) { dsm_mem_free(handle); }
TW_MEMREF lock_entry(TW_HANDLE handle) { return dsm_mem_lock(handle); }
void unlock_entry(TW_HANDLE handle) { dsm_mem_unlock(handle); }

}  // namespace

TW_HANDLE dsm_mem_allocate(TW_UINT32 size) {
    void* p = std::calloc(1, size ? size : 1);
    if (!p) return nullptr;
    std::lock_guard<std::mutex> lock(table().mutex);
    table().blocks[p] = size;
    return p;
}

void dsm_mem_free(TW_HANDLE handle) {
    std::lock_guard<std::mutex> lock(table().mutex);
    if (table().blocks.erase(handle)) std::free(handle);
}

TW_MEMREF dsm_mem_lock(TW_HANDLE handle) {
    std::lock_guard<std::mutex> lock(table().mutex);
    return table().blocks.count(handle) ? handle : nullptr;
}

void dsm_mem_unlock(TW_HANDLE) {}

long dsm_live_handles() {
    std::lock_guard<std::mutex> lock(table().mutex);
    return static_cast<long>(table().blocks.size());
}

void fill_entry_points(TW_ENTRYPOINT& points) {
    points.Size = sizeof(TW_ENTRYPOINT);
    points.DSM_Entry = &DSM_Entry;
    points.DSM_MemAllocate = &allocate_entry;
    points.DSM_MemFree = &free_entry;
    points.DSM_MemLock = &lock_entry;
    points.DSM_MemUnlock = &unlock_entry;
}

}  // namespace qarn::twain
