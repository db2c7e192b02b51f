// Driver events of a scan and its end: the process-wide device-event callback, the scanner's
// handling of working, image and finished events, the scan-done thread that reports the end once
// the data source has taken the images, and the restart thread that continues a scan after an
// abnormal image the user chose to keep.
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "QarnScannerQd.h"
#include "common/layer_log.h"
#include "invoker/scanner.h"
#include "invoker/ui_binding.h"
#include "sane/middleware.h"

namespace qarn::sane {

namespace {

constexpr int event_working = 8;
constexpr int event_image = 10;
constexpr int event_finished = 12;
constexpr std::int32_t sane_no_docs = 7;

void sleep_ms(long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Image conversions of a queued image go through the middleware.
int image_io_control(std::uint64_t handle, unsigned int code, void* data, unsigned int* length) {
    const middleware_call mw;
    return mw ? mw->io_control(handle, code, data, length) : SANE_STATUS_INVAL;
}

}  // namespace

int sane_device_event_callback(SANE_Handle handle, unsigned int code, void* data,
                               unsigned int* length, void*) {
    const std::uint64_t h = std::uint64_t(reinterpret_cast<std::uintptr_t>(handle));
    std::lock_guard<std::mutex> g(opened_scanners_lock());
    for (const auto& entry : opened_scanners()) {
        if (entry.first == h) {
            entry.second->on_sane_event(code, data, length);
            return 0;
        }
    }
    QS_LOG(WarnLog, "Lost device(0x%08X) when event(%u) occurs!", unsigned(h), code);
    return 0;
}

int scanner::on_sane_event(unsigned int code, void* data, unsigned int* length) {
    switch (code) {
        case event_working:
            on_working(data, length);
            break;
        case event_image:
            if (data) on_image(static_cast<const ::scanner_image_record*>(data));
            break;
        case event_finished:
            on_finished(static_cast<const char*>(data), length ? std::int32_t(*length) : 0);
            break;
        default:
            break;
    }
    return 0;
}

void scanner::on_working(void* data, unsigned int* length) {
    working_seen_ = true;
    received_ = 0;
    if (fallback_ && fallback_->has_progress()) {
        fallback_->progress_working();
    } else if (has_progress_callback() &&
               ((ui_lib().show_progress_ui && progress_requested_) || ui_lib().show_setting_ui)) {
        call_progress(event_working, data, length ? std::int32_t(*length) : 0);
    }
    notify_event(event_working);
    QS_LOG(InfoLog, "[ Sane event: SANE_EVENT_WORKING ]");
}

void scanner::on_image(const ::scanner_image_record* record) {
    const int status = int(record->flags & 0x0F);
    if (status != 0) sleep_ms(500);
    if (status == 0 || !ui_lib().abnormal_image) {
        abnormal_decision_ = 0;
    } else if (abnormal_decision_ == 0) {
        if (ui_lib().abnormal_image(record) == 0) {
            QS_LOG(InfoLog, "Discard image %d for the status is: %d", int(record->image_id),
                   status);
            abnormal_decision_ = 2;
            return;
        }
        abnormal_decision_ = 1;
    } else if (abnormal_decision_ == 2) {
        return;
    }

    const std::int32_t received = ++received_;
    char name[80];
    std::snprintf(name, sizeof(name), "img_%llu_%05u.bmp",
                  static_cast<unsigned long long>(syscall(SYS_gettid)), unsigned(received));
    const std::string path = image_folder_ + name;
    SANE_Parameters params;
    static_assert(sizeof(params) == 24, "six 32-bit fields");
    std::memcpy(&params, &record->format, sizeof(params));
    const int dpi = int((record->flags >> 4) & 0xFFF);
    // The room first, then the copy: the driver's image is all that is held meanwhile. An
    // event without rows queues nothing and waits for nothing.
    if (record->data) wait_for_room(images_, limit_, stop_requested_);
    scanned_img* image =
        new scanned_img(handle_, params, record->data, record->bytes, dpi, path.c_str(),
                        final_format_, image_io_control, transfer_mechanism_.load());
    push_image(images_, image, status);

    if (fallback_ && fallback_->has_progress())
        fallback_->progress_image(1);
    else if (has_progress_callback())
        call_progress(event_image, const_cast<::scanner_image_record*>(record), received);
    if (received == 1) call_event_callback(0x1004);
    QS_LOG(InfoLog, "New image(%u) received with %u bytes (status: %d)", unsigned(received),
           unsigned(record->bytes), status);
}

void scanner::on_finished(const char* text, std::int32_t status) {
    last_error_ = status;
    QS_LOG(InfoLog, "[ Sane event: SANE_EVENT_SCAN_FINISHED: %d ]", status);
    // Only a scan that stopped on the abnormal sheet itself goes on after the user kept its
    // image; a cancel, a lost device or any other end is the end of the scan.
    if (abnormal_decision_ == 1 && abnormal_end(status)) {
        abnormal_decision_ = 0;
        join(restart_thread_);
        run_thread(restart_thread_, &scanner::thread_start_after_keep);
        return;
    }
    set_final_message(text ? text : "OK");
    // Discarded abnormal images make a normal end of the status they caused, and of no other.
    if (abnormal_decision_ == 2 && abnormal_end(status)) {
        set_final_message("OK");
        last_error_ = 0;
    }
    join(scan_done_thread_);
    run_thread(scan_done_thread_, &scanner::scan_done);
    QS_LOG(WarnLog, "Scan finished with error: %u", unsigned(status));
}

void scanner::scan_done() {
    QS_LOG(DebugLog, "[scan done]");
    const std::string message = final_message();
    if (last_error_ != status_user_canceled) {
        size_t count = images_.size();
        int unchanged = 0;
        while (count > 0 && unchanged < 200) {
            sleep_ms(5);
            const size_t now = images_.size();
            unchanged = now == count ? unchanged + 1 : 0;
            count = now;
        }
    }
    const std::int32_t error = last_error_;
    if (fallback_ && fallback_->has_progress()) {
        fallback_->progress_finished(message, error != 0);
    } else if (has_progress_callback()) {
        call_progress(event_finished, const_cast<char*>(message.c_str()), error);
        // The dialog shows the end (a failure until the user closes it); the scan's waits end
        // now, so that no end of transfer waits for that click.
        if (error != 0 && error != status_user_canceled) failure_on_show_ = true;
        working_seen_ = false;
        notify_event(event_finished);
        return;
    } else {
        if (error != 0) show_message(message, "错误", "scan_done");
        working_seen_ = false;
        // The data source may release the scanner on this event: nothing of it is touched after.
        notify_event(event_finished);
        return;
    }
    working_seen_ = false;
}

void scanner::thread_start_after_keep() {
    working_seen_ = false;
    const middleware_call mw;
    std::int32_t s = mw ? driver_code_of(mw->start(handle_, 0)) : SANE_STATUS_INVAL;
    if (s == 0 || s == status_double_feed) return;
    if (ui_lib().show_progress_ui && progress_requested_ && has_progress_callback()) {
        if (s == sane_no_docs || s == status_no_paper) s = 0;
        if (!working_seen_) {
            std::string description = status_description(s);
            call_progress(event_finished, &description[0], s);
        }
        return;
    }
    if (ui_lib().close_ui) ui_lib().close_ui(1);
    show_message(status_description(s), "启动失败", "thread_start_after_keep");
    scanning_ = false;
}

}  // namespace qarn::sane
