// The reference-counted base shared by the driver's thread objects and the access layer's
// images: one reference after construction, deletion on the last release, exact counts when
// many threads add and release at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "qarnbase/refer.h"

namespace {

class counted : public qarn::base::refer {
public:
    explicit counted(std::atomic<int>& deleted) : deleted_(deleted) {}

protected:
    ~counted() override { ++deleted_; }

private:
    std::atomic<int>& deleted_;
};

TEST(Refer, LastReleaseDeletes) {
    std::atomic<int> deleted{0};
    auto* obj = new counted(deleted);
    EXPECT_EQ(obj->add_ref(), 2);
    EXPECT_EQ(obj->release(), 1);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(obj->release(), 0);
    EXPECT_EQ(deleted, 1);
}

TEST(Refer, CountsFromManyThreads) {
    std::atomic<int> deleted{0};
    auto* obj = new counted(deleted);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([obj] {
            for (int i = 0; i < 1000; ++i) {
                obj->add_ref();
                obj->release();
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(obj->release(), 0);
    EXPECT_EQ(deleted, 1);
}

}  // namespace
