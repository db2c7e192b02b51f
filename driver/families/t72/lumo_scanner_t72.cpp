// The t72 family: settings word, start and stop, the USB read loop and the device information.
#include "families/t72/lumo_scanner_t72.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "api/usb/usb_io.h"
#include "api/util/clock.h"
#include "api/util/driver_log.h"
#include "api/util/driver_utils.h"
#include "api/util/tiny_buffer.h"
#include "qarn_products/product_ids.h"
#include "scanner/options/scanner_option_set.h"
#include "scanner/options/schema_resources.h"
#include "scanner/scanner_texts.h"

namespace qarn {

namespace cmd = usbcb_command;
namespace dsp = t72_dsp;
namespace sw = settings_word;

namespace {

// Seconds without progress after which the loop gives up.
constexpr uint64_t no_progress_limit_ms = 30000;
// Pause between two status polls while the scan is running normally: after an unanswered poll, an
// interrupted or finished image, and an answer that reports no condition.
constexpr uint32_t idle_poll_ms = 2;
// Wait between a reported device condition and the one poll that asks whether the sheet in flight
// still produced an image.
constexpr uint32_t condition_recovery_ms = 2000;
constexpr uint32_t status_timeout_ms = 500;
// Applies to removing an image. The next status poll or image read sets its own 500 ms again, so
// the shorter limit does not carry over to them.
constexpr uint32_t pop_timeout_ms = 200;

const char* name_of(uint32_t status) { return lumo_scanner_err_name(int(status)); }

}  // namespace

// The columns are the option value, the size code and the device code. The rows are not sorted by
// option value, so a row has to be found by comparing values, not by index. The first row is also
// the fallback for an unknown paper.
const t72_paper_row t72_paper_table[23] = {
    {0, 11, 0}, {7, 129, 0}, {1, 1, 1},    {10, 1, 2},   {8, 130, 0},   {15, 130, 0},
    {2, 5, 2},  {11, 5, 2},  {3, 13, 2},   {12, 13, 2},  {4, 6, 0},     {5, 2, 0},
    {13, 2, 1}, {6, 7, 2},   {14, 7, 2},   {9, 3, 14},   {16, 3, 1},    {17, 9, 2},
    {18, 4, 0}, {19, 0, 0},  {21, 52, 16}, {20, 54, 16}, {22, 131, 16},
};

// Turns the state word of a GET_STATUS answer into a driver status. A result of 0 only means that
// no condition is reported: IMAGE_READY (71) is not listed and gives 0 too, so a caller has to
// look at the state word itself to tell an image from an idle board.
uint32_t t72_status_of_state(uint32_t state) {
    switch (state) {
        case usbcb_state::COVER_OPEN:
            return SCANNER_ERR_DEVICE_COVER_OPENNED;
        case usbcb_state::NO_PAPER:
            return SCANNER_ERR_DEVICE_NO_PAPER;
        case usbcb_state::FEEDING:
            return SCANNER_ERR_DEVICE_FEEDING_PAPER;
        case usbcb_state::PAPER_JAM:
            return SCANNER_ERR_DEVICE_PAPER_JAMMED;
        case usbcb_state::DOUBLE_FEED:
            return SCANNER_ERR_DEVICE_DOUBLE_FEEDING;
        case usbcb_state::STAPLE:
            return SCANNER_ERR_DEVICE_STAPLE_ON;
        case usbcb_state::SKEW:
            return SCANNER_ERR_DEVICE_PAPER_SKEW;
        case usbcb_state::COUNT_MODE:
            return SCANNER_ERR_DEVICE_COUNT_MODE;
        case usbcb_state::NOT_SUPPORT:
            return SCANNER_ERR_DEVICE_NOT_SUPPORT;
        // As a 32-bit word this is 0xFFFFFFFE; it is treated like the states 70 and 201.
        case uint32_t(-2):
        case usbcb_state::STOPPED:
        case usbcb_state::STOPPED_TOO:
            return SCANNER_ERR_DEVICE_STOPPED;
        case usbcb_state::PC_BUSY:
            return SCANNER_ERR_DEVICE_PC_BUSY;
        case usbcb_state::SIZE_CHECK:
            return SCANNER_ERR_DEVICE_SIZE_CHECK;
        case usbcb_state::PROGRESS_TEXT:
            // The read loop compares against this same literal to recognise a progress text, so
            // both places have to change together.
            return 0xDE16;
        case usbcb_state::FINAL_TEXT:
            return SCANNER_ERR_DEVICE_AUTO_FAIL_OVER;
        default:
            return 0;
    }
}

lumo_scanner_t72::lumo_scanner_t72(const char* name, usb_io* io, uint32_t model_code)
    : command_block_scanner(0, name, io, model_code) {
    driver_log(log_level::info, "lumo_scanner_t72(%s) constructing ...",
               hex_pointer_string(reinterpret_cast<uintptr_t>(this)).c_str());
    status_ = 0;
    // The board keeps what a previous session left unread (and a late answer of this one would
    // reach the next read): the first block goes out on a settled pipe, and so does every block
    // after a failed transfer.
    settles_in_pipe_ = true;
    in_pipe_unsettled_ = true;
}

// The threads are ended here, while the members and overrides of this class still exist. Once the
// base destructor runs, a virtual call no longer reaches this class.
lumo_scanner_t72::~lumo_scanner_t72() { shutdown_threads(); }

// Option changes.

uint32_t lumo_scanner_t72::on_color_mode_changed(int& mode) {
    // Modes 0 and 1 are stored as 0, other modes as 1. adjusted_for_start can still raise the
    // field to 1 in the word that is sent.
    params_dsp_ = dsp::set(params_dsp_, dsp::color, (mode == 0 || mode == 1) ? 0 : 1);
    return 0;
}

// Paper 21 finds the row {21, 52, 16}: size code 52 is kept for the size-check rule and device
// code 16 goes into the settings word. Paper 40 has no row, so the first one is used, `paper` is
// changed to 0 for the caller and the result is SCANNER_ERR_NOT_EXACT.
uint32_t lumo_scanner_t72::on_paper_changed(int& paper) {
    const t72_paper_row* row = nullptr;
    for (const auto& r : t72_paper_table) {
        if (r.option_value == paper) {
            row = &r;
            break;
        }
    }
    uint32_t result = 0;
    if (!row) {
        row = &t72_paper_table[0];
        paper = 0;
        result = SCANNER_ERR_NOT_EXACT;
    }
    paper_size_code_ = row->size_code;
    params_dsp_ = dsp::set(params_dsp_, dsp::paper, row->device_code);
    return result;
}

uint32_t lumo_scanner_t72::on_paper_check_changed(bool& check) {
    // This keeps the user's choice. For some papers adjusted_for_start clears the field in the
    // word that is sent, without touching this stored one.
    params_dsp_ = dsp::set(params_dsp_, dsp::enable_sizecheck, check ? 1 : 0);
    return 0;
}

// The requested value is not looked at: the dpi field is set to 1 whatever the resolution. The
// resolution takes effect through the parameter record, where start_scan puts it beside the native
// 200.
uint32_t lumo_scanner_t72::on_resolution_changed(int&) {
    params_dsp_ = dsp::set(params_dsp_, dsp::dpi, 1);
    return 0;
}

uint32_t lumo_scanner_t72::on_ultrasonic_check_changed(bool& check) {
    params_dsp_ = dsp::set(params_dsp_, dsp::double_feed_enbale, check ? 1 : 0);
    return 0;
}

uint32_t lumo_scanner_t72::on_staple_check_changed(bool& check) {
    params_dsp_ = dsp::set(params_dsp_, dsp::stable_enbale, check ? 1 : 0);
    return 0;
}

uint32_t lumo_scanner_t72::on_skew_check_changed(bool& check) {
    params_dsp_ = dsp::set(params_dsp_, dsp::screw_detect_enable, check ? 1 : 0);
    return 0;
}

// Levels outside 0 to 7 are pulled to the nearest end and written back to the caller: 9 becomes 7
// and -1 becomes 0, both with SCANNER_ERR_NOT_EXACT. The clamped level is in the settings word in
// either case.
uint32_t lumo_scanner_t72::on_skew_check_level_changed(int& level) {
    const int clamped = std::clamp(level, 0, 7);
    params_dsp_ = dsp::set(params_dsp_, dsp::screw_detect_level, uint32_t(clamped));
    if (clamped == level) return 0;
    level = clamped;
    return SCANNER_ERR_NOT_EXACT;
}

uint32_t lumo_scanner_t72::get_feed_mode(int&) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner_t72::set_feed_mode(int) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner_t72::on_photo_mode_changed(bool&) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
// Accepted without any effect, whereas the neighbouring feed options answer that the device does
// not support them.
uint32_t lumo_scanner_t72::on_auto_strength_changed(bool&) { return 0; }
uint32_t lumo_scanner_t72::set_feed_strength_value(float&) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner_t72::on_wait_scan_changed(bool&, int&) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}

