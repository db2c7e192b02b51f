// The ZYNQ family: a sheet feeder whose board sends each side as a series of frames (raw pixel
// rows or JPEG-compressed rows) that may arrive in any order, announced and closed by 40-byte
// frame records. One 32-bit settings word, `params_7010`, goes to the device before every scan;
// the driver may hold each further sheet back (0x7013) until the per-page checks of the image
// pipeline have reported; key presses arrive on the interrupt pipe.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "families/command_block.h"

namespace qarn {

// Fields of the settings word (first bit, bit count).
namespace t86_7010 {
struct field {
    unsigned first;
    unsigned count;
};
constexpr field pageSize{0, 5};
constexpr field isColor{5, 1};
constexpr field dpi{6, 2};
constexpr field doubleFeeded{8, 1};
constexpr field enableLed{10, 1};
constexpr field enableSizeDetect{11, 1};
constexpr field photoMode{12, 1};
constexpr field morrRemove{13, 1};
constexpr field reversed1{14, 1};
constexpr field fullResolution{15, 1};
constexpr field isCorrect{16, 1};
constexpr field dc{17, 7};
constexpr field skewCheck{24, 1};
constexpr field skewLevel{25, 3};
constexpr field doubleFeedHandling{28, 2};
constexpr field reversed2{30, 2};

constexpr uint32_t get(uint32_t word, field f) {
    return (word >> f.first) & ((uint32_t(1) << f.count) - 1);
}
constexpr uint32_t set(uint32_t word, field f, uint32_t value) {
    const uint32_t mask = ((uint32_t(1) << f.count) - 1) << f.first;
    return (word & ~mask) | ((value << f.first) & mask);
}
// `enableLed` and `isCorrect`.
constexpr uint32_t initial = 0x10400;
}  // namespace t86_7010

namespace t86_command {
enum : uint32_t {
    GET_DEVICE_VALUE_6 = 6,
    GET_CORRECTION_IMAGE = 71,
    SET_FREE_FEED = 0x7012,
    PICK_NEXT_SHEET = 0x7013,
    GET_DEVS_STATUS = 0x7015,
    GET_DISTORTION_KEYED = 0x7016,
    SET_DISTORTION_KEYED = 0x7017,
    GET_QUALITY_ANY_DPI = 0x7018,
    SET_DEVICE_VALUE_7019 = 0x7019,
    GET_DEVICE_VALUE_701A = 0x701A,
    GET_REFERENCE_COLOR = 0x701B,
    SET_REFERENCE_COLOR = 0x701C,
    GET_GAMMA = 0x701D,
    SET_DEVICE_VALUE_701E = 0x701E,
    GET_LINK_PAPER_SUPPORT = 0x701F,
    GET_LONG_SERIAL = 0x7024,
    GET_INTERNAL_EDITION = 0x7027,
};
// The reply value of a command the device does not know.
constexpr uint32_t unknown = 0xFFFF;
}  // namespace t86_command

// The reply of GET_IMAGE: ten little-endian 32-bit fields.
struct zynq_frame_info {
    uint32_t drop = 0;         // end record: discard the received image
    uint32_t header = 0;       // a new image starts; the geometry is valid
    uint32_t end = 0;          // end of the image; 0: a data packet follows
    uint32_t frame_total = 0;  // reserved / sent so far / received
    uint32_t byte_count = 0;   // data packet: bytes that follow
    uint32_t width = 0;
    uint32_t frame_height = 0;
    uint32_t kind = 0;         // header: 4 = three bytes per pixel; data: 0 raw, else JPEG
    uint32_t frame_index = 0;  // data packet: 1-based
    uint32_t link = 0;         // end record: continues the previous sheet
};
static_assert(sizeof(zynq_frame_info) == 40, "a frame record is 40 bytes");

// One row of the paper table: the "paper" option's code, the pipeline code, the device code.
struct t86_paper_row {
    int option_value;
    uint16_t size_code;
    uint32_t device_code;
};
extern const t86_paper_row t86_paper_table[23];

// The driver status of a device status code (command 1).
uint32_t t86_status_of_state(uint32_t state);
// The key number of a key code of an interrupt packet; 0 for a code that is no key.
int t86_key_number(uint32_t code);
// Three values of a colour, each clamped to 0..255, packed as the device stores them.
uint32_t t86_pack_reference_color(int r, int g, int b);
// CIE L*a*b* (D50) to the device's R, G, B (not clamped).
std::vector<int> t86_lab_to_rgb(double l, double a, double b);

// Two worker threads that run queued tasks in order of arrival.
class zynq_thread_pool {
public:
    explicit zynq_thread_pool(size_t workers);
    ~zynq_thread_pool();
    // Throws std::runtime_error after shutdown.
    std::future<void> enqueue(std::function<void()> task);
    void shutdown();

private:
    void worker();
    std::vector<std::thread> workers_;
    std::deque<std::packaged_task<void()>> tasks_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopped_ = false;
};

class lumo_scanner_t86 : public command_block_scanner {
public:
    lumo_scanner_t86(const char* name, usb_io* io, uint32_t model_code);
    ~lumo_scanner_t86() override;

