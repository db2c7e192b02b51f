// The hand-over of finished pictures from the pool workers to the GUI thread: every picture put
// from any thread arrives once, on the GUI thread, from the event loop, and those of one thread
// in the order they were put.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "pagelist/decoded_pictures.h"
#include "support/page_files.h"

using namespace pages_test;

namespace {

// Puts 4 times 500 pictures into one DecodedPictures object from four threads and checks their
// arrival on the thread that built it. Every task handle is mapped to its thread and number
// beforehand, and the picture repeats the number in its width and fragment flag, so the callback
// can detect a swapped, repeated or late picture. The callback only counts; the expectations run
// after all threads are joined and the event loop has delivered the pictures.
constexpr int kThreads = 4;
constexpr int kPictures = 500;  // per thread

struct Task {
    LumoThreadPoolTask handle = nullptr;
    int thread = 0;
    int number = 0;
};

}  // namespace

TEST(DecodedPictures, PicturesPutFromManyThreadsArriveOnceInOrderOnTheGuiThread) {
    LumoThreadPool pool = nullptr;
    ASSERT_EQ(LumoBase_CreateThreadPool(1, &pool), LUMO_OK);
    // Tasks that do nothing: only their handles and records travel.
    std::vector<std::unique_ptr<DecodeTaskData>> records;
    std::map<LumoThreadPoolTask, Task> tasks;
    std::vector<std::vector<LumoThreadPoolTask>> perThread(kThreads);
    for (int t = 0; t < kThreads; ++t)
        for (int n = 0; n < kPictures; ++n) {
            // The task is given the raw address of its record. Holding records by unique_ptr keeps
            // those addresses valid while the vector grows.
            records.push_back(std::make_unique<DecodeTaskData>());
            LumoThreadPoolTask handle = nullptr;
            ASSERT_EQ(LumoBase_CreateThreadPoolTask(
                          pool, records.back().get(),
                          [](LumoThreadPool, LumoThreadPoolTask, void*) {}, nullptr, &handle),
                      LUMO_OK);
            tasks[handle] = {handle, t, n};
            perThread[t].push_back(handle);
        }

    QThread* gui = QThread::currentThread();
    // Plain integers are enough because the callback is expected on this one thread; offGui shows
    // if that does not hold.
    int offGui = 0, received = 0;
    std::vector<int> next(kThreads, 0);
    int outOfOrder = 0, wrongPicture = 0;
    DecodedPictures pictures([&](LumoThreadPoolTask handle, QImage picture, bool fragment) {
        if (QThread::currentThread() != gui) ++offGui;
        const Task& task = tasks.at(handle);
        // Each thread has its own counter: its pictures must come as 0, 1, 2 and so on, while the
        // mixing of different threads is left open.
        if (task.number != next[task.thread]++) ++outOfOrder;
        // Number 0 has width 1 and no fragment flag, number 7 has width 8 and the flag set.
        if (picture.width() != task.number + 1 || fragment != (task.number % 2 == 1))
            ++wrongPicture;
        ++received;
    });
    std::vector<std::thread> threads;
    // The thread number is captured by value, since the loop variable moves on while the thread
    // runs. The handle lists are only read from here on.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int n = 0; n < kPictures; ++n) {
                QImage picture(n + 1, 1, QImage::Format_Grayscale8);
                pictures.put(perThread[t][n], picture, n % 2 == 1);
            }
        });
    // All 2000 puts are over after the joins, yet this thread has not returned to its event loop,
    // so nothing may have been received.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(received, 0) << "pictures arrive from the event loop only";
    ASSERT_TRUE(waitFor([&] { return received == kThreads * kPictures; }));
    // A further round of events gives a picture delivered twice the chance to push the count above
    // 2000.
    QCoreApplication::processEvents();
    EXPECT_EQ(received, kThreads * kPictures);
    EXPECT_EQ(offGui, 0);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(wrongPicture, 0);

    // Each task is waited for before it is destroyed, and the pool goes after all its tasks.
    for (auto& task : tasks) {
        LumoBase_WaitThreadPoolTask(task.first);
        LumoBase_DestroyThreadPoolTask(task.first);
    }
    LumoBase_DestroyThreadPool(pool);
}
