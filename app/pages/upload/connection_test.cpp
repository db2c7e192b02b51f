/*
 * Runs a blocking test on a detached worker thread and waits for its answer in short slices,
 * handling Qt events between them. Caller and worker meet only in one shared state block guarded
 * by its mutex.
 */
#include "upload/connection_test.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Owned by shared_ptr from both sides, so a worker that outlives the wait still has a valid place
// to write its code.
struct TestState {
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    unsigned code = 1;
};

}  // namespace

unsigned runConnectionTest(std::function<unsigned()> test, int limitMs) {
    auto state = std::make_shared<TestState>();
    std::thread([state, test = std::move(test)] {
        const unsigned code = test();
        std::lock_guard<std::mutex> lock(state->mutex);
        state->code = code;
        state->done = true;
        state->done_cv.notify_all();
    }).detach();
    QElapsedTimer timer;
    timer.start();
    std::unique_lock<std::mutex> lock(state->mutex);
    while (!state->done) {
        const qint64 left = limitMs - timer.elapsed();
        if (left <= 0) return 1;
        state->done_cv.wait_for(lock, std::chrono::milliseconds(std::min<qint64>(left, 20)));
        if (state->done) break;
        // Released while events are handled, so the worker can store its result meanwhile and no
        // slot runs under the mutex.
        lock.unlock();
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        lock.lock();
    }
    return state->code;
}
