// The t81 family: firmware features, settings word, start and stop, the USB read loop and the
// device information.
#include "families/t81/lumo_scanner_t81.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "api/usb/usb_io.h"
#include "api/util/clock.h"
#include "api/util/driver_log.h"
#include "api/util/tiny_buffer.h"
#include "qarn_products/product_ids.h"
#include "scanner/options/scanner_option_set.h"
#include "scanner/scanner_texts.h"

namespace qarn {

namespace cmd = usbcb_command;
namespace w = t81_3288;
namespace sw = settings_word;

namespace {

constexpr uint64_t no_progress_limit_ms = 30000;
constexpr uint64_t max_size_limit_ms = 130000;
constexpr uint32_t poll_ms = 10;
constexpr uint32_t device_timeout_ms = 2000;
constexpr uint32_t drain_timeout_ms = 100;
constexpr uint32_t serial_length = 14;
constexpr uint32_t version_length = 10;
// A device that keeps sending is not drained for ever.
constexpr uint64_t drain_limit_bytes = 64u << 20;
// The firmware whose boards the vendor upgrades: found at open, it is reported, not flashed.
const char* const upgrade_date_code = "230303";

const char* name_of(uint32_t status) { return lumo_scanner_err_name(int(status)); }
const char* description_of(uint32_t status) { return lumo_scanner_err_description(int(status)); }

// Date codes compare as texts; a shorter code that is a prefix counts as smaller.
bool at_least(const std::string& code, const char* date) { return code.compare(date) >= 0; }
bool after(const std::string& code, const char* date) { return code.compare(date) > 0; }

}  // namespace

t81_firmware_features t81_features_of(const std::string& version) {
    t81_firmware_features f;
    if (version.size() < 5) return f;  // unknown firmware: no date code
    f.known = true;
    f.date_code = version.substr(4, 6);
    const std::string& code = f.date_code;
    const long date = std::atol(version.c_str() + 4);
    const long date6 = std::atol(code.c_str());
    if (date >= 221106 && date6 < 230210)
        f.dpi_300 = true;
    else if (date >= 230210)
        f.dpi_600 = true;
    f.clear_scan_count = date > 220302;
    f.morr = at_least(code, "230724");
    f.double_check = at_least(code, "231027");
    f.dirty_check = at_least(code, "231027");
    f.backup_restore = at_least(code, "231021");
    f.board_time = at_least(code, "231021");
    f.double_img = at_least(code, "231027");
    f.log_file = at_least(code, "230430");
    f.sleep = after(code, "211124");
    f.device_model = after(code, "230830");
    f.sleep_action = at_least(code, "240325");
    f.cpu_memory_disk = at_least(code, "220424");
    f.size_check = at_least(code, "230210");
    const std::string family = version.substr(0, 2);
    f.sleep_query_optional = family != "T8" && family != "T9";
    return f;
}

const t81_paper_row t81_paper_table[20] = {
    {0, 11, 0},  {1, 1, 1},   {10, 1, 2}, {2, 5, 3},    {11, 5, 4},   {3, 13, 5},   {12, 13, 6},
    {4, 6, 7},   {5, 2, 8},   {13, 2, 9}, {6, 7, 10},   {14, 7, 11},  {9, 3, 14},   {16, 3, 15},
    {17, 9, 12}, {18, 4, 13}, {19, 0, 0}, {21, 52, 17}, {20, 54, 17}, {22, 54, 16},
};

const t81_paper_row t81_paper_table_600[23] = {
    {0, 11, 0},  {7, 129, 0}, {1, 1, 1},    {10, 1, 2},   {8, 130, 1},   {15, 130, 2},
    {2, 5, 3},   {11, 5, 4},  {3, 13, 5},   {12, 13, 6},  {4, 6, 7},     {5, 2, 8},
    {13, 2, 9},  {6, 7, 10},  {14, 7, 11},  {9, 3, 14},   {16, 3, 15},   {17, 132, 12},
    {18, 4, 13}, {19, 0, 18}, {21, 52, 19}, {20, 54, 17}, {22, 131, 16},
};

uint32_t t81_status_of_state(uint32_t state) {
    struct row {
        uint32_t state, status;
    };
    static const row rows[] = {
        {1, SCANNER_ERR_DEVICE_COVER_OPENNED},
        {2, SCANNER_ERR_DEVICE_NO_PAPER},
        {4, SCANNER_ERR_DEVICE_FEEDING_PAPER},
        {8, SCANNER_ERR_DEVICE_PAPER_JAMMED},
        {16, SCANNER_ERR_DEVICE_DOUBLE_FEEDING},
        {32, SCANNER_ERR_DEVICE_STAPLE_ON},
        {64, SCANNER_ERR_DEVICE_PAPER_SKEW},
        {67, SCANNER_ERR_DEVICE_COUNT_MODE},
        {68, SCANNER_ERR_DEVICE_NOT_SUPPORT},
        {70, SCANNER_ERR_DEVICE_STOPPED},
        {71, 0},
        {203, 0},
        {73, SCANNER_ERR_DEVICE_PC_BUSY},
        {75, SCANNER_ERR_DEVICE_SIZE_CHECK},
        {84, SCANNER_ERR_DEVICE_MAYBE_IS_HOLE},
        {198, 0xDE16},
        {202, SCANNER_ERR_DEVICE_AUTO_FAIL_OVER},
        {204, SCANNER_ERR_DEVICE_LENS_DIRTY},
        {205, SCANNER_ERR_DEVICE_LENS_DIRTY},
    };
    for (const auto& r : rows)
        if (r.state == state) return r.status;
    return SCANNER_ERR_NO_DATA;
}

lumo_scanner_t81::lumo_scanner_t81(const char* name, usb_io* io, uint32_t model_code)
    : command_block_scanner(0, name, io, model_code),
      paper_sizes_(paper_size_table_create(int32_t(model_code))) {
    driver_log(log_level::info, "lumo_scanner_t81(%s) constructing ...",
               hex_pointer_string(reinterpret_cast<uintptr_t>(this)).c_str());
    params_3288_ = w::initial;
    // A status answer that comes after its read gave up, or the rest of an image whose read
    // failed, would otherwise be read as the answer of the next block, and every exchange after
    // it would be one behind, in this session and the next: late answers are waited for, and
    // after a failed transfer the pipe is settled before the next block.
    settles_in_pipe_ = true;
    empty_bulk_in();
    status_ = 0;
}

lumo_scanner_t81::~lumo_scanner_t81() { shutdown_threads(); }

// What a previous session left on the pipe would otherwise reach the first reply. When the pipe
// is empty the board is asked for its serial number, whose 14 bytes are read and thrown away
// too, so that nothing stale is left behind.
void lumo_scanner_t81::empty_bulk_in() {
    if (!io_) return;
    std::vector<uint8_t> buffer;
    for (size_t size = 1u << 20; size >= 512 && buffer.empty(); size /= 2) {
        try {
            buffer.resize(size);
        } catch (const std::bad_alloc&) {
            buffer.clear();
        }
    }
    if (buffer.empty()) return;
    std::lock_guard<std::mutex> lock(io_lock_);
    const uint32_t old_timeout = io_->get_timeout();
    set_timeout(drain_timeout_ms);
    uint64_t total = 0;
    while (total < drain_limit_bytes) {
        int length = int(buffer.size());
        const uint32_t r = uint32_t(io_->read_bulk(buffer.data(), &length));
        if (r == 0 && length > 0) {
            total += uint64_t(length);
            continue;
        }
        if (r == SCANNER_ERR_TIMEOUT) {
            usbcb block{cmd::GET_SERIAL, serial_length, 0};
            const uint32_t w = write_block(block);
            if (w != 0) {
                status_ = w;
            } else {
                qarn::current_clock().sleep_ms(10);
                uint8_t reply[serial_length];
                int got = int(sizeof reply);
                // The answer only clears the pipe; one that did not come whole is dropped
                // before the next block.
                if (io_->read_bulk(reply, &got) != 0 || got != int(sizeof reply))
                    in_pipe_unsettled_ = true;
            }
        }
        break;
    }
    set_timeout(old_timeout);
    drained_bytes_ = total;
    if (total)
        driver_log(log_level::info, "empty_bulk_in: read out %d bytes from Bulk-EP!", int(total));
}

// Option changes.

uint32_t lumo_scanner_t81::on_color_mode_changed(int& mode) {
    params_3288_ = w::set(params_3288_, w::isColor, (mode == 0 || mode == 1) ? 0 : 1);
    return 0;
}

uint32_t lumo_scanner_t81::on_paper_changed(int& paper) {
    const bool wide = model_code_ == PID_T81_A && features_.dpi_600;
    const t81_paper_row* table = wide ? t81_paper_table_600 : t81_paper_table;
    const size_t rows = wide ? 23 : 20;
    const t81_paper_row* row = nullptr;
    for (size_t i = 0; i < rows; ++i) {
        if (table[i].option_value == paper) {
            row = &table[i];
            break;
        }
    }
    uint32_t result = 0;
    if (!row) {
        row = &table[0];
        paper = 0;
        result = SCANNER_ERR_NOT_EXACT;
    }
    paper_size_code_ = row->size_code;
    params_3288_ = w::set(params_3288_, w::pageSize, row->device_code);
    return result;
}

uint32_t lumo_scanner_t81::on_paper_check_changed(bool& check) {
    if (!device_traits_.size_check && check) {
        check = false;
        return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    }
    params_3288_ = w::set(params_3288_, w::enableSizeDetect, check ? 1 : 0);
    return 0;
}

uint32_t lumo_scanner_t81::on_resolution_changed(int& dpi) {
    uint32_t code = 1;
    if (features_.dpi_600)
        code = dpi == 600 ? 3 : (dpi >= 300 && dpi < 600) ? 2 : 1;
    else if (features_.dpi_300)
        code = dpi < 300 ? 1 : 2;
    params_3288_ = w::set(params_3288_, w::dpi, code);
    driver_log(log_level::info,
               "on_resolution_changed dpi is: %d, set device dpi(%d), firmware_sup_dpi_300 is: %d",
               dpi, int(code), int(features_.dpi_300));
    return 0;
}

uint32_t lumo_scanner_t81::on_ultrasonic_check_changed(bool& check) {
    params_3288_ = w::set(params_3288_, w::doubleFeeded, check ? 1 : 0);
    return 0;
}

uint32_t lumo_scanner_t81::on_staple_check_changed(bool&) { return 0; }
uint32_t lumo_scanner_t81::on_skew_check_changed(bool&) { return 0; }
uint32_t lumo_scanner_t81::on_skew_check_level_changed(int&) { return 0; }
uint32_t lumo_scanner_t81::get_feed_mode(int&) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner_t81::set_feed_mode(int) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner_t81::on_photo_mode_changed(bool&) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner_t81::on_auto_strength_changed(bool&) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner_t81::set_feed_strength_value(float&) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner_t81::on_wait_scan_changed(bool&, int&) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}