    uint32_t params_7010() const { return params_7010_; }
    bool full_resolution_mode() const { return full_resolution_mode_; }
    uint32_t device_dpi_code() const { return device_dpi_code_; }
    bool link_paper_supported() const { return link_paper_supported_; }
    bool image_quality_any_dpi() const { return image_quality_any_dpi_; }
    int32_t max_brightness() const { return max_brightness_; }
    float device_gamma() const { return device_gamma_; }
    uint32_t page_check_count() const { return page_check_count_; }
    const pipeline_option_map& correction_entries() const { return pipeline_options_; }

    // Option changes.
    uint32_t before_close(bool force) override;
    uint32_t on_color_mode_changed(int& mode) override;
    uint32_t on_paper_changed(int& paper) override;
    uint32_t on_paper_check_changed(bool& check) override;
    uint32_t on_resolution_changed(int& dpi) override;
    uint32_t on_ultrasonic_check_changed(bool& check) override;
    uint32_t on_staple_check_changed(bool& check) override;
    uint32_t on_skew_check_changed(bool& check) override;
    uint32_t on_skew_check_level_changed(int& level) override;
    uint32_t get_feed_mode(int& mode) override;
    uint32_t set_feed_mode(int mode) override;
    uint32_t on_photo_mode_changed(bool& on) override;
    uint32_t on_auto_strength_changed(bool& on) override;
    uint32_t set_feed_strength_value(float& value) override;
    uint32_t on_wait_scan_changed(bool& on, int& timeout_seconds) override;
    uint32_t on_original_image_changed(bool on) override;
    uint32_t on_double_feed_changed(int& setting) override;
    uint32_t on_lens_dirty_check_changed(bool& on) override;
    // The board answers a counter it does not keep with 0xFFFF: not supported, not a count.
    uint32_t get_scan_count(int& count) override;
    uint32_t get_roller_count(int& count) override;
    uint32_t on_period_changed(int& value) override;

    // Scan control.
    uint32_t get_dynamic_correction_data() override;
    uint32_t get_static_correction_data() override;
    uint32_t usb_read_loop() override;
    uint32_t release_device() override;
    uint32_t initialize() override;
    uint32_t start_scan() override;
    uint32_t stop_scan() override;
    int get_roller_life() override;
    uint32_t start_monitor_as_service() override;
    void after_image() override;

    // Device information and maintenance.
    std::string get_firmware_version() override;
    std::string get_serial_number() override;
    std::string get_ip_address() override;
    std::string get_device_model() override;
    uint32_t set_device_model(const std::string& model) override;
    uint32_t get_button_count(int& count) override;
    uint32_t set_device_code(const std::string& code) override;
    uint32_t get_device_code(std::string& code) override;
    uint32_t clear_scan_count() override;
    uint32_t get_paper_on(bool& on) override;
    uint32_t get_is_sleep(bool& sleeping) override;
    uint32_t get_sleep_time(int& minutes) override;
    uint32_t set_sleep_time(int minutes) override;
    uint32_t get_device_log(std::string& path) override;
    uint32_t sleep_level_action_10(void* data, unsigned* length) override;
    uint32_t sleep_level_action_9(void* data, unsigned* length) override;
    uint32_t upgrade_firmware(const char* path) override;
    uint32_t set_device_value_39(void* data, unsigned* length) override;
    uint32_t get_device_value_40(void* data, unsigned* length) override;
    uint32_t set_distortion_value(void* data, unsigned* length) override;
    uint32_t get_distortion_value(void* data, unsigned* length) override;
    uint32_t set_auto_flat(void* data, unsigned* length) override;
    uint32_t set_boot_time_file(const char* text) override;
    uint32_t get_initial_boot_time(std::string& text) override;
    uint32_t get_device_status(void* data, unsigned* length) override;
    uint32_t send_device_table(void* data, unsigned* length) override;
    uint32_t get_reference_color(void* data, unsigned* length) override;
    std::string get_internal_edition() override;
    uint32_t get_camera_params(void* data, unsigned* length) override;
    uint32_t get_cpu_model(std::string& text) override;
    uint32_t get_memory_size(std::string& text) override;
    uint32_t get_disk_size(std::string& text) override;
    uint32_t upload_file(const char* local_path, const char* remote_path) override;
    uint32_t upgrade_from_zip(const char* path) override;
    uint32_t backup() override;
    uint32_t recovery() override;
    uint32_t get_device_value_701a(void* data, unsigned* length) override;
    uint32_t set_device_value_7019(void* data, unsigned* length) override;
    uint32_t set_device_value_701e(uint32_t value);
    // The board's numbered registers, through vendor control requests.
    uint32_t read_device_register(uint16_t reg, uint32_t& value);
    uint32_t write_device_register(uint16_t reg, uint32_t value);

