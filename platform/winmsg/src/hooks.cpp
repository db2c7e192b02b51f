// Message hooks: a chain per thread that sees every message the thread takes from its queue.
#include "state.h"

namespace qarn::winmsg {

namespace {

hook_handle hook_from_id(std::uint64_t id) {
    return reinterpret_cast<hook_handle>(static_cast<std::uintptr_t>(id));
}

// Calls the newest hook installed before the one with id `below` (0: the newest of all).
void call_hook_below(detail::thread_queue& queue, std::uint64_t below, message& msg, bool removed) {
    auto& hooks = queue.hooks;
    auto it = below == 0 ? hooks.end() : hooks.lower_bound(below);
    if (it == hooks.begin()) {
        return;
    }
    --it;
    // Copied: the hook may install or remove hooks while it runs.
    const std::uint64_t id = it->first;
    const detail::hook_record hook = it->second;
    hook.proc(hook_from_id(id), msg, removed, hook.user);
}

}  // namespace

namespace detail {

void run_hooks(thread_queue& queue, message& msg, bool removed) {
    call_hook_below(queue, 0, msg, removed);
}

}  // namespace detail

hook_handle install_message_hook(message_hook proc, void* user) {
    auto self = detail::own_queue();
    if (!self || proc == nullptr) {
        return nullptr;
    }
    const std::uint64_t id = detail::next_handle_id();
    self->hooks.emplace(id, detail::hook_record{proc, user});
    return hook_from_id(id);
}

bool remove_message_hook(hook_handle hook) {
    auto self = detail::own_queue();
    return self && self->hooks.erase(detail::handle_id(hook)) == 1;
}

void call_next_hook(hook_handle self_hook, message& msg, bool removed) {
    auto self = detail::own_queue();
    const std::uint64_t id = detail::handle_id(self_hook);
    if (!self || self->hooks.count(id) == 0) {
        return;
    }
    call_hook_below(*self, id, msg, removed);
}

}  // namespace qarn::winmsg