uint32_t lumo_scanner_t81::on_original_image_changed(bool on) {
    original_image_ = on;
    params_3288_ = w::set(params_3288_, w::isCorrect, on ? 0 : 1);
    return 0;
}

uint32_t lumo_scanner_t81::on_double_feed_changed(int& setting) {
    if (!device_traits_.double_check) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    params_3288_ = w::set(params_3288_, w::doubleFeedKeep, setting != 0 ? 1 : 0);
    return 0;
}

uint32_t lumo_scanner_t81::on_lens_dirty_check_changed(bool& on) {
    if (!device_traits_.dirty_check) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    lens_dirty_check_ = on;
    params_3288_ = w::set(params_3288_, w::dirty_detect, on ? 1 : 0);
    return 0;
}

// Firmware features.

void lumo_scanner_t81::update_dpi_support() {
    if (firmware_version_.empty()) firmware_version_ = get_firmware_version();
    if (firmware_version_.empty()) return;
    const t81_firmware_features f = t81_features_of(firmware_version_);
    features_.dpi_300 = f.dpi_300;
    features_.dpi_600 = f.dpi_600;
    features_.clear_scan_count = f.clear_scan_count;
    driver_log(log_level::info,
               "lumo_scanner_t81 firmware_sup_dpi_300: %d, firmware_sup_dpi_600: %d",
               int(f.dpi_300), int(f.dpi_600));
}

