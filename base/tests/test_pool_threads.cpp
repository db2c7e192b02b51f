// The thread pool: running, waiting for, removing and dropping tasks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "qarnbase/pump.h"
#include "qarnbase/thread.h"
#include "test_thread_log_sandbox.h"

namespace {

// A task that signals it has started and then waits until it is released.
struct Gate {
    // Tests wait on this event to know that a worker has taken the task, so whatever they queue
    // afterwards cannot reach that worker until the gate is released.
    LumoEvent started = nullptr;
    LumoEvent release = nullptr;
    // Both events start unset. The first argument is 1 here and 0 for the auto-reset event in
    // Creator, so a release set before the task gets to its wait is still seen.
    Gate() {
        LumoBase_CreateEvent(1, 0, &started);
        LumoBase_CreateEvent(1, 0, &release);
    }
    // The task uses both events until its function returns, so a Gate has to outlive its task: the
    // tests wait for the task or destroy the pool before the Gate leaves scope.
    ~Gate() {
        LumoBase_DestroyEvent(started);
        LumoBase_DestroyEvent(release);
    }
    static void run(LumoThreadPool, LumoThreadPoolTask, void* param) {
        auto* gate = static_cast<Gate*>(param);
        LumoBase_SetEvent(gate->started);
        LumoBase_WaitEvent(gate->release);
    }
};

struct Journal {
    // Guards order while workers append to it. The tests read order without the lock, but only
    // after waiting for the tasks or destroying the pool.
    std::mutex mutex;
    std::vector<int> order;
    // The shared journal arrives as the parameter, while the number to record is the task's own
    // user data, so one function serves many distinguishable tasks.
    static void run(LumoThreadPool, LumoThreadPoolTask task, void* param) {
        void* data = nullptr;
        LumoBase_GetThreadPoolTaskUsrData(task, &data);
        auto* journal = static_cast<Journal*>(param);
        std::lock_guard<std::mutex> hold(journal->mutex);
        journal->order.push_back(static_cast<int>(reinterpret_cast<intptr_t>(data)));
    }
};

// Packs a number into the pointer itself, which is never dereferenced: as_data(5) is a pointer
// with value 5, and Journal::run casts it back to 5.
void* as_data(int value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }

TEST(BasePool, NullArgumentsAndZeroWorkersAreRefused) {
    LumoThreadPool pool = nullptr;
    LumoThreadPoolTask task = nullptr;
    void* data = nullptr;
    EXPECT_EQ(LumoBase_CreateThreadPool(0, &pool), 3u);
    EXPECT_EQ(LumoBase_CreateThreadPool(1, nullptr), 3u);
    EXPECT_EQ(LumoBase_CreateThreadPoolTask(nullptr, nullptr, Journal::run, nullptr, &task), 3u);
    // A real pool is needed from here on, so that each of the next two calls has just one bad
    // argument and a 3 can only come from that one.
    ASSERT_EQ(LumoBase_CreateThreadPool(1, &pool), 0u);
    EXPECT_EQ(LumoBase_CreateThreadPoolTask(pool, nullptr, nullptr, nullptr, &task), 3u);
    EXPECT_EQ(LumoBase_CreateThreadPoolTask(pool, nullptr, Journal::run, nullptr, nullptr), 3u);
    EXPECT_EQ(LumoBase_GetThreadPoolTaskUsrData(nullptr, &data), 3u);
    EXPECT_EQ(LumoBase_RemoveThreadPoolTask(nullptr), 3u);
    EXPECT_EQ(LumoBase_WaitThreadPoolTask(nullptr), 3u);
    EXPECT_EQ(LumoBase_DestroyThreadPoolTask(nullptr), 3u);
    EXPECT_EQ(LumoBase_DestroyThreadPool(nullptr), 3u);
    EXPECT_EQ(LumoBase_DestroyThreadPool(pool), 0u);
}

TEST(BasePool, OneWorkerRunsTasksInCreationOrder) {
    LumoThreadPool pool = nullptr;
    ASSERT_EQ(LumoBase_CreateThreadPool(1, &pool), 0u);
    Journal journal;
    // Sized up front because each create call writes its handle straight into an element.
    std::vector<LumoThreadPoolTask> tasks(20);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(
            LumoBase_CreateThreadPoolTask(pool, as_data(i), Journal::run, &journal, &tasks[i]), 0u);
    // Once every wait has returned, no worker appends to the journal any more, so order can be
    // compared as a whole.
    for (auto task : tasks) EXPECT_EQ(LumoBase_WaitThreadPoolTask(task), 0u);
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(i);
    EXPECT_EQ(journal.order, expected);
    // User data stays readable after a task has run, until its handle is destroyed.
    void* data = nullptr;
    EXPECT_EQ(LumoBase_GetThreadPoolTaskUsrData(tasks[5], &data), 0u);
    EXPECT_EQ(data, as_data(5));
    for (auto task : tasks) EXPECT_EQ(LumoBase_DestroyThreadPoolTask(task), 0u);
    EXPECT_EQ(LumoBase_DestroyThreadPool(pool), 0u);
}

TEST(BasePool, SeveralWorkersRunEveryTask) {
    LumoThreadPool pool = nullptr;
    ASSERT_EQ(LumoBase_CreateThreadPool(4, &pool), 0u);
    // Atomic because four workers may increment it at the same time; with a plain int, lost
    // increments would look like tasks that were not run.
    std::atomic<int> runs{0};
    auto count = [](LumoThreadPool, LumoThreadPoolTask, void* param) {
        ++*static_cast<std::atomic<int>*>(param);
    };
    std::vector<LumoThreadPoolTask> tasks(100);
    for (auto& task : tasks)
        ASSERT_EQ(LumoBase_CreateThreadPoolTask(pool, nullptr, count, &runs, &task), 0u);
    // These waits make the count final, and they also keep runs, a local variable, in scope for as
    // long as a task may touch it.
    for (auto task : tasks) LumoBase_WaitThreadPoolTask(task);
    EXPECT_EQ(runs.load(), 100);
    for (auto task : tasks) LumoBase_DestroyThreadPoolTask(task);
    LumoBase_DestroyThreadPool(pool);
}

// Creators that each queue a tiny task and wait for it keep the workers going to sleep and being
// woken all the time: a wake lost between the two leaves a worker asleep with work queued, the
// pool stuck when it has one worker. The time limits only turn such a hang into a failure.
TEST(BasePool, ManyCreatorsWaitingForTinyTasksAreAllServed) {
    constexpr int kCreators = 4;
    constexpr LumoUInt kStuckMs = 60000;
    const auto spell = std::chrono::milliseconds(1000);
    struct Creator {
        LumoEvent ran = nullptr;  // auto-reset; set by each of this creator's tasks
        // Counts only tasks whose creation succeeded, and is written only by the creator's own
        // thread.
        long queued = 0;
        // Needs no atomic: a creator queues its next task only after the previous one has
        // signalled, so two of its tasks never increment this together.
        long runs = 0;
        // Keeps the handle of a task that did not signal in time, so that it can be destroyed once
        // the pool is gone.
        LumoThreadPoolTask stuck = nullptr;
        Creator() { LumoBase_CreateEvent(0, 0, &ran); }
        ~Creator() { LumoBase_DestroyEvent(ran); }
        static void run(LumoThreadPool, LumoThreadPoolTask, void* param) {
            auto* creator = static_cast<Creator*>(param);
            ++creator->runs;
            LumoBase_SetEvent(creator->ran);
        }
    };
    for (LumoUInt workers : {1u, 2u, 4u}) {
        SCOPED_TRACE(testing::Message() << workers << " worker(s)");
        LumoThreadPool pool = nullptr;
        ASSERT_EQ(LumoBase_CreateThreadPool(workers, &pool), 0u);
        std::atomic<bool> stuck{false};
        const auto end = std::chrono::steady_clock::now() + spell;
        // Sized once and never grown: copying a Creator would copy its event handle, and both
        // copies would then destroy the same event.
        std::vector<Creator> creators(kCreators);
        std::vector<std::thread> threads;
        for (auto& creator : creators)
            threads.emplace_back([&] {
                while (!stuck.load() && std::chrono::steady_clock::now() < end) {
                    LumoThreadPoolTask task = nullptr;
                    if (LumoBase_CreateThreadPoolTask(pool, nullptr, Creator::run, &creator,
                                                      &task) != 0u)
                        return;
                    ++creator.queued;
                    // The bounded wait comes first because LumoBase_WaitThreadPoolTask takes no
                    // time limit and would hang on a task that is never run.
                    if (LumoBase_WaitEventTimeout(creator.ran, kStuckMs) != 0u) {
                        creator.stuck = task;
                        stuck.store(true);
                        return;
                    }
                    // The event is set inside the task's function, which may not have returned
                    // yet; this wait covers the remainder before the handle is destroyed.
                    LumoBase_WaitThreadPoolTask(task);
                    LumoBase_DestroyThreadPoolTask(task);
                }
            });
        for (auto& thread : threads) thread.join();
        long queued = 0, runs = 0;
        for (auto& creator : creators) queued += creator.queued;
        EXPECT_FALSE(stuck.load()) << "a queued task was left unrun";
        // A worker that lost its wake sleeps for good while the others serve the queue: as many
        // tasks that hold their worker as there are workers must all start.
        std::vector<Gate> gates(workers);
        std::vector<LumoThreadPoolTask> held(workers);
        for (LumoUInt i = 0; i < workers; ++i)
            ASSERT_EQ(LumoBase_CreateThreadPoolTask(pool, nullptr, Gate::run, &gates[i], &held[i]),
                      0u);
        // One deadline is shared by all the waits: if the first gate takes 20000 ms to start,
        // about 40000 ms are left for the others together.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStuckMs);
        for (LumoUInt i = 0; i < workers; ++i) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                give_up - std::chrono::steady_clock::now());
            // Past the deadline the remaining time is negative, and converted to unsigned it would
            // become a huge limit, so it is raised to 0. EXPECT rather than ASSERT lets the loop
            // go on to the release below.
            EXPECT_EQ(LumoBase_WaitEventTimeout(
                          gates[i].started, static_cast<LumoUInt>(std::max<long>(left.count(), 0))),
                      0u)
                << "a worker no longer takes tasks";
        }
        // Every gate is released, started or not, because destroying the pool waits for tasks that
        // are still running.
        for (auto& gate : gates) LumoBase_SetEvent(gate.release);
        EXPECT_EQ(LumoBase_DestroyThreadPool(pool), 0u);
        for (auto task : held) LumoBase_DestroyThreadPoolTask(task);
        // The run counts are read only now that the pool is destroyed and no worker can change
        // them.
        for (auto& creator : creators) {
            runs += creator.runs;
            if (creator.stuck) LumoBase_DestroyThreadPoolTask(creator.stuck);
        }
        EXPECT_EQ(runs, queued);
        // Without this, creators that were all refused a task would pass the comparison above with
        // 0 equal to 0.
        EXPECT_GT(queued, 0);
    }
}