uint32_t lumo_scanner_t72::on_original_image_changed(bool on) {
    original_image_ = on;
    // The sense is inverted: asking for the original image switches the correction off.
    params_dsp_ = dsp::set(params_dsp_, dsp::correct_enable, on ? 0 : 1);
    return 0;
}

uint32_t lumo_scanner_t72::on_double_feed_changed(int&) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }

// The settings word.

uint32_t lumo_scanner_t72::configuration_to_send() { return adjusted_for_start(params_dsp_); }

// Works on a copy and returns it, so the stored options survive a start unchanged. It only sets
// the color field to 1 or the size check to 0, so applying it twice gives the same word.
// start_scan relies on that when it asks for the sent word again after it was written.
uint32_t lumo_scanner_t72::adjusted_for_start(uint32_t word) {
    const uint64_t settings = image_prc_param_;
    if (multiout_) {
        // With multiple outputs, any type other than 3 needs color data from the board, even when
        // the color mode option asked for less.
        if (sw::get(settings, sw::multiout_type) != 3) word = dsp::set(word, dsp::color, 1);
    } else {
        const uint32_t mode = sw::get(settings, sw::mode);
        // A filter works on color data, so modes 0 and 1, which are stored as color 0, are sent as
        // color 1 once a filter is chosen.
        if ((mode == 0 || mode == 1) && sw::get(settings, sw::filter) != 0)
            word = dsp::set(word, dsp::color, 1);
    }
    // These size codes belong to the papers 19, 21, 20 and 22 of the table. With paper 20 (code
    // 54) and the check switched on, the stored word keeps enable_sizecheck at 1 while the board
    // receives 0.
    if (paper_size_code_ == 0 || paper_size_code_ == 52 || paper_size_code_ == 54 ||
        paper_size_code_ == 131)
        word = dsp::set(word, dsp::enable_sizecheck, 0);
    return word;
}