void lumo_scanner_t81::apply_features() {
    features_ = t81_features_of(firmware_version_);
    if (!features_.known)
        driver_log(log_level::warning,
                   "Firmware version '%s' carries no date code: unknown firmware, no features.",
                   firmware_version_.c_str());
    device_traits_.morr = features_.morr;
    device_traits_.double_check = features_.double_check;
    device_traits_.dirty_check = features_.dirty_check;
    device_traits_.double_img = features_.double_img;
    device_traits_.sleep = features_.sleep;
    device_traits_.size_check = features_.size_check;
    device_traits_.blank_edge_width = true;
    device_traits_.front_back_page = true;
}

uint32_t lumo_scanner_t81::prepare_device() {
    {
        std::lock_guard<std::mutex> lock(io_lock_);
        set_timeout(device_timeout_ms);
    }
    status_ = 0;
    bool sleeping = false;
    if (get_is_sleep(sleeping) == 0 && sleeping) {
        status_ = SCANNER_ERR_DEVICE_SLEEPING;
        reapply_after_wake_ = true;
        return status_;
    }
    if (firmware_version_.empty()) firmware_version_ = get_firmware_version();
    if (firmware_version_.size() >= 10 && firmware_version_.compare(4, 6, upgrade_date_code) == 0)
        // Flashing is a maintenance action the user starts, with the package checked first;
        // an open never does it on its own.
        driver_log(log_level::warning,
                   "Firmware %s has an upgrade from the vendor; it is not installed at open.",
                   firmware_version_.c_str());
    update_dpi_support();
    reapply_after_wake_ = false;
    return status_;
}

