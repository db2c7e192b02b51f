// One opened scanner. The base class owns what every device family shares: the USB device and
// its lock, the USB thread and the image thread, the raw packet queue and the final image list,
// the image-process parameter record, the status word and the event callback. A family supplies
// its device protocol by overriding the virtual operations.
#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QarnScannerQd.h"
#include "api/util/blocking_queue.h"
#include "api/util/final_image_list.h"
#include "api/util/image_records.h"
#include "api/util/platform_event.h"
#include "imgproc/image_params.h"
#include "imgproc/pipeline_api.h"
#include "scanner/options/option_host.h"
#include "scanner/options/scanner_options.h"
#include "scanner/scan_guard.h"
#include "scanner/scanner_image_record.h"

namespace qarn {

namespace usb {
class usb_io;
}

class tiny_buffer;
class scanner_option_host;
class scanner_option_set;
struct option_settings;
enum class option_family;

// Event codes the scanner raises through its event callback.
enum : int {
    SCANNER_EVENT_STATUS_TEXT = 6,
    SCANNER_EVENT_ERROR_TEXT = 7,
    SCANNER_EVENT_WORKING = 8,
    SCANNER_EVENT_USB_PACKET = 9,
    SCANNER_EVENT_IMAGE = 10,
    SCANNER_EVENT_SCAN_FINISHED = 12,
    SCANNER_EVENT_KEY = 16,
};

class lumo_scanner {
public:
    using usb_io = qarn::usb::usb_io;
    // (scanner, event code, data, value, parameter); the answer matters only for event 10.
    using event_callback = std::function<int(lumo_scanner*, int, void*, uint32_t*, void*)>;
    using dump_callback = std::function<void(lumo_scanner*, imgproc*, const char* stage)>;
    using scan_guard = do_when_born_and_dead<lumo_scanner>;

    // Limits of the waits for the threads to become idle (stop, close and a start after a
    // previous scan); a thread that does not get there in time is reported, not waited for.
    static constexpr uint32_t idle_wait_limit_ms = 120000;
    // How long the device may leave every transfer unanswered, with a stop asked and not taken,
    // before a close stops waiting for it: the waits above are for a device that answers.
    static constexpr uint32_t silence_limit_ms = 1000;

    lumo_scanner(uint32_t family_code, const char* name, usb_io* io, uint32_t model_code);
    virtual ~lumo_scanner();
    lumo_scanner(const lumo_scanner&) = delete;
    lumo_scanner& operator=(const lumo_scanner&) = delete;

    // Life cycle.
    uint32_t open_device();
    uint32_t set_io(usb_io* io);
    // Closes the device and ends the threads. Under a device that answers nothing and has not
    // taken the stop asked of it, a close does not wait for the transfer under way: the
    // scanner is left to its threads
    // (left_to_its_threads), to be deleted once threads_ended().
    uint32_t close(bool force);
    bool left_to_its_threads() const { return left_to_threads_; }
    bool threads_ended() const { return threads_alive_ == 0; }
    // True once the device has left the transfers unanswered for silence_limit_ms.
    bool device_silent();
    uint16_t get_pid();
    bool is_online() const { return online_; }
    uint32_t run_state();
    void set_device_name(const std::string& text);
    const std::string& device_name() const { return device_name_; }
    const std::string& name() const { return name_; }
    void set_read_eof(bool on) { read_eof_ = on; }
    void set_event_callback(event_callback callback, bool async_transfer);
    uint32_t image_count() const;
    bool is_auto_scan() const;
    uint32_t model_code() const { return model_code_; }
    uint32_t family_code() const { return family_code_; }

    // Scan control. `sheets` ≥ 1 feeds at most that many sheets in this start, whatever the
    // scan count setting says (a front end that takes one page per start); otherwise the
    // settings decide.
    uint32_t start(int sheets = -1);
    // Stops the feeder and waits (with the idle limit) until the device took the stop and the
    // threads are idle.
    uint32_t stop();
    // Asks for the stop without waiting: safe in a signal handler (no lock, no allocation).
    // The scanner's stop thread carries it out, and asks the device again for as long as the
    // device does not answer; the start or image wait under way ends.
    void ask_stop();
    uint32_t get_status();
    uint32_t check_previous_scan(bool& previous);
    // The same; `until_cancelled`: a stop asked meanwhile ends the wait too.
    uint32_t check_previous_scan(bool& previous, bool until_cancelled);
    static bool AutoScan(lumo_scanner* scanner, unsigned& status);
    static uint32_t start_result_hook(lumo_scanner* scanner, uint32_t result);
    static uint32_t before_start_hook(lumo_scanner* scanner, bool& handled);
    static bool is_double_feed_ignored(lumo_scanner* scanner, uint32_t status);

