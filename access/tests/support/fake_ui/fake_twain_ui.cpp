// The fake settings user interface library: records the calls it gets and answers what the test
// set (fake_twain_ui.h).
#include "support/fake_ui/fake_twain_ui.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "QarnSaneInvoker.h"
#include "QarnScannerQd.h"

using namespace qarn::sane;

namespace {

struct fake_state {
    std::mutex lock;
    std::vector<std::string> calls;
    std::set<void*> texts;
    std::int32_t choice = -1;
    std::int32_t abnormal_answer = 0;
    bool has_config_content = true;
    std::string config_content = "{}";
    std::int32_t apply_given_result = 0;
    std::string current_config_name = "default_setting";
    std::int32_t messagebox_answer = 1;
    std::int32_t close_result = 0;
    void* progress_window = nullptr;
    ui_event_callback callback = nullptr;
    void* context = nullptr;

    ~fake_state() { free_texts(); }
    void free_texts() {
        for (void* t : texts) std::free(t);
        texts.clear();
    }
    void reset() {
        calls.clear();
        free_texts();
        texts.clear();
        choice = -1;
        abnormal_answer = 0;
        has_config_content = true;
        config_content = "{}";
        apply_given_result = 0;
        current_config_name = "default_setting";
        messagebox_answer = 1;
        close_result = 0;
        progress_window = nullptr;
        callback = nullptr;
        context = nullptr;
    }
};

// Destroyed when the library is unloaded, with the texts still handed out.
fake_state& state() {
    static fake_state s;
    return s;
}

std::string pointer_text(const void* p) {
    if (!p) return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(p));
    return buf;
}

std::string text_arg(const char* t) { return t ? std::string(t) : std::string("null"); }

// Records "name|arg|arg..." (the caller holds the lock).
void record(const char* name, std::initializer_list<std::string> args) {
    std::string line = name;
    for (const std::string& a : args) line += "|" + a;
    state().calls.push_back(line);
}

char* hand_out(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    state().texts.insert(copy);
    return copy;
}

void fake_progress_notify(std::int32_t event, void* data, std::int32_t value, void* context) {
    fake_state& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    std::string data_text =
        (event == 8 || event == 12) ? text_arg(static_cast<const char*>(data)) : pointer_text(data);
    record("progress_notify", {std::to_string(event), data_text, std::to_string(value)});
}

void keep_callback(ui_event_callback callback, void* context, progress_notify_func* notify,
                   void** notify_context) {
    state().callback = callback;
    state().context = context;
    if (notify) *notify = fake_progress_notify;
    if (notify_context) *notify_context = nullptr;
}

}  // namespace

#define UI_EXPORT extern "C" __attribute__((visibility("default")))

UI_EXPORT std::int32_t choose_scanner(const device_choice_record* records, std::int32_t count) {
    fake_state& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    std::string line = "choose_scanner|" + std::to_string(count);
    for (std::int32_t i = 0; records && i < count; ++i) {
        const device_choice_record& r = records[i];
        line += "|" + std::to_string(r.id) + "|" + std::string(r.name, strnlen(r.name, 64)) + "|" +
                std::string(r.serial, strnlen(r.serial, 64));
    }
    s.calls.push_back(line);
    return s.choice;
}

UI_EXPORT char* apply_current_config(const char* device_name, SANE_Handle handle,
                                     const SaneEntryTable* table) {
    fake_state& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    record("apply_current_config",
           {text_arg(device_name), pointer_text(handle), pointer_text(table)});
    return hand_out(s.current_config_name);
}

UI_EXPORT std::int32_t show_setting_ui(SANE_Handle handle, window_handle parent,
                                       const SaneEntryTable* table, const char* device_name,
                                       bool with_scan, ui_event_callback callback, void* context,
                                       progress_notify_func* notify, void** notify_context) {
    fake_state& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    record("show_setting_ui",
           {pointer_text(handle), pointer_text(parent), pointer_text(table), text_arg(device_name),
            with_scan ? "1" : "0", pointer_text(reinterpret_cast<void*>(callback)),
            pointer_text(context)});
    keep_callback(callback, context, notify, notify_context);
    return 0;
}

UI_EXPORT std::int32_t show_progress_ui(window_handle parent, ui_event_callback callback,
                                        void* context, progress_notify_func* notify,
                                        void** notify_context) {
    fake_state& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    record("show_progress_ui",
           {pointer_text(parent), pointer_text(reinterpret_cast<void*>(callback)),
            pointer_text(context)});
    keep_callback(callback, context, notify, notify_context);
    return 0;
}