uint32_t lumo_scanner_t81::initialize() {
    const uint32_t prepared = prepare_device();
    if (prepared != 0) return prepared;
    discard_previous_scan();
    if (firmware_version_.empty()) firmware_version_ = get_firmware_version();
    if (serial_number_.empty()) serial_number_ = get_serial_number();
    if (firmware_version_.empty() || serial_number_.empty()) return 0;
    apply_features();
    if (!options().setting_values()) {
        const uint32_t loaded = load_options(option_family::t81);
        if (loaded != 0) return loaded;
    }
    if (const nlohmann::json* global = options().global_object()) schema_global_ = *global;
    // The board keeps its log in its own time: it follows the PC's (a failure only logs).
    if (features_.board_time) sync_board_time();
    return 0;
}

// The settings word.

uint32_t lumo_scanner_t81::configuration_to_send() {
    const uint64_t settings = image_prc_param_;
    uint32_t word = w::set(params_3288_, w::photoMode, photo_mode_ ? 1 : 0);
    if (multiout_) {
        if (sw::get(settings, sw::multiout_type) != 3) word = w::set(word, w::isColor, 1);
        word = w::set(word, w::morrRemove, 0);
    } else {
        const uint32_t mode = sw::get(settings, sw::mode);
        if ((mode == 0 || mode == 1) && sw::get(settings, sw::filter) != 0)
            word = w::set(word, w::isColor, 1);
    }
    if (paper_size_code_ == 0 || paper_size_code_ == 52 || paper_size_code_ == 54 ||
        paper_size_code_ == 131)
        word = w::set(word, w::enableSizeDetect, 0);
    if (!is_quality_ && resolution_ >= 300) {
        driver_log(log_level::warning, "writedown_device_configuration is_quality_ is .(%d)", 0);
        word = w::set(word, w::dpi, 1);
    }
    const bool morr = !multiout_ && !auto_color_ && paper_size_code_ != 54 &&
                      sw::get(settings, sw::rid_morr) != 0 && features_.morr && resolution_ < 500;
    word = w::set(word, w::morrRemove, morr ? 1 : 0);
    const uint32_t paper = sw::get(settings, sw::paper);
    if (paper == 7 || paper == 8 || paper == 15 || (paper >= 19 && paper <= 22) ||
        w::get(word, w::dpi) == 3)
        word = w::set(word, w::enableSizeDetect, 0);
    // The paper height goes into the stored word: the next start sends it.
    const paper_pixels a4 =
        paper_size_in_pixels(paper_sizes_, 1, 200.0f, image_params_.orientation != 0);
    params_3288_ = w::set(params_3288_, w::dstHeight, uint32_t((a4.height + 200) / 100));
    return word;
}

uint32_t lumo_scanner_t81::writedown_device_configuration() {
    const uint32_t word = configuration_to_send();
    usbcb block{cmd::SET_CONFIG, word, 0};
    uint32_t r;
    {
        std::lock_guard<std::mutex> lock(io_lock_);
        r = write_block(block);
    }
    log_device_configuration(word);
    if (r != 0)
        driver_log(log_level::warning, "Writedown device configuration finish, result is: %s",
                   name_of(r));
    return r;
}

void lumo_scanner_t81::log_device_configuration(uint32_t v) {
    static const struct {
        const char* format;
        w::field f;
    } lines[] = {
        {"\tdsp_config.params_3288.doubleFeeded:%d", w::doubleFeeded},
        {"\tdsp_config.params_3288.dpi:%d", w::dpi},
        {"\tdsp_config.params_3288.dstHeight:%d", w::dstHeight},
        {"\tdsp_config.params_3288.enableLed:%d", w::enableLed},
        {"\tdsp_config.params_3288.isColor:%d", w::isColor},
        {"\tdsp_config.params_3288.isCorrect:%d", w::isCorrect},
        {"\tdsp_config.params_3288.pageSize:%d", w::pageSize},
        {"\tdsp_config.params_3288.reversed1:%d", w::reversed1},
        {"\tdsp_config.params_3288.reversed2:%d", w::reversed2},
        {"\tdsp_config.params_3288.enableSizeDetect:%d", w::enableSizeDetect},
        {"\tdsp_config.params_3288.dirty_detect:%d", w::dirty_detect},
    };
    for (const auto& l : lines) driver_log(log_level::debug, l.format, int(w::get(v, l.f)));
    driver_log(log_level::debug, "\tdsp_config.params_3288.value:%d", int(v));
}