// Sends the settings word with SET_CONFIG. Without `word` the stored options are sent; with it,
// the caller's word is sent instead and comes back as adjusted. A failure is returned and logged
// but not stored in `status_`, which is left to the caller.
uint32_t lumo_scanner_t72::writedown_device_configuration(bool send, uint32_t* word) {
    if (!send) return 0;
    // The adjustments of a start apply to the word sent; the stored word keeps the options.
    const uint32_t value = adjusted_for_start(word ? *word : params_dsp_);
    if (word) *word = value;
    usbcb block{cmd::SET_CONFIG, value, 0};
    uint32_t r;
    {
        std::lock_guard<std::mutex> lock(io_lock_);
        r = write_block(block);
    }
    if (r != 0)
        driver_log(log_level::warning, "Writedown device configuration finish, result is: %s",
                   name_of(r));
    return r;
}

// Logs the given word, or the stored options before the adjustments of a start when there is none.
// It also sets the transfer timeout to 200 ms, and takes `io_lock_` for that, so it must not be
// called with the lock held.
void lumo_scanner_t72::log_device_configuration(const uint32_t* word) {
    const uint32_t w = word ? *word : params_dsp_;
    {
        std::lock_guard<std::mutex> lock(io_lock_);
        set_timeout(200);
    }
    driver_log(log_level::debug, "\tdsp_config.params_dsp.color:%d", int(dsp::get(w, dsp::color)));
    driver_log(log_level::debug, "\tdsp_config_.params_dsp.double_feed_enbale:%d",
               int(dsp::get(w, dsp::double_feed_enbale)));
    driver_log(log_level::debug, "\tdsp_config_.params_dsp.dpi:%d", int(dsp::get(w, dsp::dpi)));
    driver_log(log_level::debug, "\tdsp_config_.params_dsp.enable_sizecheck:%d",
               int(dsp::get(w, dsp::enable_sizecheck)));
    driver_log(log_level::debug, "\tdsp_config_.params_dsp.paper:%d", int(dsp::get(w, dsp::paper)));
    driver_log(log_level::debug, "\tdsp_config_.params_dsp.pc_correct:%d",
               int(dsp::get(w, dsp::pc_correct)));
    driver_log(log_level::debug, "\tdsp_config_.params_dsp.screw_detect_enable:%d",
               int(dsp::get(w, dsp::screw_detect_enable)));
    driver_log(log_level::debug, "\tdsp_config_.params_dsp.screw_detect_level:%d",
               int(dsp::get(w, dsp::screw_detect_level)));
    driver_log(log_level::debug, "\tdsp_config_.params_dsp.stable_enbale:%d",
               int(dsp::get(w, dsp::stable_enbale)));
    driver_log(log_level::debug, "\tdsp_config_.params_dsp.unused_one:%d",
               int(dsp::get(w, dsp::unused_one)));
    driver_log(log_level::debug, "\tdsp_config_.params_dsp.unused_two:%d",
               int(dsp::get(w, dsp::unused_two)));
    driver_log(log_level::debug, "\tdsp_config_.params_dsp.value:%d", int(w));
}

