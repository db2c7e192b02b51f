// Enabling and disabling the source (a scan at once, or the scanner's settings dialog on the
// user-interface thread), the pending transfers, the scanner's configuration as custom data and
// the last scanner error as a device event.
#include <qarn_winmsg/winmsg.h>

#include <cstring>
#include <new>

#include "conditions.h"
#include "debug_cfg.h"
#include "entry.h"
#include "loader.h"
#include "source.h"

namespace qarn::twain {

namespace {

constexpr const char* k_section = "twain-app";
constexpr const char* k_no_event_property = "NO-DS-EVENT-FROM-PROCESS-EVENT";
constexpr std::int32_t k_buffer_too_small = 258;  // SCANNER_ERR_INSUFFICIENT_MEMORY
constexpr int k_close_delay_ms = 150;

const char* yes_no(bool value) { return value ? "true" : "false"; }

Result seq_error() { return Result::failure(ConditionCode::SeqError); }

// The scanner holding a reference for the scope of one operation.
class invoker_scope {
public:
    explicit invoker_scope(const veyra_ds& ds) : invoker_(ds.invoker_ref()) {}
    ~invoker_scope() { veyra_ds::release(invoker_); }
    invoker_scope(const invoker_scope&) = delete;
    invoker_scope& operator=(const invoker_scope&) = delete;
    sane::ISaneInvoker* operator->() const { return invoker_; }
    sane::ISaneInvoker* get() const { return invoker_; }
    explicit operator bool() const { return invoker_ != nullptr; }

private:
    sane::ISaneInvoker* invoker_;
};

// TW_DEVICEEVENT.Event for a scanner error.
TW_UINT32 device_event_of(std::int32_t error) {
    switch (error) {
        case 6:
        case 0xDE08:
        case 0xDE0A:
            return TWDE_PAPERJAM;
        case 10:
        case 258:
            return TWDE_IMAGEDELETED;
        case 0xDE00:
            return TWDE_DEVICEOFFLINE;
        case 0xDE09:
            return TWDE_PAPERDOUBLEFEED;
        default:
            break;
    }
    auto bits = static_cast<std::uint32_t>(error);
    return bits < TWDE_CUSTOMEVENTS ? TWDE_CUSTOMEVENTS + bits : (bits & 0xFFFF);
}

}  // namespace

void veyra_ds::read_parent_window_flags(pTW_USERINTERFACE ui, bool ui_only, bool log) {
    last_hit_message.store(0);
    parent_window.store(ui->hParent);
    show_ui.store(ui->ShowUI != 0);
    modal_ui.store(ui->ModalUI != 0);
    with_scan_button.store(show_ui.load() && !ui_only);
    scanning.store(false);
    close_queued.store(false);
    scan_end_seen.store(false);
    // The images of this enable are counted from here (the transfer count cuts at its number).
    images_ended.store(0);

    auto parent = static_cast<winmsg::window_handle>(ui->hParent);
    bool parent_is_window = parent && winmsg::is_window(parent);
    winmsg::thread_id owner = parent_is_window ? winmsg::window_thread(parent) : 0;
    enable_thread_id.store(winmsg::current_thread_id());
    same_thread.store(!show_ui.load() || owner == winmsg::current_thread_id());

    bool off = debug_cfg_int(k_section, "no-last-hit", 0) == 1;
    if (!off && parent_is_window) {
        off = winmsg::get_property(parent, k_no_event_property) != 0;
        ds_log("no-last-hit is set by parent window(%p) to be %s", ui->hParent, yes_no(off));
    }
    no_last_hit.store(off);
    if (show_ui.load()) ui->ModalUI = 0;
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        queue_.clear();
    }
    if (log)
        ds_log(
            "EnableDs(parent = %p, show ui = %s, modal = %s, with scan = %s), thread of "
            "window(%p) = %llu",
            ui->hParent, yes_no(show_ui.load()), yes_no(modal_ui.load()),
            yes_no(with_scan_button.load()), ui->hParent, static_cast<unsigned long long>(owner));
    notify_loop_active.store(false);
    queue_event_.set();
}

Result veyra_ds::enable_ui_checked(pTW_USERINTERFACE ui, bool ui_only) {
    invoker_scope invoker(*this);
    if (!invoker || !invoker->is_online()) return Result::failure(ConditionCode::NoDs);
    read_parent_window_flags(ui, ui_only, true);
    ui_event.set();
    return Result::success();
}