    // Internal operations, public for the family's tests.
    void prepare_scan();
    uint32_t writedown_device_configuration();
    // One scan's device loop, from the start to the board's stop.
    uint32_t read_loop_pass();
    uint32_t get_img_data_7010(bool double_fed);
    void page_check_callback(const char* name, uint32_t code);
    uint32_t read_reference_color(std::vector<int>& values);
    uint32_t write_reference_color(const std::vector<int>& values);
    std::string t86_read_serial_number();
    // Where a copy of the camera parameters goes: the per-user application-data folder.
    static std::string camera_params_copy_path();
    // The colour lab file "M2.txt": the mean L*, a*, b* of its data lines, or an empty list.
    static std::vector<double> process_lab_file(const std::string& path);
    // Decodes one JPEG frame into `target`, which has room for `rows` rows of `width` pixels;
    // a frame of another width or of more rows is refused. False when nothing was decoded.
    static bool decode_jpeg_frame(const std::vector<uint8_t>& bytes, uint8_t* target,
                                  uint32_t width, uint32_t rows, bool colour);

    // Limit of the upgrade's progress poll without news from the device.
    static constexpr uint64_t upgrade_poll_limit_ms = 120000;
    // Whole raw sheets waiting for the pipeline at most.
    static constexpr size_t raw_sheets_in_flight = 1;

private:
    uint32_t read_board_counter(uint32_t command, int& count);
    uint32_t query_value(uint32_t command, uint32_t& value, uint32_t length = 0);
    uint32_t write_usb_new(usbcb& block);
    uint32_t get_scanner_status(usbcb& block);
    uint32_t read_device_text(uint32_t length, std::string& text);
    uint32_t send_simple(uint32_t command, uint32_t data);
    uint32_t get_correction_image(int index, uint32_t resolution, uint32_t side);
    // The key of the distortion value of the scan prepared last: dpi code, colour, full
    // resolution.
    uint32_t distortion_key() const;
    // 0x7016/0x7017 under the key, once more without the full-resolution bit when nothing is
    // stored under it; `value` is the reply's data.
    uint32_t keyed_distortion_exchange(uint32_t command, uint32_t data, uint32_t& value);
    // The value by key, else the one of the resolution (command 66).
    uint32_t read_distortion_value(float& value);
    void read_start_distortion();
    uint32_t read_frame_bytes(uint8_t* target, uint64_t room, uint32_t count);
    uint32_t finish_image(const zynq_frame_info& end, bool double_fed);
    void wait_pending_decodes();
    void pace_next_sheet();
    // Holds the next sheet in the device while a whole raw sheet still waits for the pipeline.
    void wait_for_raw_room();
    void drain_interrupt_packets();
    void empty_bulk_in();
    void key_event_loop();
    void stop_service();
    uint32_t board_text(const char* path, std::string& text);
    // The system information as a JSON object; content that is no JSON object is an empty one.
    uint32_t read_sysinfo_object(nlohmann::json& object);
    // A package for this board, read into `content`: readable, a zip archive, holding a file
    // named for the board's family (the first four characters of its firmware version).
    uint32_t check_upgrade_package(const std::string& path, std::vector<uint8_t>& content);

    uint32_t params_7010_ = t86_7010::initial;
    int32_t max_brightness_ = 235;
    float device_gamma_ = 2.0f;
    bool full_resolution_mode_ = false;
    uint32_t device_dpi_code_ = 1;
    uint32_t is_color_scan_ = 1;
    bool link_paper_supported_ = false;
    // What a frame without an image buffer ends the scan with: data sent before any header
    // or after an unusable one is damaged, a buffer that could not be had is memory.
    uint32_t no_image_status_ = SCANNER_ERR_DATA_DAMAGED;
    bool image_quality_any_dpi_ = false;
    bool firmware_sup_dpi_600_ = true;
    uint32_t page_check_count_ = 0;
    std::atomic<uint32_t> page_check_reports_{0};
    std::atomic<bool> memory_pick_mode_{false};
    std::vector<uint32_t> device_status_list_;
    uint32_t stop_reason_ = 0;

    // Frame state of the image being received.
    uint32_t mat_width_ = 0;
    uint32_t frame_height_ = 0;
    uint32_t first_frame_total_ = 0;
    uint32_t last_frame_total_ = 0;
    uint32_t color_code_ = 0;
    uint32_t bytes_per_pixel_ = 1;
    std::shared_ptr<tiny_buffer> image_;
    // Each pending decode holds its scratch bytes and the image buffer it writes into.
    std::deque<std::future<void>> pending_decodes_;
    std::atomic<bool> decode_failed_{false};
    // Sheets whose end record came in this start (the sheet a drop names).
    int sheets_ended_ = 0;
    zynq_thread_pool pool_{2};

    std::thread service_thread_;
    std::atomic<bool> service_run_{false};
};

}  // namespace qarn