// Life cycle and scan control.

uint32_t lumo_scanner_t72::initialize() {
    // This comes first: a scan left running is stopped and its unread images are removed before
    // the board is given new settings.
    discard_previous_scan();
    uint32_t word = 0;
    // The result is not checked, so a failed write here does not fail the open. start_scan writes
    // the settings again and does check them.
    writedown_device_configuration(true, &word);
    log_device_configuration(&word);
    params_dsp_ = 0;
    // Every t72 firmware takes the blank-page edge width.
    device_traits_.blank_edge_width = true;
    // The family's schema: its settings override file, else the built-in schema (the core's
    // loader, which the base initialisation ran already when the open came through it). A
    // schema that does not load fails the open.
    if (!options().setting_values()) {
        const uint32_t loaded = load_options(option_family::t72);
        if (loaded != 0) return loaded;
    }
    if (const nlohmann::json* global = options().global_object()) schema_global_ = *global;
    return 0;
}

// The order matters: the settings word has to reach the board before START_SCAN, the parameter
// record has to be filled before images can arrive, and an empty feeder is reported before the
// board is told to start.
uint32_t lumo_scanner_t72::start_scan() {
    bool handled = false;
    const uint32_t hooked = before_start_hook(this, handled);
    if (handled) return hooked;
    // Cleared before the start, because the read loop uses this flag to decide whether a stopped
    // board means that the user cancelled.
    user_cancelled_ = false;
    raw_queue_.clear();
    final_images_.clear();

    uint32_t r = writedown_device_configuration(true);
    if (r != 0) {
        status_ = r;
        return r;
    }

    image_process_params record = start_record("Scanning mode: testing ONE paper ...");
    const uint32_t sent = configuration_to_send();
    // Taken from the word as sent, since the adjustment may have cleared the size check. The
    // fields read from `params_dsp_` below are ones the adjustment does not touch, so both sources
    // agree on them.
    record.en_sizecheck = uint8_t(dsp::get(sent, dsp::enable_sizecheck));
    record.capturepixtype = 0;
    record.en_doublefeed = uint8_t(dsp::get(params_dsp_, dsp::double_feed_enbale));
    record.hardware[0] = uint8_t(dsp::get(params_dsp_, dsp::stable_enbale));
    record.hardware[1] = uint8_t(dsp::get(params_dsp_, dsp::screw_detect_enable));
    record.hardware[2] = uint8_t(dsp::get(params_dsp_, dsp::screw_detect_level));
    record.reserved92 = 0;
    record.resolution_dst = float(resolution_);
    record.resolution_native = 200.0f;
    fill_image_process_params(record);
    log_device_configuration();

    if (!no_paper_check_off_) {
        bool paper = false;
        // A failed query ends the start as well; the exchange has already stored the failure in
        // `status_`.
        r = get_paper_on(paper);
        if (r != 0) return r;
        if (!paper) {
            status_ = SCANNER_ERR_DEVICE_NO_PAPER;
            driver_log(log_level::warning, "Device start status is(%s)",
                       scanner_text(61284, "无纸").c_str());
            return SCANNER_ERR_DEVICE_NO_PAPER;
        }
    }

    {
        std::lock_guard<std::mutex> lock(io_lock_);
        // The data word carries the sheet count. No answer block is read here; how the scan goes
        // is learned from the status polls.
        usbcb block{cmd::START_SCAN, uint32_t(image_params_.scannum), 0};
        r = write_block(block);
        set_timeout(status_timeout_ms);
        if (r != 0) status_ = r;
    }
    driver_log(log_level::info, "write start command = %s", name_of(r));
    if (r == 0) {
        // Triggered only when the start block was written, so a failed start does not set off
        // reading. The hook is called after the 300 ms pause and its answer replaces the result of
        // the start.
        usb_event_.trigger();
        qarn::current_clock().sleep_ms(300);
        r = start_result_hook(this, 0);
    }
    driver_log(log_level::info, "Start result: %s", name_of(r));
    return r;
}