Result veyra_ds::userInterfaceEnable(pTW_USERINTERFACE data) {
    ds_log_info("userInterfaceEnable ...");
    pending_error.store(0);
    error_transfer_due.store(false);
    read_parent_window_flags(data, true, data->ShowUI == 0);
    {
        std::string folder = debug_cfg_text(k_section, "img-copy-path").value_or("");
        std::lock_guard<std::mutex> lock(mutex);
        img_copy_path = folder;
    }
    invoker_scope invoker(*this);
    if (!invoker) return Result::failure(ConditionCode::NoDs);
    invoker->set_transfer_mechanism(xfer_mech.load());
    if (data->ShowUI != 0) return enable_ui_checked(data, false);

    invoker->ui_show_progress(data->hParent, indicators.load());
    std::int32_t error = invoker->start();
    if (error != 0) return Result::failure(static_cast<ConditionCode>(failure_condition(error)));
    scanning.store(true);
    set_state(5);
    notifyApp(MSG_XFERREADY);
    last_hit_message.store(MSG_XFERREADY);
    return Result::success();
}

Result veyra_ds::userInterfaceEnableUiOnly(pTW_USERINTERFACE data) {
    pending_error.store(0);
    error_transfer_due.store(false);
    data->ModalUI = 0;
    return enable_ui_checked(data, true);
}

Result veyra_ds::userInterfaceDisable(pTW_USERINTERFACE) {
    ds_log_info("userInterfaceDisable ...");
    // First of all: the notifications of this enable still waiting are never sent.
    enable_serial_.fetch_add(1);
    invoker_scope invoker(*this);
    if (invoker) {
        invoker->stop();
        invoker->ui_hide();
    }
    return Result::success();
}

void veyra_ds::ui_thread_main() {
    while (running.load()) {
        ui_event.wait();
        ui_event.reset();
        if (!running.load()) break;
        invoker_scope invoker(*this);
        if (!invoker) continue;
        // The settings dialog is the settings library's; the access layer answers for it.
        const bool with_scan = with_scan_button.load();
        if (!invoker->ui_show_setting(parent_window.load(), with_scan))
            settings_dialog_missing(invoker.get(), with_scan);
    }
}

// Without a dialog the application would wait for ever for a scan or a close that only the
// dialog could ask for. The enable then scans at once, as the dialog's scan command does (with
// the progress display), and ends as an enable without the user interface: the close request
// follows the last image. With nothing to scan, or a scan that did not start, the source asks
// to be closed.
void veyra_ds::settings_dialog_missing(sane::ISaneInvoker* invoker, bool with_scan) {
    ds_log("No settings dialog to show: %s", with_scan ? "scanning at once" : "asking to close");
    if (with_scan) {
        show_ui.store(false);
        if (start_scan_with_progress(invoker)) return;
    }
    if (!close_queued.load()) push_message(MSG_CLOSEDSREQ, k_close_delay_ms, "ui_thread");
}

Result veyra_ds::pendingXfersGet(pTW_PENDINGXFERS data) {
    invoker_scope invoker(*this);
    if (!invoker) return seq_error();
    std::int32_t count = invoker->wait_image(-1);
    if (count <= 0) {
        scan_end_seen.store(true);
        // The transfer that reports the scan's error is still pending.
        count = error_transfer_due.load() ? 1 : 0;
    }
    data->Count = static_cast<TW_UINT16>(count > 0x7FFF ? 0x7FFF : count);
    return Result::success();
}

Result veyra_ds::pendingXfersEnd(pTW_PENDINGXFERS data) {
    ds_log_info("pendingXfersEnd ...");
    error_transfer_due.store(false);
    std::uint32_t offset = 0;
    if (sane::IScanImg* image = take_current_image(&offset)) image->release();
    {
        invoker_scope invoker(*this);
        if (invoker) invoker->discard_first_image();
    }
    Result result = pendingXfersGet(data);
    if (!result.succeeded()) return result;
    // The application asked for this many images: the last sheet of a both-sides count that
    // gives one more is scanned to its end, and its last image is not sent.
    const std::int32_t asked = xfer_count.load();
    if (asked > 0 && data->Count > 0 && images_ended.load() + 1 >= asked) {
        invoker_scope invoker(*this);
        while (invoker) {
            const std::int32_t count = invoker->wait_image(-1);
            if (count == 0) scan_end_seen.store(true);
            if (count <= 0 || !invoker->discard_first_image()) break;
        }
        data->Count = 0;
    }
    if (data->Count == 0) {
        scanning.store(false);
        // A scan that ended in an error reports it as one more transfer, which then fails.
        if (pending_error.exchange(0) != 0) {
            data->Count = 1;
            error_transfer_due.store(true);
        } else if (!show_ui.load())
            push_message(MSG_CLOSEDSREQ, k_close_delay_ms, "pendingXfer");
    }
    images_ended.fetch_add(1);
    return Result::success();
}