TEST(BasePool, QueuedTaskCanBeRemovedOnceAndNeverRuns) {
    LumoThreadPool pool = nullptr;
    ASSERT_EQ(LumoBase_CreateThreadPool(1, &pool), 0u);
    Gate gate;
    LumoThreadPoolTask blocker = nullptr, queued = nullptr;
    ASSERT_EQ(LumoBase_CreateThreadPoolTask(pool, nullptr, Gate::run, &gate, &blocker), 0u);
    // From here the only worker is held inside the gate, so the next task is certain to stay
    // queued until the release.
    ASSERT_EQ(LumoBase_WaitEvent(gate.started), 0u);
    Journal journal;
    ASSERT_EQ(LumoBase_CreateThreadPoolTask(pool, as_data(1), Journal::run, &journal, &queued), 0u);

    EXPECT_EQ(LumoBase_RemoveThreadPoolTask(queued), 0u);
    // Removal succeeds only while the task is queued; a second attempt finds nothing to take out
    // and reports 1, as it does for the running blocker.
    EXPECT_EQ(LumoBase_RemoveThreadPoolTask(queued), 1u);
    EXPECT_EQ(LumoBase_RemoveThreadPoolTask(blocker), 1u);  // running

    LumoBase_SetEvent(gate.release);
    EXPECT_EQ(LumoBase_WaitThreadPoolTask(blocker), 0u);
    EXPECT_EQ(LumoBase_DestroyThreadPool(pool), 0u);
    // Checked after the pool is destroyed, when no worker is left that could still run the removed
    // task.
    EXPECT_TRUE(journal.order.empty());
    LumoBase_DestroyThreadPoolTask(blocker);
    // Removing a task does not free it; its handle still has to be destroyed by the caller.
    LumoBase_DestroyThreadPoolTask(queued);
}

