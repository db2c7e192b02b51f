// The scanner's user interface: the settings and progress dialogs of the settings library (or
// the access layer's own, when there are any), the UI events they raise and what the data
// source hears of them, the message boxes of a scan, and the window helpers that find owners
// for them.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "common/layer_log.h"
#include "common/texts.h"
#include "invoker/scanner.h"
#include "invoker/scanner_schemes.h"
#include "invoker/ui_binding.h"
#include "qarn_dialogkit/dialogkit.h"
#include "qarn_winmsg/winmsg.h"
#include "qarnbase_core/library_thread.h"

namespace qarn::sane {

namespace kit = qarn::dialogkit;

namespace {

constexpr char dialog_window_class[] = "#32770";

winmsg::window_handle as_window(window_handle w) { return static_cast<winmsg::window_handle>(w); }

// The window when it is one and visible, else null.
window_handle visible_or_null(window_handle w) {
    return w && winmsg::is_window(as_window(w)) && winmsg::is_window_visible(as_window(w))
               ? w
               : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Dialogs.

bool scanner::ui_show_setting(window_handle parent, bool with_scan) {
    events_.clear();
    forget_progress_callback();
    parent = visible_or_null(parent);
    const ui_library& ui = ui_lib();
    if (ui.show_setting_ui) {
        if (with_scan) {
            images_.clear();
            set_final_message("OK");
        }
        ui.show_setting_ui(reinterpret_cast<SANE_Handle>(std::uintptr_t(handle_)), parent,
                           &entry_table_, display_name_.c_str(), with_scan, ui_event_handler, this,
                           &progress_notify_, &progress_context_);
        // The library hands back no notify function when it could show nothing (no display):
        // the caller must not wait for the dialog's scan or close codes then.
        if (has_progress_callback()) return true;
        QS_LOG(InfoLog, "The settings library showed no settings window for %s.",
               display_name_.c_str());
        return false;
    }
    if (store_ && with_scan) {
        events_.clear();
        images_.clear();
        set_final_message("OK");
    }
    if (store_ && fallback_) {
        const std::string prefix = scheme_file_prefix(display_name_);
        fallback_->close_settings();
        return fallback_->show_settings(parent, handle_, with_scan, prefix,
                                        config_folder_ + prefix + ".cfg", ui_event_handler, this);
    }
    // The caller learns that nothing is shown: no dialog will raise its scan or close codes.
    QS_LOG(InfoLog,
           "Neither the settings library nor a settings window of this layer is at hand: the "
           "settings of %s are not shown and the caller is told so.",
           display_name_.c_str());
    return false;
}

bool scanner::ui_show_progress(window_handle parent, bool show) {
    progress_requested_ = show;
    failure_on_show_ = false;
    if (show) forget_progress_callback();
    parent = visible_or_null(parent);
    if (!show) return true;
    const ui_library& ui = ui_lib();
    if (ui.show_progress_ui) {
        ui.show_progress_ui(parent, ui_event_handler, this, &progress_notify_, &progress_context_);
    } else if (fallback_) {
        // Always on a thread of its own, also under the settings window: on the data source's
        // thread the window would wait for that thread's next message while the thread waits
        // in start() for the scan, and neither moves. Its counters are posted to it.
        if (window_handle settings = visible_or_null(fallback_->settings_window()))
            parent = settings;
        else if (!parent)
            parent = find_main_wnd();
        fallback_->close_progress();
        fallback_->show_progress(parent, true, ui_event_handler, this);
    } else {
        QS_LOG(InfoLog,
               "The settings library has no progress window and this layer's own is not in use: "
               "the scan of %s goes on without one.",
               display_name_.c_str());
    }
    return true;
}

std::int32_t scanner::ui_hide() {
    if (fallback_) {
        fallback_->close_progress();
        fallback_->close_settings();
    }
    std::int32_t result = 0;
    // A failure the progress dialog shows stays until its user closes it.
    const std::int32_t dialogs = failure_on_show_.exchange(false) ? 14 : 15;
    if (ui_lib().close_ui) result = ui_lib().close_ui(dialogs);
    forget_progress_callback();
    // A failed scan stays marked running until its progress dialog is closed, and closing it
    // from here raises no event: end the scan's waits (start's, and its start thread's) now,
    // or they would wait for a dialog that is gone.
    scanning_ = false;
    return result;
}

void scanner::forget_progress_callback() {
    std::lock_guard<std::mutex> lock(progress_lock_);
    progress_notify_ = nullptr;
    progress_context_ = nullptr;
}

bool scanner::has_progress_callback() const {
    std::lock_guard<std::mutex> lock(progress_lock_);
    return progress_notify_ != nullptr;
}

void scanner::call_progress(std::int32_t event, void* data, std::int32_t value) {
    progress_notify_func notify;
    void* context;
    {
        std::lock_guard<std::mutex> lock(progress_lock_);
        notify = progress_notify_;
        context = progress_context_;
    }
    if (notify) notify(event, data, value, context);
}

void scanner::show_message(const std::string& text, const char* caption_default_text,
                           const char* where) {
    const std::string caption = from_default(caption_default_text);
    QS_LOG(ErrorLog, "%s, %s: %s", where, caption.c_str(), text.c_str());
    // A scan that shows no progress shows no box either (an enable without the user interface
    // and without indicators): its condition is the caller's answer. The box is one nobody
    // waits for, also beside the settings library (whose boxes hold their caller until
    // answered): the scan's threads end, and the caller's waits with them, while it shows.
    if (progress_requested_)
        kit::notice_box(as_window(message_parent_), text, caption, kit::box_icon::error,
                        from_default("确定"));
}

// ---------------------------------------------------------------------------------------------
// UI events.

std::int32_t scanner::ui_event_handler(std::int32_t code, void* context) {
    if (context) static_cast<scanner*>(context)->on_ui_event(code);
    return 1;
}

void scanner::on_ui_event(std::int32_t code) {
    ui_work* work = new ui_work{this, code};
    ++ui_workers_;
    try {
        qarn::base::library_thread(&scanner::ui_worker, work).detach();
    } catch (const std::system_error&) {
        ui_worker(work);
    }
}

void scanner::ui_worker(ui_work* work) {
    scanner* self = work->owner;
    const std::int32_t code = work->code;
    delete work;
    switch (code) {
        case 1:
            self->notify_event(0x1001);
            break;
        case 2:
            self->notify_event(0x1000);
            break;
        case 3:
            self->call_event_callback(0x1002);
            break;
        case 4:
            self->notify_event(0x1003);
            break;
        case 5:
            self->notify_event(0x1005);
            break;
        case 0:
        case -1:
            break;
        default:
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            break;
    }
    --self->ui_workers_;
}

void scanner::notify_event(std::int32_t code) {
    if (code == 0x1003) {
        scanning_ = false;
        if (fallback_) fallback_->close_settings();
    } else if (code == 0x1001) {
        if (fallback_) fallback_->close_progress();
        forget_progress_callback();
    } else if (code == 12) {
        forget_progress_callback();
    }
    // The data source keeps the scan's error on these two events: the waits for images end only
    // after it has, so a wait that ends without an image finds the error kept. A destruction
    // begun elsewhere waits for this thread (it joins the thread that ends a scan and waits for
    // the dialog's workers); one run by the data source's release inside the hand-over is seen.
    const std::shared_ptr<std::atomic<bool>> alive = alive_;
    call_event_callback(code);
    if ((code == 0x1001 || code == 12) && alive->load()) scanning_ = false;
}

// ---------------------------------------------------------------------------------------------
// Schemes the data source reads and hands back.

std::int32_t scanner::get_config(char* buffer, std::uint32_t* length) {
    return qarn::sane::get_config(display_name_, buffer, length);
}

std::int32_t scanner::apply_config(const char* text, std::uint32_t length) {
    return qarn::sane::apply_config(handle_, &entry_table_, text, length);
}

// ---------------------------------------------------------------------------------------------
// Window helpers.

window_handle find_main_wnd() {
    window_handle found = nullptr;
    for (winmsg::window_handle w : winmsg::process_windows()) {
        winmsg::window_handle top = w;
        // Owner chains are short; the bound keeps a cycle from holding us.
        for (int depth = 0; depth < 64; ++depth) {
            winmsg::window_handle owner = winmsg::window_owner(top);
            if (!owner || !winmsg::is_window(owner)) break;
            top = owner;
        }
        std::int32_t width = 0, height = 0;
        if (winmsg::is_window_visible(top) && winmsg::window_size(top, &width, &height) &&
            width > 50 && height > 50) {
            found = top;
            break;
        }
    }
    QS_LOG(InfoLog, "find_main_wnd of thread %llu = %p",
           static_cast<unsigned long long>(winmsg::current_thread_id()), found);
    return found;
}

void bring_dialog_to_front(const std::string& title) {
    try {
        qarn::base::library_thread([title] {
            // The box is made right after this starts: give it time to appear.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            for (winmsg::window_handle w : winmsg::process_windows()) {
                if (winmsg::window_class_name(w) == dialog_window_class &&
                    winmsg::window_text(w) == title) {
                    winmsg::set_window_visible(w, true);
                    break;
                }
            }
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the box simply stays where it is.
    }
}

bool show_progress_window() {
    // The settings library names its own progress window: its title is translated, so a search
    // by the Chinese title finds nothing under another language.
    const ui_library& ui = ui_lib();
    winmsg::window_handle w = ui.get_ui_handle ? as_window(ui.get_ui_handle(1)) : nullptr;
    if (!w || !winmsg::is_window(w)) return false;
    if (winmsg::is_window_visible(w)) return true;
    winmsg::set_window_visible(w, true);
    QS_LOG(InfoLog, "progress ui(%p) created but is hidden now, we force to display it!",
           static_cast<void*>(w));
    return true;
}

}  // namespace qarn::sane
