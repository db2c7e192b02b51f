// The t74 family's scan: settings word and image-process record at start, the interrupt loop that
// fetches each finished image by register and bulk transfer, the STOPSCAN drain, and the
// automatic flat-field correction loop.
#include <algorithm>
#include <cstring>
#include <sstream>
#include <thread>

#include "api/usb/usb_io.h"
#include "api/util/clock.h"
#include "api/util/driver_log.h"
#include "api/util/tiny_buffer.h"
#include "families/bulk_in_pipe.h"
#include "families/t74/lumo_scanner_t74.h"
#include "families/t74/t74_internal.h"
#include "qarn_products/product_ids.h"
#include "scanner/scanner_texts.h"

namespace qarn {

namespace w = t74_3399;
namespace reg = t74_register;
namespace sw = settings_word;
using t74_detail::description_of;
using t74_detail::name_of;

namespace {

std::string thread_id_text() {
    std::ostringstream s;
    s << std::this_thread::get_id();
    return s.str();
}

bool busy_bits(int64_t status) { return (status & 3) != 0; }

}  // namespace

// Settings word and image-process record.

uint32_t lumo_scanner_t74::configuration_to_send(uint32_t word) const {
    const uint64_t settings = image_prc_param_;
    word = w::set(word, w::is_autopaper, 0);
    if (multiout_) {
        if (sw::get(settings, sw::multiout_type) != 3) word = w::set(word, w::color, 1);
    } else if (sw::get(settings, sw::mode) <= 1 && sw::get(settings, sw::filter) != 0) {
        word = w::set(word, w::color, 1);
    }
    if (sw::get(settings, sw::paper) == sw::paper_match_original) {
        if (features_.auto_speed) {
            word = w::set(word, w::is_fixedpaper, 0);
            word = w::set(word, w::en_autosize, 1);
        } else {
            word = w::set(word, w::paper, 12);
        }
    }
    if (sw::get(settings, sw::image_quality) == 0) word = w::set(word, w::dpi, 1);
    return word;
}

uint32_t lumo_scanner_t74::writedown_device_configuration(bool write, const uint32_t* override) {
    if (!write) return 0;
    std::lock_guard<std::mutex> lock(io_lock_);
    if (multiout_) packets_per_sheet_ = 0;
    const uint32_t v = configuration_to_send(override ? *override : params_3399_);
    const uint32_t r = write_register(reg::SET_CONFIG, v);
    const struct {
        const char* format;
        w::field f;
    } lines[] = {
        {"\tparams_3399.color=%d", w::color},
        {"\tparams_3399.double_out_en=%d", w::double_out_en},
        {"\tparams_3399.dpi=%d", w::dpi},
        {"\tparams_3399.enabledsp_cache=%d", w::enabledsp_cache},
        {"\tparams_3399.en_anlogic_key=%d", w::en_anlogic_key},
        {"\tparams_3399.en_autosize=%d", w::en_autosize},
        {"\tparams_3399.iscorrect_mod=%d", w::iscorrect_mod},
    };
    for (const auto& l : lines) driver_log(log_level::debug, l.format, int(w::get(v, l.f)));
    driver_log(log_level::debug, "\tparams_3399.is_autopaper=%d, driver autoscan = %d",
               int(w::get(v, w::is_autopaper)), int(is_auto_scan()));
    const struct {
        const char* format;
        w::field f;
    } rest[] = {
        {"\tparams_3399.is_fixedpaper=%d", w::is_fixedpaper},
        {"\tparams_3399.is_textcorrect=%d", w::is_textcorrect},
        {"\tparams_3399.paper=%d", w::paper},
        {"\tparams_3399.pc_correct=%d", w::pc_correct},
        {"\tparams_3399.screw_detect_enable=%d", w::screw_detect_enable},
        {"\tparams_3399.screw_detect_level=%d", w::screw_detect_level},
        {"\tparams_3399.sizeerror_errorratio=%d", w::sizeerror_errorratio},
        {"\tparams_3399.staple_enbale=%d", w::staple_enbale},
        {"\tparams_3399.ultrasonic_enable=%d", w::ultrasonic_enable},
    };
    for (const auto& l : rest) driver_log(log_level::debug, l.format, int(w::get(v, l.f)));
    if (r != 0)
        driver_log(log_level::warning, "Writedown device configuration finish, result is: %s",
                   name_of(r));
    return r;
}

uint32_t lumo_scanner_t74::writedown_image_process() {
    image_process_params record;
    std::memset(&record, 0, sizeof record);
    const uint64_t settings = image_prc_param_;
    const uint32_t rotation = sw::get(settings, sw::direction);
    record.imageRotateDegree = rotation == 4 ? 0.0f : float(rotation) * 90.0f;
    record.en_sizecheck = size_check_;
    record.en_doublefeed = uint8_t(w::get(params_3399_, w::ultrasonic_enable));
    record.hardware[0] = uint8_t(w::get(params_3399_, w::staple_enbale));
    record.hardware[1] = uint8_t(w::get(params_3399_, w::screw_detect_enable));
    record.hardware[2] = uint8_t(w::get(params_3399_, w::screw_detect_level));
    if (test_one_paper_) {
        driver_log(log_level::info, "Scan single is true.");
        record.scannum = 1;
    } else {
        uint32_t count = scan_count_ == -1 ? 0xFFFFu : uint32_t(scan_count_);
        const uint32_t page = sw::get(settings, sw::page);
        if (scan_count_ != -1 && page != 0 && page != 6) count *= 2;
        record.scannum = uint16_t(std::min<uint32_t>(count, 0xFFFF));
    }
    record.contrast = float(contrast_ - 4) * 333.0f;
    record.brightness = float(double(brightness_ - 128) * (1000.0 / 127.0));
    record.resolution_dst = float(resolution_);
    record.binary_threshold = float(threshold_);
    float native = 200.0f;
    if (features_.dpi_600)
        native = resolution_ == 600                         ? 600.0f
                 : (resolution_ > 299 && resolution_ < 600) ? 300.0f
                                                            : 200.0f;
    else if (features_.dpi_300)
        native = resolution_ >= 300 ? 300.0f : 200.0f;
    record.resolution_native = native;
    record.image_packaged_with_info = 1;
    is_quality_ = sw::get(settings, sw::image_quality) != 0;
    if (resolution_ >= 300 && !is_quality_) {
        record.resolution_dst = 200.0f;
        record.resolution_native = float(resolution_);
    }
    if (resolution_ < 300) is_quality_ = true;
    fill_image_process_params(record);

    int32_t at_232 = 0;
    std::memcpy(&at_232, reinterpret_cast<const uint8_t*>(&image_params_) + 232, sizeof at_232);
    const image_process_params& filled = image_params_;
    if (filled.en_fold || filled.is_autodiscradblank_normal || filled.is_autodiscradblank_vince ||
        at_232 != 0 || multiout_)
        packets_per_sheet_ = 0;
    else
        packets_per_sheet_ = filled.is_duplex == 1 ? 2.0f : 1.0f;
    images_per_paper_ = (filled.is_duplex == 1 && filled.en_fold == 0) ? 2 : 1;

    std::lock_guard<std::mutex> lock(io_lock_);
    set_timeout(2000);
    const uint32_t r = write_register(reg::SET_IMAGE_PARAMS, uint32_t(sizeof record));
    if (r != 0) return r;
    image_process_params to_send = image_params_;
    return write_bytes(&to_send, uint32_t(sizeof to_send));
}

// Start and stop.

uint32_t lumo_scanner_t74::send_start_command() {
    std::lock_guard<std::mutex> lock(io_lock_);
    return write_register(reg::SCAN_CMD, 0);
}

uint32_t lumo_scanner_t74::start_scan() {
    bool handled = false;
    const uint32_t hooked = before_start_hook(this, handled);
    if (handled) return hooked;
    driver_log(log_level::info, "Do start now, scanner status: 0x%x",
               unsigned(read_status_register()));
    const bool restart = auto_scan_restarted_ == 1;
    if (restart)
        discard_previous_scan();
    else
        reset();

    bool sleeping = false;
    uint32_t r = get_is_sleep(sleeping);
    if (r != 0) return r;
    if (sleeping) {
        status_ = SCANNER_ERR_DEVICE_SLEEPING;
        driver_log(log_level::warning, "Device start status is(%s)",
                   scanner_text(26372, "设备处于睡眠状态").c_str());
        wake_device();
        return SCANNER_ERR_DEVICE_SLEEPING;
    }
    int normal = 1;
    r = get_scan_mode(normal);
    if (r == 0 && !normal) {
        status_ = SCANNER_ERR_DEVICE_COUNT_MODE;
        return SCANNER_ERR_DEVICE_COUNT_MODE;
    }
    if (r == 0) r = writedown_device_configuration(true);
    if (r == 0) r = writedown_image_process();
    if (r != 0) {
        driver_log(log_level::error,
                   "Write down image process parameters fail is(%s), the result will be "
                   "unpredictable.",
                   description_of(r));
        driver_log(log_level::error, "Start status is(%s), the result will be unpredictable.",
                   description_of(r));
        return r;
    }
    r = send_start_command();
    {
        std::lock_guard<std::mutex> lock(io_lock_);
        set_timeout(1000);
    }
    uint32_t result = r;
    if (r != 0) {
        status_ = r;
        driver_log(log_level::error, "[Thread %s] sends start command = %s",
                   thread_id_text().c_str(), name_of(r));
    } else if (!restart) {
        usb_event_.trigger();
        qarn::current_clock().sleep_ms(100);
        result = start_result_hook(this, 0);
    }
    driver_log(log_level::info, "----------Main start scan status : %s----------",
               description_of(result));
    return result;
}

uint32_t lumo_scanner_t74::stop_scan() {
    std::lock_guard<std::mutex> lock(io_lock_);
    const uint32_t r = write_register(reg::SCAN_CMD, 1);
    set_timeout(500);
    return r;
}

uint32_t lumo_scanner_t74::reset() {
    raw_queue_.clear();
    final_images_.clear();
    discard_previous_scan();
    return status_;
}

uint32_t lumo_scanner_t74::discard_previous_scan() {
    int records = 0, images = 0;
    uint32_t old_timeout = 0;
    {
        std::lock_guard<std::mutex> lock(io_lock_);
        old_timeout = io_ ? io_->get_timeout() : 0;
    }
    // A scan a previous connection left running (its front end killed mid-feed) would feed
    // the rest of the feeder while its images are taken away here: it stops first, and the
    // sheets it has not fed stay for the scan to come.
    const int64_t status = read_status_register();
    const bool was_scanning = status >= 0 && (status & 1) != 0;
    if (was_scanning) stop_scan();
    // A board that keeps sending is not drained for ever.
    for (int i = 0; i < 1000; ++i) {
        uint8_t record[t74_record_bytes] = {};
        int got = 0;
        if (read_record(record, got, 100) != 0 || got <= 0) break;
        ++records;
    }
    // The images the board holds, also those whose records the previous connection read.
    for (int k = 0; k < 1000 && get_device_image_count() > 0; ++k) {
        if (pop_firt_image() != 0) break;
        ++images;
    }
    unpopped_side_ = 0;
    {
        std::lock_guard<std::mutex> lock(io_lock_);
        set_timeout(old_timeout);
    }
    if (was_scanning)
        log_sheets_not_delivered(
            "A previous connection's scan was still running: stopped. The sheets it fed and did "
            "not read are lost",
            images);
    else if (records || images)
        driver_log(log_level::warning,
                   "prev-connection has left %d interrupt packet(s) and %d image(s).", records,
                   images);
    return 0;
}

uint32_t lumo_scanner_t74::wake_device() {
    if (!features_.wake) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    return locked_write(reg::WAKE, 0);
}

uint32_t lumo_scanner_t74::get_scan_mode(int& mode) {
    uint32_t value = 0;
    const uint32_t r = locked_read(reg::GET_SCAN_MODE, value);
    if (r != 0) value = 0;
    mode = value != 1 ? 1 : 0;
    driver_log(log_level::info, "get_scan_mode: %s",
               description_of(value == 1 ? SCANNER_ERR_DEVICE_COUNT_MODE : 0));
    return r;
}

// Register reads of the loop.

int64_t lumo_scanner_t74::read_status_register() {
    uint32_t value = 0;
    const uint32_t r = locked_read(reg::GET_STATUS, value);
    if (r != 0) {
        driver_log(log_level::warning, "get status error: %s", name_of(r));
        return -1;
    }
    return int64_t(value);
}

int64_t lumo_scanner_t74::get_device_image_count() {
    uint32_t value = 0;
    if (locked_read(reg::GET_IMAGE_COUNT, value) != 0) return -1;
    return int64_t(value);
}

uint32_t lumo_scanner_t74::pop_firt_image() {
    const uint32_t r = locked_write(reg::POP_IMAGE, 1);
    if (r != 0) driver_log(log_level::warning, "Popup first image, result is: %s", name_of(r));
    return r;
}

uint32_t lumo_scanner_t74::read_record(uint8_t* record, int& got, uint32_t timeout_ms) {
    std::lock_guard<std::mutex> lock(io_lock_);
    if (!io_) return SCANNER_ERR_NOT_OPEN;
    set_timeout(timeout_ms);
    got = t74_record_bytes;
    const uint32_t r = uint32_t(io_->read_interrupt(record, &got));
    if (got < 0) got = 0;
    return r;
}

uint32_t lumo_scanner_t74::read_device_text(uint32_t length, std::string& text) {
    if (length > t74_max_text_bytes) {
        driver_log(log_level::error, "Device announced a text of %u bytes: refused.",
                   unsigned(length));
        return t74_length_refused;
    }
    text.assign(length, '\0');
    std::lock_guard<std::mutex> lock(io_lock_);
    return read_bytes(length ? &text[0] : nullptr, length);
}

// One image.

uint32_t lumo_scanner_t74::read_one_image_from_usb(uint32_t mark) {
    if (unpopped_side_ != 0) {
        const uint32_t popped = pop_delivered_side(unpopped_side_);
        if (popped != 0) return popped;
    }
    uint32_t size = 0;
    uint32_t r = locked_read(reg::GET_IMAGE_SIZE, size);
    if (r != 0) {
        driver_log(log_level::warning, "get_front_data_size = %s", name_of(r));
        return status_;
    }
    if (size == 0 || size > t74_max_image_bytes) {
        driver_log(log_level::error, "Device announced an image of %u bytes: refused.",
                   unsigned(size));
        return size == 0 ? uint32_t(SCANNER_ERR_NO_DATA) : t74_length_refused;
    }
    std::shared_ptr<tiny_buffer> buffer;
    if (create_buffer(buffer, size, true, false, false) != 0 || !buffer) {
        driver_log(log_level::error, "Read image data from USB err: %s",
                   name_of(SCANNER_ERR_INSUFFICIENT_MEMORY));
        return SCANNER_ERR_INSUFFICIENT_MEMORY;
    }
    {
        std::lock_guard<std::mutex> lock(io_lock_);
        set_timeout(1000);
        r = write_register(reg::REQUEST_IMAGE, 1);
        // A request whose answer failed may still have reached the board, which then sends
        // the image unasked: it is dropped before the image is asked for again.
        if (r != 0) in_pipe_unsettled_ = true;
        buffer->set_result(mark);
        uint64_t offset = 0;
        while (r == 0 && offset < size) {
            uint64_t piece = std::min<uint64_t>(size - offset, t74_detail::read_piece);
            uint8_t* target = buffer->data(offset, &piece);
            if (!target || piece == 0) {
                driver_log(log_level::critical,
                           "memory(0x%08x + %u) fatal when read USB image %d !!!", 0u,
                           unsigned(size), int(usb_packet_count_.load()));
                r = SCANNER_ERR_INSUFFICIENT_MEMORY;
                in_pipe_unsettled_ = true;
                break;
            }
            int length = int(std::min<uint64_t>(piece, t74_detail::read_piece));
            r = io_ ? read_bulk_waiting(*io_, target, length) : uint32_t(SCANNER_ERR_NOT_OPEN);
            if (r == 0 && length <= 0) r = SCANNER_ERR_IO;
            if (r != 0) {
                // The rest of the image is dropped before the next request: the image stays
                // in the device, and the next fetch asks for it whole.
                in_pipe_unsettled_ = true;
                status_ = r;
                driver_log(log_level::error,
                           "read_one_image_from_usb read_data:%s!!!  read data[%d/:%d]", name_of(r),
                           int(offset), int(size));
                break;
            }
            offset += uint64_t(length);
        }
        if (r == 0 && offset != size)
            driver_log(log_level::warning,
                       "read_one_image_from_usb 'total' is %d,  'left' total len is:%d!!!",
                       int(size), int(size - offset));
    }
    if (r != 0) {
        driver_log(log_level::error, "Read image data from USB err: %s", name_of(r));
        return r;
    }
    r = on_usb_packet(buffer);
    if (r != 0) return r;
    return pop_delivered_side(size);
}

uint32_t lumo_scanner_t74::pop_delivered_side(uint32_t size) {
    // The count with the delivered side still on the board: a pop that timed out is told from
    // one the board carried out (whose answer was lost) by the count after it, or by a side of
    // another size at the head. Popping again after a pop that went through would drop the
    // next side unread.
    unpopped_side_ = size;
    const int64_t before = get_device_image_count();
    uint32_t r = pop_firt_image();
    // A board that stalls does not take the pop: it is asked again for as long as the scan
    // waits for a silent board (a few tries could all fall within one stall), or until a stop.
    qarn::driver_clock& clock = qarn::current_clock();
    const uint64_t stalled_since = clock.now_ms();
    while (r == SCANNER_ERR_TIMEOUT) {
        if (user_cancelled_ || !run_) {
            driver_log(log_level::warning,
                       "A stop came while the board did not answer the pop of image %u: the "
                       "side delivered may stay on it until the next start drops it.",
                       unsigned(usb_packet_count_));
            return r;
        }
        if (clock.now_ms() - stalled_since > t74_silence_limit_ms) break;
        clock.sleep_ms(50);
        const int64_t count = get_device_image_count();
        if (count < 0) continue;  // still silent
        uint32_t head = 0;
        if (count > 0 && locked_read(reg::GET_IMAGE_SIZE, head) != 0) continue;
        if (count == 0 || (before > 0 && count < before) || head != size) {
            driver_log(log_level::info,
                       "The pop of image %u timed out, and the board carried it out (%d image(s) "
                       "before, %d now).",
                       unsigned(usb_packet_count_), int(before), int(count));
            unpopped_side_ = 0;
            return 0;
        }
        r = pop_firt_image();
    }
    if (r == SCANNER_ERR_TIMEOUT) {
        driver_log(log_level::error,
                   "The board did not take the pop of image %u: that side may come again.",
                   unsigned(usb_packet_count_));
    } else if (r != 0) {
        driver_log(log_level::warning, "Try ONCE pop_firt_image after 100ms ...");
        clock.sleep_ms(100);
        r = pop_firt_image();
    }
    if (r == 0) unpopped_side_ = 0;
    return r;
}

// The loops.

uint32_t lumo_scanner_t74::usb_read_loop() {
    if (auto_flat_requested_) return correction_loop();
    uint32_t result = interrupt_loop();
    unsigned status = result;
    while (run_ && AutoScan(this, status)) {
        result = interrupt_loop();
        status = result;
    }
    return result;
}

bool lumo_scanner_t74::handle_stopscan(uint32_t& state, uint32_t& result, int& fetches) {
    if (!device_errors_.empty()) state = result = device_errors_.front();
    // The double-fed sheet's sides are marked under every handling: the one chosen keeps or
    // drops them.
    const uint32_t marked = state == SCANNER_ERR_DEVICE_DOUBLE_FEEDING ? images_per_paper_ : 0;
    driver_log(log_level::info,
               "received 'STOPSCAN' message in usb thread, check remaining image and finish "
               "scanning. last %d picture(s) should mark ...",
               int(marked));
    qarn::driver_clock& clock = qarn::current_clock();
    const uint64_t began = clock.now_ms();
    int drained = 0;
    uint32_t lost = 0;  // the drain's own failure: the device no longer answers
    for (;;) {
        // -1 is a failed read, not a busy device: its low bits say nothing.
        const int64_t device_status = read_status_register();
        if (device_status < 0) {
            lost = status_ ? uint32_t(status_) : uint32_t(SCANNER_ERR_IO);
            break;
        }
        if (!busy_bits(device_status)) break;
        if (clock.now_ms() - began > t74_drain_limit_ms) {
            driver_log(log_level::error, "STOPSCAN drain: the device stays busy, given up.");
            lost = SCANNER_ERR_TIMEOUT;
            break;
        }
        const int64_t count = get_device_image_count();
        if (count < 0) {
            lost = status_ ? uint32_t(status_) : uint32_t(SCANNER_ERR_IO);
            break;
        }
        if (count > 0) {
            driver_log(log_level::info, "Fetch last %d picture(s) ...)", int(count));
            const bool mark =
                uint64_t(count) <= marked && state == SCANNER_ERR_DEVICE_DOUBLE_FEEDING;
            const uint32_t f = last_fetch_ = read_one_image_from_usb(mark ? 1 : 0);
            ++fetches;
            ++drained;
            if (f == SCANNER_ERR_DEVICE_NOT_FOUND) {
                lost = f;
                break;
            }
            if (f != 0 && f != SCANNER_ERR_CREATE_FILE_FAILED && f != SCANNER_ERR_WRITE_FILE_FAILED)
                break;
        } else {
            clock.sleep_ms(3);
        }
    }
    if (drained) driver_log(log_level::info, "STOPSCAN message is ahead of %d image(s)!", drained);
    if (lost) {
        // The scan cannot go on: the first device error, else the drain's failure.
        result = device_errors_.empty() ? lost : device_errors_.front();
        if (lost == SCANNER_ERR_DEVICE_NOT_FOUND) result = lost;
        device_errors_.clear();
        return true;
    }
    if (user_cancelled_) {
        result = (state == 0 || state == SCANNER_ERR_DEVICE_STOPPED)
                     ? uint32_t(SCANNER_ERR_USER_CANCELED)
                     : state;
        driver_log(log_level::info, "%s", scanner_text(39020, "用户取消扫描").c_str());
        device_errors_.clear();
        return true;
    }
    if (fetches == 0) {
        if (state == SCANNER_ERR_DEVICE_STOPPED) state = 0;
        result = state;
        device_errors_.clear();
        return true;
    }
    if (state == SCANNER_ERR_IO || state == SCANNER_ERR_TIMEOUT ||
        state == SCANNER_ERR_DEVICE_STOPPED)
        state = 0;
    result = state;
    const int64_t now_status = read_status_register();
    if (now_status < 0 || !busy_bits(now_status) || model_code_ == PID_T74_B) {
        if (result == 0) result = undelivered_images(last_fetch_);
        device_errors_.clear();
        return true;
    }
    return false;
}

uint32_t lumo_scanner_t74::undelivered_images(uint32_t last_fetch) {
    // A fed sheet's side that failed to read stays on the board: the end is clean only when
    // the board holds none (or, when it cannot say, the last read went through).
    const int64_t left = get_device_image_count();
    const bool failed = last_fetch == SCANNER_ERR_IO || last_fetch == SCANNER_ERR_TIMEOUT;
    if (left == 0 || (left < 0 && !failed)) return 0;
    const uint32_t r = last_fetch ? last_fetch : uint32_t(SCANNER_ERR_TIMEOUT);
    driver_log(log_level::error,
               "Scan ends with %d image(s) the device could not hand over (last read: %s).",
               int(left), name_of(last_fetch));
    return r;
}

void lumo_scanner_t74::revise_packet_count(uint32_t result) {
    if (packets_per_sheet_ <= 0.9f) return;
    if (result != SCANNER_ERR_DEVICE_SIZE_CHECK && result != SCANNER_ERR_DEVICE_DOGEAR) return;
    const std::string version = get_firmware_version();
    if (version.size() < 11) return;
    const std::string family = version.substr(0, 2), release = version.substr(4, 6);
    const bool qualifies = ((family == "T6" || family == "T7") && release.compare("3B0431") >= 0) ||
                           (family == "T9" && release.compare("3B0618") >= 0);
    if (!qualifies) return;
    usb_packet_count_ += uint32_t(packets_per_sheet_);
    driver_log(log_level::info, "revise for USB packets according firmware version: '%s' ...",
               version.c_str());
}

uint32_t lumo_scanner_t74::interrupt_loop() {
    qarn::driver_clock& clock = qarn::current_clock();
    uint64_t progress = clock.now_ms();
    uint32_t state = 0, result = 0, last = 0;
    int fetches = 0;
    device_errors_.clear();
    last_fetch_ = 0;
    auto fetch = [&](uint32_t mark) {
        ++fetches;
        last_fetch_ = read_one_image_from_usb(mark);
        // A device gone during the fetch ends the scan with that status, not as a clean end.
        if (last_fetch_ == SCANNER_ERR_DEVICE_NOT_FOUND) result = last_fetch_;
        return last_fetch_;
    };
    while (run_) {
        uint8_t raw[t74_record_bytes] = {};
        int got = 0;
        last = read_record(raw, got, 500);
        if (last == SCANNER_ERR_TIMEOUT && t74_detail::get_u32(raw) != 0) {
            driver_log(log_level::warning,
                       "Read interrupt point, content is valid: %s, but the ret is: %s", "true",
                       name_of(last));
            got = t74_record_bytes;
            last = 0;
        }
        if (last == SCANNER_ERR_TIMEOUT || (last == 0 && got == 0)) {
            const int64_t count = get_device_image_count();
            const bool silent_too_long = clock.now_ms() - progress > t74_silence_limit_ms;
            if (count > 0 && device_errors_.empty() && !silent_too_long) {
                driver_log(log_level::info,
                           "Read INT-EP time out while %d pictures in device, try fetch ...",
                           int(count));
                const uint32_t f = fetch(state == SCANNER_ERR_DEVICE_DOUBLE_FEEDING ? 1 : 0);
                // Only an image that came is progress: one the board never hands over is
                // asked for again until the silence limit, not for ever.
                if (f == 0) progress = clock.now_ms();
                if (f == SCANNER_ERR_DEVICE_NOT_FOUND) break;
            } else if (silent_too_long) {
                result = SCANNER_ERR_TIMEOUT;
                std::string text = scanner_text(10438, "取图通信超时");
                notify_ui(&text[0], SCANNER_EVENT_ERROR_TEXT, result);
                driver_log(log_level::error, "Read INT-EP time out when scanning: %s",
                           name_of(result));
                break;
            } else {
                clock.sleep_ms(1);
            }
            continue;
        }
        if (last != 0) {
            result = last;
            break;
        }
        progress = clock.now_ms();
        const t74_int_record record = t74_parse_record(raw, got);
        if (got == t74_record_bytes) {
            const t74_record_state mapped = t74_state_of(record);
            state = result = mapped.state;
            if (state)
                driver_log(log_level::info, "Status from interrupt point is %s",
                           description_of(state));
            if (mapped.device_error) {
                device_errors_.push_back(state);
                driver_log(log_level::warning,
                           "Receive device error '%d - %s'! now stop receive image until "
                           "STOPSCAN message arrived!",
                           int(state), description_of(state));
            }
        }
        bool finished = false;
        switch (record.from) {
            case 4:
                if (device_errors_.empty() && get_device_image_count() > 0) {
                    if (fetch(state == SCANNER_ERR_DEVICE_DOUBLE_FEEDING ? 1 : 0) ==
                        SCANNER_ERR_DEVICE_NOT_FOUND)
                        finished = true;
                }
                break;
            case 6:
                finished = handle_stopscan(state, result, fetches);
                break;
            case 3:
                driver_log(log_level::info, "V4L2 message received, code = %d, index = %d",
                           int(record.code), int(record.img_index));
                break;
            case 5: {
                std::string text;
                if (read_device_text(record.img_index, text) == 0) {
                    text.push_back('\0');
                    notify_ui(&text[0], SCANNER_EVENT_STATUS_TEXT, state);
                }
                if (state == SCANNER_ERR_DEVICE_AUTO_FAIL_OVER) finished = true;
                break;
            }
            default:
                driver_log(log_level::info,
                           "Read LumoEIntInfo: From = %d, Code = %d, Img_Index = %d, status = %s",
                           int(record.from), int(record.code), int(record.img_index),
                           description_of(state));
                break;
        }
        if (finished) break;
    }
    int added = 0;
    const uint32_t before = usb_packet_count_;
    revise_packet_count(result);
    added = int(usb_packet_count_ - before);
    clock.sleep_ms(10);
    driver_log(log_level::info,
               "USB thread exit with code: %s, status = %s, revise usb packets: %d(usb/paper = %d)",
               name_of(last), description_of(result), added, int(packets_per_sheet_));
    return result;
}

uint32_t lumo_scanner_t74::correction_loop() {
    qarn::driver_clock& clock = qarn::current_clock();
    uint64_t progress = clock.now_ms();
    while (run_) {
        uint8_t raw[t74_record_bytes] = {};
        int got = 0;
        const uint32_t r = read_record(raw, got, 2000);
        if (r == SCANNER_ERR_TIMEOUT) {
            if (clock.now_ms() - progress > t74_correction_limit_ms) {
                auto_flat_requested_ = 0;
                driver_log(log_level::error, "Device correction time out: %s", name_of(status_));
                return status_;
            }
            clock.sleep_ms(5);
            continue;
        }
        const t74_int_record record = t74_parse_record(raw, got);
        if (r != 0 || got != t74_record_bytes || record.from != 5) {
            clock.sleep_ms(10);
            continue;
        }
        progress = clock.now_ms();
        std::string text;
        const uint32_t read = read_device_text(record.img_index, text);
        if (read != 0) {
            status_ = read;
            driver_log(log_level::error, "Device correct failed, io error，return code: %d ",
                       int(read));
            return status_;
        }
        const bool done =
            record.code == 4 || text.find("******Correct Done******") != std::string::npos;
        text.push_back('\0');
        notify_ui(&text[0], SCANNER_EVENT_STATUS_TEXT, status_);
        if (done) {
            auto_flat_requested_ = 0;
            status_ = SCANNER_ERR_DEVICE_AUTO_FAIL_OVER;
            driver_log(log_level::info,
                       "Firmware layer determines that correction is complete，return code: %d ",
                       int(record.code));
            return SCANNER_ERR_DEVICE_AUTO_FAIL_OVER;
        }
        clock.sleep_ms(10);
    }
    return status_;
}

}  // namespace qarn
