// TWAIN memory: the handle table behind the manager's memory entry points (DSM_MemAllocate,
// DSM_MemFree, DSM_MemLock, DSM_MemUnlock) and the memory service through which the container
// kit allocates.
//
// A handle of the table is the address of its zero-filled block, as with the reference Linux
// manager, so that peers which use a handle as a pointer without locking it keep working; lock
// returns that same address. The table remembers every live handle with its size, so that a
// free of a handle it never gave out, or of one already freed, is counted and refused instead of
// corrupting the heap, and so that readers can bound themselves by a handle's real size.
#ifndef QARN_TWAIN_MEMORY_H
#define QARN_TWAIN_MEMORY_H

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "qarn_twain/twain.h"

#define QARN_TWAIN_API __attribute__((visibility("default")))

namespace qarn::twain {

// What the table has seen since it was made (or since resetCounters).
struct MemoryCounters {
    std::uint64_t allocations = 0;     // handles given out
    std::uint64_t frees = 0;           // live handles freed
    std::uint64_t liveHandles = 0;     // handles given out and not yet freed
    std::uint64_t doubleFrees = 0;     // frees of a handle already freed
    std::uint64_t unknownHandles = 0;  // free, lock or unlock of a handle never given out
    std::uint64_t failedAllocations = 0;
};

class QARN_TWAIN_API HandleTable {
public:
    HandleTable() = default;
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;
    // Frees what is still live: the table owns its blocks.
    ~HandleTable();

    // A zero-filled block of size bytes (a size of 0 gives a valid empty block); null when the
    // memory is exhausted.
    TW_HANDLE allocate(TW_UINT32 size);
    // Frees a live handle. A null handle is ignored; a freed or unknown one is counted and left.
    void free(TW_HANDLE handle);
    // The block's address, null for a null, freed or unknown handle. Locks nest.
    TW_MEMREF lock(TW_HANDLE handle);
    void unlock(TW_HANDLE handle);
    // The block's size when the handle is live in this table.
    std::optional<std::size_t> size(TW_HANDLE handle) const;
    bool owns(TW_HANDLE handle) const;

    MemoryCounters counters() const;
    // Zeroes the event counters; the live count stays what it is.
    void resetCounters();

private:
    struct Block {
        std::size_t size;
        std::uint32_t locks;
    };
    mutable std::mutex mutex_;
    std::unordered_map<void*, Block> live_;
    std::unordered_set<void*> freed_;  // freed addresses not yet given out again
    mutable MemoryCounters counters_;
};

// The one table of the process, shared by the manager, every source and every client loaded in
// it (this library is loaded once per process).
QARN_TWAIN_API HandleTable& processHandles();

// The memory service a container is allocated from and freed through.
class QARN_TWAIN_API MemoryOps {
public:
    virtual ~MemoryOps();
    virtual TW_HANDLE allocate(TW_UINT32 size) = 0;
    virtual void free(TW_HANDLE handle) = 0;
    virtual TW_MEMREF lock(TW_HANDLE handle) = 0;
    virtual void unlock(TW_HANDLE handle) = 0;
    // The bytes the handle holds, when the service can tell.
    virtual std::optional<std::size_t> size(TW_HANDLE handle) const = 0;
};

// The process's handle table as a memory service.
QARN_TWAIN_API MemoryOps& processMemory();

// The four memory entry points a manager handed over with DAT_ENTRYPOINT. Sizes come from the
// process's handle table when the manager is ours; another manager's handles have no known size.
class QARN_TWAIN_API EntryPointMemory final : public MemoryOps {
public:
    // The entry points are copied; missing ones make the calls fail (allocate gives null).
    explicit EntryPointMemory(const TW_ENTRYPOINT& entry);
    TW_HANDLE allocate(TW_UINT32 size) override;
    void free(TW_HANDLE handle) override;
    TW_MEMREF lock(TW_HANDLE handle) override;
    void unlock(TW_HANDLE handle) override;
    std::optional<std::size_t> size(TW_HANDLE handle) const override;

private:
    TW_ENTRYPOINT entry_;
};

}  // namespace qarn::twain

extern "C" {

// The manager's memory entry points over the process's handle table, with the signatures of
// DSM_MEMALLOCATE, DSM_MEMFREE, DSM_MEMLOCK and DSM_MEMUNLOCK.
QARN_TWAIN_API TW_HANDLE QarnTwain_MemAllocate(TW_UINT32 size);
QARN_TWAIN_API void QarnTwain_MemFree(TW_HANDLE handle);
QARN_TWAIN_API TW_MEMREF QarnTwain_MemLock(TW_HANDLE handle);
QARN_TWAIN_API void QarnTwain_MemUnlock(TW_HANDLE handle);
// Handles of the process's table given out and not yet freed.
QARN_TWAIN_API TW_UINT32 QarnTwain_MemLiveHandles(void);
}

#endif
