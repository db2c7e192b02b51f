// veyra_ds: the source object of one application. It holds the application's TWAIN state (3 to
// 7) and the settings the source keeps for it, and routes each triplet by data group, data
// argument type and message to one operation, refusing it with a condition code when the state
// does not allow it (the routing table is in source_routes.cpp).
//
// Threads: triplets arrive on the application's threads (its GUI thread and its image thread),
// scanner events on the access layer's threads, and the source runs threads of its own. Fields
// that several threads touch are atomics, or guarded by `mutex`; the mutex is only ever held for
// a read or a write, never across a wait, a call into the scanner or a message pump (any of
// which may enter DS_Entry again).
#ifndef QARN_TWAINDS_SOURCE_H
#define QARN_TWAINDS_SOURCE_H

#include <QarnSaneInvoker.h>
#include <qarn_twain/kit.h>
#include <qarn_twain/twain.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "cap_registry.h"
#include "class_thread.h"
#include "event.h"

namespace qarn::twain {

// The flow record kept when debug.cfg "flow" is 1.
struct flow_record {
    std::uint32_t images = 0;
    std::uint32_t bytes = 0;
    // The header of the image a memory transfer began (lines 0: none to report).
    SANE_Parameters header{};
};

class veyra_ds {
public:
    veyra_ds();
    virtual ~veyra_ds();
    veyra_ds(const veyra_ds&) = delete;
    veyra_ds& operator=(const veyra_ds&) = delete;