    // Packets and images.
    uint32_t create_buffer(std::shared_ptr<tiny_buffer>& out, uint32_t size, bool usb_data,
                           bool force_file, bool memory_only);
    uint32_t on_usb_packet(const std::shared_ptr<tiny_buffer>& packet);
    // `owned`, when given, holds `data` and is handed on (moved, changed in place) instead of
    // copied.
    uint32_t save_final_image(final_image_info& info, const uint8_t* data, uint32_t image_id,
                              uint64_t extra = 0, std::shared_ptr<uint8_t> owned = nullptr);
    void dump_failed_image(tiny_buffer& packet, uint32_t index, const char* reason);
    // The folder of failed-image dumps inside the temp image folder, created when missing;
    // empty when there is none.
    std::string failed_image_folder() const;
    void dump_stage_images(imgproc* pipeline, const char* stage);

    // The parameter record.
    uint32_t fill_image_process_params(image_process_params& record);
    void fill_pipeline_settings(pipeline_settings& out);
    const image_process_params& image_params() const { return image_params_; }
    uint64_t settings_word() const { return image_prc_param_; }
    void set_settings_word(uint64_t word) { image_prc_param_ = word; }

    // Events and texts.
    void notify_scan_finished(uint32_t status);
    int notify_ui(void* data, int event, uint32_t value);
    std::string help_manual_path();
    uint32_t run_dynamic_correction();

    // Option values by name: the schema-backed option set once a family loaded its schema,
    // the in-memory store before.
    void set_option_store(std::unique_ptr<scanner_options> store);
    scanner_options& options() { return *options_; }
    // Automatic text direction: the pipeline (made when there is none) gets its text-direction
    // detection ready, or releases it.
    void set_text_direction_detection(bool on);