// The cancel flag is set whether or not the block was written. The read loop also calls this when
// an image cannot be removed, so the flag does not prove that a user asked for the stop.
uint32_t lumo_scanner_t72::stop_scan() {
    usbcb block{cmd::STOP_SCAN, 0, 0};
    // The lock taken inside the exchange is the one an image read holds from start to end, so a
    // stop issued in the middle of an image goes out after that read.
    const uint32_t r = exchange(block, false, true);
    {
        std::lock_guard<std::mutex> lock(cancel_lock_);
        user_cancelled_ = true;
    }
    if (r == SCANNER_ERR_DEVICE_BUSY) {
        driver_log(log_level::error, "stop status is busy");
        qarn::current_clock().sleep_ms(2000);
    } else if (r == 0) {
        status_ = SCANNER_ERR_DEVICE_STOPPED;
    }
    return r;
}

// Returns either a transfer failure or the translated device state, and leaves the answer in
// `block`. Callers need its u32_Data to recognise a ready image and its u32_Length for the size of
// the image or text. Only a transfer failure is stored in `status_`.
uint32_t lumo_scanner_t72::get_scanner_status(usbcb& block) {
    std::lock_guard<std::mutex> lock(io_lock_);
    block = {cmd::GET_STATUS, 0, 0};
    set_timeout(status_timeout_ms);
    uint32_t r = poll_block(block);
    if (r != 0) {
        status_ = r;
        return r;
    }
    return t72_status_of_state(block.u32_Data);
}

