/*
 * Implements the process's handle table and the ways to reach it: directly, as a MemoryOps
 * service, through a manager's entry points, and through the C exports. A block moves from live_
 * to freed_ when it is freed and back when the allocator reuses its address, and that is how a
 * repeated free is told from a foreign handle. One mutex guards both collections and the counters.
 */
#include "qarn_twain/memory.h"

#include <cstdlib>

namespace qarn::twain {

namespace {

constexpr std::size_t kFreedRemembered = 1 << 16;

}  // namespace

// Takes no lock, so no other thread may still be using the table.
HandleTable::~HandleTable() {
    for (auto& entry : live_) std::free(entry.first);
}

TW_HANDLE HandleTable::allocate(TW_UINT32 size) {
    // calloc of 0 bytes may give null; a valid empty block keeps "null means failure".
    void* block = std::calloc(size == 0 ? 1 : size, 1);
    std::lock_guard<std::mutex> lock(mutex_);
    if (block == nullptr) {
        ++counters_.failedAllocations;
        return nullptr;
    }
    // Keeps live_ and freed_ disjoint when the allocator gives a freed address out again.
    freed_.erase(block);
    // Stores the size asked for, so an empty block reports 0 although one byte was allocated.
    live_[block] = Block{size, 0};
    ++counters_.allocations;
    ++counters_.liveHandles;
    return block;
}

// A lock count above zero does not hold the free back. Freeing the same handle twice adds one to
// frees, then one to doubleFrees; once freed_ has been cleared, the second call counts under
// unknownHandles instead.
void HandleTable::free(TW_HANDLE handle) {
    if (handle == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = live_.find(handle);
        if (it == live_.end()) {
            if (freed_.count(handle) != 0)
                ++counters_.doubleFrees;
            else
                ++counters_.unknownHandles;
            return;
        }
        live_.erase(it);
        // Freed addresses are kept to tell a double free from a stranger; the allocator hands
        // most of them out again, and past a bound the oldest knowledge is let go.
        if (freed_.size() >= kFreedRemembered) freed_.clear();
        freed_.insert(handle);
        ++counters_.frees;
        --counters_.liveHandles;
    }
    // Must follow the erase from live_. Were the memory returned first, another thread could be
    // given the same address and register it, and the erase would then drop the new block's entry.
    std::free(handle);
}

TW_MEMREF HandleTable::lock(TW_HANDLE handle) {
    if (handle == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = live_.find(handle);
    if (it == live_.end()) {
        // Already freed handles are counted here too, since lock and unlock do not consult freed_.
        ++counters_.unknownHandles;
        return nullptr;
    }
    ++it->second.locks;
    return handle;
}

void HandleTable::unlock(TW_HANDLE handle) {
    if (handle == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = live_.find(handle);
    if (it == live_.end()) {
        ++counters_.unknownHandles;
        return;
    }
    // An extra unlock stops at zero instead of wrapping the unsigned count.
    if (it->second.locks > 0) --it->second.locks;
}

// An empty result means "not live here", which differs from 0, the size of an empty block.
std::optional<std::size_t> HandleTable::size(TW_HANDLE handle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = live_.find(handle);
    if (it == live_.end()) return std::nullopt;
    return it->second.size;
}

bool HandleTable::owns(TW_HANDLE handle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return live_.count(handle) != 0;
}

MemoryCounters HandleTable::counters() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return counters_;
}

void HandleTable::resetCounters() {
    std::lock_guard<std::mutex> lock(mutex_);
    MemoryCounters fresh;
    // Carried over because free decrements it: starting from zero, the next free of a live handle
    // would wrap the count.
    fresh.liveHandles = counters_.liveHandles;
    counters_ = fresh;
}

HandleTable& processHandles() {
    // Never destroyed: sources and clients may free their handles while the process ends.
    static HandleTable* table = new HandleTable;
    return *table;
}

MemoryOps::~MemoryOps() = default;

namespace {

// Stateless adapter: it looks the table up on each call, so it shares handles and counters with
// the C exports.
class ProcessMemory final : public MemoryOps {
public:
    TW_HANDLE allocate(TW_UINT32 size) override { return processHandles().allocate(size); }
    void free(TW_HANDLE handle) override { processHandles().free(handle); }
    TW_MEMREF lock(TW_HANDLE handle) override { return processHandles().lock(handle); }
    void unlock(TW_HANDLE handle) override { processHandles().unlock(handle); }
    std::optional<std::size_t> size(TW_HANDLE handle) const override {
        return processHandles().size(handle);
    }
};

}  // namespace

MemoryOps& processMemory() {
    static ProcessMemory memory;
    return memory;
}

EntryPointMemory::EntryPointMemory(const TW_ENTRYPOINT& entry) : entry_(entry) {}

TW_HANDLE EntryPointMemory::allocate(TW_UINT32 size) {
    return entry_.DSM_MemAllocate != nullptr ? entry_.DSM_MemAllocate(size) : nullptr;
}

void EntryPointMemory::free(TW_HANDLE handle) {
    if (entry_.DSM_MemFree != nullptr && handle != nullptr) entry_.DSM_MemFree(handle);
}

TW_MEMREF EntryPointMemory::lock(TW_HANDLE handle) {
    return entry_.DSM_MemLock != nullptr && handle != nullptr ? entry_.DSM_MemLock(handle)
                                                              : nullptr;
}

void EntryPointMemory::unlock(TW_HANDLE handle) {
    if (entry_.DSM_MemUnlock != nullptr && handle != nullptr) entry_.DSM_MemUnlock(handle);
}

// Asks the process's table, not the manager behind the entry points. A handle from elsewhere gives
// no size, and ContainerView then falls back on its fixed bound.
std::optional<std::size_t> EntryPointMemory::size(TW_HANDLE handle) const {
    return processHandles().size(handle);
}

}  // namespace qarn::twain

using qarn::twain::processHandles;

TW_HANDLE QarnTwain_MemAllocate(TW_UINT32 size) { return processHandles().allocate(size); }
void QarnTwain_MemFree(TW_HANDLE handle) { processHandles().free(handle); }
TW_MEMREF QarnTwain_MemLock(TW_HANDLE handle) { return processHandles().lock(handle); }
void QarnTwain_MemUnlock(TW_HANDLE handle) { processHandles().unlock(handle); }

TW_UINT32 QarnTwain_MemLiveHandles(void) {
    // Reads a consistent copy taken under the mutex, then narrows the 64-bit count to 32 bits.
    return static_cast<TW_UINT32>(processHandles().counters().liveHandles);
}