    // Virtual operations, in the order of the family table.
    virtual bool image_process(std::shared_ptr<tiny_buffer> packet, int32_t index);
    virtual void on_device_reconnected();
    virtual uint32_t before_close(bool force);
    virtual uint32_t on_source_changed(int& source);
    virtual uint32_t on_color_mode_changed(int& mode) = 0;
    virtual uint32_t on_paper_changed(int& paper) = 0;
    virtual uint32_t on_paper_check_changed(bool& check) = 0;
    virtual uint32_t on_resolution_changed(int& dpi) = 0;
    virtual uint32_t on_page_changed(int& page);
    virtual uint32_t on_ultrasonic_check_changed(bool& check) = 0;
    virtual uint32_t on_staple_check_changed(bool& check) = 0;
    virtual uint32_t on_skew_check_changed(bool& check) = 0;
    virtual uint32_t on_skew_check_level_changed(int& level) = 0;
    virtual uint32_t get_feed_mode(int& mode) = 0;
    virtual uint32_t set_feed_mode(int mode) = 0;
    virtual uint32_t on_photo_mode_changed(bool& on) = 0;
    virtual uint32_t on_auto_strength_changed(bool& on) = 0;
    virtual uint32_t set_feed_strength_value(float& value) = 0;
    virtual uint32_t on_wait_scan_changed(bool& on, int& timeout_seconds) = 0;
    virtual uint32_t on_original_image_changed(bool on) = 0;
    virtual uint32_t on_double_feed_changed(int& setting) = 0;
    virtual uint32_t on_lens_dirty_check_changed(bool& on);
    virtual uint32_t on_period_changed(int& value);
    virtual uint32_t on_out_boundary_changed(bool& on);
    virtual void on_restore_defaults();
    virtual bool auto_crop_for_paper(int orientation);
    virtual uint32_t get_dynamic_correction_data();
    virtual uint32_t get_static_correction_data();
    virtual std::string serial_to_production_date();
    virtual cv::Mat get_correction_image(int index, int dpi, int mode);
    virtual uint32_t set_family_option(const char* name, void* data, unsigned* length);
    virtual uint32_t get_family_option(const char* name, void* data, unsigned* length);
    virtual bool is_usb_thread_running();
    virtual uint32_t usb_read_loop();
    virtual uint32_t release_device();
    virtual uint32_t initialize();
    virtual bool is_async_io();
    virtual bool wait_ready_before_start();
    virtual uint32_t start_scan() = 0;  // the family's start (see `start`)
    virtual uint32_t stop_scan() = 0;   // the family's stop (see `stop`)
    virtual uint32_t get_image_info(void* out, int size);
    virtual uint32_t read_image_data(void* buffer, unsigned* length);
    virtual uint32_t reset();
    virtual uint32_t device_io_control(unsigned code, void* data, unsigned* length);
    virtual uint32_t discard_previous_scan();
    // Names images of sheets the device fed that no scan delivers, in the one wording every
    // family logs (`what` says what became of them), so that the user feeds those sheets again.
    static void log_sheets_not_delivered(const char* what, int images);
    virtual int get_roller_life();
    virtual uint32_t start_monitor_as_service();
    virtual uint32_t control_option(const char* name, int action, void* data, void* param);
    virtual std::string get_firmware_version();
    virtual std::string get_serial_number();
    virtual std::string get_ip_address();
    virtual std::string get_device_model();
    virtual std::string get_device_type();
    virtual std::string get_motor_version();
    virtual std::string get_born_date();
    virtual std::string get_batch_number();
    virtual uint32_t get_button_count(int& count);
    virtual uint32_t set_device_model(const std::string& model);
    virtual uint32_t send_device_text(const void* data, unsigned* length) = 0;
    virtual uint32_t set_device_code(const std::string& code) = 0;
    virtual uint32_t get_device_code(std::string& code) = 0;
    virtual uint32_t start_one_paper_test();
    virtual uint32_t set_final_image_format(int* code);
    virtual uint32_t set_auto_color(bool on);
    virtual uint32_t clear_roller_count() = 0;
    virtual uint32_t clear_scan_count() = 0;
    virtual uint32_t get_paper_on(bool& on) = 0;
    virtual uint32_t get_is_sleep(bool& sleeping) = 0;
    virtual uint32_t get_sleep_time(int& minutes) = 0;
    virtual uint32_t set_sleep_time(int minutes) = 0;
    virtual uint32_t get_scan_count(int& count) = 0;
    virtual uint32_t get_roller_count(int& count) = 0;
    virtual uint32_t wake_device();
    virtual uint32_t get_device_log(std::string& path) = 0;
    virtual uint32_t sleep_level_action_10(void* data, unsigned* length) = 0;
    virtual uint32_t sleep_level_action_9(void* data, unsigned* length) = 0;
    virtual uint32_t upgrade_firmware(const char* path) = 0;
    virtual uint32_t send_command_62(void* data, unsigned* length);
    virtual uint32_t get_scan_mode(int& mode);
    virtual uint32_t set_device_value_39(void* data, unsigned* length) = 0;
    virtual uint32_t get_device_value_40(void* data, unsigned* length) = 0;
    virtual uint32_t start_distortion_test(bool arm);
    virtual uint32_t set_distortion_value(void* data, unsigned* length) = 0;
    virtual uint32_t get_distortion_value(void* data, unsigned* length) = 0;
    virtual uint32_t set_auto_flat(void* data, unsigned* length) = 0;
    virtual uint32_t upgrade_from_zip(const char* path);
    virtual uint32_t set_boot_time_file(const char* path);
    virtual uint32_t get_initial_boot_time(std::string& text);
    virtual uint32_t get_cpu_model(std::string& text);
    virtual uint32_t get_memory_size(std::string& text);
    virtual uint32_t get_disk_size(std::string& text);
    virtual uint32_t recovery();
    virtual uint32_t backup();
    virtual uint32_t set_device_language(int code_page);
    virtual uint32_t get_device_language(int& code_page);
    virtual uint32_t get_device_value_6(void* data, unsigned* length);
    virtual uint32_t upload_file(const char* local_path, const char* remote_path);
    virtual uint32_t get_device_status(void* data, unsigned* length);
    virtual uint32_t get_device_value_701a(void* data, unsigned* length);
    virtual uint32_t set_device_value_7019(void* data, unsigned* length);
    virtual uint32_t get_camera_params(void* data, unsigned* length);
    virtual uint32_t set_filter_color_mode(int mode);
    virtual uint32_t send_device_table(void* data, unsigned* length);
    virtual uint32_t get_reference_color(void* data, unsigned* length);
    virtual uint32_t set_device_value_124(void* data, unsigned* length);
    virtual uint32_t get_device_value_126(void* data, unsigned* length);
    virtual std::string get_device_text_123();
    virtual std::string get_internal_edition();
    virtual void after_image();

protected:
    friend class scanner_option_host;
    friend struct io_control_handlers;

