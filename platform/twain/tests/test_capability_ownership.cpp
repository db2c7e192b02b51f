// Who frees a container: a reply replaces the request's container in the record without ever
// freeing or writing into the application's own; replies the kit built are freed when replaced.
#include <gtest/gtest.h>

#include <cstring>

#include "support/container_bytes.h"

namespace qarn::twain {
namespace {

using test::Bytes;
using test::containerBytes;
using test::le16;
using test::le32;
using test::makeContainer;
using test::operator+;
using test::request;

// A snapshot of the process-wide counters. The tests compare differences between snapshots, since
// other tests in the same process move the totals as well.
struct Counts {
    std::uint64_t frees, live;
    static Counts now() {
        MemoryCounters c = processHandles().counters();
        return {c.frees, c.liveHandles};
    }
};

TEST(CapabilityOwnership, TheApplicationsContainerIsNeverFreedNorWritten) {
    Bytes appBytes = le16(TWTY_INT32) + le32(7);
    TW_HANDLE app = makeContainer(appBytes);
    TW_CAPABILITY record = request(0x1118, ConType::OneValue, app);
    // Taken after the application's container is made, so before.live already includes it.
    Counts before = Counts::now();
    {
        Capability cap = Capability::fromRequest(record, processMemory());
        EXPECT_FALSE(cap.ownsContainer());
        EXPECT_EQ(cap.currentItem<Int32>(), 7);
        // A handler's replies: the first replaces the request, the second the first.
        cap = Capability::createOneValue(CapType::IXResolution, Fix32(300.0));
        EXPECT_TRUE(processHandles().owns(app));
        // The assignment disposes of a borrowed handle, which frees nothing, and the temporary it
        // moved from has no handle left to free.
        EXPECT_EQ(Counts::now().frees, before.frees);
        cap = Capability::createEnumeration(CapType::IXResolution,
                                            std::vector<Fix32>{Fix32(200.0), Fix32(300.0)}, 1, 0);
        EXPECT_EQ(Counts::now().frees, before.frees + 1) << "the kit's own first reply is freed";
        // After release the capability holds nothing, so leaving the block does not free the reply
        // that the record now carries.
        record = cap.release();
    }
    EXPECT_TRUE(processHandles().owns(app));
    // Both locks return the block's own address, so the two pointers span its 6 bytes: 2 of item
    // type and 4 of value. Each lock is matched by one of the unlocks below.
    EXPECT_EQ(test::Bytes(static_cast<unsigned char*>(processHandles().lock(app)),
                          static_cast<unsigned char*>(processHandles().lock(app)) + 6),
              appBytes);
    processHandles().unlock(app);
    processHandles().unlock(app);
    // The reply now belongs to the application's record.
    EXPECT_EQ(record.ConType, TWON_ENUMERATION);
    EXPECT_EQ(record.Cap, ICAP_XRESOLUTION);
    EXPECT_TRUE(processHandles().owns(record.hContainer));
    processHandles().free(record.hContainer);
    processHandles().free(app);
    // The reply was allocated and freed after the snapshot and cancels out; the application's
    // container was counted in it and is now gone, hence one less.
    EXPECT_EQ(Counts::now().live, before.live - 1);
}

// One container passes through three capabilities, by move construction and then by move
// assignment. All three destructors run at the end of the block, yet frees may rise by only one.
TEST(CapabilityOwnership, ABuiltCapabilityFreesItsContainerOnce) {
    Counts before = Counts::now();
    {
        Capability a = Capability::createArray(CapType::SupportedCaps,
                                               std::vector<UInt16>{CAP_XFERCOUNT, ICAP_PIXELTYPE});
        Capability b = std::move(a);
        EXPECT_EQ(a.handle(), nullptr);
        EXPECT_EQ(b.array<UInt16>().size(), 2u);
        Capability c;
        // The target is default-constructed, so this covers assigning over a capability that has
        // no container to dispose of.
        c = std::move(b);
        EXPECT_EQ(Counts::now().live, before.live + 1);
    }
    Counts after = Counts::now();
    EXPECT_EQ(after.live, before.live);
    EXPECT_EQ(after.frees, before.frees + 1);
    // An absolute value, not a difference: it also requires that no earlier test in this process
    // freed a handle twice since the last reset.
    EXPECT_EQ(processHandles().counters().doubleFrees, 0u);
}

// The item is itself a handle stored as a value. Freeing the container must leave the block it
// names alive, so the test frees that block itself.
TEST(CapabilityOwnership, HandleItemsAreCopiedNotFreed) {
    TW_HANDLE item = processHandles().allocate(4);
    {
        Capability cap = Capability::createOneValue(static_cast<CapType>(0x8850), Handle(item));
        EXPECT_EQ(cap.oneValue<Handle>().raw(), item);
    }
    EXPECT_TRUE(processHandles().owns(item));
    processHandles().free(item);
}

// Covers both ways to choose a service: passed to the factory, and set as the default. The service
// forwards to the process's table, which is why containerBytes can still find the size.
TEST(CapabilityOwnership, FactoriesUseTheGivenMemoryService) {
    struct Counting final : MemoryOps {
        int allocations = 0, freesSeen = 0;
        TW_HANDLE allocate(TW_UINT32 size) override {
            ++allocations;
            // Another manager's blocks need not come zero-filled.
            TW_HANDLE h = processHandles().allocate(size);
            // Fills the block with a non-zero pattern so that any byte the kit leaves unwritten
            // shows up in the comparison below.
            std::memset(processHandles().lock(h), 0xCC, size);
            processHandles().unlock(h);
            return h;
        }
        void free(TW_HANDLE h) override {
            ++freesSeen;
            processHandles().free(h);
        }
        TW_MEMREF lock(TW_HANDLE h) override { return processHandles().lock(h); }
        void unlock(TW_HANDLE h) override { processHandles().unlock(h); }
        std::optional<std::size_t> size(TW_HANDLE h) const override {
            return processHandles().size(h);
        }
    } counting;
    {
        Capability cap = Capability::createOneValue(CapType::XferCount, Int16(-1), counting);
        EXPECT_EQ(cap.oneValue<Int16>(), -1);
        // In order: the 16-bit item type, the value -1 in the low half of the 32-bit item, and its
        // unused upper half. The last two bytes are zero only because ContainerBuilder clears the
        // block; otherwise they would read 0xCC.
        EXPECT_EQ(containerBytes(cap), (Bytes{0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00}));
    }
    EXPECT_EQ(counting.allocations, 1);
    EXPECT_EQ(counting.freesSeen, 1);

    Capability::setDefaultMemory(&counting);
    { Capability cap = Capability::createOneValue(CapType::XferCount, Int16(3)); }
    // The service is a local object, so the default must be reset before the test returns or later
    // tests would call through a dangling pointer.
    Capability::setDefaultMemory(nullptr);
    EXPECT_EQ(counting.allocations, 2);
    EXPECT_EQ(&Capability::defaultMemory(), &processMemory());
}

// Two failures of ContainerBuilder's constructor: no block at all, and a block that cannot be
// locked. Both surface as std::bad_alloc, but only the second has something to clean up.
TEST(CapabilityOwnership, AFailedAllocationIsBadAllocAndLeavesNothing) {
    struct Exhausted final : MemoryOps {
        TW_HANDLE allocate(TW_UINT32) override { return nullptr; }
        void free(TW_HANDLE) override {}
        TW_MEMREF lock(TW_HANDLE) override { return nullptr; }
        void unlock(TW_HANDLE) override {}
        std::optional<std::size_t> size(TW_HANDLE) const override { return std::nullopt; }
    } exhausted;
    EXPECT_THROW(Capability::createOneValue(CapType::XferCount, Int16(1), exhausted),
                 std::bad_alloc);
    Counts before = Counts::now();
    // Allocates for real from the process's table but refuses to lock, which reaches the branch
    // where the constructor has to free the block itself.
    struct NoLock final : MemoryOps {
        TW_HANDLE allocate(TW_UINT32 size) override { return processHandles().allocate(size); }
        void free(TW_HANDLE h) override { processHandles().free(h); }
        TW_MEMREF lock(TW_HANDLE) override { return nullptr; }
        void unlock(TW_HANDLE) override {}
        std::optional<std::size_t> size(TW_HANDLE h) const override {
            return processHandles().size(h);
        }
    } noLock;
    EXPECT_THROW(Capability::createArray(CapType::XferCount, std::vector<Int16>{1}, noLock),
                 std::bad_alloc);
    // The live count returns to the snapshot only if that block was freed; a leak would leave it
    // one higher.
    EXPECT_EQ(Counts::now().live, before.live);
}

}  // namespace
}  // namespace qarn::twain