// Fetches the announced image into one buffer and passes it on. `packet_status` travels with the
// buffer: 1 marks a double-fed sheet, 0 a normal one. The image is not removed from the device
// here; the caller does that after a result of 0.
uint32_t lumo_scanner_t72::read_one_image(uint32_t size, uint32_t packet_status) {
    // The announced size is checked before anything is allocated: a sheet's data cannot be
    // empty nor beyond the limit.
    if (size == 0 || size > usbcb_max_image_bytes) {
        driver_log(log_level::error, "Device announced an image of %u bytes: refused (limit %u).",
                   unsigned(size), unsigned(usbcb_max_image_bytes));
        return usbcb_length_refused;
    }
    std::shared_ptr<tiny_buffer> buffer;
    if (create_buffer(buffer, size, true, false, false) != 0 || !buffer)
        return SCANNER_ERR_INSUFFICIENT_MEMORY;
    buffer->set_result(packet_status);
    uint32_t r = 0;
    {
        // Held from the request to the last piece. A block sent by another thread in between would
        // read image bytes as its answer.
        std::lock_guard<std::mutex> lock(io_lock_);
        usbcb block{cmd::GET_IMAGE, 0, size};
        r = write_block(block);
        if (r != 0) {
            status_ = r;
            return r;
        }
        set_timeout(status_timeout_ms);
        uint64_t offset = 0;
        while (offset < size) {
            // An image of 1,200,000 bytes is asked for in pieces of 524,288, 524,288 and 151,424
            // bytes. The buffer may shorten a piece further, and the offset advances by what
            // really came, so a short read just leads to another round.
            uint64_t piece = std::min<uint64_t>(size - offset, usbcb_read_piece);
            uint8_t* target = buffer->data(offset, &piece);
            if (!target || piece == 0) {
                driver_log(log_level::critical,
                           "memory(0x%08x + %u) fatal when read USB image %d !!!", unsigned(offset),
                           unsigned(piece), int(usb_packet_count_.load()));
                r = SCANNER_ERR_INSUFFICIENT_MEMORY;
                in_pipe_unsettled_ = true;  // the rest of the image is still coming
                break;
            }
            int length = int(std::min<uint64_t>(piece, usbcb_read_piece));
            r = read_in(target, length);
            set_timeout(status_timeout_ms);
            // A read that fails for good has already marked the pipe unsettled inside read_in, so
            // only the two other exits of this loop set the flag themselves.
            if (r != 0) break;
            if (length <= 0) {
                // Nothing moved: the device sends no more of this image.
                r = SCANNER_ERR_IO;
                in_pipe_unsettled_ = true;
                break;
            }
            offset += uint64_t(length);
        }
    }
    if (r != 0) {
        driver_log(log_level::error, "Reading an image of %u bytes failed: %s", unsigned(size),
                   name_of(r));
        return r;
    }
    // Reached only with a complete image and after `io_lock_` was released, so handling the packet
    // does not hold up other exchanges. Its result goes back to the caller, and a failure keeps
    // the image on the device.
    return on_usb_packet(buffer);
}

uint32_t lumo_scanner_t72::pop_image() {
    usbcb block{cmd::POP_IMAGE, 0, 0};
    const uint32_t r = exchange(block, false, true);
    if (r != 0) driver_log(log_level::error, "pop_image = %s", name_of(r));
    return r;
}

