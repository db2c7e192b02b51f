/*
 * Runs the settings and progress windows, each on a thread of its own, and passes the scanner's
 * calls on to the current one. A show call registers the window under lock_, creates it, then
 * shows it; the window's gone callback unregisters it. settings_ and progress_ name the windows
 * that still take calls, while live_windows_ counts those whose callback is still due, so a closed
 * window can be forgotten at once and yet be waited for in the destructor.
 */
#include "dialogs/fallback_windows.h"

#include <chrono>
#include <thread>

#include "common/layer_log.h"
#include "dialogs/dlg_indicator.h"
#include "dialogs/dlg_setting.h"
#include "qarnbase_core/library_thread.h"
#include "schemes/scanner_cfg.h"

namespace qarn::sane::dialogs {

namespace {

window_handle as_window(sane::window_handle w) { return static_cast<window_handle>(w); }

// The window a parent handle names when it is one of the kit's dialogs; else none.
window_handle dialog_or_null(sane::window_handle w) {
    return kit::is_dialog(as_window(w)) ? as_window(w) : nullptr;
}

}  // namespace

fallback_windows::fallback_windows(gb::scanner_cfg* store, const SaneEntryTable* table,
                                   apply_callback apply, bool* temporary_flag)
    : store_(store), table_(table), apply_(std::move(apply)), temporary_flag_(temporary_flag) {
    if (store_) store_->add_ref();
}

fallback_windows::~fallback_windows() {
    // Closing clears the two pointers at once, but the windows' gone callbacks still use this
    // object, so its members must outlive them.
    close_progress();
    close_settings();
    // The windows' threads tell when they are gone; the caller's queue keeps moving meanwhile.
    winmsg::message msg;
    for (;;) {
        {
            // The lock is held just for the test: the callbacks need it to bring the count down,
            // so sleeping with it held would stall the wait.
            std::lock_guard<std::mutex> g(lock_);
            if (live_windows_ == 0) break;
        }
        winmsg::peek_message(msg, nullptr, 0, 0, winmsg::peek_mode::keep);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Comes last, because a settings window still going down was given this store.
    if (store_) store_->release();
}

bool fallback_windows::show_settings(sane::window_handle parent, std::uint64_t sane_handle,
                                     bool with_scan, const std::string& scheme_prefix,
                                     const std::string& cfg_path, ui_event_callback callback,
                                     void* context) {
    auto* d = new dlg_setting(dialog_or_null(parent), table_,
                              reinterpret_cast<SANE_Handle>(std::uintptr_t(sane_handle)), with_scan,
                              scheme_prefix);
    d->set_ui_event_callback(callback, context);
    d->set_config(store_, cfg_path, apply_, temporary_flag_);
    // The test against d matters when a second window opens before the first is gone: settings_
    // then names the second, and the end of the first lowers the count from 2 to 1 without
    // clearing the pointer.
    d->set_on_gone([this, d] {
        std::lock_guard<std::mutex> g(lock_);
        if (settings_ == d) settings_ = nullptr;
        --live_windows_;
    });
    {
        std::lock_guard<std::mutex> g(lock_);
        // Registered before create, because the window's thread may finish before create returns;
        // registering later could leave settings_ pointing at a window already gone.
        settings_ = d;
        ++live_windows_;
    }
    if (!d->create(true)) {
        {
            std::lock_guard<std::mutex> g(lock_);
            if (settings_ == d) settings_ = nullptr;
            // A count left raised for a window that never ran would keep the destructor waiting
            // forever.
            --live_windows_;
        }
        delete d;
        // Nothing can be shown here: the settings end as a cancel, so the source stops waiting.
        QS_LOG(WarnLog, "No settings window could be shown: the settings end as cancelled.");
        if (callback) {
            try {
                // On another thread the callback does not run inside the caller's show_settings;
                // if no thread can be started, it runs here, before the return.
                qarn::base::library_thread([callback, context] {
                    callback(ui_cancel, context);
                }).detach();
            } catch (const std::system_error&) {
                callback(ui_cancel, context);
            }
        }
        return true;
    }
    std::lock_guard<std::mutex> g(lock_);
    // The window may have ended or been closed since create, so it is touched only while still
    // registered.
    if (settings_ == d) d->show(true, false);
    return true;
}

bool fallback_windows::show_progress(sane::window_handle parent, bool, ui_event_callback callback,
                                     void* context) {
    // Always on a thread of its own: on the caller's (the data source's) it would wait for that
    // thread while the thread waits in start() or stop() for the scan.
    auto* d = new dlg_indicator(dialog_or_null(parent));
    d->set_ui_event_callback(callback, context);
    d->set_on_gone([this, d] {
        std::lock_guard<std::mutex> g(lock_);
        if (progress_ == d) progress_ = nullptr;
        --live_windows_;
    });
    {
        std::lock_guard<std::mutex> g(lock_);
        progress_ = d;
        ++live_windows_;
    }
    if (!d->create(true)) {
        {
            std::lock_guard<std::mutex> g(lock_);
            if (progress_ == d) progress_ = nullptr;
            --live_windows_;
        }
        delete d;
        QS_LOG(WarnLog, "No progress window could be shown.");
        return false;
    }
    std::lock_guard<std::mutex> g(lock_);
    if (progress_ == d) d->show(true, false);
    return true;
}

sane::window_handle fallback_windows::settings_window() {
    std::lock_guard<std::mutex> g(lock_);
    return settings_ ? settings_->hwnd() : nullptr;
}

bool fallback_windows::has_progress() {
    std::lock_guard<std::mutex> g(lock_);
    return progress_ != nullptr;
}

void fallback_windows::progress_working() {
    std::lock_guard<std::mutex> g(lock_);
    if (progress_) progress_->post_update();
}

void fallback_windows::progress_image(int received) {
    std::lock_guard<std::mutex> g(lock_);
    if (progress_) progress_->notify(received ? 1 : 0);
}

void fallback_windows::progress_finished(const std::string& message, bool error) {
    std::lock_guard<std::mutex> g(lock_);
    if (progress_) progress_->notify_finished(message, error);
}

void fallback_windows::close_settings() {
    std::lock_guard<std::mutex> g(lock_);
    if (settings_) settings_->close();
    // Later calls no longer reach the window, yet dialog_thread_running stays true until its gone
    // callback has run.
    settings_ = nullptr;
}

void fallback_windows::close_progress() {
    std::lock_guard<std::mutex> g(lock_);
    if (progress_) progress_->close();
    progress_ = nullptr;
}

bool fallback_windows::dialog_thread_running() {
    std::lock_guard<std::mutex> g(lock_);
    return live_windows_ > 0;
}

}  // namespace qarn::sane::dialogs
