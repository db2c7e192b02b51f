// The t74 family: a sheet feeder whose board is commanded through numbered registers. Every
// command and small value is a vendor control request naming a register; texts, board files,
// the image-process record, firmware and image data follow on the bulk pipes; the board reports
// its events as 64-byte records on the interrupt pipe. One 32-bit settings word, `params_3399`,
// goes to the device at every start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "families/t74/t74_records.h"
#include "scanner/lumo_scanner.h"

namespace qarn {

// Fields of the settings word (first bit, bit count).
namespace t74_3399 {
struct field {
    unsigned first;
    unsigned count;
};
constexpr field paper{0, 5};
constexpr field color{5, 1};
constexpr field dpi{6, 2};
constexpr field ultrasonic_enable{8, 1};
constexpr field staple_enbale{9, 1};
constexpr field screw_detect_enable{10, 1};
constexpr field screw_detect_level{11, 3};
constexpr field iscorrect_mod{14, 1};
constexpr field is_autopaper{15, 1};
constexpr field is_textcorrect{16, 1};
constexpr field is_fixedpaper{17, 1};
constexpr field en_anlogic_key{18, 1};
constexpr field en_autosize{19, 1};
constexpr field pc_correct{20, 1};
constexpr field double_out_en{21, 1};
constexpr field enabledsp_cache{22, 1};
constexpr field sizeerror_errorratio{23, 9};

constexpr uint32_t get(uint32_t word, field f) {
    return (word >> f.first) & ((uint32_t(1) << f.count) - 1);
}
constexpr uint32_t set(uint32_t word, field f, uint32_t value) {
    const uint32_t mask = ((uint32_t(1) << f.count) - 1) << f.first;
    return (word & ~mask) | ((value << f.first) & mask);
}
}  // namespace t74_3399

// The board's registers.
namespace t74_register {
enum : uint16_t {
    SCAN_CMD = 0,
    GET_STATUS = 1,
    GET_SCAN_MODE = 3,
    GET_IMAGE_COUNT = 7,
    REQUEST_IMAGE = 8,
    GET_IMAGE_SIZE = 9,
    POP_IMAGE = 12,
    SET_CONFIG = 15,
    GET_FW_VERSION = 16,
    GET_SERIAL = 18,
    SET_TEXT = 19,
    SET_IMAGE_PARAMS = 20,
    SET_AUTO_FLAT = 21,
    GET_DISTORTION = 26,
    SET_DISTORTION = 27,
    GET_SERIAL_LENGTH = 28,
    SET_SLEEP_TIME = 33,
    GET_SLEEP_TIME = 34,
    GET_AWAKE = 35,
    GET_PAPER_ON = 38,
    SET_VALUE_39 = 39,
    GET_VALUE_40 = 40,
    GET_FILE_LENGTH = 41,
    SET_FILE_READ_LENGTH = 42,
    SET_JSON_PATH = 43,
    SET_JSON = 44,
    WAKE = 47,
    GET_FEED_MODE = 48,
    SET_FEED_MODE = 49,
    GET_AUTO_STRENGTH = 50,
    SET_AUTO_STRENGTH = 51,
    GET_FEED_STRENGTH = 52,
    SET_FEED_STRENGTH = 53,
    COMMAND_62 = 62,
    BACKUP_RECOVERY = 67,
    GET_SCAN_COUNT = 83,
    CLEAR_ROLLER_COUNT = 84,
    GET_ROLLER_COUNT = 85,
    CLEAR_SCAN_COUNT = 86,
    GET_DISTORTION_200 = 89,
    SET_DISTORTION_200 = 90,
    GET_DISTORTION_300 = 93,
    SET_DISTORTION_300 = 94,
    GET_DISTORTION_600 = 97,
    SET_DISTORTION_600 = 98,
    GET_DATETIME_LENGTH = 102,
    SET_ARM_DATETIME = 103,
    SET_LANGUAGE = 106,
    GET_LANGUAGE = 107,
    SET_FILTER_COLOR_MODE = 116,
    SET_TEXT_123_LENGTH = 122,
    GET_TEXT_123_LENGTH = 123,
    SET_VALUE_124 = 124,
    GET_VALUE_126 = 126,
    UPDATE_LENGTH = 256,
    UPDATE_CHECK = 257,
    UPDATE_STATE = 258,
    UPDATE_RESULT_A = 259,
    UPDATE_RESULT_B = 260,
    COMMAND_261 = 261,
    SET_SLEEP_LEVEL = 262,
    SET_TABLE = 269,
    GET_IP = 514,
    GET_MOTOR_VERSION_LENGTH = 515,
    GET_MOTOR_VERSION = 516,
    GET_DEVICE_CODE = 517,
    SET_DEVICE_CODE = 518,
};
// The vendor requests that carry a register read or write.
constexpr uint8_t read_request = 99;
constexpr uint8_t write_request = 100;
}  // namespace t74_register

// What the board's firmware supports, from its family code (characters 0-1 of the version) and
// its release code (characters 4-9).
struct t74_firmware_features {
    bool wait_paper = false;
    bool pick_strength = false;
    bool log_export = false;
    bool color_corr = false;
    bool wake = false;
    bool double_img = false;
    bool dpi_300 = false;
    bool dpi_600 = false;
    bool auto_speed = false;
    bool morr = false;
    bool color_fill = false;
    bool double_check = false;
    bool dirty_check = false;
    bool backup_restore = false;
    bool board_time = false;
    bool permeate = false;
    bool maxsize_collect_height = false;
    bool firmware_language = false;
    bool blank_edge_width = false;
    bool cpu_model = false;
    bool memory_size = false;
    bool disk_size = false;
    bool size_check = false;
    bool front_back_page = false;
};
t74_firmware_features t74_features_of(const std::string& firmware_version);

// One row of the paper table: the "paper" option's code, the pipeline's paper code, the
// device's paper code.
struct t74_paper_row {
    int option_value;
    uint16_t pipeline_code;
    uint32_t device_code;
};
extern const t74_paper_row t74_paper_table[23];

// Limits on lengths the board announces, checked before anything is allocated or read.
constexpr uint32_t t74_max_image_bytes = 512u << 20;
constexpr uint32_t t74_max_text_bytes = 64u << 10;
constexpr uint32_t t74_max_file_bytes = 64u << 20;
constexpr uint32_t t74_max_identity_bytes = 30;
// The status of a board-announced length beyond its limit.
constexpr uint32_t t74_length_refused = SCANNER_ERR_DATA_DAMAGED;

// Waits of the family (on the driver's clock).
constexpr uint64_t t74_silence_limit_ms = 120000;    // no record and no image waiting
constexpr uint64_t t74_drain_limit_ms = 120000;      // the STOPSCAN drain
constexpr uint64_t t74_upgrade_limit_ms = 70000;     // polling the upgrade state
constexpr uint64_t t74_correction_limit_ms = 60000;  // no flat-field text
// The upgrade state that did not reach a final value in time.
constexpr uint32_t t74_upgrade_failed = 0xDE14;

// The date-time text the board's clock takes ("YYYY-MM-DD HH:MM:SS").
constexpr size_t t74_clock_text_length = 19;

class lumo_scanner_t74 : public lumo_scanner {
public:
    lumo_scanner_t74(const char* name, usb_io* io, uint32_t model_code);
    ~lumo_scanner_t74() override;

