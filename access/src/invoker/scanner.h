// One opened scanner behind ISaneInvoker: the SANE handle of the device, the queue of finished
// images, the state of the current scan, the links to the settings user interface and the
// callback through which the data source hears of the scan.
//
// Threads: the data source's threads call the interface; driver events arrive on the driver's
// image thread and find the object through the process-wide list of opened scanners, whose
// mutex is held for the whole event; the start, scan-done and restart threads belong to the
// object; every UI event gets a short worker thread, which destruction waits for.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "QarnSaneInvoker.h"
#include "dialogs/fallback_dialogs.h"
#include "invoker/safe_queue.h"
#include "invoker/scanner_options.h"
#include "qarnbase/refer.h"

namespace qarn::sane {

namespace gb {
class scanner_cfg;
}

// Driver status codes of the scan's end that the scanner names.
enum : std::int32_t {
    status_user_canceled = 257,
    status_check_image_count = 0xDE27,
    status_device_not_found = 0xDE00,
    status_no_paper = 0xDE07,
    status_double_feed = 0xDE09,
    status_paper_jam = 0xDE0A,
};

// A scan that stopped on one of these after an abnormal image: the only ends that the user's
// answer about that image (keep or discard) may change.
inline bool abnormal_end(std::int32_t status) {
    return status == status_double_feed || status == status_paper_jam;
}

// The driver code behind a middleware answer given on the calling thread (0 stays 0), and the
// driver's description of a code.
std::int32_t driver_code_of(int answer);
std::string status_description(std::int32_t code);

// The roller warning is due: the count has reached 99 % of a known roller life.
bool roller_warning_due(std::int32_t count, std::int32_t life);

class scanner : public ISaneInvoker, public virtual qarn::base::refer {
public:
    // Constructs and opens the device (device_id: USB vendor id << 16 | product id); the result
    // of opening is last_error(). Never fails itself.
    explicit scanner(std::uint32_t device_id);

    std::int32_t add_ref() override { return refer::add_ref(); }
    std::int32_t release() override { return refer::release(); }

    // Scanning and images (scanner_scan.cpp).
    std::int32_t start() override;
    std::int32_t stop() override;
    std::int32_t get_event() override;
    void set_event_callback(invoker_event_callback callback, void* user_data) override;
    bool has_image(std::int32_t wait_ms) override { return wait_image(wait_ms) > 0; }
    std::int32_t wait_image(std::int32_t wait_ms) override;
    IScanImg* take_first_image(std::int32_t mechanism) override;
    std::int32_t get_first_image_header(SANE_Parameters* parameters, std::uint32_t* bytes,
                                        std::int32_t* dpi) override;
    bool discard_first_image() override;
    bool is_online() override;
    bool is_paper_on() override;
    std::int32_t last_error() override { return last_error_; }
    std::int32_t get_error_message(wchar_t* buffer, std::int32_t* length, bool title) override;
    std::int32_t image_transferred(IScanImg* image) override;