// Scan control.

uint32_t lumo_scanner_t81::start_scan() {
    bool handled = false;
    const uint32_t hooked = before_start_hook(this, handled);
    user_cancelled_ = false;
    if (handled) return hooked;
    final_images_.clear();
    raw_queue_.clear();

    bool sleeping = false;
    const uint32_t slept = get_is_sleep(sleeping);
    if (!features_.sleep_query_optional && slept != 0) return slept;
    if (slept == 0 && sleeping) {
        status_ = SCANNER_ERR_DEVICE_SLEEPING;
        return SCANNER_ERR_DEVICE_SLEEPING;
    }
    if (!no_paper_check_off_) {
        bool paper = false;
        const uint32_t r = get_paper_on(paper);
        if (r != 0) return r;
        if (!paper) {
            status_ = SCANNER_ERR_DEVICE_NO_PAPER;
            return SCANNER_ERR_DEVICE_NO_PAPER;
        }
    } else if (slept != 0) {
        return slept;
    }
    if (reapply_after_wake_) {
        reapply_after_wake_ = false;
        update_dpi_support();
        int paper = int(sw::get(image_prc_param_, sw::paper));
        on_paper_changed(paper);
        int dpi = resolution_;
        on_resolution_changed(dpi);
    }
    // The word sent below carries the quality choice: it must be this scan's, not the last one's.
    is_quality_ = sw::get(image_prc_param_, sw::image_quality) != 0;
    uint32_t r = writedown_device_configuration();
    if (r != 0) {
        status_ = r;
        return r;
    }

    image_process_params record = start_record("Scan single is true.");
    record.en_sizecheck = uint8_t(w::get(params_3288_, w::enableSizeDetect));
    record.capturepixtype = 0;
    record.en_doublefeed = uint8_t(w::get(params_3288_, w::doubleFeeded));
    record.reserved92 = 0;
    record.resolution_dst = float(resolution_);
    float native = 200.0f;
    if (features_.dpi_600)
        native = resolution_ == 600                         ? 600.0f
                 : (resolution_ > 299 && resolution_ < 600) ? 300.0f
                                                            : 200.0f;
    else if (features_.dpi_300)
        native = resolution_ >= 300 ? 300.0f : 200.0f;
    if (!is_quality_) native = 200.0f;
    record.resolution_native = native;
    fill_image_process_params(record);
    log_device_configuration(params_3288_);

    {
        std::lock_guard<std::mutex> lock(io_lock_);
        usbcb block{cmd::START_SCAN, uint32_t(image_params_.scannum), 0};
        r = write_block(block);
        if (r != 0) status_ = r;
    }
    if (r == 0) {
        usb_event_.trigger();
        qarn::current_clock().sleep_ms(300);
        r = start_result_hook(this, 0);
    }
    driver_log(log_level::info, "----------Main start scan status : %s----------",
               description_of(r));
    return r;
}

uint32_t lumo_scanner_t81::stop_scan() {
    usbcb block{cmd::STOP_SCAN, 0, 0};
    const uint32_t r = exchange(block, false, true);
    driver_log(log_level::info, "Write stop command = %d", int(r));
    if (status_ == SCANNER_ERR_DEVICE_BUSY) {
        driver_log(log_level::error, "stop status is busy.");
        qarn::current_clock().sleep_ms(2000);
    }
    {
        std::lock_guard<std::mutex> lock(cancel_lock_);
        user_cancelled_ = true;
    }
    if (r == 0) status_ = SCANNER_ERR_DEVICE_STOPPED;
    return r;
}

uint32_t lumo_scanner_t81::get_scanner_status(usbcb& block) {
    std::lock_guard<std::mutex> lock(io_lock_);
    set_timeout(device_timeout_ms);
    block = {cmd::GET_STATUS, 0, 0};
    const uint32_t r = poll_block(block);
    if (r != 0) {
        status_ = r;
        driver_log(log_level::warning, "Get scanner status: %s", name_of(r));
        return r;
    }
    return t81_status_of_state(block.u32_Data);
}