// Polls the board until it stops, fails, stays without progress too long or `run_` is cleared.
// Each answer is handled in a fixed order: silence, final text, progress text, ready image, stop,
// idle, and last the device conditions. The value returned is the outcome of the scan.
uint32_t lumo_scanner_t72::usb_read_loop() {
    qarn::driver_clock& clock = qarn::current_clock();
    // Moved forward by images and progress texts, not by idle answers, so a board that keeps
    // answering but delivers nothing also runs into the limit.
    uint64_t progress = clock.now_ms();
    bool first = true;
    // `held` is the condition of a sheet whose image was still recovered: the scan goes on, and
    // the condition is reported when it ends. `last` is the latest poll result and `result` what
    // the loop returns.
    uint32_t held = 0, result = 0, last = 0;
    usbcb block{};

    // Removes the image just read from the device: once more after 100 ms, then the scan
    // stops. 0 or the failure.
    auto pop_read_image = [&]() -> uint32_t {
        {
            // Released again before pop_image, which takes the same lock inside its exchange; the
            // mutex is not recursive and would deadlock.
            std::lock_guard<std::mutex> lock(io_lock_);
            set_timeout(pop_timeout_ms);
        }
        uint32_t r = pop_image();
        if (r == 0) return 0;
        driver_log(log_level::critical, "Try ONCE pop_firt_image after 100ms ...");
        clock.sleep_ms(100);
        r = pop_image();
        if (r == 0) return 0;
        driver_log(log_level::critical, "pop_firt_image failed, stop scanning!");
        stop_scan();
        return r;
    };

    // A sheet's image the board went silent in the middle of (it stays on the board), and the
    // sheets read so far: what a scan that ends in the silence names.
    bool image_left = false;
    int sheets_read = 0;

    while (run_) {
        // The limit is suspended while an auto-flat request is pending; the final text clears that
        // request. When the limit strikes, a held condition is returned in preference to the
        // timeout.
        if (clock.now_ms() - progress > no_progress_limit_ms && !auto_flat_requested_) {
            result = held ? held : uint32_t(SCANNER_ERR_TIMEOUT);
            if (image_left) {
                const std::string what =
                    "The board stayed silent while it sent the image of sheet " +
                    std::to_string(sheets_read + 1) + " of this scan";
                log_sheets_not_delivered(what.c_str(), 1);
            }
            break;
        }
        last = get_scanner_status(block);
        if (last == SCANNER_ERR_TIMEOUT) {
            // No device condition: an answer that still comes is dropped before the next
            // block, the next poll asks again, and a board that stays silent ends the scan by
            // the no-progress limit above.
            driver_log(log_level::warning, "A status poll went unanswered; polling again.");
            clock.sleep_ms(idle_poll_ms);
            continue;
        }
        if (last == SCANNER_ERR_DEVICE_AUTO_FAIL_OVER) {
            auto_flat_requested_ = 0;
            result = last;
            std::string text;
            // The text follows the state reply on the same pipe and u32_Length is its size. Left
            // unread, it would be taken for the answer to the next block.
            const uint32_t r = read_device_text(block.u32_Length, text);
            if (r == 0)
                notify_ui(&text[0], SCANNER_EVENT_STATUS_TEXT, last);
            else
                result = r;
            break;
        }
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
        } else if (last == SCANNER_ERR_DEVICE_NOT_FOUND) {
            result = last;
            break;
        }

        // The status alone is not enough, because 0 also stands for states without a condition.
        if (last == 0 && block.u32_Data == usbcb_state::IMAGE_READY) {
            // An image that cannot be read stays on the device and ends the scan with the
            // failure: it is never popped unread.
            uint32_t r = read_one_image(block.u32_Length, 0);
            if (r == SCANNER_ERR_TIMEOUT) {
                // The board went silent while it sent the image: it is asked for again once
                // the board answers, until the no-progress limit above ends the scan.
                driver_log(log_level::warning,
                           "The image read gave up on a silent board: asking for it again.");
                image_left = true;
                clock.sleep_ms(idle_poll_ms);
                continue;
            }
            // Removed only after the whole image was read and accepted. Until then the board still
            // holds it and can be asked for it again.
            if (r == 0) r = pop_read_image();
            if (r != 0) {
                result = r;
                break;
            }
            image_left = false;
            ++sheets_read;
            progress = clock.now_ms();
            first = false;
            clock.sleep_ms(idle_poll_ms);
            continue;
        }
        if (last == SCANNER_ERR_DEVICE_STOPPED) {
            // A normal end gives 0, unless an earlier sheet left its condition in `held`. A cancel
            // replaces 0 or a plain stop, but a held condition such as a double feed is still
            // reported.
            result = held;
            if (user_cancelled_ && (result == 0 || result == SCANNER_ERR_DEVICE_STOPPED)) {
                result = SCANNER_ERR_USER_CANCELED;
                driver_log(log_level::info, "In the usb thread, status is %s", name_of(result));
            }
            break;
        }
        if (last == 0 || last == 0xDE16) {
            clock.sleep_ms(idle_poll_ms);
            continue;
        }
        // A device condition or a transfer failure. The first one of a scan, before any image
        // was fetched, gets one recovery attempt for the sheet in flight. A double-fed sheet
        // is fetched whenever the double-feed choice hands it out, first or not: its packet
        // carries the double-feed result word, so the image thread keeps or drops it by that
        // choice and marks what it keeps.
        const bool double_fed = last == SCANNER_ERR_DEVICE_DOUBLE_FEEDING;
        const bool hand_out = double_fed && (double_feed_ & 2);
        // One recovery per scan, as `held` is set afterwards. With `double_feed_` at 2, a double
        // feed on the third sheet passes (2 & 2), is fetched with packet status 1 and held; a
        // second double feed then ends the scan. With `double_feed_` at 1, the same first double
        // feed ends it at once, since an image had already been fetched.
        if (held == 0 && (first || hand_out)) {
            clock.sleep_ms(condition_recovery_ms);
            const uint32_t again = get_scanner_status(block);
            // Any other answer falls through, and the scan ends with the condition first reported,
            // not with the result of this second poll.
            if (again == 0 && block.u32_Data == usbcb_state::IMAGE_READY) {
                uint32_t r = read_one_image(block.u32_Length, double_fed ? 1 : 0);
                if (r == 0) r = pop_read_image();
                if (r != 0) {
                    result = r;
                    break;
                }
                progress = clock.now_ms();
                first = false;
                held = last;
                continue;
            }
        }
        result = last;
        break;
    }
    driver_log(log_level::info, "USB thread exit with code: %s, status = %s", name_of(last),
               lumo_scanner_err_description(int(result)));
    return result;
}