    // Options: the scanner's option side does the work.
    bool get_option_info(std::int32_t id, std::int32_t* type, std::int32_t* flags,
                         std::int32_t* size) override {
        return options_.get_option_info(id, type, flags, size);
    }
    bool get_log(std::int32_t log_id, std::string* buffer) override {
        return options_.get_log(log_id, buffer);
    }
    bool get_value(std::int32_t id, value_callback callback, void* user_data) override {
        return options_.get_value(id, callback, user_data);
    }
    std::int32_t set_value(std::int32_t id, void* value) override {
        return options_.set_value(id, value);
    }
    std::int32_t convert_image(image_conversion_record* record) override {
        return options_.convert_image(record);
    }
    std::int32_t free_converted_image(void* data, std::uint32_t length) override {
        return options_.free_converted_image(data, length);
    }
    std::int32_t enum_fixed_ids(fixed_id_callback callback, void* user_data) override {
        return options_.enum_fixed_ids(callback, user_data);
    }

#define QARN_SCANNER_GETTER(name, position) \
    std::int32_t get_option_id_##name() override { return options_.getter(position); }
    QARN_SCANNER_GETTER(color_correction, 23)
    QARN_SCANNER_GETTER(unused_24, 24)
    QARN_SCANNER_GETTER(is_multiout, 25)
    QARN_SCANNER_GETTER(multiout_type, 26)
    QARN_SCANNER_GETTER(mode, 27)
    QARN_SCANNER_GETTER(filter, 28)
    QARN_SCANNER_GETTER(is_rid_multiout_red, 29)
    QARN_SCANNER_GETTER(is_rid_answer_sheet_red, 30)
    QARN_SCANNER_GETTER(is_erase_bkg, 31)
    QARN_SCANNER_GETTER(bkg_color_range, 32)
    QARN_SCANNER_GETTER(sharpen, 33)
    QARN_SCANNER_GETTER(is_rid_morr, 34)
    QARN_SCANNER_GETTER(is_rid_grid, 35)
    QARN_SCANNER_GETTER(is_err_extension, 36)
    QARN_SCANNER_GETTER(is_noise_optimize, 37)
    QARN_SCANNER_GETTER(noise_size, 38)
    QARN_SCANNER_GETTER(paper, 39)
    QARN_SCANNER_GETTER(is_custom_area, 40)
    QARN_SCANNER_GETTER(tl_x, 41)
    QARN_SCANNER_GETTER(br_x, 42)
    QARN_SCANNER_GETTER(tl_y, 43)
    QARN_SCANNER_GETTER(br_y, 44)
    QARN_SCANNER_GETTER(is_size_check, 45)
    QARN_SCANNER_GETTER(page, 46)
    QARN_SCANNER_GETTER(blank_sensitivity, 47)
    QARN_SCANNER_GETTER(resolution, 48)
    QARN_SCANNER_GETTER(image_quality, 49)
    QARN_SCANNER_GETTER(is_exchange, 50)
    QARN_SCANNER_GETTER(is_split, 51)
    QARN_SCANNER_GETTER(is_anti_skew, 52)
    QARN_SCANNER_GETTER(is_custom_gamma, 53)
    QARN_SCANNER_GETTER(brightness, 54)
    QARN_SCANNER_GETTER(contrast, 55)
    QARN_SCANNER_GETTER(gamma, 56)
    QARN_SCANNER_GETTER(is_erase_black_frame, 57)
    QARN_SCANNER_GETTER(is_dark_sample, 58)
    QARN_SCANNER_GETTER(text_threshold, 59)
    QARN_SCANNER_GETTER(anti_noise_level, 60)
    QARN_SCANNER_GETTER(margin, 61)
    QARN_SCANNER_GETTER(bkg_fill_mode, 62)
    QARN_SCANNER_GETTER(is_anti_permeate, 63)
    QARN_SCANNER_GETTER(permeate_level, 64)
    QARN_SCANNER_GETTER(is_rid_hole, 65)
    QARN_SCANNER_GETTER(search_hole_range, 66)
    QARN_SCANNER_GETTER(is_fill_color, 67)
    QARN_SCANNER_GETTER(is_ultrosonic, 68)
    QARN_SCANNER_GETTER(is_staple, 69)
    QARN_SCANNER_GETTER(scan_mode, 70)
    QARN_SCANNER_GETTER(scan_count, 71)
    QARN_SCANNER_GETTER(direction, 72)
    QARN_SCANNER_GETTER(is_rotate_bkg_180, 73)
    QARN_SCANNER_GETTER(is_check_dog_ear, 74)
    QARN_SCANNER_GETTER(dog_ear_size, 75)
    QARN_SCANNER_GETTER(is_check_askew, 76)
    QARN_SCANNER_GETTER(askew_range, 77)
    QARN_SCANNER_GETTER(threshold, 78)
    QARN_SCANNER_GETTER(is_photo_mode, 79)
    QARN_SCANNER_GETTER(double_feed, 80)
    QARN_SCANNER_GETTER(is_wait_scan, 81)
    QARN_SCANNER_GETTER(feed_strength, 82)
    QARN_SCANNER_GETTER(time_to_sleep, 83)
    QARN_SCANNER_GETTER(is_auto_strength, 84)
    QARN_SCANNER_GETTER(feed_strength_value, 85)
    QARN_SCANNER_GETTER(reverse_bw, 86)
    QARN_SCANNER_GETTER(negative, 87)
    QARN_SCANNER_GETTER(is_rid_hole_l, 88)
    QARN_SCANNER_GETTER(search_hole_range_l, 89)
    QARN_SCANNER_GETTER(is_rid_hole_r, 90)
    QARN_SCANNER_GETTER(search_hole_range_r, 91)
    QARN_SCANNER_GETTER(is_rid_hole_t, 92)
    QARN_SCANNER_GETTER(search_hole_range_t, 93)
    QARN_SCANNER_GETTER(is_rid_hole_b, 94)
    QARN_SCANNER_GETTER(search_hole_range_b, 95)
    QARN_SCANNER_GETTER(fold_type, 96)
    QARN_SCANNER_GETTER(discardblank, 97)
    QARN_SCANNER_GETTER(is_lens_dirty, 98)
    QARN_SCANNER_GETTER(maxsize_collect_height, 99)
    QARN_SCANNER_GETTER(blank_edge_width, 100)
    QARN_SCANNER_GETTER(source, 101)
    QARN_SCANNER_GETTER(shadow_correction, 102)
    QARN_SCANNER_GETTER(auto_contrast, 103)
    QARN_SCANNER_GETTER(auto_threshold, 104)
    QARN_SCANNER_GETTER(remove_line, 105)
    QARN_SCANNER_GETTER(background_fill_color, 106)
    QARN_SCANNER_GETTER(background_fill_red, 107)
    QARN_SCANNER_GETTER(background_fill_green, 108)
    QARN_SCANNER_GETTER(background_fill_blue, 109)
    QARN_SCANNER_GETTER(ex_multiout_type, 110)
    QARN_SCANNER_GETTER(ex_color_mode, 111)
    QARN_SCANNER_GETTER(ex_color_mode_list, 112)
    QARN_SCANNER_GETTER(ex_sharpen, 113)
    QARN_SCANNER_GETTER(ex_paper, 114)
    QARN_SCANNER_GETTER(ex_paper_landscape, 115)
    QARN_SCANNER_GETTER(ex_paper_auto_size, 116)
    QARN_SCANNER_GETTER(ex_paper_max_size_crop, 117)
    QARN_SCANNER_GETTER(ex_text_direction, 118)
    QARN_SCANNER_GETTER(ex_duplex, 119)
    QARN_SCANNER_GETTER(ex_fill_convex_polygon, 120)
    QARN_SCANNER_GETTER(ex_discard_blank_page, 121)
    QARN_SCANNER_GETTER(ex_discard_blank_receipt, 122)
    QARN_SCANNER_GETTER(ex_page_fold, 123)
    QARN_SCANNER_GETTER(ex_color_drop, 124)
    QARN_SCANNER_GETTER(ex_color_enhance, 125)
    QARN_SCANNER_GETTER(ex_compression, 126)
    QARN_SCANNER_GETTER(ex_image_format, 127)
    QARN_SCANNER_GETTER(ex_serial_number, 128)
    QARN_SCANNER_GETTER(ex_wait_scan, 129)
    QARN_SCANNER_GETTER(ex_hole_removal, 130)
    QARN_SCANNER_GETTER(ex_device_text, 131)
    QARN_SCANNER_GETTER(ex_sleep_level, 132)
    QARN_SCANNER_GETTER(ex_firmware_version, 133)
    QARN_SCANNER_GETTER(ex_ip_address, 134)
    QARN_SCANNER_GETTER(unused_135, 135)
#undef QARN_SCANNER_GETTER