    // The family's option schema: a new option set over this scanner, filled by `load` (the
    // family's schema for the product by default), replaces the store when it loaded. 0, or
    // the loader's failure (274 for a damaged schema), which fails the open.
    uint32_t load_options(option_family family);
    uint32_t load_options(const std::function<uint32_t(scanner_option_set&)>& load);
    // A scan starts with the option set's values: its settings word and setting members are
    // copied into the scanner's, which the family and the worker threads read.
    void apply_option_settings();
    // The option set's setting values (null without one): io-control writes there too, so
    // that the next scan's copy keeps them.
    option_settings* live_option_settings();
    // The threads and the pipeline; the base initialisation (idempotent).
    uint32_t start_threads();

    // Closes the scanner and joins both threads. A family's destructor calls it first, so that
    // no thread runs a family operation while the family part is being destroyed.
    void shutdown_threads();

    // The pipeline the scanner creates (before open_device; the linked one by default).
    void set_pipeline_calls(const pipeline_calls& calls) { pipeline_calls_ = &calls; }

    // Test seam: runs on each worker thread before its first wait ("USB" or "Image").
    std::function<void(const char* thread)> thread_entry_hook_;

    // The scan guard: created by whichever thread finds none, shared by the other.
    void acquire_scan_guard(bool may_create);
    void release_scan_guard();
    bool scan_guard_exists();
    void on_scan_finished(void* param);
    void notify_scan_started();
    uint32_t check_image_count(uint32_t packets, int& roller_now);
    void load_dump_settings();
    bool is_image_thread_idle();
    // The image thread waits here while a reading client has enough finished images before it.
    void wait_for_final_room();
    // Polls `done` every `step_ms` on the driver's clock; false when `limit_ms` passed first.
    static bool wait_until(const std::function<bool()>& done, uint32_t step_ms, uint32_t limit_ms);
    double memory_estimate_mb();
    void close_io(bool offline);
    void release_io();
    // Takes io_lock_ unless the device is silent, as the transfer that holds it then is.
    bool lock_io_while_answering(std::unique_lock<std::mutex>& lock);
    // Releases io_; the caller holds io_lock_.
    void drop_io();
    // A close that cannot wait for the threads: logs why and marks the scanner left to them.
    uint32_t leave_to_threads(const char* why);
    // Polls `done` as wait_until does, giving up early once the device is silent.
    bool wait_while_answering(const std::function<bool()>& done, uint32_t step_ms);

    // Thread bodies.
    // Counts a stop and wakes the stop thread (no lock, no allocation).
    void request_stop();
    void stop_thread_main();
    // The family's stop, asked again while the device does not answer, until it takes it or is
    // gone (or the scanner closes).
    uint32_t carry_out_stop();
    // True once every stop asked so far has been carried out.
    bool stops_carried_out() const { return stops_done_ == stops_asked_; }
    void thread_handle_usb();
    void image_thread_main();
    void thread_handle_image_process();
    bool wait_thread_start(platform_event& event, uint32_t timeout_ms);
    // One packet of the image thread; false on a fatal error of the pass.
    bool handle_packet(std::shared_ptr<tiny_buffer> packet, int32_t index,
                       std::shared_ptr<tiny_buffer>& pending);
    bool process_now(std::shared_ptr<tiny_buffer> packet, int32_t index);
    // A packet of a sheet the device marked double-fed, under a handling that stops the scan.
    bool stops_at_double_feed(uint32_t packet_result) const;
    // The steps and final images of the pipeline's current images; `reached_finals` once their
    // final images are queued.
    bool process_decoded(uint32_t packet_result, int32_t index, bool& reached_finals);
    // Whether the image thread lets a raw packet go once the pipeline has taken it in: the
    // sheets of uncompressed rows, too large to keep for a dump after a failure.
    virtual bool releases_raw_after_intake() const;
    void fail_pass(uint32_t status);
    uint32_t decode_packet(tiny_buffer& packet, FILE* target);
    void fill_hole_ranges(image_process_params& record);
    void log_image_process_params(const image_process_params& record);
    void build_gamma_for_pipeline(std::vector<uint8_t>& table, uint32_t& count);
    uint32_t to_mono(final_image_info& info, std::shared_ptr<uint8_t>& bytes, uint64_t& size);