uint32_t lumo_scanner_t72::discard_previous_scan() {
    // The lambda captures nothing, which lets it convert to the plain function pointer that
    // end_previous_scan takes.
    end_previous_scan(
        [](const usbcb& answer) { return answer.u32_Data == usbcb_state::IMAGE_READY; });
    return 0;
}

int lumo_scanner_t72::get_roller_life() { return 450000; }

// Device information.

std::string lumo_scanner_t72::get_firmware_version() {
    // The board sends 8 bytes; cutting at the first zero byte drops the padding of a shorter
    // version text.
    return read_info_text(cmd::GET_FW_VERSION, 8, true);
}

std::string lumo_scanner_t72::get_serial_number() {
    return read_info_text(cmd::GET_SERIAL, 12, true);
}

// A failed exchange yields the text "0" and still returns 0, so the caller cannot tell it from a
// device code of zero. The failure is not stored in `status_` either.
uint32_t lumo_scanner_t72::get_device_code(std::string& code) {
    usbcb block{cmd::GET_DEVICE_CODE, 0, 0};
    const uint32_t r = exchange(block, true, false);
    code = std::to_string(r == 0 ? block.u32_Data : 0u);
    return 0;
}

uint32_t lumo_scanner_t72::clear_scan_count() { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }

// Any non-zero answer counts as paper. On failure `on` keeps its value, so callers preset it, and
// the failure is stored in `status_`.
uint32_t lumo_scanner_t72::get_paper_on(bool& on) {
    usbcb block{cmd::GET_PAPER_ON, 0, 0};
    const uint32_t r = exchange(block, true, true);
    if (r == 0) on = block.u32_Data != 0;
    return r;
}

uint32_t lumo_scanner_t72::get_is_sleep(bool& sleeping) {
    usbcb block{cmd::GET_SLEEP_STATE, 0, 0};
    const uint32_t r = exchange(block, true, true);
    // The device answers 16 when awake and 256 when asleep; another answer leaves `sleeping`.
    if (r == 0) {
        if (block.u32_Data == 16)
            sleeping = false;
        else if (block.u32_Data == 256)
            sleeping = true;
    }
    return r;
}

uint32_t lumo_scanner_t72::get_sleep_time(int& minutes) {
    usbcb block{cmd::GET_SLEEP_TIME, 0, 0};
    const uint32_t r = exchange(block, true, true);
    if (r != 0) return r;
    driver_log(log_level::debug, "usbcb.u32_Data = %d", int(block.u32_Data));
    minutes = int(block.u32_Data);
    return 0;
}

// No answer is read: a result of 0 says that the block was written, not that the board applied the
// time.
uint32_t lumo_scanner_t72::set_sleep_time(int minutes) {
    usbcb block{cmd::SET_SLEEP_TIME, uint32_t(minutes), 0};
    return exchange(block, false, true);
}

// This and the operations below answer at once, without any USB transfer, and leave the caller's
// arguments as they were. Several have a command number in the shared protocol, but this family
// does not send it.
uint32_t lumo_scanner_t72::get_device_log(std::string&) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner_t72::sleep_level_action_10(void*, unsigned*) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner_t72::sleep_level_action_9(void*, unsigned*) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner_t72::upgrade_firmware(const char*) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner_t72::set_device_value_39(void*, unsigned*) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner_t72::get_device_value_40(void*, unsigned*) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner_t72::set_distortion_value(void*, unsigned*) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner_t72::get_distortion_value(void*, unsigned*) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner_t72::set_auto_flat(void*, unsigned*) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}

}  // namespace qarn