    uint32_t params_3399() const { return params_3399_; }
    const t74_firmware_features& features() const { return features_; }
    const std::vector<uint32_t>& device_errors() const { return device_errors_; }

    // Option changes.
    void on_device_reconnected() override;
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

    // Scan control.
    uint32_t usb_read_loop() override;
    uint32_t initialize() override;
    uint32_t start_scan() override;
    uint32_t stop_scan() override;
    uint32_t reset() override;
    uint32_t device_io_control(unsigned code, void* data, unsigned* length) override;
    uint32_t discard_previous_scan() override;
    int get_roller_life() override;
    uint32_t wake_device() override;
    uint32_t get_scan_mode(int& mode) override;

    // Device information.
    std::string get_firmware_version() override;
    std::string get_serial_number() override;
    std::string get_ip_address() override;
    std::string get_device_model() override;
    std::string get_motor_version() override;
    uint32_t get_button_count(int& count) override;
    uint32_t set_device_model(const std::string& model) override;
    uint32_t send_device_text(const void* data, unsigned* length) override;
    uint32_t set_device_code(const std::string& code) override;
    uint32_t get_device_code(std::string& code) override;
    uint32_t clear_roller_count() override;
    uint32_t clear_scan_count() override;
    uint32_t get_paper_on(bool& on) override;
    uint32_t get_is_sleep(bool& sleeping) override;
    uint32_t get_sleep_time(int& seconds) override;
    uint32_t set_sleep_time(int seconds) override;
    uint32_t get_scan_count(int& count) override;
    uint32_t get_roller_count(int& count) override;
    uint32_t get_device_log(std::string& path) override;
    uint32_t sleep_level_action_10(void* data, unsigned* length) override;
    uint32_t sleep_level_action_9(void* data, unsigned* length) override;
    uint32_t set_boot_time_file(const char* text) override;
    uint32_t get_initial_boot_time(std::string& text) override;
    uint32_t get_cpu_model(std::string& text) override;
    uint32_t get_memory_size(std::string& text) override;
    uint32_t get_disk_size(std::string& text) override;
    uint32_t set_device_language(int code) override;
    uint32_t get_device_language(int& code) override;
    uint32_t get_device_status(void* data, unsigned* length) override;
    uint32_t get_camera_params(void* data, unsigned* length) override;