TEST(BasePool, WaitOnARunningTaskReturnsAfterItsFunction) {
    LumoThreadPool pool = nullptr;
    ASSERT_EQ(LumoBase_CreateThreadPool(2, &pool), 0u);
    struct Slow {
        Gate gate;
        std::atomic<bool> finished{false};
    } slow;
    auto run = [](LumoThreadPool pool, LumoThreadPoolTask task, void* param) {
        auto* s = static_cast<Slow*>(param);
        Gate::run(pool, task, &s->gate);
        // Set after the gate opens, as the last step of the function, so a wait that returned too
        // early could find it still false.
        s->finished = true;
    };
    LumoThreadPoolTask task = nullptr;
    ASSERT_EQ(LumoBase_CreateThreadPoolTask(pool, nullptr, run, &slow, &task), 0u);
    ASSERT_EQ(LumoBase_WaitEvent(slow.gate.started), 0u);
    EXPECT_EQ(LumoBase_RemoveThreadPoolTask(task), 1u);
    // The release comes from another thread because this one is about to block in the wait.
    std::thread releaser([&] { LumoBase_SetEvent(slow.gate.release); });
    EXPECT_EQ(LumoBase_WaitThreadPoolTask(task), 0u);
    EXPECT_TRUE(slow.finished.load());
    releaser.join();
    LumoBase_DestroyThreadPoolTask(task);
    LumoBase_DestroyThreadPool(pool);
}

