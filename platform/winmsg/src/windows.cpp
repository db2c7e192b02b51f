// Window handles, their procedures, visibility and properties, and registered message ids.
#include <algorithm>
#include <vector>

#include "state.h"

namespace qarn::winmsg {

using detail::handle_id;
using detail::registry;
using detail::the_registry;
using detail::window_record;

namespace {

// The record of a live window, or null; registry lock held.
window_record* find_window_locked(registry& reg, window_handle window) {
    auto it = reg.windows.find(handle_id(window));
    return it == reg.windows.end() ? nullptr : &it->second;
}

}  // namespace

std::intptr_t default_window_proc(window_handle, message_id, std::uintptr_t, std::intptr_t) {
    return 0;
}

window_handle create_window(window_proc proc) {
    auto self = detail::own_queue();
    if (!self) {
        return nullptr;
    }
    const std::uint64_t id = detail::next_handle_id();
    window_record record;
    record.owner = std::move(self);
    record.proc = proc != nullptr ? proc : default_window_proc;
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.windows.emplace(id, std::move(record));
    return detail::window_from_id(id);
}

bool destroy_window(window_handle window) {
    auto self = detail::own_queue();
    if (!self) {
        return false;
    }
    const std::uint64_t id = handle_id(window);
    std::vector<std::shared_ptr<detail::send_record>> orphaned;
    {
        registry& reg = the_registry();
        std::lock_guard<std::mutex> lock(reg.mutex);
        auto it = reg.windows.find(id);
        if (it == reg.windows.end() || it->second.owner != self) {
            return false;
        }
        reg.windows.erase(it);
        // Under the registry lock, so that no post that found the window lands after the purge.
        std::lock_guard<std::mutex> queue_lock(self->mutex);
        auto& posted = self->posted;
        for (auto m = posted.begin(); m != posted.end();) {
            m = handle_id(m->window) == id ? posted.erase(m) : std::next(m);
        }
        auto& sends = self->sends;
        for (auto s = sends.begin(); s != sends.end();) {
            if ((*s)->window == id) {
                orphaned.push_back(std::move(*s));
                s = sends.erase(s);
            } else {
                ++s;
            }
        }
        self->update_signal_locked();
    }
    for (const auto& send : orphaned) {
        detail::finish_send(*send, detail::send_record::outcome::failed, 0);
    }
    return true;
}

bool is_window(window_handle window) {
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    return find_window_locked(reg, window) != nullptr;
}

thread_id window_thread(window_handle window) {
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    const window_record* record = find_window_locked(reg, window);
    return record != nullptr ? record->owner->id : 0;
}

window_proc get_window_proc(window_handle window) {
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    const window_record* record = find_window_locked(reg, window);
    return record != nullptr ? record->proc : nullptr;
}

window_proc set_window_proc(window_handle window, window_proc proc) {
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    window_record* record = find_window_locked(reg, window);
    if (record == nullptr) {
        return nullptr;
    }
    window_proc previous = record->proc;
    record->proc = proc != nullptr ? proc : default_window_proc;
    return previous;
}

std::intptr_t call_window_proc(window_proc proc, window_handle window, message_id id,
                               std::uintptr_t wparam, std::intptr_t lparam) {
    return proc != nullptr ? proc(window, id, wparam, lparam) : 0;
}

bool set_window_visible(window_handle window, bool visible) {
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    window_record* record = find_window_locked(reg, window);
    if (record == nullptr) {
        return false;
    }
    record->visible = visible;
    return true;
}

bool is_window_visible(window_handle window) {
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    const window_record* record = find_window_locked(reg, window);
    return record != nullptr && record->visible;
}

bool set_window_owner(window_handle window, window_handle owner) {
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    window_record* record = find_window_locked(reg, window);
    if (record == nullptr) {
        return false;
    }
    record->owner_window = handle_id(owner);
    return true;
}

window_handle window_owner(window_handle window) {
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    const window_record* record = find_window_locked(reg, window);
    return record != nullptr ? detail::window_from_id(record->owner_window) : nullptr;
}

bool set_window_size(window_handle window, std::int32_t width, std::int32_t height) {
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    window_record* record = find_window_locked(reg, window);
    if (record == nullptr) {
        return false;
    }
    record->width = width;
    record->height = height;
    return true;
}

bool window_size(window_handle window, std::int32_t* width, std::int32_t* height) {
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    const window_record* record = find_window_locked(reg, window);
    if (record == nullptr) {
        return false;
    }
    if (width != nullptr) {
        *width = record->width;
    }
    if (height != nullptr) {
        *height = record->height;
    }
    return true;
}

bool set_window_class_name(window_handle window, std::string_view name) {
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    window_record* record = find_window_locked(reg, window);
    if (record == nullptr) {
        return false;
    }
    record->class_name.assign(name);
    return true;
}

std::string window_class_name(window_handle window) {
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    const window_record* record = find_window_locked(reg, window);
    return record != nullptr ? record->class_name : std::string();
}

bool set_window_text(window_handle window, std::string_view text) {
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    window_record* record = find_window_locked(reg, window);
    if (record == nullptr) {
        return false;
    }
    record->text.assign(text);
    return true;
}

std::string window_text(window_handle window) {
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    const window_record* record = find_window_locked(reg, window);
    return record != nullptr ? record->text : std::string();
}

std::vector<window_handle> process_windows() {
    std::vector<std::uint64_t> ids;
    {
        registry& reg = the_registry();
        std::lock_guard<std::mutex> lock(reg.mutex);
        ids.reserve(reg.windows.size());
        for (const auto& entry : reg.windows) {
            ids.push_back(entry.first);
        }
    }
    // Handle ids grow with every window made: their order is the order of creation.
    std::sort(ids.begin(), ids.end());
    std::vector<window_handle> out;
    out.reserve(ids.size());
    for (std::uint64_t id : ids) {
        out.push_back(detail::window_from_id(id));
    }
    return out;
}

bool set_property(window_handle window, std::string_view name, std::uintptr_t value) {
    if (name.empty()) {
        return false;
    }
    std::string key = detail::fold_name(name);
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    window_record* record = find_window_locked(reg, window);
    if (record == nullptr) {
        return false;
    }
    record->properties[std::move(key)] = value;
    return true;
}

std::uintptr_t get_property(window_handle window, std::string_view name) {
    const std::string key = detail::fold_name(name);
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    const window_record* record = find_window_locked(reg, window);
    if (record == nullptr) {
        return 0;
    }
    auto it = record->properties.find(key);
    return it != record->properties.end() ? it->second : 0;
}

std::uintptr_t remove_property(window_handle window, std::string_view name) {
    const std::string key = detail::fold_name(name);
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    window_record* record = find_window_locked(reg, window);
    if (record == nullptr) {
        return 0;
    }
    auto it = record->properties.find(key);
    if (it == record->properties.end()) {
        return 0;
    }
    const std::uintptr_t value = it->second;
    record->properties.erase(it);
    return value;
}

message_id register_window_message(std::string_view name) {
    if (name.empty()) {
        return 0;
    }
    std::string key = detail::fold_name(name);
    registry& reg = the_registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto it = reg.registered.find(key);
    if (it != reg.registered.end()) {
        return it->second;
    }
    // Once the range is used up, new names get 0 while known names keep their ids.
    if (reg.next_registered > kLastRegisteredMessage) {
        return 0;
    }
    const message_id id = reg.next_registered++;
    reg.registered.emplace(std::move(key), id);
    return id;
}

}  // namespace qarn::winmsg
