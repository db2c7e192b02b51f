// The process's table serves the manager's, the sources' and the clients' threads at once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "qarn_twain/memory.h"

namespace qarn::twain {
namespace {

// Each round frees what it allocates, so after 6 threads of 2000 rounds both totals must be
// exactly 12000 and nothing may be live. A lost update in any counter breaks one of these.
TEST(HandleTableThreads, ConcurrentAllocateLockFreeKeepsTheCounts) {
    HandleTable table;
    constexpr int kThreads = 6;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&table, t] {
            for (int i = 0; i < kRounds; ++i) {
                // Sizes run from 16 to 22 bytes, so neighbouring rounds ask for different blocks.
                TW_HANDLE h = table.allocate(16 + (i % 7));
                auto* p = static_cast<unsigned char*>(table.lock(h));
                p[0] = static_cast<unsigned char>(t);
                table.unlock(h);
                table.free(h);
            }
        });
    }
    for (auto& th : threads) th.join();
    // Read after the joins, when no thread can still change the counts.
    MemoryCounters c = table.counters();
    EXPECT_EQ(c.allocations, std::uint64_t(kThreads) * kRounds);
    EXPECT_EQ(c.frees, c.allocations);
    EXPECT_EQ(c.liveHandles, 0u);
    EXPECT_EQ(c.unknownHandles, 0u);
}

}  // namespace
}  // namespace qarn::twain
