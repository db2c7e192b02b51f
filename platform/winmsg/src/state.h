// The process-wide state of the message layer: every thread's queue and every window, behind one
// registry lock. Lock order: the registry before any queue, never the other way round; procedures
// and hooks are always called with no lock held.
#ifndef QARN_WINMSG_STATE_H
#define QARN_WINMSG_STATE_H

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "qarn_winmsg/winmsg.h"

namespace qarn::winmsg::detail {

struct thread_queue;

// A send waiting for, or taken by, the window's thread. The outcome is guarded by the sender's
// queue lock, since the sender waits on its own queue.
struct send_record {
    enum class outcome { waiting, done, failed };

    std::uint64_t window = 0;
    message_id id = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
    std::shared_ptr<thread_queue> sender;
    outcome state = outcome::waiting;
    std::intptr_t result = 0;
};

struct hook_record {
    message_hook proc = nullptr;
    void* user = nullptr;
};

struct thread_queue {
    explicit thread_queue(thread_id thread);
    ~thread_queue();
    thread_queue(const thread_queue&) = delete;
    thread_queue& operator=(const thread_queue&) = delete;

    // Keeps the eventfd readable exactly while something waits in the queue. Lock held.
    void update_signal_locked();
    // Appends a posted message: false once the thread has ended or the queue is full. Lock held.
    bool push_locked(const message& msg);

    const thread_id id;
    std::mutex mutex;
    std::condition_variable wakeup;
    std::deque<message> posted;
    std::deque<std::shared_ptr<send_record>> sends;
    bool alive = true;
    bool woken = false;  // wake_thread since the pump last looked
    int event_fd = -1;
    bool signalled = false;
    // Touched only by the owning thread, so without lock. Keyed by handle id: later hooks have
    // larger ids and run first.
    std::map<std::uint64_t, hook_record> hooks;
};

struct window_record {
    std::shared_ptr<thread_queue> owner;
    window_proc proc = default_window_proc;
    bool visible = false;
    std::uint64_t owner_window = 0;
    std::int32_t width = 0, height = 0;
    std::string class_name, text;
    std::map<std::string, std::uintptr_t> properties;  // keys folded to lower case
};

struct registry {
    std::mutex mutex;
    std::unordered_map<std::uint64_t, window_record> windows;
    std::unordered_map<thread_id, std::shared_ptr<thread_queue>> threads;
    std::unordered_map<std::string, message_id> registered;  // keys folded to lower case
    message_id next_registered = kFirstRegisteredMessage;
};

// Never destroyed, so that threads still running while the process exits find it.
registry& the_registry();

// The calling thread's queue, made on first use; empty while the thread is being torn down.
std::shared_ptr<thread_queue> own_queue();

// A fresh id for a window or hook handle: odd, so that no pointer to a real object passes for
// one, and never handed out twice.
std::uint64_t next_handle_id();

inline std::uint64_t handle_id(const void* handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}
inline window_handle window_from_id(std::uint64_t id) {
    return reinterpret_cast<window_handle>(static_cast<std::uintptr_t>(id));
}

// ASCII lower case: property and message names compare without regard to case.
std::string fold_name(std::string_view name);

std::uint32_t message_time();

// Ends a send and wakes its sender.
void finish_send(send_record& send, send_record::outcome state, std::intptr_t result);

// Runs every send waiting for the calling thread.
void run_incoming_sends(thread_queue& queue);

// Offers a taken message to the calling thread's hooks, newest first.
void run_hooks(thread_queue& queue, message& msg, bool removed);

// The oldest posted message that passes the filters (filter 0: any window), or posted.end().
// Lock held.
std::deque<message>::iterator find_match_locked(thread_queue& queue, std::uint64_t filter,
                                                message_id first, message_id last);

// Takes the oldest message that passes the filters after running the waiting sends, and offers
// it to the hooks. The filter is already checked.
bool take_message(thread_queue& queue, message& out, std::uint64_t filter, message_id first,
                  message_id last, bool remove);

}  // namespace qarn::winmsg::detail

#endif  // QARN_WINMSG_STATE_H