    // User interface (scanner_ui.cpp).
    bool ui_reserved() override { return false; }
    bool ui_show_setting(window_handle parent, bool with_scan) override;
    bool ui_show_progress(window_handle parent, bool show) override;
    std::int32_t ui_hide() override;
    bool has_ui() override { return true; }
    void set_transfer_mechanism(std::int32_t mechanism) override {
        transfer_mechanism_ = mechanism;
    }
    void set_compression(std::int32_t compression, std::int64_t detail) override;
    std::int32_t get_config(char* buffer, std::uint32_t* length) override;
    std::int32_t apply_config(const char* text, std::uint32_t length) override;

    // A driver event for this scanner's device (scanner_events.cpp): 8 working, 10 image, 12
    // finished; always 0.
    int on_sane_event(unsigned int code, void* data, unsigned int* length);
    // The settings user interface's callback (context: the scanner): the code is handled on a
    // worker thread of its own.
    static std::int32_t ui_event_handler(std::int32_t code, void* context);
    void on_ui_event(std::int32_t code);
    // Closes what the event ends and passes the code on to the data source.
    void notify_event(std::int32_t code);

    std::uint64_t handle() const { return handle_; }

protected:
    ~scanner() override;

private:
    friend struct scanner_probe;  // the unit tests' view of the internals

    struct ui_work {
        scanner* owner;
        std::int32_t code;
    };

    int open();
    void close();
    void read_debug_settings();
    void check_roller();
    std::string debug_cfg() const { return config_folder_ + "debug.cfg"; }
    int debug_int(const char* section, const char* key) const;

    void thread_start();
    void thread_start_after_keep();
    void scan_done();
    void on_working(void* data, unsigned int* length);
    void on_image(const ::scanner_image_record* record);
    void on_finished(const char* text, std::int32_t status);
    static void ui_worker(ui_work* work);