UI_EXPORT std::int32_t show_messagebox_ui(window_handle parent, std::int32_t icon,
                                          const char* title, const char* text,
                                          std::int32_t buttons) {
    fake_state& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    record("show_messagebox_ui", {pointer_text(parent), std::to_string(icon), text_arg(title),
                                  text_arg(text), std::to_string(buttons)});
    return s.messagebox_answer;
}

UI_EXPORT std::int32_t close_ui(std::int32_t flags) {
    fake_state& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    record("close_ui", {std::to_string(flags)});
    if (flags == -1) s.callback = nullptr, s.context = nullptr;
    return s.close_result;
}

UI_EXPORT void twain_ui_free(void* text) {
    fake_state& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    const bool ours = text && s.texts.erase(text) > 0;
    record("twain_ui_free", {ours ? std::string("text") : pointer_text(text)});
    if (ours) std::free(text);
}

UI_EXPORT std::int32_t apply_given_config(const char* text, SANE_Handle handle,
                                          const SaneEntryTable* table) {
    fake_state& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    record("apply_given_config", {text_arg(text), pointer_text(handle), pointer_text(table)});
    return s.apply_given_result;
}

UI_EXPORT char* get_config_content(const char* device_name, std::int32_t flag) {
    fake_state& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    record("get_config_content", {text_arg(device_name), std::to_string(flag)});
    return s.has_config_content ? hand_out(s.config_content) : nullptr;
}

UI_EXPORT std::int32_t pump_ui_message(void* message) {
    fake_state& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    record("pump_ui_message", {pointer_text(message)});
    return 0;
}

UI_EXPORT std::int32_t abnormal_image(const scanner_image_record* image) {
    fake_state& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    if (!image) {
        record("abnormal_image", {"null"});
    } else {
        record("abnormal_image",
               {std::to_string(image->image_id), std::to_string(image->format),
                std::to_string(image->depth), std::to_string(image->pixels_per_line),
                std::to_string(image->lines), std::to_string(image->flags),
                std::to_string(image->bytes)});
    }
    return s.abnormal_answer;
}

UI_EXPORT void* get_ui_handle(std::int32_t which) {
    fake_state& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    record("get_ui_handle", {std::to_string(which)});
    return which == 1 ? s.progress_window : nullptr;
}

// Steering.

#define STEER(body)                                  \
    do {                                             \
        std::lock_guard<std::mutex> g(state().lock); \
        body;                                        \
    } while (0)

FAKE_UI_API void fake_ui_reset() { STEER(state().reset()); }
FAKE_UI_API void fake_ui_set_choice(std::int32_t id) { STEER(state().choice = id); }
FAKE_UI_API void fake_ui_set_abnormal_answer(std::int32_t answer) {
    STEER(state().abnormal_answer = answer);
}
FAKE_UI_API void fake_ui_set_config_content(const char* text) {
    STEER(state().has_config_content = text != nullptr; state().config_content = text ? text : "");
}
FAKE_UI_API void fake_ui_set_apply_given_result(std::int32_t result) {
    STEER(state().apply_given_result = result);
}
FAKE_UI_API void fake_ui_set_current_config_name(const char* name) {
    STEER(state().current_config_name = name ? name : "");
}
FAKE_UI_API void fake_ui_set_messagebox_answer(std::int32_t button) {
    STEER(state().messagebox_answer = button);
}
FAKE_UI_API void fake_ui_set_close_result(std::int32_t result) {
    STEER(state().close_result = result);
}
FAKE_UI_API void fake_ui_set_progress_window(void* window) {
    STEER(state().progress_window = window);
}
FAKE_UI_API std::int32_t fake_ui_call_count() {
    std::lock_guard<std::mutex> g(state().lock);
    return std::int32_t(state().calls.size());
}
FAKE_UI_API std::int32_t fake_ui_call(std::int32_t index, char* buffer, std::int32_t size) {
    std::lock_guard<std::mutex> g(state().lock);
    const std::vector<std::string>& calls = state().calls;
    if (index < 0 || std::size_t(index) >= calls.size()) return -1;
    const std::string& c = calls[std::size_t(index)];
    if (buffer && size > 0 && c.size() < std::size_t(size))
        std::memcpy(buffer, c.c_str(), c.size() + 1);
    return std::int32_t(c.size());
}
FAKE_UI_API std::int32_t fake_ui_live_texts() {
    std::lock_guard<std::mutex> g(state().lock);
    return std::int32_t(state().texts.size());
}
FAKE_UI_API std::int32_t fake_ui_raise_event(std::int32_t code) {
    ui_event_callback callback;
    void* context;
    {
        std::lock_guard<std::mutex> g(state().lock);
        callback = state().callback;
        context = state().context;
    }
    return callback ? callback(code, context) : -1;
}
