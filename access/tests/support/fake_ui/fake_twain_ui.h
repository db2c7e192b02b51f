// A stand-in for the settings user interface library, for tests only: the shared library target
// `fake_twain_ui`, built as build/tests/fake_ui/libQarnTwainUI.so (a folder of its own, so that
// it is found only where a test points bind_ui_library, never beside the access layer in
// build/lib). The access layer's test programs are built after it and get its folder as the
// compile definition QARN_FAKE_UI_DIR (bind_ui_library(QARN_FAKE_UI_DIR)). It exports the twelve
// entry points with the signatures of ui_exports and shows nothing.
//
// Every entry point records one call: its name and its arguments as texts (numbers in decimal,
// pointers as "0x..." or "null", texts copied, "null" for a null text). Calls are listed in the
// order they arrived, from any thread. What the entry points answer:
// - choose_scanner: the id set by fake_ui_set_choice (-1 after a reset); the arguments are the
//   count, then one "id|name|serial" per record.
// - apply_current_config: a malloc'ed copy of the name set by fake_ui_set_current_config_name
//   ("default_setting" after a reset); arguments: device name, handle, table.
// - show_setting_ui, show_progress_ui: 0; they keep the UI event callback and its context (for
//   fake_ui_raise_event) and hand back the fake's progress callback, whose calls are recorded as
//   "progress_notify" with the event, the data text (for 8 and 12, else the pointer) and the value.
// - show_messagebox_ui: the button set by fake_ui_set_messagebox_answer (1 after a reset).
// - close_ui: the result set by fake_ui_set_close_result (0); -1 also forgets the callback.
// - twain_ui_free: frees a text the fake handed out (argument: "text" when it was one of them,
//   else the pointer).
// - apply_given_config: the result set by fake_ui_set_apply_given_result (0); argument 0 is the
//   text.
// - get_config_content: a malloc'ed copy of the text set by fake_ui_set_config_content ("{}"
//   after a reset; a null text makes it answer null).
// - abnormal_image: the answer set by fake_ui_set_abnormal_answer (0); arguments: image id,
//   format, depth, pixels per line, lines, flags, bytes (or "null").
// - pump_ui_message: 0; get_ui_handle: the progress window set (1), else null.
//
// Tests steer it through the extra exports below, found in the bound module with dlsym
// (fake_ui_steering does that).
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <vector>

#define FAKE_UI_API extern "C" __attribute__((visibility("default")))

// Forgets every call, the stored callback and the texts handed out; answers back to the above.
FAKE_UI_API void fake_ui_reset();
FAKE_UI_API void fake_ui_set_choice(std::int32_t id);
FAKE_UI_API void fake_ui_set_abnormal_answer(std::int32_t answer);
FAKE_UI_API void fake_ui_set_config_content(const char* text);
FAKE_UI_API void fake_ui_set_apply_given_result(std::int32_t result);
FAKE_UI_API void fake_ui_set_current_config_name(const char* name);
FAKE_UI_API void fake_ui_set_messagebox_answer(std::int32_t button);
FAKE_UI_API void fake_ui_set_close_result(std::int32_t result);
FAKE_UI_API void fake_ui_set_progress_window(void* window);
FAKE_UI_API std::int32_t fake_ui_call_count();
// Call `index` as "name|arg|arg...": the text's length; copied into buffer (size bytes with the
// terminator) when it fits. -1 for an index out of range.
FAKE_UI_API std::int32_t fake_ui_call(std::int32_t index, char* buffer, std::int32_t size);
// Texts handed out (apply_current_config, get_config_content) not yet given to twain_ui_free.
FAKE_UI_API std::int32_t fake_ui_live_texts();
// Calls the UI event callback of the last show_setting_ui or show_progress_ui with `code` and
// its context on the calling thread and answers its result; -1 without one.
FAKE_UI_API std::int32_t fake_ui_raise_event(std::int32_t code);

namespace qarn::sane::test {

// The steering exports of a bound fake, by dlsym on its module.
struct fake_ui_steering {
    explicit fake_ui_steering(void* module) : module_(module) {}
    bool bound() const { return module_ && sym<void (*)()>("fake_ui_reset"); }
    void reset() const { sym<void (*)()>("fake_ui_reset")(); }
    void set_choice(std::int32_t id) const {
        sym<void (*)(std::int32_t)>("fake_ui_set_choice")(id);
    }
    void set_progress_window(void* window) const {
        sym<void (*)(void*)>("fake_ui_set_progress_window")(window);
    }
    void set_abnormal_answer(std::int32_t a) const {
        sym<void (*)(std::int32_t)>("fake_ui_set_abnormal_answer")(a);
    }
    void set_config_content(const char* text) const {
        sym<void (*)(const char*)>("fake_ui_set_config_content")(text);
    }
    void set_apply_given_result(std::int32_t r) const {
        sym<void (*)(std::int32_t)>("fake_ui_set_apply_given_result")(r);
    }
    void set_current_config_name(const char* name) const {
        sym<void (*)(const char*)>("fake_ui_set_current_config_name")(name);
    }
    void set_messagebox_answer(std::int32_t b) const {
        sym<void (*)(std::int32_t)>("fake_ui_set_messagebox_answer")(b);
    }
    void set_close_result(std::int32_t r) const {
        sym<void (*)(std::int32_t)>("fake_ui_set_close_result")(r);
    }
    std::int32_t live_texts() const { return sym<std::int32_t (*)()>("fake_ui_live_texts")(); }
    std::int32_t raise_event(std::int32_t code) const {
        return sym<std::int32_t (*)(std::int32_t)>("fake_ui_raise_event")(code);
    }
    // Every call so far, "name|arg|arg...".
    std::vector<std::string> calls() const {
        auto count = sym<std::int32_t (*)()>("fake_ui_call_count");
        auto call = sym<std::int32_t (*)(std::int32_t, char*, std::int32_t)>("fake_ui_call");
        std::vector<std::string> out;
        for (std::int32_t i = 0, n = count(); i < n; ++i) {
            std::int32_t length = call(i, nullptr, 0);
            if (length < 0) break;
            std::string text(std::size_t(length) + 1, '\0');
            call(i, text.data(), std::int32_t(text.size()));
            text.resize(std::size_t(length));
            out.push_back(text);
        }
        return out;
    }
    // The calls of one entry point, "name|arg|arg...".
    std::vector<std::string> calls_of(const std::string& name) const {
        std::vector<std::string> out;
        for (const std::string& c : calls())
            if (c.compare(0, name.size() + 1, name + "|") == 0 || c == name) out.push_back(c);
        return out;
    }

private:
    template <typename F>
    F sym(const char* name) const {
        return reinterpret_cast<F>(dlsym(module_, name));
    }
    void* module_;
};

}  // namespace qarn::sane::test