    // Shows a text to the user at the end or the failed start of a scan: the library's message
    // box when bound, else the log (there is no dialog kit for a box of our own yet).
    void show_message(const std::string& text, const char* caption_default_text, const char* where);
    void set_final_message(const std::string& text);
    std::string final_message();
    void forget_progress_callback();
    bool has_progress_callback() const;
    void call_progress(std::int32_t event, void* data, std::int32_t value);
    void call_event_callback(std::int32_t code);
    // Waits for one of the scanner's threads (a thread that would wait for itself is left to
    // end alone).
    void join(std::thread& thread);
    // Starts `body` on `thread`; when no thread can be made, runs it on the caller's. The body
    // begins only once `thread` holds it, so that it may wait for or replace it.
    void run_thread(std::thread& thread, void (scanner::*body)());

    std::uint64_t handle_ = 0;
    std::uint32_t device_id_;
    std::atomic<std::int32_t> last_error_{0};
    std::atomic<std::int32_t> transferred_{0};
    std::atomic<std::int32_t> abnormal_decision_{0};  // 0 none, 1 keep, 2 discard
    std::atomic<bool> progress_requested_{false};
    // The progress dialog shows how a scan failed: the session's disable leaves it for its user.
    std::atomic<bool> failure_on_show_{false};
    std::uint32_t filtered_message_ = 0;
    std::uint32_t filtered_wparam_ = 0;
    std::atomic<std::int32_t> received_{0};
    std::string display_name_;
    std::string image_folder_;
    std::string config_folder_;
    std::mutex text_lock_;  // final message and title
    std::string final_message_;
    std::string message_title_;
    std::atomic<bool> scanning_{false};
    // Cleared when destruction begins: an event handed to the data source may end the object
    // on the event's own thread, and what follows the hand-over asks this first.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    std::atomic<bool> stop_requested_{false};
    std::atomic<std::int32_t> ui_workers_{0};
    // Read on the driver's image thread: each image is laid out for the transfer to come.
    std::atomic<std::int32_t> transfer_mechanism_{transfer_native};
    safe_img_queue images_;
    memory_limit limit_;
    safe_queue<std::int32_t> events_{0};
    std::atomic<std::int32_t> test_delay_ms_{0};
    std::uint32_t final_format_[6] = {2, 0, 0, 0, 0, 0};
    fallback_dialogs* fallback_ = nullptr;
    // The windows of our own the scanner made (fallback_ points at them unless a test put
    // others in their place).
    std::unique_ptr<fallback_dialogs> own_fallback_;
    gb::scanner_cfg* store_ = nullptr;
    SaneEntryTable entry_table_;
    std::mutex threads_lock_;  // the three thread fields below
    std::thread scan_done_thread_;
    // Written by the settings library through the pointers show_setting_ui and show_progress_ui
    // are given.
    // The scanner's own threads read and clear them under `progress_lock_` (has_progress_callback,
    // call_progress, forget_progress_callback).
    progress_notify_func progress_notify_ = nullptr;
    void* progress_context_ = nullptr;
    mutable std::mutex progress_lock_;
    // The data source's event callback, and the calls of it under way. Shared with each call,
    // which may outlive the scanner: the data source may release it from inside the callback.
    struct event_hook {
        std::mutex lock;  // the three fields below
        invoker_event_callback callback = nullptr;
        void* user_data = nullptr;
        int running = 0;
        std::condition_variable ended;
    };
    const std::shared_ptr<event_hook> hook_ = std::make_shared<event_hook>();
    window_handle message_parent_ = nullptr;
    bool log_dispatched_ = false;
    std::atomic<bool> working_seen_{false};
    std::thread start_thread_;
    std::thread restart_thread_;
    scanner_options options_;
};

// The opened scanners by SANE handle (a handle at most once), and the mutex that guards the
// list and is held through every driver event.
std::mutex& opened_scanners_lock();
std::vector<std::pair<std::uint64_t, scanner*>>& opened_scanners();

// The driver's events for every opened scanner (registered by initialize): finds the scanner
// of the handle and hands it the event while holding the list's mutex.
int sane_device_event_callback(SANE_Handle handle, unsigned int code, void* data,
                               unsigned int* length, void* param);

// Window helpers of the scanner's message boxes and progress display (scanner_ui.cpp).
window_handle find_main_wnd();
void bring_dialog_to_front(const std::string& title);
bool show_progress_window();

}  // namespace qarn::sane