uint32_t lumo_scanner_t81::fetch_image(const std::shared_ptr<tiny_buffer>& buffer, uint32_t size) {
    uint32_t r = 0;
    {
        std::lock_guard<std::mutex> lock(io_lock_);
        usbcb block{cmd::GET_IMAGE, 0, size};
        r = write_block(block);
        if (r != 0) {
            status_ = r;
            driver_log(log_level::warning,
                       "Get image data, setting3288dsp::GET_IMAGE write usb: %s", name_of(r));
        } else {
            driver_log(log_level::info,
                       "Get image data through setting3288dsp::GET_IMAGE, total len is: %d",
                       int(size));
            uint64_t offset = 0;
            while (offset < size) {
                uint64_t piece = std::min<uint64_t>(size - offset, usbcb_read_piece);
                uint8_t* target = buffer->data(offset, &piece);
                if (!target || piece == 0) {
                    driver_log(log_level::critical,
                               "memory(0x%08x + %u) fatal when read USB image %d !!!",
                               unsigned(offset), unsigned(piece), int(usb_packet_count_.load()));
                    r = SCANNER_ERR_INSUFFICIENT_MEMORY;
                    break;
                }
                // A slow board's piece is waited for (read_in), a bounded number of times.
                int length = int(std::min<uint64_t>(piece, usbcb_read_piece));
                r = read_in(target, length);
                if (r != 0) {
                    driver_log(log_level::critical, "Get image data, read_data: %s!!! ",
                               name_of(r));
                    break;
                }
                offset += uint64_t(std::max(length, 0));
                if (length <= 0) {
                    r = SCANNER_ERR_IO;  // nothing moved: the board sends no more of it
                    break;
                }
            }
            // The rest of the image may still come: it is dropped before the next block.
            if (r != 0) in_pipe_unsettled_ = true;
        }
    }
    if (r == SCANNER_ERR_TIMEOUT) {
        // The board went silent while it sent the image, which stays on it: the read loop asks
        // for it again once the board answers.
        driver_log(log_level::warning, "The image read gave up on a silent board.");
        return r;
    }
    if (r != 0) {
        driver_log(log_level::error, "Read image data from USB err: %s", name_of(r));
        stop_scan();
        std::string text = scanner_text(0, "获取图像异常") + "-" + scanner_text(0, "扫描停止");
        notify_ui(&text[0], SCANNER_EVENT_ERROR_TEXT, r);
    } else {
        r = on_usb_packet(buffer);
    }
    status_ = r;
    return r;
}