    // One triplet of this instance's application (origin already checked non-null).
    Result call(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

    // One event of the opened scanner, on the access layer's thread that raised it.
    virtual void handle_scanner_event(std::int32_t code);

    // Moves a failed transfer back to state 5: TWRC_CANCEL for the user-cancelled status (257),
    // else `rc` with the failure's condition code (failure_condition).
    Result set_state_enabled_on_error(std::int32_t error, const char* operation, ReturnCode rc);

    TW_UINT16 state() const { return state_.load(); }
    void set_state(TW_UINT16 state) { state_.store(state); }
    std::int32_t ui_mode() const { return ui_mode_.load(); }
    void set_ui_mode(std::int32_t mode) { ui_mode_.store(mode); }
    TW_UINT32 app_id() const;
    TW_IDENTITY app_identity() const;
    TW_IDENTITY source_identity() const;
    Status last_status() const;
    // A failure's words beyond its condition, kept for DAT_STATUSUTF8 and logged; the words of
    // `condition`, empty when the source has none.
    void note_failure_words(ConditionCode condition, const std::string& words);
    std::string failure_words_of(TW_UINT16 condition) const;
    void set_last_status(Status status);

    // The opened scanner with a reference of the caller's own (null when none); `release`
    // gives it back.
    sane::ISaneInvoker* invoker_ref() const;
    static void release(sane::ISaneInvoker* invoker);

    // ---- Fields the later operations share (see the table of the source's settings) ----
    mutable std::mutex mutex;  // guards the non-atomic fields below
    std::atomic<bool> disable_whenever{false};
    std::string file_xfer_name;
    // The words of the last failure that says more than its condition (a file the source could
    // not write, and why), answered by DAT_STATUSUTF8 for that condition.
    std::string failure_words;
    TW_UINT16 failure_words_condition = 0;
    std::atomic<std::int32_t> file_xfer_format{0};
    std::atomic<TW_UINT16> xfer_mech{TWSX_NATIVE};
    std::atomic<bool> auto_feed{true};
    std::atomic<bool> auto_scan{true};
    std::atomic<std::int32_t> non_color_pixel_type{0};
    std::atomic<bool> indicators{true};
    std::atomic<std::int32_t> jpeg_quality{80};
    std::atomic<TW_UINT16> compression{TWCP_NONE};
    std::unique_ptr<flow_record> flow;
    std::atomic<std::int32_t> resolution{200};
    std::atomic<bool> no_bitdepth{false};
    std::atomic<std::int32_t> xfer_count{-1};
    std::atomic<std::int32_t> pending_error{0};
    // An end of transfer reported the scan's error as one more transfer, not yet made.
    std::atomic<bool> error_transfer_due{false};
    std::string img_copy_path;
    std::atomic<std::int32_t> images_ended{0};
    ds_event ui_event{true};
    std::atomic<void*> parent_window{nullptr};
    std::atomic<std::uint64_t> enable_thread_id{0};
    std::atomic<std::uint32_t> last_hit_message{0};
    std::atomic<bool> show_ui{false}, modal_ui{false}, with_scan_button{false};
    std::atomic<bool> scanning{false};
    std::atomic<bool> same_thread{false};
    const bool notify_enabled;
    std::atomic<bool> close_queued{false};
    std::atomic<bool> no_last_hit{false};
    std::atomic<bool> scan_end_seen{false};
    std::atomic<bool> running{true};
    std::atomic<bool> process_event_only{false};
    class_thread<veyra_ds> threads{this};
    std::atomic<bool> notify_loop_active{false};
    std::atomic<std::int32_t> xferf_err{0};
    std::atomic<bool> both_camera_sides{false};
    std::atomic<std::uint32_t> double_check_mode{0};
    std::atomic<std::uint32_t> bytes_sent{0};
    std::atomic<bool> feeder_enabled{true};        // CAP_FEEDERENABLED, the source's own flag
    std::atomic<std::int32_t> supported_size{-1};  // last TWSS chosen; -1 until first asked
    std::atomic<bool> auto_size{false};            // ICAP_AUTOSIZE on: sizes only remembered
    // The capability handlers and query-support masks, filled by init_caps at each open.
    cap_registry caps;

protected:
    // ---- Operations; the routing has checked the state and (where it says so) the data ----
    virtual Result identityOpenDs(pTW_IDENTITY origin);
    virtual Result identityCloseDs();
    // Registers the capabilities at open.
    virtual void init_caps();
    // The user-interface thread, started at open; it ends when `running` is cleared.
    virtual void ui_thread_main();

    virtual Result capabilityGet(TW_UINT16 msg, pTW_CAPABILITY data);  // GET, GETCURRENT, ...
    virtual Result capabilityQuerySupport(pTW_CAPABILITY data);
    virtual Result capabilitySet(pTW_CAPABILITY data);
    virtual Result capabilityReset(pTW_CAPABILITY data);
    virtual Result capabilityResetAll(pTW_CAPABILITY data);
    virtual Result customDataGet(pTW_CUSTOMDSDATA data);
    virtual Result customDataSet(pTW_CUSTOMDSDATA data);
    virtual Result deviceEventGet(pTW_DEVICEEVENT data);
    virtual Result eventProcessEvent(pTW_EVENT data);
    virtual Result pendingXfersGet(pTW_PENDINGXFERS data);
    virtual Result pendingXfersEnd(pTW_PENDINGXFERS data);
    virtual Result pendingXfersReset(pTW_PENDINGXFERS data);
    virtual Result pendingXfersStopFeeder(pTW_PENDINGXFERS data);
    virtual Result setupMemXferGet(pTW_SETUPMEMXFER data);
    virtual Result setupFileXferGet(TW_UINT16 msg, pTW_SETUPFILEXFER data);  // GET, GETDEFAULT
    virtual Result setupFileXferSet(pTW_SETUPFILEXFER data);
    virtual Result setupFileXferReset(pTW_SETUPFILEXFER data);
    virtual Result userInterfaceDisable(pTW_USERINTERFACE data);
    virtual Result userInterfaceEnable(pTW_USERINTERFACE data);
    virtual Result userInterfaceEnableUiOnly(pTW_USERINTERFACE data);
    virtual Result imageInfoGet(pTW_IMAGEINFO data);
    virtual Result imageLayoutGet(TW_UINT16 msg, pTW_IMAGELAYOUT data);  // GET, GETDEFAULT
    virtual Result imageLayoutSet(pTW_IMAGELAYOUT data);
    virtual Result imageLayoutReset(pTW_IMAGELAYOUT data);
    virtual Result extImageInfoGet(pTW_EXTIMAGEINFO data);
    virtual Result imageNativeXferGet(TW_HANDLE* data);
    virtual Result imageMemXferGet(pTW_IMAGEMEMXFER data);
    virtual Result imageFileXferGet();

    // The opened scanner; replaced and released by the open and the close.
    void set_invoker(sane::ISaneInvoker* invoker);

public:
    // ---- Enable, events, notifications and transfers ----
    // One queued notification, and the enable it belongs to.
    struct _ev_proc_data {
        TW_UINT16 message;
        std::uint32_t enable;
    };

    // The scanner's event callback enters here: events reach handle_scanner_event only while
    // the gate is open, and stop_scanner_events closes it, waiting for the calls in flight.
    void scanner_event(std::int32_t code);
    void open_scanner_events();
    void stop_scanner_events();

    // Queues a notification, sent to the application through the manager after delay_ms
    // unless MSG_PROCESSEVENT takes it first.
    void push_message(TW_UINT16 message, int delay_ms, const char* origin);
    // Sends one notification through the manager's DSM_Entry; 1 when the state forbids it.
    TW_UINT16 notifyApp(TW_UINT16 message);
    // Notifications waiting in the queue.
    std::size_t queued_notifications() const;

    // The image a memory transfer has begun and not finished (a reference of its own).
    void set_current_image(sane::IScanImg* image, std::uint32_t offset);
    sane::IScanImg* take_current_image(std::uint32_t* offset);

    // Capability values the transfers read; the capability registry sets them.
    void set_xfer_mech(TW_UINT16 mech) { xfer_mech.store(mech); }
    void set_compression(TW_UINT16 code) { compression.store(code); }
    void set_indicators(bool on) { indicators.store(on); }
    void set_jpeg_quality(std::int32_t quality) { jpeg_quality.store(quality); }
    void set_xfer_count(std::int32_t count) { xfer_count.store(count); }
    void set_file_xfer_format(std::int32_t format) { file_xfer_format.store(format); }

protected:
    // The settings dialog's scan command: the progress display, then the scanner's start; true
    // when the scan started (MSG_XFERREADY is queued).
    bool start_scan_with_progress(sane::ISaneInvoker* invoker);
    // An enable with ShowUI for which the scanner had no settings dialog to show.
    void settings_dialog_missing(sane::ISaneInvoker* invoker, bool with_scan);
    void read_parent_window_flags(pTW_USERINTERFACE ui, bool ui_only, bool log);
    Result enable_ui_checked(pTW_USERINTERFACE ui, bool ui_only);
    Result pop_notification(bool wait, pTW_EVENT event);
    static void thread_notify(veyra_ds* self, int delay_ms);
    // The native block of an image: the BMP file image without its 14-byte file header.
    Result copy_native_block(sane::IScanImg* image, TW_HANDLE* data);
    // The copy of an image into img_copy_path ("%d-%03d<tag>.bmp"), when that folder is set.
    void save_image_copy(sane::IScanImg* image, char tag);
    // A file transfer's two halves: the image into the .src file (the image released), then
    // the .src file into place, converted when the format is not BMP. `failed` counts the
    // failed moves.
    Result xfer_to_src(sane::ISaneInvoker* invoker, sane::IScanImg* image, const std::string& name,
                       const std::string& src, int* failed);
    Result finish_file(sane::ISaneInvoker* invoker, const std::string& name, const std::string& src,
                       int* failed);

private:
    mutable std::mutex queue_mutex_;
    std::deque<_ev_proc_data> queue_;
    ds_event queue_event_{false};
    // Counts the disables: a notification queued before the last one is never sent.
    std::atomic<std::uint32_t> enable_serial_{0};
    std::atomic<bool> events_open_{false};
    std::atomic<int> events_in_flight_{0};
    sane::IScanImg* current_image_ = nullptr;  // guarded by `mutex`; its offset is bytes_sent

private:
    struct route;
    friend struct route_table;
    Result route_triplet(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                         TW_MEMREF data);
    Result dispatch(const route& r, pTW_IDENTITY origin, TW_UINT16 msg, TW_MEMREF data);
    Result open_ds(pTW_IDENTITY origin, TW_MEMREF data);
    Result close_ds();
    void automatic_disable();
    // The transfer group as DAT_XFERGROUP/MSG_GET answers it (image when that is refused).
    TW_UINT32 transfer_group();
    static void run_ui_thread(veyra_ds* self, int);

    std::atomic<TW_UINT16> state_{3};
    std::atomic<std::int32_t> ui_mode_{0};
    TW_IDENTITY source_identity_{};
    TW_IDENTITY app_identity_{};
    Status last_status_{ConditionCode::Bummer};
    sane::ISaneInvoker* invoker_ = nullptr;
};

}  // namespace qarn::twain

#endif