    // Maintenance.
    uint32_t upgrade_firmware(const char* path) override;
    uint32_t send_command_62(void* data, unsigned* length) override;
    uint32_t set_device_value_39(void* data, unsigned* length) override;
    uint32_t get_device_value_40(void* data, unsigned* length) override;
    uint32_t set_distortion_value(void* data, unsigned* length) override;
    uint32_t get_distortion_value(void* data, unsigned* length) override;
    uint32_t set_auto_flat(void* data, unsigned* length) override;
    uint32_t recovery() override;
    uint32_t backup() override;
    uint32_t upload_file(const char* local_path, const char* remote_path) override;
    uint32_t set_filter_color_mode(int on) override;
    uint32_t send_device_table(void* data, unsigned* length) override;
    uint32_t set_device_value_124(void* data, unsigned* length) override;
    uint32_t get_device_value_126(void* data, unsigned* length) override;
    std::string get_device_text_123() override;

    // Internal operations, public for the family's tests.
    void update_firmware_features();
    uint32_t read_control_device_files(const std::string& path, std::string& content);
    uint32_t Write_control_device_files(const std::string& path, const std::string& content);
    uint32_t set_board_time();
    void init_boot_time_file();
    // The settings word as the next start sends it.
    uint32_t configuration_to_send(uint32_t word) const;
    uint32_t writedown_device_configuration(bool write, const uint32_t* word = nullptr);
    uint32_t writedown_image_process();
    uint32_t interrupt_loop();
    uint32_t correction_loop();
    int64_t read_status_register();
    int64_t get_device_image_count();
    uint32_t read_one_image_from_usb(uint32_t mark);
    uint32_t pop_firt_image();
    // Pops the side just delivered (`size` bytes) off the board, made sure of when the pop
    // itself times out.
    uint32_t pop_delivered_side(uint32_t size);
    uint32_t send_start_command();
    // The register pair of the distortion value at the current resolution.
    void distortion_registers(uint16_t& read, uint16_t& write) const;
    // At a clean end: 0, else the failure that left fed sheets' images on the device (the last
    // fetch of the scan ended with `last_fetch`).
    uint32_t undelivered_images(uint32_t last_fetch);

private:
    // Register transfers on `io_`; the caller holds `io_lock_`. A failure is stored as the
    // scanner's last status and returned; a missing device answers SCANNER_ERR_NOT_OPEN.
    uint32_t write_register(uint16_t reg, uint32_t value);
    uint32_t read_register(uint16_t reg, uint32_t& value);
    // The same, each under the lock.
    uint32_t locked_write(uint16_t reg, uint32_t value);
    uint32_t locked_read(uint16_t reg, uint32_t& value);
    uint32_t write_bytes(const void* data, uint32_t length);
    // Reads exactly `length` bytes in pieces of at most 512 KiB, waiting for a late piece
    // (read_bulk_waiting); a read that moves nothing ends with SCANNER_ERR_IO. A failure leaves
    // the pipe unsettled.
    uint32_t read_bytes(void* data, uint32_t length);
    std::string control_fetch(uint16_t reg, uint32_t value, uint32_t length);
    // Length register, then the text: an identity text cut to the announced length.
    std::string fetch_identity(uint16_t length_register, uint16_t text_register);
    uint32_t read_device_text(uint32_t length, std::string& text);
    uint32_t read_record(uint8_t* record, int& got, uint32_t timeout_ms);
    void set_timeout(uint32_t ms);
    uint32_t read_json_number(const char* key, std::string& text, bool kilobytes);
    void apply_features();
    // The STOPSCAN record: drains what the device still holds; true when the scan is finished.
    bool handle_stopscan(uint32_t& state, uint32_t& result, int& fetches);
    void revise_packet_count(uint32_t result);

    uint32_t params_3399_ = 0;
    t74_firmware_features features_;
    std::vector<uint32_t> device_errors_;
    uint32_t images_per_paper_ = 1;
    bool is_quality_ = false;
    uint32_t last_fetch_ = 0;
    // The size of a side delivered whose pop the board has not been seen to take (0: none): the
    // next fetch pops it first instead of handing it over again.
    uint32_t unpopped_side_ = 0;
    // Bulk-IN may hold bytes no read asked for: the rest of an image or text whose read failed
    // (a board busy past the read's wait sends it later), or what a previous session left.
    // Read as the next image, they shift every image after them. While set (from the opening
    // on, and after a bulk-IN read failed), the next register write, which is what makes the
    // board send, first has the pipe settled. Under `io_lock_`.
    bool in_pipe_unsettled_ = true;
};

}  // namespace qarn