uint32_t lumo_scanner_t81::usb_read_loop() {
    qarn::driver_clock& clock = qarn::current_clock();
    uint64_t progress = clock.now_ms();
    int image_number = 0;
    usb_status_list_.clear();
    uint32_t result = 0, last = 0;
    usbcb block{};
    // A sheet's image the board went silent in the middle of (it stays on the board).
    bool image_left = false;
    // The first collected condition, taken off the list.
    auto first_collected = [&](uint32_t otherwise) {
        if (usb_status_list_.empty()) return otherwise;
        const uint32_t first = usb_status_list_.front();
        usb_status_list_.clear();
        return first;
    };

    while (run_) {
        last = get_scanner_status(block);
        if (last == 0xDE16) {
            progress = clock.now_ms();
            std::string text;
            const uint32_t r = read_device_text(block.u32_Length, text);
            if (r != 0) {
                result = r;
                break;
            }
            result = last;
            notify_ui(&text[0], SCANNER_EVENT_STATUS_TEXT, last);
        } else if (last == SCANNER_ERR_TIMEOUT) {
            // No device condition: an answer that still comes is dropped before the next
            // block, the next poll asks again, and a board that stays silent ends the scan
            // by the idle limit below.
            driver_log(log_level::warning, "A status poll went unanswered; polling again.");
        } else if (last != 0 && last != SCANNER_ERR_NO_DATA) {
            driver_log(log_level::info, "status from bulk point is '%s', ret: %d",
                       description_of(last), int(last));
            if (last == SCANNER_ERR_DEVICE_COVER_OPENNED) {
                result = last;
                driver_log(log_level::info, "The device's cover is oepn, ret: %s", name_of(last));
                std::string text = scanner_text(29725, "请关闭扫描仪盖板");
                notify_ui(&text[0], SCANNER_EVENT_ERROR_TEXT, last);
                break;
            }
            if (last == SCANNER_ERR_DEVICE_STOPPED) {
                result = first_collected(0);
                if (user_cancelled_ && (result == 0 || result == SCANNER_ERR_DEVICE_STOPPED)) {
                    result = SCANNER_ERR_USER_CANCELED;
                    driver_log(log_level::info, "In the usb thread, status is %s", name_of(result));
                }
                driver_log(log_level::info, "STOPSCAN message in usb thread: %s",
                           description_of(result));
                break;
            }
            if (last == SCANNER_ERR_DEVICE_AUTO_FAIL_OVER) {
                auto_flat_requested_ = 0;
                result = last;
                std::string text;
                const uint32_t r = read_device_text(block.u32_Length, text);
                if (r == 0)
                    notify_ui(&text[0], SCANNER_EVENT_STATUS_TEXT, last);
                else
                    result = r;
                break;
            }
            if (last == SCANNER_ERR_DEVICE_NOT_FOUND) {
                result = first_collected(last);
                break;
            }
            usb_status_list_.push_back(last);
        }

        // A device that reports nothing for too long ends the scan: with the first collected
        // condition, else as a time-out (never as success).
        const uint64_t idle = clock.now_ms() - progress;
        const bool slow_scan = image_params_.resolution_dst == 600.0f;
        const bool max_size_wait =
            (image_params_.papertype == 52 || image_params_.papertype == 54) &&
            model_code_ == PID_T81_A && features_.dpi_600;
        const char* timed_out = nullptr;
        if (idle > max_size_limit_ms) {
            timed_out = "MaxSize TimeOut, Get Image 130s";
        } else if (idle > no_progress_limit_ms && !slow_scan) {
            if (max_size_wait)
                driver_log(log_level::warning, "Have Waited for bulk information 30S");
            else
                timed_out = "Get Status TimeOut, get image out 30S";
        }
        if (timed_out) {
            result = first_collected(uint32_t(SCANNER_ERR_TIMEOUT));
            driver_log(log_level::warning, "%s", timed_out);
            if (image_left) {
                const std::string what =
                    "The board stayed silent while it sent the image of sheet " +
                    std::to_string(image_number + 1) + " of this scan";
                log_sheets_not_delivered(what.c_str(), 1);
            }
            std::string text = scanner_text(10438, "取图通信超时");
            notify_ui(&text[0], SCANNER_EVENT_ERROR_TEXT, result);
            break;
        }

        if (last == 0 && block.u32_Length != 0) {
            const uint32_t size = block.u32_Length & 0x3FFFFFFFu;
            driver_log(log_level::warning, "Get Scaner Image Size:%d bytes,Image Num[%d]",
                       int(size), image_number);
            ++image_number;
            if (size > usbcb_max_image_bytes) {
                driver_log(log_level::error, "Device announced an image of %u bytes: refused.",
                           unsigned(size));
                result = usbcb_length_refused;
                break;
            }
            std::shared_ptr<tiny_buffer> buffer;
            if (create_buffer(buffer, size, true, false, false) != 0 || !buffer) {
                result = SCANNER_ERR_INSUFFICIENT_MEMORY;
                break;
            }
            buffer->set_result(block.u32_Data == 203 ? 1 : 0);
            uint32_t r = fetch_image(buffer, size);
            if (r == SCANNER_ERR_TIMEOUT) {
                // Asked for again at the next announcement, until the idle limit above ends
                // the scan.
                image_left = true;
                --image_number;
                clock.sleep_ms(poll_ms);
                continue;
            }
            if (r != 0) {
                result = r;
                break;
            }
            image_left = false;
            usbcb pop{cmd::POP_IMAGE, 0, 0};
            {
                std::lock_guard<std::mutex> lock(io_lock_);
                r = write_block(pop);
            }
            if (r != 0) {
                status_ = r;
                driver_log(log_level::error, "pop_image = %s", name_of(r));
                result = r;
                break;
            }
            progress = clock.now_ms();
        }
        clock.sleep_ms(poll_ms);
        if (last == SCANNER_ERR_DEVICE_NOT_FOUND) break;
    }
    driver_log(log_level::info, "USB thread exit with code: %s, status = %s", name_of(last),
               description_of(result));
    return result;
}

uint32_t lumo_scanner_t81::discard_previous_scan() {
    // A sheet's image (71, or 203 when double fed) comes with its length.
    end_previous_scan([](const usbcb& answer) {
        return t81_status_of_state(answer.u32_Data) == 0 && answer.u32_Length != 0;
    });
    return 0;
}

int lumo_scanner_t81::get_roller_life() { return model_code_ == PID_T81_B ? 200000 : 150000; }

// Device information.

std::string lumo_scanner_t81::get_firmware_version() {
    const std::string v = read_info_text(cmd::GET_FW_VERSION, version_length, true);
    if (v.empty())
        driver_log(log_level::info, "not find devs firmware_version");
    else
        driver_log(log_level::info, "Firmware version: %s", v.c_str());
    return v;
}

