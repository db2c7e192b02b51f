// The t81 family: a sheet feeder whose board speaks command blocks. The board's features follow
// from the date code inside its firmware version; one 32-bit settings word, `params_3288`, goes
// to the device at every start; the USB thread polls the device state, fetches each announced
// side with GET_IMAGE and collects device conditions, the first of which ends the scan once the
// device reports stopped or falls silent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/util/driver_utils.h"
#include "families/command_block.h"

namespace qarn {

// Fields of the settings word (first bit, bit count).
namespace t81_3288 {
struct field {
    unsigned first;
    unsigned count;
};
constexpr field pageSize{0, 5};
constexpr field isColor{5, 1};
constexpr field dpi{6, 2};
constexpr field doubleFeeded{8, 1};
constexpr field doubleFeedKeep{9, 1};
constexpr field enableLed{10, 1};
constexpr field enableSizeDetect{11, 1};
constexpr field photoMode{12, 1};
constexpr field morrRemove{13, 1};
constexpr field dirty_detect{14, 1};
constexpr field reversed1{15, 2};
constexpr field isCorrect{17, 1};
constexpr field dstHeight{18, 8};
constexpr field reversed2{26, 6};

constexpr uint32_t get(uint32_t word, field f) {
    return (word >> f.first) & ((uint32_t(1) << f.count) - 1);
}
constexpr uint32_t set(uint32_t word, field f, uint32_t value) {
    const uint32_t mask = ((uint32_t(1) << f.count) - 1) << f.first;
    return (word & ~mask) | ((value << f.first) & mask);
}
// `enableLed` and `isCorrect`.
constexpr uint32_t initial = 0x20400;
}  // namespace t81_3288

// What the board's firmware supports, from the date code at characters 4-9 of its version.
struct t81_firmware_features {
    bool known = false;  // the version carries a date code at all
    std::string date_code;
    bool dpi_300 = false;
    bool dpi_600 = false;
    bool clear_scan_count = false;
    bool morr = false;
    bool double_check = false;
    bool dirty_check = false;
    bool backup_restore = false;
    bool board_time = false;
    bool double_img = false;
    bool log_file = false;
    bool sleep = false;
    bool device_model = false;
    bool sleep_action = false;
    bool cpu_memory_disk = false;
    bool size_check = false;
    bool sleep_query_optional = false;  // families other than "T8" and "T9"
};
// A version shorter than five characters is unknown firmware: nothing supported.
t81_firmware_features t81_features_of(const std::string& firmware_version);

// One row of a paper table: the "paper" option's code, the size code, the device code.
struct t81_paper_row {
    int option_value;
    uint16_t size_code;
    uint32_t device_code;
};
extern const t81_paper_row t81_paper_table[20];
extern const t81_paper_row t81_paper_table_600[23];

// The driver status of a GET_STATUS state code (0 for an announced image, 71 or 203).
uint32_t t81_status_of_state(uint32_t state);

class lumo_scanner_t81 : public command_block_scanner {
public:
    lumo_scanner_t81(const char* name, usb_io* io, uint32_t model_code);
    ~lumo_scanner_t81() override;

    uint32_t params_3288() const { return params_3288_; }
    const t81_firmware_features& features() const { return features_; }

    // Option changes.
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
    uint32_t discard_previous_scan() override;
    int get_roller_life() override;

    // Device information.
    std::string get_firmware_version() override;
    std::string get_serial_number() override;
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

    // Board files, clock, log and system information.
    std::string get_device_model() override;
    uint32_t set_device_model(const std::string& model) override;
    uint32_t get_cpu_model(std::string& text) override;
    uint32_t get_memory_size(std::string& text) override;
    uint32_t get_disk_size(std::string& text) override;
    uint32_t upload_file(const char* local_path, const char* remote_path) override;
    uint32_t get_device_status(void* data, unsigned* length) override;

    // Firmware upgrade, backup and recovery.
    uint32_t upgrade_from_zip(const char* path) override;
    uint32_t recovery() override;
    uint32_t backup() override;

    // Internal operations, public for the family's tests.
    uint32_t prepare_device();
    void update_dpi_support();
    uint32_t writedown_device_configuration();
    // The settings word as the next start sends it (also updates the stored `dstHeight`, as
    // the write does).
    uint32_t configuration_to_send();
    void log_device_configuration(uint32_t word);
    uint32_t get_scanner_status(usbcb& block);
    uint32_t fetch_image(const std::shared_ptr<tiny_buffer>& buffer, uint32_t size);
    // Sets the board's clock to the PC's local time; 259 on any failure.
    uint32_t sync_board_time();
    // The board clock's text, or the failure (259).
    uint32_t read_board_time(std::string& text);
    // Reads a firmware package and checks it before anything is sent: not empty and within the
    // size limit, a zip archive, and an entry named for this board's family (the first four
    // characters of its firmware version).
    uint32_t read_upgrade_package(const std::string& path, std::vector<uint8_t>& content);
    // Bytes the constructor found waiting on the bulk-IN pipe and threw away.
    uint64_t drained_bytes() const { return drained_bytes_; }

private:
    void empty_bulk_in();
    void apply_features();
    // The system-information JSON object, parsed; 274 for a text that is not one.
    uint32_t read_sysinfo_object(nlohmann::json& object);
    // A number of the system information as decimal text, divided by `divisor`; "0" when the
    // key is missing, 274 when it is not a number.
    uint32_t read_sysinfo_number(const char* key, int64_t divisor, std::string& text);
    // The board's state polls of a backup or recovery until 2 or `limit_ms`; true when done.
    uint32_t poll_board_state(uint32_t start, uint32_t poll, uint64_t limit_ms, uint32_t& last);
    // The resolution code of the distortion commands.
    uint32_t distortion_dpi_code() const;

    uint32_t params_3288_ = t81_3288::initial;
    t81_firmware_features features_;
    paper_size_table paper_sizes_;
    std::vector<uint32_t> usb_status_list_;
    bool reapply_after_wake_ = false;
    bool is_quality_ = false;
    uint64_t drained_bytes_ = 0;
};

}  // namespace qarn
