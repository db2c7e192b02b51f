// Scanning operations of the scanner object: start with its start thread, stop, the waits for
// images (which keep the caller's window messages moving), taking and discarding images, the
// device queries and the error texts.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "QarnBase.h"
#include "common/layer_log.h"
#include "common/texts.h"
#include "invoker/io_control_string.h"
#include "invoker/scanner.h"
#include "invoker/ui_binding.h"
#include "qarn_winmsg/winmsg.h"
#include "sane/driver_calls.h"
#include "sane/middleware.h"
#include "sane/status_map.h"

namespace qarn::sane {

namespace {

constexpr unsigned int io_final_format = 0x0C0DE115;
constexpr unsigned int io_paper_present = 0x0C0DE11D;
constexpr unsigned int io_serial_number = 0x0C0DE155;
constexpr std::int32_t windows_invalid_parameter = 87;
constexpr std::int32_t windows_insufficient_buffer = 122;

void sleep_ms(long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The settings library's dialogs may live on the waiting thread (a host's GUI thread): their
// events run only when the wait runs them, or a progress dialog that shows a failed scan could
// never be closed, and the scan it holds would never end. A thread without Qt is left alone.
void run_caller_ui_events() {
    if (ui_exports::pump_ui_message pump = ui_lib().pump_ui_message) pump(nullptr);
}

// UTF-8 to wide characters (UTF-32 here); a broken sequence becomes U+FFFD.
std::wstring utf8_to_wide(const std::string& text) {
    std::wstring out;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        std::uint32_t cp = extra == 0   ? c
                           : extra == 1 ? (c & 0x1F)
                           : extra == 2 ? (c & 0x0F)
                                        : (c & 0x07);
        bool ok = extra >= 0 && i + size_t(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char t = static_cast<unsigned char>(text[i + size_t(k)]);
            ok = (t & 0xC0) == 0x80;
            cp = (cp << 6) | (t & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(L'\xFFFD');
            ++i;
            continue;
        }
        out.push_back(wchar_t(cp));
        i += size_t(extra) + 1;
    }
    return out;
}

}  // namespace

// The driver code behind a middleware answer on the calling thread (0 stays 0).
std::int32_t driver_code_of(int answer) { return answer ? driver_code_for_text(answer) : 0; }

std::string status_description(std::int32_t code) {
    const char* text = driver().err_description(driver_code_for_text(code));
    return text ? text : std::string();
}

// ---------------------------------------------------------------------------------------------
// Starting and stopping.

std::int32_t scanner::start() {
    // The previous start thread ends once its start is answered: wait for it before marking
    // this scan running, or it would never see its end.
    join(start_thread_);
    events_.clear();
    images_.clear();
    set_final_message("OK");
    stop_requested_ = false;
    transferred_ = 0;
    scanning_ = true;
    last_error_ = 0;
    window_handle settings = fallback_ ? fallback_->settings_window() : nullptr;
    message_parent_ = settings ? settings : find_main_wnd();
    run_thread(start_thread_, &scanner::thread_start);
    const int enable_ret = debug_int("twain-app", "enable-ret");
    if (enable_ret >= 1 && enable_ret <= 10000) {
        sleep_ms(enable_ret);
        return last_error_;
    }
    if (wait_image(-1) > 0) return 0;
    // A scan that ended without an image and without an error found nothing to scan, as the
    // driver answers a start whose scan ended so: the caller is never told to expect an image.
    if (!scanning_ && last_error_ == 0) last_error_ = status_no_paper;
    return last_error_.load();
}

void scanner::thread_start() {
    working_seen_ = false;
    {
        std::lock_guard<std::mutex> g(text_lock_);
        final_message_.clear();
        message_title_.clear();
    }
    abnormal_decision_ = 0;
    test_delay_ms_ = debug_int("twain-app", "test-delay");
    const middleware_call mw;
    std::uint32_t record[6];
    std::memcpy(record, final_format_, sizeof(record));
    unsigned int length = sizeof(record);
    if (!mw || mw->io_control(handle_, io_final_format, record, &length) != 0) record[0] = 2;
    final_format_[0] = record[0];
    // The middleware answers SANE statuses: the driver's code behind one is read back on the
    // same thread.
    const std::int32_t s = mw ? driver_code_of(mw->start(handle_, 0)) : SANE_STATUS_INVAL;
    show_progress_window();
    QS_LOG(InfoLog, "thread_start = %d, ui_notify = %s, callback::show_messagebox_ui = %p", s,
           has_progress_callback() ? "set" : "none",
           reinterpret_cast<void*>(ui_lib().show_messagebox_ui));
    if (s == 0 || s == status_double_feed) return;

    last_error_ = s;
    const std::string description = status_description(s);
    set_final_message(description);
    if (has_progress_callback()) {
        // The progress dialog shows the failure until the user closes it; the start answers now.
        call_progress(8, nullptr, 0);
        call_progress(12, const_cast<char*>(description.c_str()), s);
        failure_on_show_ = true;
        show_progress_window();
    } else if (fallback_ && fallback_->has_progress()) {
        // Our own progress window shows the failure as it shows a failed end.
        fallback_->progress_finished(description, true);
    } else {
        show_message(description, "启动失败", "thread_start");
    }
    scanning_ = false;
}

std::int32_t scanner::stop() {
    // Ends a memory-limit wait of the driver's image thread first: the driver's stop waits for
    // that thread.
    stop_requested_ = true;
    images_.notify();
    const middleware_call mw;
    if (!mw) return SANE_STATUS_INVAL;
    mw->stop(handle_);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Events and callbacks of the data source.

std::int32_t scanner::get_event() { return events_.take(true); }

namespace {

// The scanner whose event callback this thread is inside, and how deeply.
struct callback_frames {
    const void* scanner = nullptr;
    int depth = 0;
};
thread_local callback_frames t_callback_frames;

}  // namespace

void scanner::set_event_callback(invoker_event_callback callback, void* user_data) {
    event_hook& hook = *hook_;
    std::unique_lock<std::mutex> g(hook.lock);
    hook.callback = callback;
    hook.user_data = callback ? user_data : nullptr;
    if (callback) return;
    // The receiver may be gone once this returns (a data source that ends unhooks itself, then
    // goes): calls already past the read of the callback end first. The caller's own, when it
    // unhooks from inside one, is not waited for.
    const int own = t_callback_frames.scanner == this ? t_callback_frames.depth : 0;
    hook.ended.wait(g, [&] { return hook.running <= own; });
}

void scanner::call_event_callback(std::int32_t code) {
    const std::shared_ptr<event_hook> hook = hook_;
    invoker_event_callback cb;
    void* user;
    {
        std::lock_guard<std::mutex> g(hook->lock);
        cb = hook->callback;
        user = hook->user_data;
        if (!cb) return;
        ++hook->running;
    }
    const callback_frames outer = t_callback_frames;
    t_callback_frames = {this, outer.scanner == this ? outer.depth + 1 : 1};
    cb(code, user);
    // Nothing of the scanner from here: the callback may have released it.
    t_callback_frames = outer;
    {
        std::lock_guard<std::mutex> g(hook->lock);
        --hook->running;
    }
    hook->ended.notify_all();
}

// ---------------------------------------------------------------------------------------------
// Images.

std::int32_t scanner::wait_image(std::int32_t wait) {
    std::int32_t n = std::int32_t(images_.size());
    while (scanning_ && n == 0) {
        if (wait == 0) break;
        winmsg::message msg;
        if (winmsg::peek_message(msg, nullptr, 0, 0, winmsg::peek_mode::remove)) {
            if (msg.id == winmsg::kQuitMessage) {
                // The quit belongs to the caller's own loop: put it back and stop waiting.
                winmsg::post_quit_message(int(msg.wparam));
                break;
            }
            const bool filtered = filtered_message_ && msg.id == filtered_message_ &&
                                  (!filtered_wparam_ || msg.wparam == filtered_wparam_);
            if (!filtered) {
                if (log_dispatched_)
                    QS_LOG(InfoLog, "\tDispatchMessage(%p, %x, %llx, %llx) ...",
                           static_cast<void*>(msg.window), msg.id,
                           static_cast<unsigned long long>(msg.wparam),
                           static_cast<unsigned long long>(msg.lparam));
                winmsg::dispatch_message(msg);
            }
        } else {
            // The caller's messages are looked at again after 10 ms; a queued image ends the
            // wait at once.
            images_.wait_for_image(std::chrono::milliseconds(10));
        }
        run_caller_ui_events();
        n = std::int32_t(images_.size());
        if (wait != -1) {
            if (wait < 11) break;
            wait -= 10;
        }
    }
    QS_LOG(InfoLog, "Wait image count = %d", n);
    return n;
}

IScanImg* scanner::take_first_image(std::int32_t mechanism) {
    // The caller's reference is taken under the queue's lock, before a discard can drop it.
    scanned_img* image = images_.take(false, [](scanned_img* i) { i->add_ref(); });
    if (!image) return nullptr;
    image->begin_transfer(mechanism);
    QS_LOG(InfoLog, "Begin transferring image %d of %p", transferred_ + 1,
           static_cast<void*>(image));
    return image;
}

std::int32_t scanner::get_first_image_header(SANE_Parameters* parameters, std::uint32_t* bytes,
                                             std::int32_t* dpi) {
    return images_.peek_first_header(parameters, bytes, dpi);
}

bool scanner::discard_first_image() {
    scanned_img* image = images_.take(true);
    if (!image) return false;
    image->release();
    const int delay = test_delay_ms_;
    if (delay > 0) sleep_ms(delay);
    return true;
}

std::int32_t scanner::image_transferred(IScanImg* image) {
    const std::int32_t count = ++transferred_;
    // The application has the image: its data makes room for the next one now, not at the end
    // of the transfer.
    if (auto* done = dynamic_cast<scanned_img*>(image)) {
        done->drop_data();
        images_.notify();
    }
    if (has_progress_callback())
        call_progress(15, nullptr, count);
    else if (fallback_ && fallback_->has_progress())
        fallback_->progress_image(0);
    QS_LOG(InfoLog, "Transferring image %d of %p finished.", count, static_cast<void*>(image));
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Device queries.

bool scanner::is_online() {
    if (!handle_) return false;
    std::string serial;
    return driver_code_of(io_control_string(handle_, io_serial_number, serial)) !=
           status_device_not_found;
}

bool scanner::is_paper_on() {
    const middleware_call mw;
    if (!mw || !handle_) return false;
    std::uint32_t value = 0;
    unsigned int length = sizeof(value);
    return mw->io_control(handle_, io_paper_present, &value, &length) == 0 && value == 1;
}

void scanner::set_compression(std::int32_t compression, std::int64_t detail) {
    final_format_[3] = std::uint32_t(compression);
    std::memcpy(&final_format_[4], &detail, sizeof(detail));
}

// ---------------------------------------------------------------------------------------------
// Texts.

void scanner::set_final_message(const std::string& text) {
    std::lock_guard<std::mutex> g(text_lock_);
    final_message_ = text;
}

std::string scanner::final_message() {
    std::lock_guard<std::mutex> g(text_lock_);
    return final_message_;
}

std::int32_t scanner::get_error_message(wchar_t* buffer, std::int32_t* length, bool message) {
    std::string text;
    {
        std::lock_guard<std::mutex> g(text_lock_);
        if (final_message_.empty()) final_message_ = status_description(last_error_);
        if (message_title_.empty())
            message_title_ = last_error_ != 0 ? from_default("错误") : display_name_;
        text = message ? final_message_ : message_title_;
    }
    if (!length) return windows_invalid_parameter;
    const std::wstring wide = utf8_to_wide(text);
    if (buffer && *length > 0 && wide.size() < size_t(*length)) {
        std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
        return 0;
    }
    *length = std::int32_t(wide.size() + 1);
    return windows_insufficient_buffer;
}

}  // namespace qarn::sane
