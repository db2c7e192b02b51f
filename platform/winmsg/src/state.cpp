#include "state.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <vector>

namespace qarn::winmsg::detail {
namespace {

std::atomic<thread_id> next_thread_id{1};
std::atomic<std::uint64_t> handle_counter{0};

// Ends the thread's queue: its windows go, sends still waiting for it fail, posted messages are
// dropped. Runs when the thread exits.
void tear_down(const std::shared_ptr<thread_queue>& queue) {
    registry& reg = the_registry();
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        reg.threads.erase(queue->id);
        for (auto it = reg.windows.begin(); it != reg.windows.end();) {
            it = it->second.owner == queue ? reg.windows.erase(it) : std::next(it);
        }
    }
    std::deque<std::shared_ptr<send_record>> orphaned;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->alive = false;
        orphaned.swap(queue->sends);
        queue->posted.clear();
        queue->update_signal_locked();
    }
    for (const auto& send : orphaned) {
        finish_send(*send, send_record::outcome::failed, 0);
    }
    queue->hooks.clear();
}

// Trivially destructible, so still readable after the holder below is gone: a call from a later
// thread_local destructor of the same thread finds no queue instead of making a new one.
thread_local bool torn_down = false;

struct queue_holder {
    std::shared_ptr<thread_queue> queue;
    ~queue_holder() {
        torn_down = true;
        if (queue) {
            tear_down(queue);
        }
    }
};

thread_local queue_holder holder;

}  // namespace

thread_queue::thread_queue(thread_id thread)
    : id(thread), event_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

thread_queue::~thread_queue() {
    if (event_fd >= 0) {
        close(event_fd);
    }
}

void thread_queue::update_signal_locked() {
    if (event_fd < 0) {
        return;
    }
    const bool pending = !posted.empty() || !sends.empty();
    std::uint64_t value = 1;
    if (pending && !signalled) {
        while (write(event_fd, &value, sizeof value) < 0 && errno == EINTR) {
        }
        signalled = true;
    } else if (!pending && signalled) {
        while (read(event_fd, &value, sizeof value) < 0 && errno == EINTR) {
        }
        signalled = false;
    }
}

bool thread_queue::push_locked(const message& msg) {
    if (!alive || posted.size() >= kPostedMessageLimit) {
        return false;
    }
    posted.push_back(msg);
    update_signal_locked();
    wakeup.notify_all();
    return true;
}

registry& the_registry() {
    static registry* reg = new registry;
    return *reg;
}

std::shared_ptr<thread_queue> own_queue() {
    if (torn_down) {
        return nullptr;
    }
    if (!holder.queue) {
        auto queue = std::make_shared<thread_queue>(next_thread_id.fetch_add(1));
        registry& reg = the_registry();
        std::lock_guard<std::mutex> lock(reg.mutex);
        reg.threads.emplace(queue->id, queue);
        holder.queue = std::move(queue);
    }
    return holder.queue;
}

std::uint64_t next_handle_id() { return 0x10001 + 2 * handle_counter.fetch_add(1); }

std::string fold_name(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

std::uint32_t message_time() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void finish_send(send_record& send, send_record::outcome state, std::intptr_t result) {
    std::lock_guard<std::mutex> lock(send.sender->mutex);
    send.result = result;
    send.state = state;
    send.sender->wakeup.notify_all();
}

void run_incoming_sends(thread_queue& queue) {
    for (;;) {
        std::shared_ptr<send_record> send;
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            if (queue.sends.empty()) {
                return;
            }
            send = std::move(queue.sends.front());
            queue.sends.pop_front();
            queue.update_signal_locked();
        }
        window_proc proc = nullptr;
        {
            registry& reg = the_registry();
            std::lock_guard<std::mutex> lock(reg.mutex);
            auto it = reg.windows.find(send->window);
            if (it != reg.windows.end() && it->second.owner.get() == &queue) {
                proc = it->second.proc;
            }
        }
        if (proc == nullptr) {
            finish_send(*send, send_record::outcome::failed, 0);
            continue;
        }
        // A procedure that throws for another thread's send must not unwind through this
        // thread's message loop; its sender learns that the send failed.
        try {
            const std::intptr_t result =
                proc(window_from_id(send->window), send->id, send->wparam, send->lparam);
            finish_send(*send, send_record::outcome::done, result);
        } catch (...) {
            finish_send(*send, send_record::outcome::failed, 0);
        }
    }
}

std::deque<message>::iterator find_match_locked(thread_queue& queue, std::uint64_t filter,
                                                message_id first, message_id last) {
    const bool any_id = first == 0 && last == 0;
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (filter != 0 && handle_id(it->window) != filter) {
            continue;
        }
        if (any_id || (it->id >= first && it->id <= last)) {
            return it;
        }
    }
    return queue.posted.end();
}

bool take_message(thread_queue& queue, message& out, std::uint64_t filter, message_id first,
                  message_id last, bool remove) {
    run_incoming_sends(queue);
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        auto it = find_match_locked(queue, filter, first, last);
        if (it == queue.posted.end()) {
            return false;
        }
        out = *it;
        if (remove) {
            queue.posted.erase(it);
            queue.update_signal_locked();
        }
    }
    run_hooks(queue, out, remove);
    return true;
}

}  // namespace qarn::winmsg::detail
