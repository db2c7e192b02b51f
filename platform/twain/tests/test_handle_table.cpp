// The handle table behind the memory entry points: sizes, locks, and the counters that let a
// test say "nothing leaked" and catch double or foreign frees without corrupting the heap.
#include <gtest/gtest.h>

#include <cstring>

#include "qarn_twain/memory.h"

namespace qarn::twain {
namespace {

// Follows one block through its whole life. The counters are read once while it lives and once
// after its free, so both the rise and the fall of liveHandles are seen.
TEST(HandleTable, AllocateLockSizeFree) {
    HandleTable table;
    TW_HANDLE h = table.allocate(100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(table.size(h), 100u);
    auto* p = static_cast<unsigned char*>(table.lock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0) << "blocks come zero-filled";
    std::memset(p, 0xAB, 100);
    table.unlock(h);
    EXPECT_EQ(table.counters().liveHandles, 1u);
    table.free(h);
    // The snapshot is taken before the size query at the end, so whatever that query adds cannot
    // disturb the counts compared here.
    MemoryCounters c = table.counters();
    EXPECT_EQ(c.allocations, 1u);
    EXPECT_EQ(c.frees, 1u);
    EXPECT_EQ(c.liveHandles, 0u);
    EXPECT_EQ(c.doubleFrees, 0u);
    EXPECT_EQ(c.unknownHandles, 0u);
    EXPECT_FALSE(table.size(h).has_value());
}

// Keeps size 0 apart from failure: size() yields a value of 0 instead of no value, and lock gives
// an address that is not null.
TEST(HandleTable, EmptyBlockIsAValidHandle) {
    HandleTable table;
    TW_HANDLE h = table.allocate(0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(table.size(h), 0u);
    EXPECT_NE(table.lock(h), nullptr);
    table.unlock(h);
    table.free(h);
    EXPECT_EQ(table.counters().liveHandles, 0u);
}

TEST(HandleTable, DoubleFreeIsCountedAndRefused) {
    HandleTable table;
    TW_HANDLE h = table.allocate(8);
    table.free(h);
    // The table gets the same address a second time. The refusal has to show as doubleFrees 1
    // while frees stays at 1.
    table.free(h);
    MemoryCounters c = table.counters();
    EXPECT_EQ(c.frees, 1u);
    EXPECT_EQ(c.doubleFrees, 1u);
    EXPECT_EQ(c.unknownHandles, 0u);
    EXPECT_EQ(table.lock(h), nullptr) << "a freed handle does not lock";
}

TEST(HandleTable, UnknownHandlesAreCountedAndLeftAlone) {
    HandleTable table;
    // The address of a local variable cannot have come from the table. Its value is compared again
    // below to show that no call wrote through the pointer.
    int mine = 42;
    table.free(&mine);
    EXPECT_EQ(table.lock(&mine), nullptr);
    table.unlock(&mine);
    EXPECT_FALSE(table.size(&mine).has_value());
    EXPECT_EQ(mine, 42);
    MemoryCounters c = table.counters();
    // Four calls above get the foreign address, but three counts are expected, so the test fails
    // if every call starts to count or if one more stops.
    EXPECT_EQ(c.unknownHandles, 3u);
    EXPECT_EQ(c.doubleFrees, 0u);
    EXPECT_EQ(c.frees, 0u);
}

TEST(HandleTable, NullIsNeitherUnknownNorFreed) {
    HandleTable table;
    table.free(nullptr);
    EXPECT_EQ(table.lock(nullptr), nullptr);
    table.unlock(nullptr);
    MemoryCounters c = table.counters();
    EXPECT_EQ(c.unknownHandles, 0u);
    EXPECT_EQ(c.frees, 0u);
}

// Handles are plain addresses, so a freed one may come back for a new block. The table must then
// forget that it was freed, or the new block's own free would count as a double.
TEST(HandleTable, AnAddressGivenOutAgainIsLiveAgain) {
    HandleTable table;
    TW_HANDLE first = table.allocate(32);
    table.free(first);
    // Allocate until the allocator hands the same address out again (it usually does at once).
    TW_HANDLE again = nullptr;
    std::vector<TW_HANDLE> others;
    // Blocks at other addresses stay allocated, which pushes the allocator towards addresses not
    // yet tried. After 64 misses the reuse check is skipped instead of failing.
    for (int i = 0; i < 64 && again != first; ++i) {
        again = table.allocate(32);
        if (again != first) others.push_back(again);
    }
    if (again == first) {
        table.free(again);
        EXPECT_EQ(table.counters().doubleFrees, 0u) << "a reused address frees normally";
    }
    for (TW_HANDLE h : others) table.free(h);
    EXPECT_EQ(table.counters().liveHandles, 0u);
}

TEST(HandleTable, ResetKeepsTheLiveCount) {
    HandleTable table;
    TW_HANDLE h = table.allocate(4);
    // Passes the address of the variable, not the handle in it. That makes one unknown handle, so
    // the reset has something to clear besides the allocation.
    table.free(&h);
    table.resetCounters();
    MemoryCounters c = table.counters();
    EXPECT_EQ(c.liveHandles, 1u);
    EXPECT_EQ(c.unknownHandles, 0u);
    EXPECT_EQ(c.allocations, 0u);
    table.free(h);
    EXPECT_EQ(table.counters().liveHandles, 0u);
}

TEST(MemoryEntryPoints, CFunctionsServeTheProcessTable) {
    DSM_MEMALLOCATE allocate = QarnTwain_MemAllocate;
    DSM_MEMFREE release = QarnTwain_MemFree;
    DSM_MEMLOCK lock = QarnTwain_MemLock;
    DSM_MEMUNLOCK unlock = QarnTwain_MemUnlock;
    // The process table is shared with whatever else runs in this process, so the test compares
    // with a starting count and not with fixed numbers. The double frees below are treated the
    // same way.
    TW_UINT32 live = QarnTwain_MemLiveHandles();
    TW_HANDLE h = allocate(16);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(processHandles().owns(h));
    EXPECT_EQ(processHandles().size(h), 16u);
    EXPECT_EQ(QarnTwain_MemLiveHandles(), live + 1);
    EXPECT_EQ(lock(h), h) << "a lock gives the block's address, which is the handle";
    unlock(h);
    release(h);
    EXPECT_EQ(QarnTwain_MemLiveHandles(), live);
    std::uint64_t doubles = processHandles().counters().doubleFrees;
    release(h);
    EXPECT_EQ(processHandles().counters().doubleFrees, doubles + 1);
}

TEST(MemoryEntryPoints, EntryPointMemoryCallsTheManagersFunctionsAndKnowsOurSizes) {
    TW_ENTRYPOINT entry{};
    entry.Size = sizeof(entry);
    entry.DSM_MemAllocate = QarnTwain_MemAllocate;
    entry.DSM_MemFree = QarnTwain_MemFree;
    entry.DSM_MemLock = QarnTwain_MemLock;
    entry.DSM_MemUnlock = QarnTwain_MemUnlock;
    EntryPointMemory memory(entry);
    TW_HANDLE h = memory.allocate(40);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(memory.size(h), 40u);
    EXPECT_EQ(memory.lock(h), h);
    memory.unlock(h);
    memory.free(h);
    EXPECT_FALSE(processHandles().owns(h));

    // A zeroed record has null function pointers. Allocate and lock must then give null, and free
    // must return without calling anything.
    TW_ENTRYPOINT none{};
    EntryPointMemory missing(none);
    EXPECT_EQ(missing.allocate(8), nullptr);
    EXPECT_EQ(missing.lock(h), nullptr);
    missing.free(h);
}

}  // namespace
}  // namespace qarn::twain