TEST(BasePool, DestroyFinishesStartedTasksAndDropsTheRest) {
    LumoThreadPool pool = nullptr;
    ASSERT_EQ(LumoBase_CreateThreadPool(1, &pool), 0u);
    Gate gate;
    LumoThreadPoolTask blocker = nullptr;
    ASSERT_EQ(LumoBase_CreateThreadPoolTask(pool, nullptr, Gate::run, &gate, &blocker), 0u);
    // With the single worker held, all ten tasks below pile up behind the blocker.
    ASSERT_EQ(LumoBase_WaitEvent(gate.started), 0u);
    Journal journal;
    std::vector<LumoThreadPoolTask> queued(10);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(
            LumoBase_CreateThreadPoolTask(pool, as_data(i), Journal::run, &journal, &queued[i]),
            0u);

    // The running task finishes first; tasks still queued when the worker ends are neither run nor
    // signalled. How many a worker takes before it sees its stop flag depends on timing, but those
    // that ran form a prefix of the queue and the others stay with their owners.
    std::thread releaser([&] {
        // The pause gives the destroy call time to begin while the blocker is still running; the
        // release needs its own thread since that call does not return before the blocker ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        LumoBase_SetEvent(gate.release);
    });
    EXPECT_EQ(LumoBase_DestroyThreadPool(pool), 0u);
    releaser.join();
    EXPECT_EQ(LumoBase_WaitThreadPoolTask(blocker), 0u);
    // If three tasks ran, the journal must hold 0, 1, 2, and the next loop then checks tasks 3 to
    // 9.
    for (size_t i = 0; i < journal.order.size(); ++i)
        EXPECT_EQ(journal.order[i], static_cast<int>(i));
    for (size_t i = journal.order.size(); i < queued.size(); ++i) {
        EXPECT_EQ(LumoBase_RemoveThreadPoolTask(queued[i]), 1u);  // no longer queued anywhere
    }
    // Handles of tasks that ran and of tasks that were dropped are destroyed alike, even though
    // their pool no longer exists.
    for (auto task : queued) EXPECT_EQ(LumoBase_DestroyThreadPoolTask(task), 0u);
    EXPECT_EQ(LumoBase_DestroyThreadPoolTask(blocker), 0u);
}

}  // namespace