std::string lumo_scanner_t81::get_serial_number() {
    std::string s = read_info_text(cmd::GET_SERIAL, serial_length, true);
    if (s.empty())
        driver_log(log_level::info, "not find devs get_serial_num");
    else
        driver_log(log_level::info, "Serial number: %s", s.c_str());
    return s;
}

uint32_t lumo_scanner_t81::get_device_code(std::string& code) {
    usbcb block{cmd::GET_DEVICE_CODE, 0, 0};
    const uint32_t r = exchange(block, true, false);
    code = std::to_string(r == 0 ? block.u32_Data : 0u);
    return r;  // a failed exchange is the caller's answer, not a code of 0
}

uint32_t lumo_scanner_t81::clear_scan_count() {
    if (!features_.clear_scan_count) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    usbcb block{cmd::CLEAR_SCAN_COUNT, 0, 4};
    return exchange(block, false, true);
}

uint32_t lumo_scanner_t81::get_paper_on(bool& on) {
    usbcb block{cmd::GET_PAPER_ON, 0, 0};
    const uint32_t r = exchange(block, true, true);
    if (r == 0) on = block.u32_Data != 0;
    driver_log(log_level::info, "get_scanner_paperon is(%s)",
               description_of(r == 0 && !on ? SCANNER_ERR_DEVICE_NO_PAPER : 0));
    return r;
}

uint32_t lumo_scanner_t81::get_is_sleep(bool& sleeping) {
    usbcb block{cmd::GET_SLEEP_STATE, 0, 0};
    const uint32_t r = exchange(block, true, true);
    if (r != 0) {
        driver_log(log_level::warning, "Get device whether is sleep failed, ret is %s", name_of(r));
        return r;
    }
    if (block.u32_Data != 16 && block.u32_Data != 256) {
        driver_log(log_level::warning,
                   "Get device whether is sleep, usbcb.u32_Data is abnormal, its value is %d",
                   int(block.u32_Data));
        return SCANNER_ERR_IO;
    }
    sleeping = block.u32_Data == 256;
    driver_log(log_level::info, "Get device whether is sleep, result is(%s)",
               description_of(sleeping ? SCANNER_ERR_DEVICE_SLEEPING : 0));
    return 0;
}

uint32_t lumo_scanner_t81::get_sleep_time(int& minutes) {
    usbcb block{cmd::GET_SLEEP_TIME, 0, 0};
    const uint32_t r = exchange(block, true, true);
    if (r == 0) minutes = int(block.u32_Data);
    driver_log(log_level::info, "get_sleep_time: %d", minutes);
    return r;
}

uint32_t lumo_scanner_t81::set_sleep_time(int seconds) {
    usbcb block{cmd::SET_SLEEP_TIME, seconds == -1 ? 0x7FFFFFFFu : uint32_t(seconds), 0};
    return exchange(block, false, true);
}

uint32_t lumo_scanner_t81::sleep_level_action_10(void* data, unsigned* length) {
    if (!data || !length || *length < sizeof(int)) return SCANNER_ERR_INVALID_PARAMETER;
    int value = 0;
    std::memcpy(&value, data, sizeof value);
    usbcb block{cmd::SET_SLEEP_ACTION, uint32_t(value), 0};
    return exchange(block, false, true);
}

uint32_t lumo_scanner_t81::sleep_level_action_9(void*, unsigned*) {
    if (!features_.sleep_action) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    usbcb block{cmd::SLEEP_ACTION_9, 0, 0};
    return exchange(block, false, true);
}

uint32_t lumo_scanner_t81::set_device_value_39(void* data, unsigned* length) {
    if (!data || !length || *length < sizeof(int)) return SCANNER_ERR_INVALID_PARAMETER;
    int value = 0;
    std::memcpy(&value, data, sizeof value);
    usbcb block{cmd::SET_DEVICE_VALUE, uint32_t(value), 0};
    return exchange(block, false, false);  // the transfer's failure is the answer
}

uint32_t lumo_scanner_t81::get_device_value_40(void* data, unsigned* length) {
    if (!data || !length || *length < sizeof(int)) return SCANNER_ERR_INVALID_PARAMETER;
    usbcb block{cmd::GET_DEVICE_VALUE, 0, 0};
    const uint32_t r = exchange(block, true, false);
    if (r == 0) {
        const int value = int(block.u32_Data);
        std::memcpy(data, &value, sizeof value);
    }
    return r;
}

}  // namespace qarn
