#include "source.h"

#include <chrono>
#include <thread>

#include "conditions.h"
#include "entry.h"
#include "loader.h"
#include "names.h"

namespace qarn::twain {

veyra_ds::veyra_ds() : notify_enabled(dsm_notify_enabled()) {
    ds_log("notifyApp enabled: %s", notify_enabled ? "true" : "false");
}

veyra_ds::~veyra_ds() {
    // Normally the close has done all this already. An instance left open at unload (an
    // application that exits while enabled) unhooks from the scanner first, as the close does:
    // the scanner's threads call into the instance with its events, and the last of them to
    // end would otherwise hold the scanner past the unload of the layer it runs in.
    sane::ISaneInvoker* invoker = invoker_ref();
    if (invoker) invoker->set_event_callback(nullptr, nullptr);
    stop_scanner_events();
    // Its own threads use the instance.
    running.store(false);
    ui_event.set();
    queue_event_.set();
    while (threads.running() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    if (current_image_) current_image_->release();
    // Left in the middle of a scan, the feeder stops first: the scanner's close waits for the
    // start still inside the driver, which would otherwise wait for the next sheet.
    if (invoker) {
        invoker->stop();
        release(invoker);
    }
    set_invoker(nullptr);
}

TW_UINT32 veyra_ds::app_id() const {
    std::lock_guard<std::mutex> lock(mutex);
    return app_identity_.Id;
}

TW_IDENTITY veyra_ds::app_identity() const {
    std::lock_guard<std::mutex> lock(mutex);
    return app_identity_;
}

TW_IDENTITY veyra_ds::source_identity() const {
    std::lock_guard<std::mutex> lock(mutex);
    return source_identity_;
}

Status veyra_ds::last_status() const {
    std::lock_guard<std::mutex> lock(mutex);
    return last_status_;
}

void veyra_ds::note_failure_words(ConditionCode condition, const std::string& words) {
    ds_log("%s", words.c_str());
    std::lock_guard<std::mutex> lock(mutex);
    failure_words = words;
    failure_words_condition = static_cast<TW_UINT16>(condition);
}

std::string veyra_ds::failure_words_of(TW_UINT16 condition) const {
    std::lock_guard<std::mutex> lock(mutex);
    return condition == failure_words_condition ? failure_words : std::string();
}

void veyra_ds::set_last_status(Status status) {
    std::lock_guard<std::mutex> lock(mutex);
    last_status_ = status;
}

sane::ISaneInvoker* veyra_ds::invoker_ref() const {
    std::lock_guard<std::mutex> lock(mutex);
    if (invoker_) invoker_->add_ref();
    return invoker_;
}

void veyra_ds::release(sane::ISaneInvoker* invoker) {
    if (invoker) invoker->release();
}

void veyra_ds::set_invoker(sane::ISaneInvoker* invoker) {
    sane::ISaneInvoker* previous;
    {
        std::lock_guard<std::mutex> lock(mutex);
        previous = invoker_;
        invoker_ = invoker;
    }
    // The last release closes the device: never under the lock.
    release(previous);
}

Result veyra_ds::set_state_enabled_on_error(std::int32_t error, const char* operation,
                                            ReturnCode rc) {
    error_transfer_due.store(false);
    TW_UINT16 old = state();
    if (old > 5) {
        ds_log("change state from %d to Enabled(%d) from '%s' for error occurs: %d", old, 5,
               operation, error);
        set_state(5);
    }
    if (error == scanner_err_user_canceled)
        return Result(ReturnCode::Cancel, ConditionCode::Success);
    return Result(rc, static_cast<ConditionCode>(failure_condition(error)));
}

void veyra_ds::run_ui_thread(veyra_ds* self, int) { self->ui_thread_main(); }

}  // namespace qarn::twain