Result veyra_ds::pendingXfersReset(pTW_PENDINGXFERS data) {
    error_transfer_due.store(false);
    std::uint32_t offset = 0;
    if (sane::IScanImg* image = take_current_image(&offset)) image->release();
    invoker_scope invoker(*this);
    if (invoker) {
        invoker->stop();
        while (true) {
            std::int32_t count = invoker->wait_image(-1);
            if (count == 0) scan_end_seen.store(true);
            if (count <= 0) break;
            if (!invoker->discard_first_image()) break;  // a queue that does not shrink
        }
    }
    data->Count = 0;
    return Result::success();
}

Result veyra_ds::pendingXfersStopFeeder(pTW_PENDINGXFERS) {
    invoker_scope invoker(*this);
    if (invoker) invoker->stop();
    return Result::success();
}

Result veyra_ds::customDataGet(pTW_CUSTOMDSDATA data) {
    invoker_scope invoker(*this);
    if (!invoker) return seq_error();
    std::uint32_t length = 0;
    if (invoker->get_config(nullptr, &length) != k_buffer_too_small || length == 0)
        return Result::success();
    MemoryOps& memory = ds_memory();
    TW_HANDLE handle = memory.allocate(length);
    if (!handle) throw std::bad_alloc();
    data->InfoLength = length;
    if (data->hData) memory.free(data->hData);
    data->hData = handle;
    if (auto* bytes = static_cast<char*>(memory.lock(handle))) {
        std::uint32_t capacity = length;
        invoker->get_config(bytes, &capacity);
        memory.unlock(handle);
    }
    return Result::success();
}

Result veyra_ds::customDataSet(pTW_CUSTOMDSDATA data) {
    invoker_scope invoker(*this);
    if (!invoker) return seq_error();
    if (!data->hData) return Result::failure(ConditionCode::BadValue);
    MemoryOps& memory = ds_memory();
    // Read no further than the handle holds, whatever InfoLength claims.
    std::size_t length = data->InfoLength;
    if (std::optional<std::size_t> size = memory.size(data->hData); size && *size < length)
        length = *size;
    const auto* bytes = static_cast<const char*>(memory.lock(data->hData));
    if (!bytes) return Result::failure(ConditionCode::BadValue);
    invoker->apply_config(bytes, static_cast<std::uint32_t>(length));
    ds_log_info("veyra_ds::customDataSet = %d", static_cast<int>(strnlen(bytes, length)));
    memory.unlock(data->hData);
    return Result::success();
}

Result veyra_ds::deviceEventGet(pTW_DEVICEEVENT data) {
    invoker_scope invoker(*this);
    std::int32_t error = invoker ? invoker->last_error() : 0;
    if (error == 0) return seq_error();
    TW_DEVICEEVENT event{};
    event.Event = device_event_of(error);
    std::strncpy(event.DeviceName, "VEYRA", sizeof event.DeviceName - 1);
    *data = event;
    return Result::success();
}

void veyra_ds::set_current_image(sane::IScanImg* image, std::uint32_t offset) {
    if (image) image->add_ref();
    sane::IScanImg* previous;
    {
        std::lock_guard<std::mutex> lock(mutex);
        previous = current_image_;
        current_image_ = image;
        bytes_sent.store(image ? offset : 0);
    }
    if (previous) previous->release();
}

sane::IScanImg* veyra_ds::take_current_image(std::uint32_t* offset) {
    std::lock_guard<std::mutex> lock(mutex);
    sane::IScanImg* image = current_image_;
    current_image_ = nullptr;
    *offset = bytes_sent.exchange(0);
    return image;
}

}  // namespace qarn::twain
