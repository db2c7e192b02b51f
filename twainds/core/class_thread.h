// The source's own threads (user interface, notifications): started detached and counted, so
// that the close can wait until none runs.
#ifndef QARN_TWAINDS_CLASS_THREAD_H
#define QARN_TWAINDS_CLASS_THREAD_H

#include <atomic>
#include <cerrno>
#include <exception>
#include <system_error>
#include <thread>

#include "qarnbase_core/library_thread.h"

namespace qarn::twain {

template <class Owner>
class class_thread {
public:
    explicit class_thread(Owner* owner) : owner_(owner) {}
    class_thread(const class_thread&) = delete;
    class_thread& operator=(const class_thread&) = delete;

    // Runs function(owner, argument) on a thread of its own: 0, or the error number when no
    // thread could be made.
    template <class Function, class Argument>
    int start_thread(Function function, Argument argument) {
        count_.fetch_add(1);
        try {
            qarn::base::library_thread([this, function, argument] {
                try {
                    function(owner_, argument);
                } catch (...) {
                    // A thread of the source never takes the host down; its work is lost.
                }
                count_.fetch_sub(1);
            }).detach();
        } catch (const std::system_error& e) {
            count_.fetch_sub(1);
            return e.code().value() ? e.code().value() : EAGAIN;
        }
        return 0;
    }
    int running() const { return count_.load(); }

private:
    Owner* owner_;
    std::atomic<int> count_{0};
};

}  // namespace qarn::twain

#endif