    // Members, in the order of the scanner's data model.
    std::string name_;
    std::string multiout_type_text_;
    bool read_eof_ = false;
    event_callback event_callback_;
    scan_guard* scan_life_ = nullptr;
    bool scan_life_dying_ = false;
    std::mutex scan_life_lock_;
    std::thread usb_thread_;
    std::thread image_thread_;
    std::string device_name_;
    dump_callback dump_callback_;
    imgproc_callback image_process_callback_;
    imgproc* pipeline_ = nullptr;
    const pipeline_calls* pipeline_calls_ = &linked_pipeline_calls();
    std::vector<uint8_t> distortion_result_;  // empty: no measurement armed
    uint32_t family_code_;
    std::atomic<bool> run_{true};
    std::atomic<bool> user_cancelled_{false};
    std::mutex cancel_lock_;
    // Stop requests: ask_stop counts one and wakes the stop thread through the semaphore (which
    // a signal handler may post); the thread counts what it carried out and keeps the result.
    std::thread stop_thread_;
    sem_t stop_wakeup_;
    std::atomic<uint32_t> stops_asked_{0};
    std::atomic<uint32_t> stops_done_{0};
    std::atomic<uint32_t> stop_result_{0};
    // A stop was asked since the last start (by stop or ask_stop; a family's own stop after a
    // fault is none), and whether it came by ask_stop, whose caller's start or image wait under
    // way ends for it.
    std::atomic<bool> stop_requested_{false};
    std::atomic<bool> caller_stopped_{false};
    bool keep_images_after_cancel_ = true;
    platform_event usb_event_;
    platform_event image_event_;
    bool shut_down_ = false;
    bool usb_thread_started_ = false;
    std::atomic<uint32_t> usb_wakeups_{0};  // times the USB thread left its wait
    bool image_thread_started_ = false;
    usb_io* io_ = nullptr;
    std::mutex io_lock_;
    // Held while io_ is replaced, and by device_silent, which must not wait for io_lock_.
    std::mutex io_swap_lock_;
    // The worker threads (USB, image, stop) not yet ended, and whether a close left the
    // scanner to them.
    std::atomic<int> threads_alive_{0};
    std::atomic<bool> left_to_threads_{false};
    std::atomic<bool> online_{false};
    uint32_t usb_id_ = 0;
    std::atomic<uint32_t> status_{SCANNER_ERR_NOT_START};
    std::atomic<uint32_t> end_status_{0};
    std::atomic<bool> async_transfer_{false};
    std::atomic<bool> test_one_paper_{false};
    // Firmware features and product facts the option set consults; families fill them before
    // they load their schema.
    option_device_traits device_traits_;
    std::unique_ptr<scanner_option_host> option_host_;  // outlives the option set below
    std::unique_ptr<scanner_options> options_;
    std::atomic<uint64_t> image_prc_param_{0};
    std::atomic<bool> blank_discarded_{false};
    // Sheets of this start whose image the device dropped (it may ask for that): named by the
    // family as they go; a start whose every sheet was dropped scans on.
    std::atomic<int> sheets_dropped_{0};
    // Images of sheets the device fed after a page that failed in the image thread: the scan
    // ends at that page, and these are named when the thread ends.
    int images_after_failure_ = 0;
    bool opened_ = false;
    int32_t bmp_line_align_ = 1;
    std::string source_text_;

