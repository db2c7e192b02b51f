// Scanner events and the application's notifications: the scanner's events start and stop
// scans and queue MSG_XFERREADY, MSG_CLOSEDSREQ and MSG_CLOSEDSOK; each queued notification
// reaches the application either through the manager (DAT_NULL, from a short notify thread) or
// as the answer to its MSG_PROCESSEVENT, never both.
#include <qarn_winmsg/winmsg.h>

#include <chrono>
#include <thread>

#include "entry.h"
#include "loader.h"
#include "names.h"
#include "source.h"
#include "triple_log.h"

namespace qarn::twain {

namespace {

// Events of the access layer (its progress and settings dialogs, the scan's start and end).
enum scanner_event_code : std::int32_t {
    event_idle = 0,
    event_scan_finished = 12,
    event_ui_stop = 0x1000,
    event_ui_closed = 0x1001,
    event_ui_scan = 0x1002,
    event_ui_ok = 0x1003,
    event_ui_cancel = 0x1005,
};

// How long a notify thread sleeps before it takes from the queue. In that time the application's
// own MSG_PROCESSEVENT can take the entry first; the thread then finds the queue empty and sends
// nothing.
constexpr int k_notify_delay_ms = 150;

// Code-0 events since the last logged one, counted for every instance.
std::atomic<int> g_idle_events{0};

// For telling threads apart in the log only: the hash is cut to the width of unsigned, so two
// threads could share a tag.
unsigned thread_tag() {
    return static_cast<unsigned>(std::hash<std::thread::id>()(std::this_thread::get_id()));
}

bool is_close_message(TW_UINT16 message) {
    return message == MSG_CLOSEDSREQ || message == MSG_CLOSEDSOK;
}

}  // namespace

void veyra_ds::open_scanner_events() { events_open_.store(true); }

// Shuts the gate first, then polls until the handlers already past it have returned. Calling this
// from inside a scanner event would never end, as that event's own count keeps events_in_flight_
// above 0.
void veyra_ds::stop_scanner_events() {
    events_open_.store(false);
    while (events_in_flight_.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void veyra_ds::scanner_event(std::int32_t code) {
    // Counted before the gate is read: an event that still finds it open is then one that
    // stop_scanner_events waits for. With the two steps swapped, an event could pass the gate
    // uncounted and run on after the stop returned.
    events_in_flight_.fetch_add(1);
    if (events_open_.load()) handle_scanner_event(code);
    events_in_flight_.fetch_sub(1);
}

void veyra_ds::handle_scanner_event(std::int32_t code) {
    if (code == event_idle) {
        // Idle events are only counted, to keep them out of the log. Three of them followed by
        // 0x1002 give one line with "0x0 +3", and the exchange below starts the count again at 0.
        g_idle_events.fetch_add(1);
        return;
    }
    int idle = g_idle_events.exchange(0);
    if (idle == 0)
        ds_log("[%x]handle_scanner_event(0x%x)", thread_tag(), static_cast<unsigned>(code));
    else
        ds_log("[%x]handle_scanner_event(0x0 +%d) ds::eventProcess(0x%x)", thread_tag(), idle,
               static_cast<unsigned>(code));

    // The reference taken here is given back by the release after the switch, so a case must leave
    // with break, not return.
    sane::ISaneInvoker* invoker = invoker_ref();
    switch (code) {
        case event_scan_finished:
        case event_ui_closed:
            // The error is kept in pending_error and no notification is queued for these two
            // events; without an invoker it is 0.
            pending_error.store(invoker ? invoker->last_error() : 0);
            if (scanning.load())
                ds_log(
                    "Notify CloseDs already triggerred, ignore Msg::CloseDsReq for callback event "
                    "0x%x",
                    static_cast<unsigned>(code));
            break;
        case event_ui_stop:
            if (invoker) invoker->stop();
            break;
        case event_ui_scan:
            if (invoker) start_scan_with_progress(invoker);
            break;
        case event_ui_ok:
        case event_ui_cancel:
            // Once images_ended is set during a scan, the dialog's OK or Cancel queues nothing.
            // push_message clears that mark with each MSG_XFERREADY.
            if (scanning.load() && images_ended.load() != 0) break;
            // One close request is enough: if OK has queued MSG_CLOSEDSOK, a Cancel after it is
            // logged and dropped.
            if (close_queued.load()) {
                ds_log(
                    "Notify CloseDs already triggerred, ignore Msg::CloseDsReq for callback event "
                    "0x%x",
                    static_cast<unsigned>(code));
                break;
            }
            push_message(code == event_ui_ok ? MSG_CLOSEDSOK : MSG_CLOSEDSREQ, k_notify_delay_ms,
                         "scanner_event");
            break;
        default:
            break;
    }
    release(invoker);
}

bool veyra_ds::start_scan_with_progress(sane::ISaneInvoker* invoker) {
    invoker->ui_show_progress(nullptr, true);
    // Set before start, so that an event handled while start is still running already sees a scan;
    // taken back below if start fails.
    scanning.store(true);
    std::int32_t error = invoker->start();
    if (error != 0) {
        ds_log("[%x - %s]Fatal: start scanning from setting UI failed with error %d", thread_tag(),
               state_name(state()).c_str(), error);
        scanning.store(false);
        if (close_queued.load())
            ds_log(
                "Notify CloseDs already triggerred, ignore Msg::CloseDsReq for start scan failed "
                "(%d)",
                error);
        return false;
    }
    ds_log("Start scanning from UI callback SANE_EVENT_UI_SCAN_COMMAND.");
    // Queued only after start has returned 0, so a failed start never announces a transfer.
    push_message(MSG_XFERREADY, k_notify_delay_ms, "scanner_event");
    return true;
}

void veyra_ds::push_message(TW_UINT16 message, int delay_ms, const char* origin) {
    if (message == MSG_XFERREADY) images_ended.store(0);
    if (is_close_message(message)) {
        close_queued.store(true);
        std::int32_t ui_only = 2;
        // Moves ui_mode_ from 2 to 3 in one step and leaves it alone at any other value.
        ui_mode_.compare_exchange_strong(ui_only, 3);
    }
    ds_log("push_message(%s) from '%s' ...", msg_name(message).c_str(), origin ? origin : "");
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        // The entry carries the serial of the enable it was queued under, which pop_notification
        // compares with the current one.
        queue_.push_back(_ev_proc_data{message, enable_serial_.load()});
    }
    // Set after the entry is in the queue, so that a waiter it wakes can find it.
    queue_event_.set();

    // Wake the application's message loop, so that it asks MSG_PROCESSEVENT.
    auto window = static_cast<winmsg::window_handle>(parent_window.load());
    if (window && winmsg::is_window(window))
        winmsg::post_message(window, winmsg::kNullMessage, 0, 0);
    else if (std::uint64_t thread = enable_thread_id.load())
        winmsg::post_thread_message(thread, winmsg::kNullMessage, 0, 0);

    // A closing source starts no thread: the close waits for the ones already running.
    if (!running.load()) return;
    int started = threads.start_thread(&veyra_ds::thread_notify, delay_ms);
    // Without a thread the entry stays queued, and a later MSG_PROCESSEVENT can still take it.
    if (started != 0) ds_log("push_message: no notify thread: %d", started);
}

void veyra_ds::thread_notify(veyra_ds* self, int delay_ms) {
    ds_log("thread_notify(%p) running ...",
           reinterpret_cast<void*>(static_cast<intptr_t>(delay_ms)));
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    // Takes the front entry, which need not be the one this thread was started for. The null event
    // sends it through notifyApp.
    self->pop_notification(false, nullptr);
    ds_log("thread_notify exited");
}

std::size_t veyra_ds::queued_notifications() const {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    return queue_.size();
}

Result veyra_ds::pop_notification(bool wait, pTW_EVENT event) {
    if (wait && queued_notifications() == 0) {
        queue_event_.wait();
        queue_event_.reset();
    }
    _ev_proc_data head{};
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        // Checked again under the lock, because another caller may have emptied the queue since
        // the count or the wake-up. Removing the entry under the same lock gives it to one taker
        // only.
        if (queue_.empty()) return Result(ReturnCode::NotDsEvent, ConditionCode::Success);
        head = queue_.front();
        queue_.pop_front();
    }
    if (!running.load()) return Result::success();  // closing: dropped
    // The application disabled the source after this was queued (a close request it answered
    // before the notify thread's delay ran out): it belongs to an enable that has ended, and
    // sent now it would land in the next one.
    if (head.enable != enable_serial_.load()) {
        ds_log("%s of an ended enable dropped.", msg_name(head.message).c_str());
        return Result(ReturnCode::NotDsEvent, ConditionCode::Success);
    }

    Result result(ReturnCode::NotDsEvent, ConditionCode::Success);
    if (event) {
        event->TWMessage = head.message;
        result = Result(ReturnCode::DsEvent, ConditionCode::Success);
        ds_log("Return DsEvent.%s in ProcessEvent.", msg_name(head.message).c_str());
        // Here the answer itself carries the message, so the state moves here. With
        // process_event_only set, the flow goes on to notifyApp, which makes the state change.
        if (!process_event_only.load()) {
            if (head.message == MSG_XFERREADY) set_state(6);
            if (is_close_message(head.message)) set_state(5);
            return result;
        }
    }
    if (head.message == MSG_CLOSEDSOK) ds_log("notifyCloseOk() ...");
    if (head.message == MSG_CLOSEDSREQ) ds_log("notifyCloseCancel() ...");
    if (head.message == MSG_XFERREADY) ds_log("notifyXferReady() ...");
    if (head.message == MSG_XFERREADY || is_close_message(head.message)) notifyApp(head.message);
    return result;
}

TW_UINT16 veyra_ds::notifyApp(TW_UINT16 message) {
    TW_UINT16 now = state();
    triple_log_hook(DG_CONTROL, DAT_NULL, message, nullptr, now, nullptr, "notifyApp");
    if (message == MSG_XFERREADY) {
        // A transfer is announced only from state 5, a close from 5 to 7; otherwise nothing is
        // sent. The state moves before the entry call, so an application that calls back during it
        // meets the new state.
        if (now != 5) return 1;
        set_state(6);
    } else if (is_close_message(message)) {
        if (now < 5 || now > 7) return 1;
        set_state(5);
    }
    DSMENTRYPROC entry = dsm_entry();
    if (!entry) return TWRC_FAILURE;
    TW_IDENTITY source = source_identity();
    TW_IDENTITY app = app_identity();
    return entry(&source, &app, DG_CONTROL, DAT_NULL, message, nullptr);
}

Result veyra_ds::eventProcessEvent(pTW_EVENT data) {
    // Cleared first, so that every return without a message leaves MSG_NULL.
    data->TWMessage = MSG_NULL;
    auto parent = static_cast<winmsg::window_handle>(parent_window.load());
    bool parent_is_window = parent && winmsg::is_window(parent);
    if (!same_thread.load() && parent_is_window && data->pEvent) {
        const auto* message = static_cast<const winmsg::message*>(data->pEvent);
        if (message->window != parent)
            return Result(ReturnCode::NotDsEvent, ConditionCode::Success);
    }
    // Decides the route: with a null event, pop_notification sends the message through notifyApp
    // and this call answers NotDsEvent.
    bool to_event = (!notify_enabled && !same_thread.load()) || process_event_only.load();

    std::uint32_t pending = last_hit_message.load();
    // The exchange comes last because it claims the message: it runs only when the other
    // conditions hold, and of two concurrent calls just one gets the value. The queue is left
    // untouched.
    if (!no_last_hit.load() && pending != 0 && state() == 6 && !show_ui.load() &&
        winmsg::current_thread_id() == enable_thread_id.load() &&
        last_hit_message.compare_exchange_strong(pending, 0)) {
        data->TWMessage = static_cast<TW_UINT16>(pending);
        ds_log("Return '%s' as last hit in ProcessEvent!\r\n",
               msg_name(static_cast<TW_UINT16>(pending)).c_str());
        return Result(ReturnCode::DsEvent, ConditionCode::Success);
    }
    // With same_thread set, an empty queue is answered at once; otherwise the call first waits on
    // queue_event_.
    return pop_notification(!same_thread.load(), to_event ? data : nullptr);
}

}  // namespace qarn::twain
