// Ends the test program with a message when a scenario that must finish hangs (a deadlock, a wait
// nobody wakes), so that the fault shows at once instead of as ctest's time-out.
#ifndef QARN_WINMSG_TESTS_HANG_GUARD_H
#define QARN_WINMSG_TESTS_HANG_GUARD_H

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace qarn::winmsg::test {

class hang_guard {
public:
    explicit hang_guard(std::string what, std::chrono::seconds limit = std::chrono::seconds(60))
        : watcher_([this, what = std::move(what), limit] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!finished_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "hang: %s did not finish within %lld s\n", what.c_str(),
                               static_cast<long long>(limit.count()));
                  std::abort();
              }
          }) {}
    ~hang_guard() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        finished_.notify_all();
        watcher_.join();
    }
    hang_guard(const hang_guard&) = delete;
    hang_guard& operator=(const hang_guard&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::thread watcher_;  // last: starts once the members above exist
};

}  // namespace qarn::winmsg::test

#endif  // QARN_WINMSG_TESTS_HANG_GUARD_H
