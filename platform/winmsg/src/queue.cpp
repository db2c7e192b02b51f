// The per-thread queues: posting, taking, dispatching and sending messages.
#include "state.h"

namespace qarn::winmsg {

using detail::handle_id;
using detail::registry;
using detail::send_record;
using detail::the_registry;
using detail::thread_queue;

namespace {

message make_message(window_handle window, message_id id, std::uintptr_t wparam,
                     std::intptr_t lparam) {
    return message{window, id, wparam, lparam, detail::message_time(), point{0, 0}};
}

// A filter window must be a live window of the calling thread; null means no filter.
bool filter_allowed(const thread_queue& self, window_handle filter) {
    if (filter == nullptr) {
        return true;
    }
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto it = reg.windows.find(handle_id(filter));
    return it != reg.windows.end() && it->second.owner.get() == &self;
}

}  // namespace

thread_id current_thread_id() {
    auto self = detail::own_queue();
    return self ? self->id : 0;
}

bool post_message(window_handle window, message_id id, std::uintptr_t wparam,
                  std::intptr_t lparam) {
    const message msg = make_message(window, id, wparam, lparam);
    if (window == nullptr) {
        auto self = detail::own_queue();
        if (!self) {
            return false;
        }
        std::lock_guard<std::mutex> lock(self->mutex);
        return self->push_locked(msg);
    }
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto it = reg.windows.find(handle_id(window));
    if (it == reg.windows.end()) {
        return false;
    }
    thread_queue& owner = *it->second.owner;
    std::lock_guard<std::mutex> queue_lock(owner.mutex);
    return owner.push_locked(msg);
}

bool post_thread_message(thread_id thread, message_id id, std::uintptr_t wparam,
                         std::intptr_t lparam) {
    const message msg = make_message(nullptr, id, wparam, lparam);
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto it = reg.threads.find(thread);
    if (it == reg.threads.end()) {
        return false;
    }
    std::lock_guard<std::mutex> queue_lock(it->second->mutex);
    return it->second->push_locked(msg);
}

void post_quit_message(int exit_code) {
    post_message(nullptr, kQuitMessage, static_cast<std::uintptr_t>(exit_code), 0);
}

bool peek_message(message& out, window_handle filter, message_id first, message_id last,
                  peek_mode mode) {
    auto self = detail::own_queue();
    if (!self || !filter_allowed(*self, filter)) {
        return false;
    }
    return detail::take_message(*self, out, handle_id(filter), first, last,
                                mode == peek_mode::remove);
}

get_result get_message(message& out, window_handle filter, message_id first, message_id last) {
    auto self = detail::own_queue();
    if (!self) {
        return get_result::failed;
    }
    for (;;) {
        // Checked on every round: a send run here may have destroyed the filter window.
        if (!filter_allowed(*self, filter)) {
            return get_result::failed;
        }
        if (detail::take_message(*self, out, handle_id(filter), first, last, true)) {
            return out.id == kQuitMessage ? get_result::quit : get_result::message;
        }
        std::unique_lock<std::mutex> lock(self->mutex);
        self->wakeup.wait(lock, [&] {
            return !self->sends.empty() ||
                   detail::find_match_locked(*self, handle_id(filter), first, last) !=
                       self->posted.end();
        });
    }
}

std::intptr_t dispatch_message(const message& msg) {
    if (msg.window == nullptr) {
        return 0;
    }
    auto self = detail::own_queue();
    window_proc proc = nullptr;
    {
        registry& reg = the_registry();
        std::lock_guard<std::mutex> lock(reg.mutex);
        auto it = reg.windows.find(handle_id(msg.window));
        if (!self || it == reg.windows.end() || it->second.owner != self) {
            return 0;
        }
        proc = it->second.proc;
    }
    return proc(msg.window, msg.id, msg.wparam, msg.lparam);
}

std::optional<std::intptr_t> send_message(window_handle window, message_id id,
                                          std::uintptr_t wparam, std::intptr_t lparam) {
    auto self = detail::own_queue();
    std::shared_ptr<send_record> send;
    window_proc direct = nullptr;
    {
        registry& reg = the_registry();
        std::lock_guard<std::mutex> lock(reg.mutex);
        auto it = reg.windows.find(handle_id(window));
        if (it == reg.windows.end()) {
            return std::nullopt;
        }
        if (it->second.owner == self) {
            direct = it->second.proc;
        } else {
            if (!self) {
                return std::nullopt;
            }
            thread_queue& owner = *it->second.owner;
            std::lock_guard<std::mutex> queue_lock(owner.mutex);
            if (!owner.alive) {
                return std::nullopt;
            }
            send = std::make_shared<send_record>();
            send->window = handle_id(window);
            send->id = id;
            send->wparam = wparam;
            send->lparam = lparam;
            send->sender = self;
            owner.sends.push_back(send);
            owner.update_signal_locked();
            owner.wakeup.notify_all();
        }
    }
    if (direct != nullptr) {
        return direct(window, id, wparam, lparam);
    }
    for (;;) {
        // Sends made to this thread while it waits run here, so that a window procedure on the
        // other side may send back to us.
        detail::run_incoming_sends(*self);
        std::unique_lock<std::mutex> lock(self->mutex);
        self->wakeup.wait(lock, [&] {
            return send->state != send_record::outcome::waiting || !self->sends.empty();
        });
        if (send->state == send_record::outcome::done) {
            return send->result;
        }
        if (send->state == send_record::outcome::failed) {
            return std::nullopt;
        }
    }
}

int thread_event_fd() {
    auto self = detail::own_queue();
    return self ? self->event_fd : -1;
}

bool wake_thread(thread_id thread) {
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto it = reg.threads.find(thread);
    if (it == reg.threads.end()) {
        return false;
    }
    thread_queue& queue = *it->second;
    std::lock_guard<std::mutex> queue_lock(queue.mutex);
    queue.woken = true;
    queue.wakeup.notify_all();
    return true;
}

}  // namespace qarn::winmsg