    // Setting values.
    uint32_t bkg_color_range_ = 10;
    uint32_t noise_size_ = 30;
    uint16_t paper_size_code_ = 1;
    uint32_t blank_sensitivity_ = 50;
    int32_t resolution_ = 200;
    double search_range_all_ = 10.0;
    int32_t brightness_ = 128;
    int32_t contrast_ = 4;
    double gamma_ = 1.0;
    uint32_t text_threshold_ = 40;
    int32_t anti_noise_level_ = 8;
    uint32_t margin_ = 5;
    uint32_t dog_ear_size_ = 50;
    int32_t scan_count_ = -1;
    uint8_t auto_color_ = 0;
    uint32_t quality_first_ = 0xFFFFFFFFu;
    uint8_t fill_color_ = 0;
    uint8_t multiout_ = 0;
    int32_t threshold_ = 128;
    int32_t sleep_minutes_ = -1;
    uint8_t wait_scan_ = 0;
    uint8_t size_check_ = 0;
    uint8_t rid_hole_l_ = 0, rid_hole_r_ = 0, rid_hole_t_ = 0, rid_hole_b_ = 0;
    double search_range_l_ = 0, search_range_r_ = 0, search_range_t_ = 0, search_range_b_ = 0;
    uint8_t fold_type_ = 0;
    uint8_t original_image_ = 0;
    uint8_t distortion_test_ = 0;
    std::atomic<uint8_t> auto_flat_requested_{0};  // set by callers, cleared by the USB thread
    uint8_t color_correction_ = 0;
    uint32_t wait_scan_exit_seconds_ = 60;
    uint8_t auto_strength_ = 0;
    uint8_t page_discards_blank_ = 0, discard_blank_ = 0;
    uint8_t lens_dirty_check_ = 0;
    uint32_t maxsize_collect_height_ = 0;
    int32_t blank_edge_width_ = 0;
    int32_t shadow_correction_ = 0;
    uint8_t shaking_check_ = 0;
    uint8_t auto_contrast_ = 0;
    uint8_t auto_threshold_ = 0;
    int32_t remove_line_ = 0;
    int32_t bkg_fill_color_mode_ = 0;
    uint8_t custom_gamma_ = 0;
    uint8_t custom_area_ = 0;
    double area_tl_x_ = 0, area_tl_y_ = 0, area_br_x_ = 0, area_br_y_ = 0;
    int32_t area_fallback_width_mm_ = 210, area_fallback_height_mm_ = 297;
    uint32_t double_feed_ = 0;
    int16_t photo_mode_ = 0;
    uint8_t reverse_bw_ = 0;
    uint8_t negative_ = 0;
    int32_t bkg_fill_red_ = 0, bkg_fill_green_ = 0, bkg_fill_blue_ = 0;
    uint8_t io_150_value_ = 0;    // io-control 0x0C0DE150
    bool max_size_rule_ = false;  // the family's maximum-size rule flag

    std::atomic<uint32_t> image_process_error_{0};
    uint32_t model_code_;
    std::atomic<bool> dynamic_correction_requested_{false};
    std::string correction_folder_;
    int16_t max_upgrade_packet_ = 400;
    std::string serial_number_;
    std::string firmware_version_;
    image_process_params image_params_{};
    std::string final_format_ext_;
    uint32_t dump_flags_ = 0;
    std::string dump_folder_;
    final_image_list final_images_;
    std::atomic<uint32_t> usb_packet_count_{0};
    uint32_t dump_index_ = 0;
    uint32_t final_count_ = 0;
    int32_t final_sequence_ = 0;
    std::string temp_folder_;
    std::string schema_dump_file_;
    uint32_t memory_size_ = 600;
    // Raw sides queued for the pipeline at most: two duplex sheets.
    static constexpr size_t raw_sides_in_flight = 4;
    // Raw packets queued for the pipeline at most: the family's packets for two duplex sheets.
    virtual size_t raw_packets_in_flight() const { return raw_sides_in_flight; }
    // Finished images waiting for a reading client at most before the image thread takes the
    // next raw side: the one being read and the next.
    static constexpr size_t final_images_in_flight = 2;
    uint32_t wait_mem_seconds_ = 60;
    bool low_pc_ = false;
    bool isx86_Advan_ = true;
    bool no_paper_check_off_ = false;
    std::atomic<uint32_t> image_thread_status_{0};
    std::atomic<int32_t> roller_count_at_start_{-1};
    std::atomic<bool> image_thread_busy_{false};
    blocking_queue raw_queue_;
    pipeline_option_map pipeline_options_;
    int32_t last_image_id_ = -1;
    std::vector<uint8_t> gamma_table_;  // 1312 bytes
    int32_t auto_scan_restarted_ = 0;
    float packets_per_sheet_ = 0;

    // Distortion values taken from the last measurement.
    double distortion_h_ = 0, distortion_w_ = 0, distortion_value_ = 0;

private:
    // One scan of `start`: what the last one left cleared, the family's start and the scan's
    // first answer.
    uint32_t scan_anew(int sheets);
};

}  // namespace qarn
