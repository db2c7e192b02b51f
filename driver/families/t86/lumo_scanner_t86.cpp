// The ZYNQ family: settings word, start and stop, the USB read loop with its frame assembly and
// paper-pick pacing, the correction data and reference values, the device information and the
// key service thread.
#include "families/t86/lumo_scanner_t86.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <new>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "QarnImgFmt.h"
#include "api/usb/usb_io.h"
#include "api/util/clock.h"
#include "api/util/driver_log.h"
#include "api/util/driver_utils.h"
#include "api/util/image_codecs.h"
#include "api/util/text_services.h"
#include "api/util/tiny_buffer.h"
#include "families/board_files.h"
#include "imgproc/decode/jpeg_side_decoder.h"
#include "imgproc/decode/png_decoder.h"
#include "qarn_products/product_ids.h"
#include "qarnbase_core/library_thread.h"
#include "qarnbase_core/user_folders.h"
#include "scanner/options/scanner_option_set.h"

namespace qarn {

namespace cmd = usbcb_command;
namespace zc = t86_command;
namespace w = t86_7010;
namespace sw = settings_word;

namespace {

// Both limits count milliseconds since the last progress in read_loop_pass, where a status text or
// a completed image call restarts the count. The shorter one applies unless resolution_dst is 600,
// which gets the longer one. An idle time of 31000 ms ends a 300 dpi scan, while a 600 dpi scan
// goes on until 130000 ms have passed.
constexpr uint64_t no_progress_limit_ms = 30000;
constexpr uint64_t max_size_limit_ms = 130000;
// How long pace_next_sheet waits for the page checks of one sheet. When it runs out without an
// error, the next sheet is picked all the same, so a check that does not report slows the feed but
// does not stop it.
constexpr uint64_t page_check_wait_ms = 10000;
// How long after_image holds back the next sheet while the finished images are over the memory
// limit. After that the sheet is picked even if the queue has not shrunk.
constexpr uint64_t memory_wait_ms = 40000;
constexpr uint32_t serial_length = 14;
constexpr uint32_t version_length = 10;
constexpr uint32_t key_packet_type = 7;
constexpr size_t interrupt_packet = 64;
// Upper bound of 67108864 bytes for what empty_bulk_in reads away, so a device that keeps sending
// cannot hold the constructor forever.
constexpr uint64_t drain_limit_bytes = 64u << 20;
// Failed key reads in a row before the loop waits longer between them.
constexpr uint32_t key_backoff_ms = 100;
// The keyed distortion reply when nothing is stored under the key.
constexpr uint32_t distortion_no_value = 0x10000;
// How long set_auto_flat waits for the USB thread to reach its wait.
constexpr uint32_t auto_flat_wake_limit_ms = 1000;
const char* const boot_time_file = "/mnt/flash-disk/veyro/startuptime.txt";
const char* const device_model_file = "/mnt/flash-disk/veyro/devicemodel.txt";
const char* const camera_params_file = "/mnt/flash-disk/veyro/cameraparam.json";
// What a JPEG frame may hold beyond twice its rows' bytes: its headers and tables.
constexpr uint64_t jpeg_frame_slack = 64u << 10;

const char* name_of(uint32_t status) { return lumo_scanner_err_name(int(status)); }
const char* description_of(uint32_t status) { return lumo_scanner_err_description(int(status)); }

// Drops NUL bytes wherever they stand, not just at the end, so a board file padded with zeros
// compares equal to its plain text, as set_boot_time_file needs for "NULL".
std::string without_nul(const std::vector<uint8_t>& content) {
    std::string text;
    for (uint8_t c : content)
        if (c != 0) text.push_back(char(c));
    return text;
}

// Puts the value together byte by byte, lowest first, so the result depends neither on the host's
// byte order nor on the alignment of p. The bytes EA 03 00 00 give 1002.
uint32_t read_u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

// on_paper_changed searches this table by option_value, so the order of the rows matters in one
// place: the first row is the fallback for a paper that is not found or not offered. prepare_scan
// treats paper type 54 specially, so that size code cannot be renumbered here alone.
const t86_paper_row t86_paper_table[23] = {
    {0, 11, 0},  {7, 129, 0}, {1, 1, 1},    {10, 1, 2},   {8, 130, 1},   {15, 130, 2},
    {2, 5, 3},   {11, 5, 4},  {3, 13, 5},   {12, 13, 6},  {4, 6, 7},     {5, 2, 8},
    {13, 2, 9},  {6, 7, 10},  {14, 7, 11},  {9, 3, 14},   {16, 3, 15},   {17, 132, 12},
    {18, 4, 13}, {19, 0, 18}, {21, 52, 19}, {20, 54, 17}, {22, 131, 16},
};

// Turns the state word of a status answer into a driver status. State 71 gives 0, which
// read_loop_pass takes as "fetch an image now". A state without a row, 0 included, gives
// SCANNER_ERR_NO_DATA, on which the loop simply polls again, so an unknown state does not end a
// scan.
uint32_t t86_status_of_state(uint32_t state) {
    struct row {
        uint32_t state, status;
    };
    static const row rows[] = {
        {1, SCANNER_ERR_DEVICE_COVER_OPENNED},
        {2, SCANNER_ERR_DEVICE_NO_PAPER},
        {4, SCANNER_ERR_DEVICE_FEEDING_PAPER},
        {8, SCANNER_ERR_DEVICE_PAPER_JAMMED},
        {16, SCANNER_ERR_DEVICE_DOUBLE_FEEDING},
        {203, SCANNER_ERR_DEVICE_DOUBLE_FEEDING},
        {32, SCANNER_ERR_DEVICE_STAPLE_ON},
        {64, SCANNER_ERR_DEVICE_PAPER_SKEW},
        {67, SCANNER_ERR_DEVICE_COUNT_MODE},
        {68, SCANNER_ERR_DEVICE_NOT_SUPPORT},
        {70, SCANNER_ERR_DEVICE_STOPPED},
        {71, 0},
        {73, SCANNER_ERR_DEVICE_PC_BUSY},
        {75, SCANNER_ERR_DEVICE_SIZE_CHECK},
        {84, SCANNER_ERR_DEVICE_MAYBE_IS_HOLE},
        {99, 0xDE1C},
        {198, 0xDE16},
        {202, SCANNER_ERR_DEVICE_AUTO_FAIL_OVER},
        {1008, SCANNER_ERR_USER_CANCELED},
    };
    for (const auto& r : rows)
        if (r.state == state) return r.status;
    return SCANNER_ERR_NO_DATA;
}

// Maps the code of a key packet to the key number sent to the user interface. The first two are
// crossed: 1002 is key 2 and 1003 is key 1. The result 0 means no known key, and key_event_loop
// then sends no event.
int t86_key_number(uint32_t code) {
    switch (code) {
        case 1002:
            return 2;
        case 1003:
            return 1;
        case 1004:
            return 3;
        case 1005:
            return 4;
        case 1006:
            return 5;
        default:
            return 0;
    }
}

// Clamps each channel to 0..255 first, because a larger value would spill into its neighbour's
// byte. Red goes in the lowest byte, the order in which read_reference_color unpacks it. For
// example (300, -5, 16) becomes (255, 0, 16) and packs to 0x1000FF.
uint32_t t86_pack_reference_color(int r, int g, int b) {
    auto clamp = [](int v) { return uint32_t(std::min(255, std::max(0, v))); };
    return clamp(b) << 16 | clamp(g) << 8 | clamp(r);
}

// Goes from L*a*b* through XYZ with a D50 white point to linear RGB, applies the sRGB curve and
// then divides each channel by its own factor. White (100, 0, 0) reaches 255 in each channel
// before that division and comes out as {258, 255, 245}. Results can therefore exceed 255, and
// t86_pack_reference_color clamps them on the way to the device.
std::vector<int> t86_lab_to_rgb(double l, double a, double b) {
    const double fy = (l + 16.0) / 116.0, fx = a / 500.0 + fy, fz = fy - b / 200.0;
    // Inverse of the L*a*b* compression: the cube above the threshold, the straight line near
    // black. Without the second branch very dark colours would come out wrong.
    auto t = [](double f) {
        const double f3 = f * f * f;
        return f3 > 0.008856 ? f3 : (f - 16.0 / 116.0) / 7.787;
    };
    const double x = t(fx) * 96.4221 / 100.0, y = t(fy), z = t(fz) * 82.5221 / 100.0;
    const double lin[3] = {3.1338561 * x - 1.6168667 * y - 0.4906146 * z,
                           -0.9787684 * x + 1.9161415 * y + 0.0334540 * z,
                           0.0719453 * x - 0.2289914 * y + 1.4052427 * z};
    static const double factors[3] = {0.986570472, 0.999608849, 1.038723978};
    std::vector<int> out;
    for (int i = 0; i < 3; ++i) {
        double c = lin[i];
        c = c > 0.0031308 ? 1.055 * std::pow(c, 1.0 / 2.4) - 0.055 : 12.92 * c;
        const double v = std::round(std::min(255.0, std::max(0.0, 255.0 * c)));
        // The half is added before the division and int() then cuts off the fraction, so 255 with
        // the first factor is 255.5 / 0.98657 = 258.98 and gives 258.
        out.push_back(int((v + 0.5) / factors[i]));
    }
    return out;
}

// The thread pool.

zynq_thread_pool::zynq_thread_pool(size_t workers) {
    for (size_t i = 0; i < workers; ++i)
        workers_.push_back(qarn::base::library_thread(&zynq_thread_pool::worker, this));
}

zynq_thread_pool::~zynq_thread_pool() { shutdown(); }

// Queues a task and returns a future for its end. An exception thrown by the task is stored in
// that future and does not reach the worker. Once shutdown has set stopped_ this throws
// std::runtime_error, because no worker may be left to run the task; get_img_data_7010 catches
// that and ends the page with an error.
std::future<void> zynq_thread_pool::enqueue(std::function<void()> task) {
    std::packaged_task<void()> packaged(std::move(task));
    std::future<void> result = packaged.get_future();
    {
        // The lock covers the test of stopped_ and the push together, so a task cannot slip into
        // the queue after the workers have seen it empty and left.
        std::lock_guard<std::mutex> lock(lock_);
        if (stopped_) throw std::runtime_error("enqueue on stopped ThreadPool");
        tasks_.push_back(std::move(packaged));
    }
    wake_.notify_one();
    return result;
}

void zynq_thread_pool::worker() {
    for (;;) {
        std::packaged_task<void()> task;
        {
            std::unique_lock<std::mutex> lock(lock_);
            wake_.wait(lock, [&] { return stopped_ || !tasks_.empty(); });
            // A worker leaves when the pool is stopped and the queue is empty, not as soon as it
            // is stopped. Tasks queued before shutdown still run, so their futures become ready
            // and a waiter in wait_pending_decodes is not left hanging.
            if (stopped_ && tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Runs outside the lock, so several frames can be decoded at the same time and enqueue is
        // not held up by a long decode.
        task();
    }
}

// Stops the pool and returns once the queued tasks have run and the workers have ended. A second
// call finds workers_ empty and does nothing, which matters because the scanner's destructor calls
// it and the pool's own destructor calls it again. It must not run on a worker, which would then
// join itself.
void zynq_thread_pool::shutdown() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        stopped_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_)
        if (t.joinable()) t.join();
    workers_.clear();
}

// Construction.

lumo_scanner_t86::lumo_scanner_t86(const char* name, usb_io* io, uint32_t model_code)
    : command_block_scanner(0, name, io, model_code) {
    driver_log(log_level::info, "lumo_scanner_t86(%s) constructing ...",
               hex_pointer_string(reinterpret_cast<uintptr_t>(this)).c_str());
    device_traits_.dirty_check = true;
    device_traits_.blank_edge_width = true;
    device_traits_.front_back_page = true;
    // A late answer, or the rest of a frame whose read failed, would otherwise be read as the
    // answer of the next block and shift every exchange after it: late answers are waited for,
    // and after a failed transfer the pipe is settled before the next block.
    settles_in_pipe_ = true;
    // Both pipes are emptied before the first query below. Leftovers of an earlier connection
    // would otherwise be taken for the answer to that query, or for a fresh key press once the key
    // thread runs.
    empty_bulk_in();
    drain_interrupt_packets();
    device_traits_.morr = true;
    device_traits_.size_check = true;
    device_traits_.wait_paper = true;
    // The maximum size limits the resolution, and the page option's mode 0 is the front side.
    device_traits_.maxsize_dpi_limited = true;
    device_traits_.single_is_front = true;
    uint32_t value = 0;
    // A failed query counts as "not supported", so older boards take the other branch of
    // prepare_scan. start_scan asks again, so the answer can change between scans.
    image_quality_any_dpi_ = query_value(zc::GET_QUALITY_ANY_DPI, value) == 0 && value != 0;
    device_traits_.image_quality_any_dpi = image_quality_any_dpi_;
    const std::string edition = get_internal_edition();
    driver_log(log_level::info, "Get internal edition is: %s",
               edition.empty() ? "Do not support." : edition.c_str());
    // The edition text doubles as a capability flag: a board that answers with an edition gets
    // both double traits, one without an answer or with an empty text gets neither.
    device_traits_.double_check = !edition.empty();
    device_traits_.double_img = !edition.empty();
    // The probes above may have left an error in status_ on a board that does not know a command.
    // That is not a fault of the device, so the object starts with a clean status.
    status_ = 0;
}

// The order matters. The key thread ends first because it reads through io_, then the scanning
// threads that can queue decodes, then the pool, which finishes what is queued. By the time the
// futures are cleared nothing is left to run behind them.
lumo_scanner_t86::~lumo_scanner_t86() {
    stop_service();
    shutdown_threads();
    pool_.shutdown();
    pending_decodes_.clear();
}

// Reads the bulk pipe until a read fails, returns nothing or the byte limit is reached. After a
// time-out, which means the pipe has run dry, a serial number request checks that question and
// answer are in step. An answer that is missing or not 14 bytes long marks the pipe as unsettled.
// The previous time-out is restored at the end.
void lumo_scanner_t86::empty_bulk_in() {
    if (!io_) return;
    std::vector<uint8_t> buffer;
    // Starts with 1 MiB and halves the size after each failed allocation, down to 512 bytes. If
    // even that cannot be had, the method returns without touching the pipe.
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
    // A short time-out, since the expected case is an empty pipe and the last read has to run into
    // the time-out to show that.
    set_timeout(100);
    uint64_t total = 0;
    uint32_t r = 0;
    while (total < drain_limit_bytes) {
        int length = int(buffer.size());
        r = uint32_t(io_->read_bulk(buffer.data(), &length));
        if (r != 0 || length <= 0) break;
        total += uint64_t(length);
    }
    if (r == SCANNER_ERR_TIMEOUT) {
        usbcb block{cmd::GET_SERIAL, serial_length, 0};
        const uint32_t written = write_block(block);
        if (written != 0) status_ = written;
        qarn::current_clock().sleep_ms(10);
        // The 14 bytes of the answer only clear the pipe.
        uint8_t reply[serial_length];
        int got = int(sizeof reply);
        if (written == 0 && (io_->read_bulk(reply, &got) != 0 || got != int(sizeof reply)))
            in_pipe_unsettled_ = true;  // dropped before the next block
    }
    set_timeout(old_timeout);
    if (total)
        driver_log(log_level::info, "empty_bulk_in: read out %d bytes from Bulk-EP!", int(total));
}

// Throws away key packets left from an earlier connection, at most 1000 of them, so the loop ends
// even if the device keeps sending. It runs in the constructor, before start_monitor_as_service
// can start a second reader on the same pipe.
void lumo_scanner_t86::drain_interrupt_packets() {
    if (!io_) return;
    const uint32_t old_timeout = io_->get_timeout();
    set_timeout(100);
    int drained = 0;
    {
        std::lock_guard<std::mutex> lock(io_lock_);
        for (int i = 0; i < 1000; ++i) {
            uint8_t packet[interrupt_packet];
            int length = int(sizeof packet);
            if (io_->read_interrupt(packet, &length) != 0 || length <= 0) break;
            ++drained;
        }
    }
    set_timeout(old_timeout);
    if (drained)
        driver_log(log_level::warning, "prev-connection has left %d interrupt packet(s).", drained);
}

// Exchanges.

uint32_t lumo_scanner_t86::query_value(uint32_t command, uint32_t& value, uint32_t length) {
    usbcb block{command, 0, length};
    const uint32_t r = exchange(block, true, true);
    if (r != 0) return r;
    if (block.u32_Data == zc::unknown) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    value = block.u32_Data;
    return 0;
}

// Applies the same "unknown command" test as query_value to a counter, so the marker is not shown
// as a huge or negative count. `count` keeps its value on failure.
uint32_t lumo_scanner_t86::read_board_counter(uint32_t command, int& count) {
    int value = 0;
    const uint32_t r = read_counter(command, value);
    if (r != 0) return r;
    if (uint32_t(value) == zc::unknown) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    count = value;
    return 0;
}

uint32_t lumo_scanner_t86::get_scan_count(int& count) {
    return read_board_counter(cmd::GET_SCAN_COUNT, count);
}

uint32_t lumo_scanner_t86::get_roller_count(int& count) {
    return read_board_counter(cmd::GET_ROLLER_COUNT, count);
}

uint32_t lumo_scanner_t86::send_simple(uint32_t command, uint32_t data) {
    usbcb block{command, data, 0};
    return exchange(block, false, true);
}

// Writes a block and reads the answer into the same object, so the caller's fields are
// overwritten. Both steps run under one lock, because another exchange in between could take this
// answer. The caller must not hold io_lock_, a std::mutex that cannot be locked twice by one
// thread.
uint32_t lumo_scanner_t86::write_usb_new(usbcb& block) {
    std::lock_guard<std::mutex> lock(io_lock_);
    uint32_t r = write_block(block);
    if (r != 0) return r;
    r = read_block(block);
    if (r != 0) {
        driver_log(log_level::warning, "write_usb_new failed, ret： %s", description_of(r));
        return r;
    }
    return block.u32_Data == zc::unknown ? SCANNER_ERR_DEVICE_NOT_SUPPORT : 0;
}

// Reads the text that follows a status answer. `length` is the u32_Length of that answer, so this
// has to be the next transfer after get_scanner_status; with another exchange in between, the text
// would be read as the answer to that one.
uint32_t lumo_scanner_t86::read_device_text(uint32_t length, std::string& text) {
    std::lock_guard<std::mutex> lock(io_lock_);
    return read_text(length, text, false);
}

// Option changes.

uint32_t lumo_scanner_t86::before_close(bool force) {
    // The key thread reads the interrupt pipe: it ends (its read is bounded by the transfer
    // time-out) before the close releases the device under it.
    stop_service();
    return command_block_scanner::before_close(force);
}

// Modes 2 and 3 count as colour, the same rule prepare_scan applies to pixtype. The bit kept here
// is replaced by is_color_scan_ when the settings word goes out.
uint32_t lumo_scanner_t86::on_color_mode_changed(int& mode) {
    params_7010_ = w::set(params_7010_, w::isColor, (mode == 2 || mode == 3) ? 1 : 0);
    return 0;
}

// Looks up the paper and stores its size code for the image processing and its device code in the
// settings word. A paper that is unknown, or not offered by this firmware, falls back to the first
// row: `paper` is changed for the caller and SCANNER_ERR_NOT_EXACT tells that the value is not the
// one asked for.
uint32_t lumo_scanner_t86::on_paper_changed(int& paper) {
    // Without 600 dpi firmware the three rows of 8K and the two 16K papers are not offered.
    const t86_paper_row* row = nullptr;
    for (const auto& r : t86_paper_table) {
        const bool wide_only = r.option_value == 7 || r.option_value == 8 || r.option_value == 15;
        if (r.option_value == paper && (firmware_sup_dpi_600_ || !wide_only)) {
            row = &r;
            break;
        }
    }
    uint32_t result = 0;
    if (!row) {
        row = &t86_paper_table[0];
        paper = row->option_value;
        result = SCANNER_ERR_NOT_EXACT;
    }
    paper_size_code_ = row->size_code;
    params_7010_ = w::set(params_7010_, w::pageSize, row->device_code);
    return result;
}

// Size detection needs the 600 dpi firmware. Without it the request is turned back to false for
// the caller and refused, while switching it off succeeds on either firmware.
uint32_t lumo_scanner_t86::on_paper_check_changed(bool& check) {
    if (check && !firmware_sup_dpi_600_) {
        check = false;
        return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    }
    if (uint32_t(check) != w::get(params_7010_, w::enableSizeDetect)) {
        params_7010_ = w::set(params_7010_, w::enableSizeDetect, check ? 1 : 0);
        size_check_ = check ? 1 : 0;
    }
    return 0;
}

// Codes the resolution in steps: up to 200 gives 1, 201 to 300 gives 2, 301 to 600 gives 3, and a
// value above 600 falls back to 1. So 300 gives 2 and 301 gives 3. writedown_device_configuration
// replaces this code with the one prepare_scan derives from the native resolution.
uint32_t lumo_scanner_t86::on_resolution_changed(int& dpi) {
    const uint32_t code = dpi > 300 && dpi <= 600 ? 3 : dpi > 200 && dpi <= 300 ? 2 : 1;
    params_7010_ = w::set(params_7010_, w::dpi, code);
    driver_log(log_level::info,
               "on resolution changed dpi is: %d, set device dpi: %d, firmware_sup_dpi_300 is: %d",
               dpi, int(code), 0);
    return 0;
}

uint32_t lumo_scanner_t86::on_ultrasonic_check_changed(bool& check) {
    params_7010_ = w::set(params_7010_, w::doubleFeeded, check ? 1 : 0);
    return 0;
}

uint32_t lumo_scanner_t86::on_staple_check_changed(bool&) { return 0; }

uint32_t lumo_scanner_t86::on_skew_check_changed(bool& check) {
    params_7010_ = w::set(params_7010_, w::skewCheck, check ? 1 : 0);
    return 0;
}

// The option counts levels from 1 and the device field from 0: level 3 is stored as 2. Level 0 or
// a negative one is raised to 1 first, since the subtraction would otherwise wrap to a huge
// unsigned value.
uint32_t lumo_scanner_t86::on_skew_check_level_changed(int& level) {
    const uint32_t value = uint32_t(std::max(1, level) - 1);
    if (w::get(params_7010_, w::skewLevel) != value)
        params_7010_ = w::set(params_7010_, w::skewLevel, value);
    return 0;
}

uint32_t lumo_scanner_t86::get_feed_mode(int&) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner_t86::set_feed_mode(int) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner_t86::on_auto_strength_changed(bool&) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner_t86::set_feed_strength_value(float&) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner_t86::on_wait_scan_changed(bool&, int&) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}

uint32_t lumo_scanner_t86::on_photo_mode_changed(bool& on) {
    color_correction_ = on ? 1 : 0;
    return 0;
}

// The device bit has the opposite sense of the option: asking for the original image clears
// isCorrect.
uint32_t lumo_scanner_t86::on_original_image_changed(bool on) {
    original_image_ = on;
    params_7010_ = w::set(params_7010_, w::isCorrect, on ? 0 : 1);
    return 0;
}

// Besides going to the device, this field is read back by read_loop_pass: when it is not 0, a
// double feed report also marks the delivered image through set_result.
uint32_t lumo_scanner_t86::on_double_feed_changed(int& setting) {
    params_7010_ = w::set(params_7010_, w::doubleFeedHandling, uint32_t(setting));
    return 0;
}

uint32_t lumo_scanner_t86::on_lens_dirty_check_changed(bool& on) {
    lens_dirty_check_ = on;
    return 0;
}

uint32_t lumo_scanner_t86::on_period_changed(int& value) {
    params_7010_ = w::set(params_7010_, w::dc, uint32_t(value));
    return 0;
}

// Initialisation.

uint32_t lumo_scanner_t86::initialize() {
    set_timeout(2000);
    bool sleeping = false;
    if (get_is_sleep(sleeping) == 0 && sleeping) status_ = SCANNER_ERR_DEVICE_SLEEPING;
    // A sleeping device is not asked for its version and its boot time file is left alone. The
    // version stays empty then, and upgrade_firmware fetches it when it needs it.
    if (status_ != SCANNER_ERR_DEVICE_SLEEPING) {
        if (firmware_version_.empty()) firmware_version_ = get_firmware_version();
        // Looks for a capital Z at position 3 or a small z at position 4 of the version text. The
        // size is tested first, so a short or empty version counts as neither and the trait stays
        // true.
        const bool z4 = firmware_version_.size() > 3 && firmware_version_[3] == 'Z';
        const bool z5 = firmware_version_.size() > 4 && firmware_version_[4] == 'z';
        device_traits_.maxsize_collect_height = !z4 && !z5;
        char now[32];
        const std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        std::strftime(now, sizeof now, "%Y-%m-%d %H:%M:%S", &local);
        set_boot_time_file(now);
    }
    if (!options().setting_values()) load_options(option_family::t86);
    if (const nlohmann::json* global = options().global_object()) schema_global_ = *global;

    std::vector<int> colour;
    // 235 holds unless the device returns a colour with three values other than 0. Then the mean
    // is taken, so (240, 230, 220) gives 230. A zero in one channel is treated as no usable
    // colour, because it would pull the mean down.
    max_brightness_ = 235;
    if (read_reference_color(colour) == 0 && colour.size() >= 3 && colour[0] && colour[1] &&
        colour[2])
        max_brightness_ = (colour[0] + colour[1] + colour[2]) / 3;
    uint32_t gamma_bits = 0;
    // The gamma arrives as the bit pattern of a float, hence the memcpy. The default 2.0 stays
    // when the query fails or the value is below 1.0; the comparison is false for NaN as well, so
    // that is rejected too.
    device_gamma_ = 2.0f;
    if (query_value(zc::GET_GAMMA, gamma_bits) == 0) {
        float g = 0;
        std::memcpy(&g, &gamma_bits, sizeof g);
        if (g >= 1.0f) device_gamma_ = g;
    }
    driver_log(log_level::info, "Get max brightness of zynq is: %d, gamma is: %f",
               int(max_brightness_), double(device_gamma_));
    // Clears the sleeping state and errors of the optional queries above, so a later check of
    // status_ does not take them for a fault of the scan.
    status_ = 0;
    if (pipeline_ && pipeline_calls_->set_tone_limits) {
        uint32_t bits = 0;
        std::memcpy(&bits, &device_gamma_, sizeof bits);
        // Two values travel in one 64-bit argument: the brightness in the upper half, the bits of
        // the float gamma in the lower half. 235 and 2.0 give 0x000000EB40000000.
        pipeline_calls_->set_tone_limits(pipeline_,
                                         uint64_t(uint32_t(max_brightness_)) << 32 | bits);
    }

    // The dynamic tables are preferred. If one of them is missing the whole set is given up, and
    // the static read starts by clearing the table, so entries of the two kinds are not mixed.
    if (get_dynamic_correction_data() != 0) {
        driver_log(log_level::warning,
                   "Get dynamic correction data failed, use static correction data.");
        if (get_static_correction_data() != 0)
            driver_log(log_level::warning, "Get static correction data failed.");
    } else {
        driver_log(log_level::info, "Get dynamic correction data successfully.");
    }
    serial_number_ = get_serial_number();
    uint32_t link = 0;
    link_paper_supported_ = query_value(zc::GET_LINK_PAPER_SUPPORT, link) == 0 && link == 1;
    return 0;
}

// The settings word.

uint32_t lumo_scanner_t86::writedown_device_configuration() {
    uint32_t word = params_7010_;
    word = w::set(word, w::photoMode, photo_mode_ ? 1 : 0);
    word = w::set(word, w::isColor, is_color_scan_);
    word = w::set(word, w::dpi, device_dpi_code_);
    word = w::set(word, w::morrRemove, image_params_.removeMorr ? 1 : 0);
    word = w::set(word, w::fullResolution, full_resolution_mode_ ? 1 : 0);
    set_timeout(1000);
    usbcb block{cmd::SET_CONFIG, word, 0};
    uint32_t r;
    {
        std::lock_guard<std::mutex> lock(io_lock_);
        r = write_block(block);
    }
    static const struct {
        const char* name;
        w::field f;
    } fields[] = {
        {"doubleFeeded", w::doubleFeeded},
        {"dpi", w::dpi},
        {"dc", w::dc},
        {"enableLed", w::enableLed},
        {"isColor", w::isColor},
        {"isCorrect", w::isCorrect},
        {"pageSize", w::pageSize},
        {"reversed1", w::reversed1},
        {"reversed2", w::reversed2},
        {"enableSizeDetect", w::enableSizeDetect},
    };
    for (const auto& f : fields)
        driver_log(log_level::debug, "\tdsp_config.params_7010.%s:%d", f.name,
                   int(w::get(word, f.f)));
    driver_log(log_level::debug, "\tdsp_config.params_7010.value:%d", int(word));
    if (r != 0)
        driver_log(log_level::warning, "Writedown device configuration finish, result is: %s",
                   name_of(r));
    return r;
}

// Turns the options into image_params_, the device codes for resolution and colour, and the number
// of page checks. It is more than a calculation: it sends SET_FREE_FEED and clears
// memory_pick_mode_. The distortion methods call it too, since their key is built from the values
// set here.
void lumo_scanner_t86::prepare_scan() {
    image_process_params record;
    std::memset(&record, 0, sizeof record);
    const uint64_t settings = image_prc_param_;
    const uint32_t rotation = sw::get(settings, sw::direction);
    // The rotation field holds degrees except for the value 4, which is passed on as no rotation.
    record.imageRotateDegree = rotation == 4 ? 0.0f : float(rotation);
    record.contrast = float(contrast_);
    record.brightness = float(brightness_);
    if (test_one_paper_) {
        driver_log(log_level::info, "Scan single is true.");
        record.scannum = 1;
    } else {
        // The record has 16 bits for the number of sheets. A count of -1 becomes 65535, which is
        // what START_SCAN then sends.
        record.scannum = uint16_t(scan_count_ & 0xFFFF);
    }
    record.en_sizecheck = uint8_t(w::get(params_7010_, w::enableSizeDetect));
    record.en_doublefeed = uint8_t(w::get(params_7010_, w::doubleFeeded));
    record.capturepixtype = 0;
    record.resolution_dst = float(resolution_);
    const uint32_t quality = sw::get(settings, sw::image_quality);
    quality_first_ = quality;
    const int r = resolution_;
    // Sorts the resolution into a class: 301 to 600 is 600, 201 to 300 is 300, the rest is 200. A
    // request for 250 dpi is thus scanned in the 300 class, and resolution_dst still tells the
    // pipeline the size wanted in the end.
    const int klass = (r >= 301 && r <= 600) ? 600 : (r >= 201 && r <= 300) ? 300 : 200;
    float native = float(klass);
    // With quality 0 the sensor works one step below the class. For 250 dpi on a board with this
    // ability the class is 300, so the native resolution is 200, the device code becomes 1 and
    // full resolution is on. Class 200 has no lower step, so there the quality decides the
    // full-resolution mode instead.
    if (image_quality_any_dpi_) {
        if (klass == 200) {
            full_resolution_mode_ = quality != 0;
        } else {
            full_resolution_mode_ = true;
            if (quality == 0) native = klass == 300 ? 200.0f : 300.0f;
        }
    } else if (quality == 0) {
        full_resolution_mode_ = false;
        native = klass == 600 ? 300.0f : 200.0f;
    }
    record.resolution_native = native;
    fill_image_process_params(record);
    // These overrides come after fill_image_process_params because they change what it filled in.
    // Paper type 54 forces cropping and 200 or 300 dpi native; otherwise moire removal forces 300.
    // Both switch full resolution off, and the device code below is taken from the result.
    if (image_params_.papertype == 54) {
        image_params_.is_autocrop = 1;
        image_params_.resolution_native = image_params_.resolution_dst >= 300 ? 300.0f : 200.0f;
        full_resolution_mode_ = false;
    } else if (image_params_.removeMorr) {
        image_params_.resolution_native = 300.0f;
        full_resolution_mode_ = false;
    }
    const float n = image_params_.resolution_native;
    device_dpi_code_ = n == 600.0f ? 3 : n == 300.0f ? 2 : 1;
    const bool colour = image_params_.pixtype == 2 || image_params_.pixtype == 3;
    is_color_scan_ = colour ? 1 : 0;
    // Counts the page checks that will report for each sheet. The two for text direction and
    // multiple output count for colour scans alone. pace_next_sheet waits for this many reports,
    // so a check added to the pipeline has to be counted here, or the next sheet is picked before
    // it has finished.
    uint32_t checks = low_pc_ ? 1 : 0;
    checks += colour && image_params_.is_autotext;
    checks += colour && multiout_;
    checks += image_params_.hsvcorrect != 0;
    checks += image_params_.en_sizecheck != 0;
    checks += image_params_.is_dogeardetection != 0;
    checks += image_params_.en_contaminationdetection != 0;
    page_check_count_ = checks;
    // With no page check the device may feed sheets on its own. With one or more it is told not
    // to, and each further sheet waits for PICK_NEXT_SHEET, so a sheet that fails a check can stop
    // the scan before the next is drawn in.
    const uint32_t sent = send_simple(zc::SET_FREE_FEED, checks == 0 ? 1 : 0);
    if (sent != 0) status_ = sent;
    memory_pick_mode_ = false;
}

// Scan control.

uint32_t lumo_scanner_t86::start_scan() {
    const std::string serial = get_serial_number();
    // A different serial number means another device answers now. Its correction data belongs to
    // its own sensor, so the tables are read again before the scan.
    if (serial != serial_number_) {
        serial_number_ = serial;
        if (get_dynamic_correction_data() != 0) {
            driver_log(log_level::warning,
                       "Do start, get dynamic correction data failed, use static correction "
                       "data.");
            if (get_static_correction_data() != 0)
                driver_log(log_level::warning, "Do start, get static correction data failed.");
        } else {
            driver_log(log_level::info, "Do start, get dynamic correction data successfully.");
        }
    }
    user_cancelled_ = false;
    sheets_ended_ = 0;
    // A restart made while waiting for paper continues the same job. Images still in the queues
    // belong to it and are kept; a fresh start throws them away.
    if (auto_scan_restarted_ != 1) {
        final_images_.clear();
        raw_queue_.clear();
    }
    uint32_t value = 0;
    image_quality_any_dpi_ = query_value(zc::GET_QUALITY_ANY_DPI, value) == 0 && value != 0;
    device_traits_.image_quality_any_dpi = image_quality_any_dpi_;
    bool sleeping = false;
    uint32_t r = get_is_sleep(sleeping);
    if (r != 0) return r;
    if (sleeping) {
        status_ = SCANNER_ERR_DEVICE_SLEEPING;
        return SCANNER_ERR_DEVICE_SLEEPING;
    }
    prepare_scan();
    writedown_device_configuration();
    set_timeout(1000);
    read_start_distortion();
    {
        std::lock_guard<std::mutex> lock(io_lock_);
        usbcb block{cmd::START_SCAN, uint32_t(image_params_.scannum), 0};
        r = write_block(block);
        if (r != 0) status_ = r;
    }
    // The USB thread is woken only if the device took the start block. On a restart it is already
    // inside usb_read_loop and needs no event.
    if (r == 0 && auto_scan_restarted_ != 1) {
        usb_event_.trigger();
        qarn::current_clock().sleep_ms(300);
    }
    driver_log(log_level::info, "----------Main start scan status : %s----------",
               description_of(r));
    return r;
}

// A missing distortion value does not stop the scan: 0 is stored and the scan runs without that
// correction. read_distortion_value calls prepare_scan again, so the preparation runs twice for
// one start.
void lumo_scanner_t86::read_start_distortion() {
    float value = 0;
    if (read_distortion_value(value) != 0) {
        driver_log(log_level::critical,
                   "Get distortion data failed(%.3f), No Distortion-Correct in this turn!",
                   double(value));
        value = 0;
    }
    distortion_value_ = double(value);
}

// Tells the device to stop and marks the scan as cancelled, which ends the waits in
// wait_for_raw_room and lets read_loop_pass report a cancel. It is called by the user's stop, by
// the USB loop after a failed image and by page_check_callback after a failed check.
uint32_t lumo_scanner_t86::stop_scan() {
    const uint32_t s = image_process_error_;
    const bool check_stop = s == SCANNER_ERR_DEVICE_SIZE_CHECK ||
                            s == SCANNER_ERR_DEVICE_LENS_DIRTY || s == SCANNER_ERR_DEVICE_DOGEAR;
    // The flag tells the device that a page check caused the stop. It is sent once for a given
    // reason: stop_reason_ remembers the last one, so a second stop for the same reason sends 0.
    const uint32_t flag = check_stop && s != stop_reason_ ? 1 : 0;
    if (s != stop_reason_) stop_reason_ = s;
    set_timeout(3000);
    usbcb block{cmd::STOP_SCAN, flag, 0};
    const uint32_t r = exchange(block, false, true);
    driver_log(log_level::info, "Write stop command = %d", int(r));
    if (status_ == SCANNER_ERR_DEVICE_BUSY) {
        driver_log(log_level::info, "stop status is busy.");
        qarn::current_clock().sleep_ms(2000);
    }
    {
        std::lock_guard<std::mutex> lock(cancel_lock_);
        user_cancelled_ = true;
    }
    // After a size or lens check the cause must stay visible, so status_ is returned as it is and
    // not replaced by the plain "stopped" below.
    if (status_ == SCANNER_ERR_DEVICE_SIZE_CHECK || s == SCANNER_ERR_DEVICE_SIZE_CHECK ||
        s == SCANNER_ERR_DEVICE_LENS_DIRTY)
        return status_;
    if (r == 0) status_ = SCANNER_ERR_DEVICE_STOPPED;
    return r;
}

// Polls the state once. A failed transfer returns its own error and sets status_; otherwise the
// mapped state is returned. `block` keeps the answer, because the text states need its u32_Length
// for the read that follows.
uint32_t lumo_scanner_t86::get_scanner_status(usbcb& block) {
    std::lock_guard<std::mutex> lock(io_lock_);
    set_timeout(5000);
    block = {cmd::GET_STATUS, 0, 0};
    const uint32_t r = poll_block(block);
    if (r != 0) {
        status_ = r;
        driver_log(log_level::warning, "get_scanner_status: %s", name_of(r));
        return r;
    }
    return t86_status_of_state(block.u32_Data);
}

// One pass after another while waiting for paper asks for another batch.
uint32_t lumo_scanner_t86::usb_read_loop() {
    uint32_t result = read_loop_pass();
    unsigned status = result;
    while (run_ && AutoScan(this, status)) {
        result = read_loop_pass();
        status = result;
    }
    return result;
}

// Polls the device until the scan ends. A status of 0 fetches one piece of an image, a text state
// is relayed to the user interface, and a fault is noted in device_status_list_ while polling goes
// on, because the device reports its stop separately. The loop leaves on the stop message, a
// failed image, silence beyond the limit, a lost device or run_ going false.
uint32_t lumo_scanner_t86::read_loop_pass() {
    qarn::driver_clock& clock = qarn::current_clock();
    uint64_t t0 = clock.now_ms();
    bool double_fed = false;
    device_status_list_.clear();
    if (page_check_count_)
        image_process_callback_ = [this](const char* name, uint32_t code) {
            page_check_callback(name, code);
        };
    else
        image_process_callback_ = nullptr;
    // The first fault noted becomes the result, as later ones may just follow from it: a cover
    // opened after a jam still ends the scan as a jam. The list is cleared with it. With nothing
    // noted, the caller's own value is returned.
    auto first_collected = [&](uint32_t otherwise) {
        if (device_status_list_.empty()) return otherwise;
        const uint32_t first = device_status_list_.front();
        device_status_list_.clear();
        return first;
    };
    uint32_t result = 0, s = 0;
    usbcb block{};
    while (run_) {
        s = get_scanner_status(block);
        if (s != 0 && s != SCANNER_ERR_NO_DATA && s != 0xDE16)
            driver_log(log_level::info, "status from bulk point is '%s', ret: %d",
                       description_of(s), int(s));
        if (s == SCANNER_ERR_DEVICE_DOUBLE_FEEDING &&
            w::get(params_7010_, w::doubleFeedHandling) != 0)
            double_fed = true;
        if (s == SCANNER_ERR_DEVICE_STOPPED) {
            result = first_collected(0);
            // A stop the user asked for is reported as a cancel, but a fault noted before it wins
            // and is kept as the result.
            if (user_cancelled_ && (result == 0 || result == SCANNER_ERR_DEVICE_STOPPED))
                result = SCANNER_ERR_USER_CANCELED;
            driver_log(log_level::info, "'STOPSCAN' message in usb thread:%s",
                       description_of(result));
            break;
        }
        if (s == SCANNER_ERR_DEVICE_AUTO_FAIL_OVER) {
            // The calibration has ended. Its text is read first to keep the pipe in step, then the
            // static tables are fetched again, since the calibration has changed them, and the
            // pass ends with this status as its result.
            auto_flat_requested_ = 0;
            std::string text;
            const uint32_t r = read_device_text(block.u32_Length, text);
            if (r != 0) {
                result = r;
                break;
            }
            notify_ui(&text[0], LUMO_EVENT_STATUS_TEXT, s);
            driver_log(log_level::info, "In process that getting static correction data.");
            get_static_correction_data();
            result = s;
            break;
        }
        if (s == 0xDE16) {
            std::string text;
            const uint32_t r = read_device_text(block.u32_Length, text);
            if (r != 0) {
                result = r;
                break;
            }
            notify_ui(&text[0], LUMO_EVENT_STATUS_TEXT, s);
            // A text shows that the device is at work, so the idle time starts again. A long
            // calibration thus does not run into the limit as long as it keeps sending texts.
            t0 = clock.now_ms();
            result = s;
        } else if (s == SCANNER_ERR_TIMEOUT) {
            // No device condition: an answer that still comes is dropped before the next
            // block, the next poll asks again, and a board that stays silent ends the scan by
            // the idle limit below.
            driver_log(log_level::warning, "A status poll went unanswered; polling again.");
        } else if (s != 0 && s != SCANNER_ERR_NO_DATA) {
            device_status_list_.push_back(s);
        }

        // Time since the last image call or text. Other states do not restart it, so a device that
        // keeps repeating one fault also ends here.
        const uint64_t idle = clock.now_ms() - t0;
        const char* timed_out = nullptr;
        if (idle > no_progress_limit_ms && image_params_.resolution_dst != 600.0f)
            timed_out = "Get Status TimeOut,get image out 30S";
        else if (idle > max_size_limit_ms)
            timed_out = "MaxSize TimeOut,Get Image 130s";
        if (timed_out) {
            // A device that stays silent ends the scan as a time-out, never as success.
            result = first_collected(result ? result : uint32_t(SCANNER_ERR_TIMEOUT));
            driver_log(log_level::warning, "%s", timed_out);
            std::string text = load_string_by_id(10438);
            if (text.empty()) text = "取图通信超时";
            notify_ui(&text[0], LUMO_EVENT_ERROR_TEXT, result);
            break;
        }
        if (s == 0) {
            const uint32_t r = get_img_data_7010(double_fed);
            // Taken after the call, not before it. The call may spend seconds waiting for memory
            // or for page checks, and that time must not count as silence of the device.
            t0 = clock.now_ms();
            if (r != 0) {
                result = r;
                stop_scan();
                break;
            }
        }
        if (s == SCANNER_ERR_DEVICE_NOT_FOUND || s == 0x0FFFFFFF) {
            // The device is gone: the scan ends with that (or what it met before), never as an
            // empty feeder.
            result = first_collected(s);
            break;
        }
        if (user_cancelled_) {
            driver_log(log_level::debug, "USB thread User Cancel Scaner Wait.... 1ms");
            clock.sleep_ms(1);
        }
    }
    // Decodes still running set decode_failed_ when they fail. They are waited for here, so a late
    // one cannot spoil the first image of the next pass.
    wait_pending_decodes();
    image_.reset();
    driver_log(log_level::info, "USB thread exit with code: %s, status = %s", name_of(s),
               description_of(result));
    return result;
}

// Frames.

uint32_t lumo_scanner_t86::read_frame_bytes(uint8_t* target, uint64_t room, uint32_t count) {
    // The caller holds the USB lock. `target` null: the bytes are read and dropped.
    std::vector<uint8_t> scratch;
    uint32_t got = 0;
    while (got < count) {
        const uint32_t piece = std::min<uint32_t>(count - got, usbcb_read_piece);
        uint8_t* where;
        if (target) {
            if (uint64_t(got) + piece > room) return SCANNER_ERR_INSUFFICIENT_MEMORY;
            where = target + got;
        } else {
            scratch.resize(piece);
            where = scratch.data();
        }
        int length = int(piece);
        const uint32_t r = read_in(where, length);
        if (r != 0) return r;
        if (length <= 0) {
            in_pipe_unsettled_ = true;  // the rest of the frame may still come
            return SCANNER_ERR_IO;
        }
        got += uint32_t(length);
    }
    return 0;
}

// Uses wait() and not get(), so an exception from a decode is not rethrown here. Success or
// failure is known from decode_failed_, which is reliable once this has returned.
void lumo_scanner_t86::wait_pending_decodes() {
    while (!pending_decodes_.empty()) {
        pending_decodes_.front().wait();
        pending_decodes_.pop_front();
    }
}

// Fetches one piece of the current image: a header with the geometry, a frame of rows, or the end
// of the sheet. Raw frames are read straight into the image; JPEG frames go to the pool. Returning
// 0 means "go on polling", and another value makes read_loop_pass stop the scan.
uint32_t lumo_scanner_t86::get_img_data_7010(bool double_fed) {
    set_timeout(2000);
    zynq_frame_info info;
    bool finished = false;
    uint32_t result = 0;
    {
        std::lock_guard<std::mutex> lock(io_lock_);
        usbcb block{cmd::GET_IMAGE, 0, 0};
        uint32_t r = write_block(block);
        if (r != 0) {
            status_ = r;
            driver_log(log_level::error, "get_img_data_7010, writeusb error: %s",
                       description_of(r));
            return r;
        }
        uint8_t raw[sizeof(zynq_frame_info)] = {};
        r = read_bytes(raw, sizeof raw);
        if (r != 0) {
            driver_log(log_level::error, "get_img_data_7010, read_bulk error: %s",
                       description_of(r));
            return r;
        }
        // The answer is ten 32-bit values in the order of the members of zynq_frame_info. A member
        // added to it changes both the number of bytes read and this loop, so the two have to
        // change together.
        uint32_t* fields = reinterpret_cast<uint32_t*>(&info);
        for (size_t i = 0; i < 10; ++i) fields[i] = read_u32(raw + 4 * i);

        if (info.header) {
            // A new image starts: what was pending for the previous one ends first.
            wait_pending_decodes();
            decode_failed_ = false;
            mat_width_ = info.width;
            frame_height_ = info.frame_height;
            first_frame_total_ = info.frame_total;
            color_code_ = info.kind;
            // Kind 4 is colour with three bytes per pixel, other kinds are grey. For a width of
            // 2592, 10 frames of 512 rows and kind 4 the buffer takes 2592 * 10 * 3 * 512 =
            // 39813120 bytes.
            bytes_per_pixel_ = info.kind == 4 ? 3 : 1;
            const uint64_t size =
                uint64_t(mat_width_) * first_frame_total_ * bytes_per_pixel_ * frame_height_;
            image_.reset();
            // A geometry of no bytes or beyond any image (a size that wrapped) is the device's
            // fault, not the end of the scan.
            no_image_status_ = SCANNER_ERR_DATA_DAMAGED;
            if (size != 0 && size <= usbcb_max_image_bytes &&
                create_buffer(image_, uint32_t(size), true, false, false) != 0) {
                image_.reset();
                no_image_status_ = SCANNER_ERR_INSUFFICIENT_MEMORY;
            }
        }
        // A header that led to no buffer leaves its reason in no_image_status_, which is returned
        // here. The same test catches a frame that comes without a header after the last image was
        // handed on.
        if (!image_) {
            driver_log(log_level::critical, "Get_img_data_7010, data is NULL! do stop.");
            return no_image_status_;
        }
        if (!info.end && info.header && info.byte_count == 0) return 0;  // geometry only
        if (!info.end) {
            last_frame_total_ = info.frame_total;
            const uint64_t frame_bytes = uint64_t(frame_height_) * bytes_per_pixel_ * mat_width_;
            // Frame numbers start at 1, so 0 has to be refused: the subtraction in the offset
            // would wrap. The second test drops frames of a sheet that now claims more frames than
            // the header reserved.
            const bool reserved = info.frame_index >= 1 && info.frame_index <= first_frame_total_;
            if (!reserved || first_frame_total_ < info.frame_total) {
                // A frame index outside the reserved frames has no place in the image.
                driver_log(log_level::warning,
                           "Frame %u of %u (sent %u) has no place in the image: dropped.",
                           unsigned(info.frame_index), unsigned(first_frame_total_),
                           unsigned(info.frame_total));
                return read_frame_bytes(nullptr, 0, info.byte_count);
            }
            // With 3981312 bytes per frame, frame 3 starts at 7962624. The position comes from the
            // index and not from a running sum, so a dropped frame does not shift the ones after
            // it.
            const uint64_t offset = uint64_t(info.frame_index - 1) * frame_bytes;
            driver_log(log_level::debug, "Get image: %d bytes, frame index: %d", int(offset),
                       int(info.frame_index));
            uint64_t room = image_->size() - offset;
            uint8_t* target = image_->data(offset, &room);
            if (!target) return SCANNER_ERR_INSUFFICIENT_MEMORY;
            // Limits the write to this frame's own rows. Without it an overlong frame would run
            // into the area where another worker may be decoding the next one.
            room = std::min(room, frame_bytes);
            if (info.kind == 0) return read_frame_bytes(target, room, info.byte_count);
            // A JPEG frame is never much larger than the rows it holds: a longer one announced
            // is refused before anything is allocated for it.
            if (info.byte_count > 2 * room + jpeg_frame_slack) {
                driver_log(log_level::error, "JPEG frame of %u bytes for %llu bytes refused.",
                           unsigned(info.byte_count), static_cast<unsigned long long>(room));
                return usbcb_length_refused;
            }
            // Held by a shared pointer because the task outlives this call and std::function needs
            // a callable that can be copied.
            auto scratch = std::make_shared<std::vector<uint8_t>>(info.byte_count);
            r = read_frame_bytes(scratch->data(), scratch->size(), info.byte_count);
            if (r != 0) return r;
            const std::shared_ptr<tiny_buffer> keep = image_;  // the decode holds its buffer
            const uint32_t width = mat_width_,
                           rows = uint32_t(room / (uint64_t(width) * bytes_per_pixel_));
            const bool colour = bytes_per_pixel_ == 3;
            try {
                pending_decodes_.push_back(
                    pool_.enqueue([this, keep, target, scratch, width, rows, colour] {
                        if (!decode_jpeg_frame(*scratch, target, width, rows, colour))
                            decode_failed_ = true;
                    }));
            } catch (const std::exception&) {
                return SCANNER_ERR_IMAGE_PROC_FATAL;
            }
            return 0;
        }
        // The sheet is complete only when its last decode is. finish_image reads decode_failed_
        // and hands the pixels on, so both must be settled by now.
        wait_pending_decodes();
        ++sheets_ended_;
        if (info.drop) {
            // The device may ask for a sheet's image to be dropped: the sheet went through and
            // is not delivered.
            image_.reset();
            ++sheets_dropped_;
            const std::string what = "The device dropped the image of sheet " +
                                     std::to_string(sheets_ended_) + " of this start";
            log_sheets_not_delivered(what.c_str(), 1);
            return 0;
        }
        result = finish_image(info, double_fed);
        finished = true;
    }
    // Runs after the USB lock is released. These waits can take seconds, and other threads must be
    // able to use the device meanwhile, for example to stop the scan.
    if (finished && result == 0) {
        wait_for_raw_room();
        pace_next_sheet();
    }
    return result;
}

// Runs on a pool thread and works on its arguments alone, with a decoder of its own, so frames can
// be decoded side by side. The header is read and checked before decoding, since the decoder
// writes straight into the image. The width must match exactly; fewer rows than reserved are
// accepted.
bool lumo_scanner_t86::decode_jpeg_frame(const std::vector<uint8_t>& bytes, uint8_t* target,
                                         uint32_t width, uint32_t rows, bool colour) {
    if (bytes.empty() || !target || rows == 0) return false;
    LumoJpgDecoder decoder = nullptr;
    if (LumoImgFmt_CreateJpgDecoder(&decoder) != 0 || !decoder) return false;
    int w = 0, h = 0, sub = 0, space = 0;
    bool ok = LumoImgFmt_JpgDecoderHead(decoder, bytes.data(), LumoUInt(bytes.size()), &w, &h, &sub,
                                        &space) == 0;
    // The frame must fit the piece of the image reserved for it, whatever its header says.
    ok = ok && uint32_t(w) == width && h > 0 && uint32_t(h) <= rows;
    if (ok)
        ok = LumoImgFmt_JpgDecode(decoder, bytes.data(), LumoUInt(bytes.size()), target, w, 0, h,
                                  colour ? 0 : 6, 0) == 0;
    LumoImgFmt_DestroyJpgDecoder(decoder);
    return ok;
}

// Completes a sheet and passes it to on_usb_packet, whose result is returned. image_ is emptied
// first, so the next sheet starts without a buffer whether this one succeeds or not.
uint32_t lumo_scanner_t86::finish_image(const zynq_frame_info& end, bool double_fed) {
    std::shared_ptr<tiny_buffer> image = std::move(image_);
    image_.reset();
    if (decode_failed_) {
        // A frame that could not be decoded spoils the page: it is not handed on as good.
        driver_log(log_level::error, "A JPEG frame of the image could not be decoded.");
        decode_failed_ = false;
        return SCANNER_ERR_DATA_DAMAGED;
    }
    // The link value of a board that did not announce link paper support is ignored and treated as
    // 0.
    const uint32_t link = link_paper_supported_ ? end.link : 0;
    if (link == 1)
        driver_log(log_level::info,
                   "link_paper is true, frame_hegiht_:%d  mat_width: %d, first_frame_total_: %d, "
                   "last_frame_total_ is: %d",
                   int(frame_height_), int(mat_width_), int(first_frame_total_),
                   int(last_frame_total_));
    // The end block may carry the number of frames really sent; if it is 0, the number from the
    // last frame is used. With 10 frames reserved and 7 received at 512 rows each, the height is 7
    // * 512 = 3584. The minimum keeps the height within the buffer.
    const uint32_t received = end.frame_total ? end.frame_total : last_frame_total_;
    const uint32_t height = std::min(first_frame_total_, received) * frame_height_;
    image->set_height(height);
    image->set_width(mat_width_);
    image->set_color_type(color_code_);
    image->set_link_flag(link);
    driver_log(log_level::info,
               "frame_hegiht_: %d, mat_width: %d, first_frame_total_: %d, last_frame_total_ is: "
               "%d",
               int(frame_height_), int(mat_width_), int(first_frame_total_),
               int(last_frame_total_));
    image->set_result(double_fed ? 1 : 0);
    return on_usb_packet(image);
}

// Holds the USB thread while raw_sheets_in_flight sheets are waiting, for at most
// wait_mem_seconds_. A cancel or the end of the thread breaks the wait. When the time is up the
// scan goes on regardless.
void lumo_scanner_t86::wait_for_raw_room() {
    // A raw sheet is some 57 MB: one waits while the pipeline works on the one before and the
    // device keeps the rest. The pipeline is the slower of the two, so the pace holds.
    qarn::driver_clock& clock = qarn::current_clock();
    const uint64_t give_up = clock.now_ms() + uint64_t(wait_mem_seconds_) * 1000u;
    while (raw_queue_.size() >= raw_sheets_in_flight && !user_cancelled_ && run_ &&
           clock.now_ms() < give_up) {
        // An idle image thread with sheets waiting would leave the queue full until the time runs
        // out, so it is woken again on each round.
        if (is_image_thread_idle()) image_event_.trigger();
        clock.sleep_ms(2);
    }
}

// Asks for the next sheet once the checks of this one have reported. It does nothing when the
// device feeds on its own, or in memory pick mode, where after_image does the asking; two requests
// would draw in two sheets. On a processing error no sheet is asked for.
void lumo_scanner_t86::pace_next_sheet() {
    if (page_check_count_ == 0 || memory_pick_mode_) return;
    if (!wait_until(
            [&] { return page_check_reports_ >= page_check_count_ || image_process_error_ != 0; },
            3, uint32_t(page_check_wait_ms)) ||
        image_process_error_ != 0) {
        if (image_process_error_ != 0) return;
    }
    const uint32_t r = send_simple(zc::PICK_NEXT_SHEET, 0);
    if (r != 0) status_ = r;
    // The reports are counted per sheet, so the count starts again at 0 for the one just asked
    // for.
    page_check_reports_ = 0;
}

// Called for the result of a page check. Three codes stop the scan at once. Code 285 stands for
// the whole set: it raises the count to page_check_count_, so pace_next_sheet does not wait for
// checks that will not report. The count may end one above the target, which is why the wait tests
// with >=.
void lumo_scanner_t86::page_check_callback(const char*, uint32_t code) {
    if (code == SCANNER_ERR_DEVICE_SIZE_CHECK || code == SCANNER_ERR_DEVICE_DOGEAR ||
        code == SCANNER_ERR_DEVICE_LENS_DIRTY)
        stop_scan();
    if (code == 285) page_check_reports_ = page_check_count_;
    ++page_check_reports_;
}

// Guards the memory taken by finished images. Once they exceed memory_size_ megabytes, the
// device's own feeding is switched off and from then on each image passes through the wait below
// before the next sheet is picked. The mode lasts until the next prepare_scan.
void lumo_scanner_t86::after_image() {
    if (status_ != 0) return;
    qarn::driver_clock& clock = qarn::current_clock();
    auto used_mb = [&] {
        // Whole megabytes, rounded down: 1100000000 bytes count as 1049. A negative total is taken
        // as 0, because it would otherwise turn into a huge unsigned number and switch the mode
        // on.
        return uint64_t(uint64_t(std::max<int64_t>(0, final_images_.total_bytes())) >> 20);
    };
    const uint64_t limit = memory_size_;
    if (!memory_pick_mode_ && used_mb() > limit) {
        const uint32_t r = send_simple(zc::SET_FREE_FEED, 0);
        if (r != 0) status_ = r;
        memory_pick_mode_ = true;
        driver_log(log_level::info,
                   "The detection queue data is too large, enabling the active paper feeding "
                   "mode (使能主动搓纸模式):queqe memory is :%d.set max memory is:%d",
                   int(used_mb()), int(limit));
    }
    const uint64_t since = clock.now_ms();
    // Leaves once the queue is below the limit or the time is up, in both cases after asking for a
    // sheet. An error in status_ leaves without asking, so no paper is drawn in for a scan that
    // has failed.
    while (memory_pick_mode_) {
        if (used_mb() < limit || clock.now_ms() - since > memory_wait_ms) {
            driver_log(log_level::info, "通知搓纸：memory:%dMB.set max memory is:%d",
                       int(used_mb()), int(limit));
            const uint32_t r = send_simple(zc::PICK_NEXT_SHEET, 0);
            if (r != 0) status_ = r;
            break;
        }
        clock.sleep_ms(3);
        if (status_ != 0) break;
    }
}

uint32_t lumo_scanner_t86::release_device() {
    stop_service();
    return command_block_scanner::release_device();
}

int lumo_scanner_t86::get_roller_life() { return model_code_ == PID_T86_D ? 200000 : 150000; }

// Correction data.

uint32_t lumo_scanner_t86::get_dynamic_correction_data() {
    driver_log(log_level::info, "Start to get dynamic data.");
    pipeline_options_.clear();
    for (uint32_t res = 1; res <= 3; ++res) {
        for (uint32_t side = 0; side <= 1; ++side) {
            const int index = int((res - 1) * 2 + side);
            // The request holds the resolution in bits 0 and 1 and the side in bit 2, over the
            // fixed bits 0x48. Resolution 2 and side 1 give 0x4E, stored at index (2 - 1) * 2 + 1
            // = 3.
            const uint32_t flags = 0x48 | side << 2 | res;
            bool present = false;
            for (const auto& e : pipeline_options_)
                present = present || (e.second.flags & 0xF) == (flags & 0xF);
            if (present) return SCANNER_ERR_NO_DATA;
            set_timeout(2000);
            std::vector<uint8_t> archive;
            uint32_t reply = 0;
            {
                std::lock_guard<std::mutex> lock(io_lock_);
                usbcb block{zc::GET_CORRECTION_IMAGE, flags, 0};
                uint32_t r = write_block(block);
                if (r == 0) r = read_block(block);
                if (r != 0) {
                    status_ = r;
                    return SCANNER_ERR_NO_DATA;
                }
                reply = block.u32_Data;
                // The answer carries an error in bits 4 and 5 and the length from bit 7 upwards.
                // An answer below 128 therefore means a length of 0; 256 bytes show as 256 << 7 =
                // 32768 plus the low bits. The length is checked against the limit before memory
                // is taken for it.
                if ((reply >> 4) & 3) {
                    driver_log(log_level::warning, "get_correction_image status:%d",
                               int((reply >> 4) & 3));
                    return SCANNER_ERR_NO_DATA;
                }
                if (reply < 128 || (reply >> 7) > usbcb_max_file_bytes) {
                    driver_log(log_level::warning, "get_correction_image datalen:%d",
                               int(reply >> 7));
                    return SCANNER_ERR_NO_DATA;
                }
                archive.resize(reply >> 7);
                if (read_bytes(archive.data(), uint32_t(archive.size())) != 0)
                    return SCANNER_ERR_NO_DATA;
            }
            // The board keeps each table as a one-entry archive: a 256-byte curve or a level
            // file.
            const cv::Mat image =
                imgproc_unzip_correction_image(pipeline_, archive.data(), archive.size());
            if (image.empty()) return SCANNER_ERR_NO_DATA;
            pipeline_option_entry entry;
            entry.flags = reply;
            // Dynamic data fills slots 1 and 2, static data slot 0. Each slot gets its own copy of
            // the pixels, because a plain cv::Mat assignment would share them and a change to one
            // would show in the other.
            entry.corrections[1] = image.clone();
            entry.corrections[2] = image.clone();
            pipeline_options_[index] = entry;
        }
    }
    driver_log(log_level::info, "Get dynamic data finished.");
    return 0;
}

uint32_t lumo_scanner_t86::get_static_correction_data() {
    pipeline_options_.clear();
    static const uint32_t order[6][2] = {{1, 1}, {1, 0}, {2, 1}, {2, 0}, {3, 1}, {3, 0}};
    uint32_t r = 0;
    for (int i = 0; i < 6; ++i) r = get_correction_image(i, order[i][0], order[i][1]);
    return r;
}

// Builds one static table from two images of the same resolution and side, told apart by bit 3 of
// the request. Both are read and decoded, then correct_pair joins them with the target colour. A
// table already present for this resolution and side is refused with -1.
uint32_t lumo_scanner_t86::get_correction_image(int index, uint32_t res, uint32_t side) {
    for (const auto& e : pipeline_options_)
        if ((e.second.flags & 7) == (res | side << 2)) return uint32_t(-1);
    uint32_t flags = res | side << 2;
    set_timeout(5000);
    cv::Mat images[2];
    jpeg_side_decoder jpeg;
    for (uint32_t i = 0; i < 2; ++i) {
        // The lock is taken per image, so request, answer and data stay together. It is released
        // before the colour part below, which needs it free: write_reference_color locks io_lock_
        // itself.
        std::lock_guard<std::mutex> lock(io_lock_);
        usbcb block{zc::GET_CORRECTION_IMAGE, (flags & ~8u) | i << 3, 0};
        uint32_t r = write_block(block);
        if (r != 0) {
            status_ = r;
            driver_log(log_level::warning, "get_correction_image status writeusb:%d", int(r));
            return r;
        }
        r = read_block(block);
        if (r != 0) {
            status_ = r;
            driver_log(log_level::warning, "get_correction_image status readusb:%d", int(r));
            return r;
        }
        flags = block.u32_Data;
        if ((flags >> 4) & 3) {
            driver_log(log_level::warning, "get_correction_image status:%d", int((flags >> 4) & 3));
            return 0xDE1D;
        }
        if (flags < 128) {
            driver_log(log_level::warning, "get_correction_image datalen:%d", int(flags >> 7));
            return 0xDE1D;
        }
        if ((flags >> 7) > usbcb_max_file_bytes) return usbcb_length_refused;
        std::vector<uint8_t> bytes(flags >> 7);
        r = read_bytes(bytes.data(), uint32_t(bytes.size()));
        if (r != 0) {
            driver_log(log_level::warning, "get_correction_image status read_bulk:%d", int(r));
            return r;
        }
        // The format is chosen by the content of the bytes, as the answer does not name it.
        // Whatever is neither JPEG nor PNG goes to the general decoder, whose exception is turned
        // into an empty image and so into the same error as a failed decode.
        if (jpeg_side_decoder::looks_like_jpeg(bytes.data(), bytes.size())) {
            jpeg.decode(bytes.data(), bytes.size(), false, i, images[i]);
        } else if (looks_like_png(bytes.data(), bytes.size())) {
            images[i] = decode_png(bytes.data(), bytes.size(), false);
        } else {
            try {
                images[i] = decode_image(bytes, cv::IMREAD_GRAYSCALE);
            } catch (const cv::Exception&) {
                images[i].release();
            }
        }
        if (images[i].empty()) {
            driver_log(log_level::warning, "get_correction_image image is NULL:%d",
                       int((flags >> 4) & 3));
            return SCANNER_ERR_NO_DATA;
        }
    }
    imgproc_target_block target;
    target.tone_curve = 1;
    target.channel_targets = side == 1 ? 1 : 0;
    // This model alone takes its target from a measured colour. An M2.txt beside the driver module
    // goes first, and its colour is also written to the device, so later reads without the file
    // give the same target. Without the file the device's stored colour is used, and without
    // either the defaults of `target` stay.
    if (model_code_ == PID_T86_D) {
        std::string folder =
            folder_of_path(module_path_of(reinterpret_cast<const void*>(&t86_status_of_state)));
        std::vector<int> colour;
        if (!std::ifstream(folder + "/M2.txt")) {
            read_reference_color(colour);
        } else {
            const std::vector<double> lab = process_lab_file(folder + "/M2.txt");
            if (lab.size() == 3) {
                colour = t86_lab_to_rgb(lab[0], lab[1], lab[2]);
                write_reference_color(colour);
            }
        }
        if (colour.size() >= 3) {
            target.red = colour[0];
            target.green = colour[1];
            target.blue = colour[2];
        }
    }
    cv::Mat out;
    if (!pipeline_ || !pipeline_calls_->correct_pair) return SCANNER_ERR_IMAGE_PROC_FATAL;
    const uint32_t paired =
        pipeline_calls_->correct_pair(pipeline_, out, images[0], images[1], target);
    pipeline_option_entry entry;
    entry.flags = flags;
    entry.corrections[0] = out;
    pipeline_options_[index] = entry;
    return paired;
}

// The colour lab file: the mean L*, a*, b* of its measurements, or nothing.
std::vector<double> lumo_scanner_t86::process_lab_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        driver_log(log_level::error, "ProcessLabFile failed.");
        return {};
    }
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    if (text.find("MeasurementCondition=M2") == std::string::npos) {
        driver_log(log_level::error, "Did not find M2.");
        return {};
    }
    // The line break is part of the search text, so a heading such as BEGIN_DATA_FORMAT is not
    // taken for the start of the data. The end is searched from here on, which skips an
    // END_DATA_FORMAT that stands earlier.
    const size_t begin = text.find("BEGIN_DATA\n");
    if (begin == std::string::npos) {
        driver_log(log_level::error, "Did not find BEGIN_DATA.");
        return {};
    }
    const size_t end = text.find("END_DATA", begin);
    if (end == std::string::npos) {
        driver_log(log_level::error, "Did not find END_DATA.");
        return {};
    }
    // A row must consist of exactly three numbers. A sign and decimals are optional, but a digit
    // has to come first: "-0.5" is accepted, ".5" is not. Rows of another form are skipped without
    // an error.
    static const std::regex line_form(
        R"(^\s*([+-]?\d+\.?\d*)\s+([+-]?\d+\.?\d*)\s+([+-]?\d+\.?\d*)\s*$)");
    // Skips the ten letters of BEGIN_DATA but not the line break after them. The first line read
    // is therefore empty and is passed over by the test in the loop.
    const size_t start = begin + 10;
    std::istringstream block(text.substr(start, end - start));
    double sums[3] = {0, 0, 0};
    int count = 0;
    for (std::string line; std::getline(block, line);) {
        std::smatch m;
        if (line.empty() || !std::regex_match(line, m, line_form)) continue;
        try {
            const double v[3] = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3])};
            for (int i = 0; i < 3; ++i) sums[i] += v[i];
            ++count;
        } catch (const std::exception&) {
            driver_log(log_level::error, "Transfer data failed.");
        }
    }
    if (count == 0) {
        driver_log(log_level::error, "Did not find valid data.");
        return {};
    }
    return {sums[0] / count, sums[1] / count, sums[2] / count};
}

// Reference colour.

uint32_t lumo_scanner_t86::read_reference_color(std::vector<int>& values) {
    values.clear();
    uint32_t word = 0;
    const uint32_t r = query_value(zc::GET_REFERENCE_COLOR, word);
    if (r != 0) return r;
    // The flag of bit 24 says whether the device holds a colour; the three values are taken
    // only then.
    if (!((word >> 24) & 1)) return SCANNER_ERR_NO_DATA;
    values = {int(word & 0xFF), int((word >> 8) & 0xFF), int((word >> 16) & 0xFF)};
    return 0;
}

uint32_t lumo_scanner_t86::write_reference_color(const std::vector<int>& values) {
    if (values.size() != 3) return SCANNER_ERR_NO_DATA;
    usbcb block{zc::SET_REFERENCE_COLOR, t86_pack_reference_color(values[0], values[1], values[2]),
                0};
    return write_usb_new(block);
}

// Expects three ints, 12 bytes, for red, green and blue. They are copied with memcpy because the
// caller's pointer need not be aligned for int.
uint32_t lumo_scanner_t86::send_device_table(void* data, unsigned* length) {
    if (!data || !length || *length < 3 * sizeof(int)) return SCANNER_ERR_INVALID_PARAMETER;
    int v[3];
    std::memcpy(v, data, sizeof v);
    return write_reference_color({v[0], v[1], v[2]});
}

// Fills the caller's three ints on success alone; on an error the buffer is left as it was.
uint32_t lumo_scanner_t86::get_reference_color(void* data, unsigned* length) {
    if (!data || !length || *length < 3 * sizeof(int)) return SCANNER_ERR_INVALID_PARAMETER;
    std::vector<int> values;
    const uint32_t r = read_reference_color(values);
    if (r == 0) std::memcpy(data, values.data(), 3 * sizeof(int));
    return r;
}

// Device information.

std::string lumo_scanner_t86::get_internal_edition() {
    std::lock_guard<std::mutex> lock(io_lock_);
    usbcb block{zc::GET_INTERNAL_EDITION, 0, 0};
    if (write_block(block) != 0 || read_block(block) != 0) return std::string();
    if (block.u32_Data == zc::unknown || block.u32_Length == 0) return std::string();
    std::string text;
    if (read_text(block.u32_Length, text, true) != 0) return std::string();
    return text;
}

std::string lumo_scanner_t86::get_firmware_version() {
    std::string v;
    {
        std::lock_guard<std::mutex> lock(io_lock_);
        usbcb block{cmd::GET_FW_VERSION, version_length, 0};
        const uint32_t r = write_block(block);
        if (r != 0)
            status_ = r;
        else
            read_text(version_length, v, true);
    }
    driver_log(log_level::info, "Firmware version: %s",
               v.empty() ? "not find devs firmware version" : v.c_str());
    return v;
}

std::string lumo_scanner_t86::t86_read_serial_number() {
    std::lock_guard<std::mutex> lock(io_lock_);
    usbcb block{zc::GET_LONG_SERIAL, 0, 0};
    uint32_t r = write_block(block);
    if (r == 0) r = read_block(block);
    if (r != 0) {
        status_ = r;
        return std::string();
    }
    if (block.u32_Data == zc::unknown) return std::string();
    std::string text;
    r = read_text(block.u32_Length, text, true);
    if (r != 0)
        driver_log(log_level::warning, "Get serial number, result is: %s.", description_of(r));
    return text;
}

// Tries the long serial number first and falls back to the 14-character one.
// t86_read_serial_number has released io_lock_ before it is taken again here, which is needed as
// the mutex cannot be locked twice. start_scan compares the result to notice a changed device.
std::string lumo_scanner_t86::get_serial_number() {
    std::string s = t86_read_serial_number();
    if (s.empty()) {
        std::lock_guard<std::mutex> lock(io_lock_);
        usbcb block{cmd::GET_SERIAL, serial_length, 0};
        const uint32_t r = write_block(block);
        if (r != 0)
            status_ = r;
        else
            read_text(serial_length, s, true);
    }
    driver_log(log_level::info, "Serial number: %s",
               s.empty() ? "not find serial number" : s.c_str());
    return s;
}

std::string lumo_scanner_t86::get_ip_address() { return std::string(); }

uint32_t lumo_scanner_t86::board_text(const char* path, std::string& text) {
    std::vector<uint8_t> content;
    const uint32_t r = board_file_read(path, content);
    text = without_nul(content);
    return r;
}

std::string lumo_scanner_t86::get_device_model() {
    std::string text;
    board_text(device_model_file, text);
    return text;
}

uint32_t lumo_scanner_t86::set_device_model(const std::string& model) {
    if (model.empty()) return SCANNER_ERR_NO_DATA;
    return board_file_write(device_model_file, std::vector<uint8_t>(model.begin(), model.end()));
}

uint32_t lumo_scanner_t86::get_initial_boot_time(std::string& text) {
    return board_text(boot_time_file, text);
}

// Writes when the stored text is empty or "NULL", or when the new text is "NULL", which is how
// clear_scan_count resets it. With a time already stored, the current time passed by initialize is
// not written and the result of the read is returned.
uint32_t lumo_scanner_t86::set_boot_time_file(const char* text) {
    const std::string next = text ? text : "";
    std::string current;
    const uint32_t r = get_initial_boot_time(current);
    // "NULL" marks an unset time: only the first open after a reset records its time.
    if (next.empty() || !(current.empty() || current == "NULL" || next == "NULL")) return r;
    return board_file_write(boot_time_file, std::vector<uint8_t>(next.begin(), next.end()));
}

std::string lumo_scanner_t86::camera_params_copy_path() {
    const std::optional<std::string> root = qarn::base::local_app_data_folder();
    if (!root) return std::string();
    return *root + "/TervanaScan/imageparam.json";
}

// Hands out the camera parameters and keeps a local copy. When the buffer is too small, the needed
// size is put in `length` and nothing is copied: a buffer of 100 for 250 bytes comes back with
// 250, and a second call can then succeed. The local copy is made before that test, so a call that
// just asks for the size refreshes it too.
uint32_t lumo_scanner_t86::get_camera_params(void* data, unsigned* length) {
    if (!data || !length) return SCANNER_ERR_INVALID_PARAMETER;
    std::vector<uint8_t> content;
    const uint32_t r = board_file_read(camera_params_file, content);
    // A read that failed keeps the copy of the last one.
    const std::string copy = r == 0 ? camera_params_copy_path() : std::string();
    if (!copy.empty()) {
        ::mkdir(folder_of_path(copy).c_str(), 0700);
        replace_private_file(copy, content);
    }
    if (*length < content.size()) {
        *length = unsigned(content.size());
        return SCANNER_ERR_INSUFFICIENT_MEMORY;
    }
    if (!content.empty()) std::memcpy(data, content.data(), content.size());
    *length = unsigned(content.size());
    return r;
}

uint32_t lumo_scanner_t86::get_button_count(int& count) {
    auto it = schema_global_.find("button_count");
    count = it != schema_global_.end() && it->is_number() ? it->get<int>() : 0;
    return 0;
}

// Base 0 lets the text choose its form: "0x1F" gives 31, "010" is octal and gives 8, and text
// without a leading number gives 0.
uint32_t lumo_scanner_t86::set_device_code(const std::string& code) {
    usbcb block{cmd::SET_DEVICE_CODE, uint32_t(std::strtoul(code.c_str(), nullptr, 0)), 0};
    return exchange(block, false, false);
}

uint32_t lumo_scanner_t86::get_device_code(std::string& code) {
    usbcb block{cmd::GET_DEVICE_CODE, 0, 0};
    const uint32_t r = exchange(block, true, false);
    code = std::to_string(r == 0 ? block.u32_Data : 0u);
    return r;
}

uint32_t lumo_scanner_t86::clear_scan_count() {
    set_boot_time_file("NULL");
    usbcb block{cmd::CLEAR_SCAN_COUNT, 0, 4};
    return exchange(block, false, true);
}

uint32_t lumo_scanner_t86::get_paper_on(bool& on) {
    usbcb block{cmd::GET_PAPER_ON, 0, 0};
    const uint32_t r = exchange(block, true, true);
    if (r == 0) on = block.u32_Data != 0;
    driver_log(log_level::warning, "get_scanner_paperon is(%s)",
               description_of(on ? r : uint32_t(SCANNER_ERR_DEVICE_NO_PAPER)));
    return r;
}

// The board answers 16 for awake and 256 for asleep. On another value or a failed exchange
// `sleeping` is not touched, so the caller has to set it first, as the callers here do with false.
uint32_t lumo_scanner_t86::get_is_sleep(bool& sleeping) {
    set_timeout(4000);
    usbcb block{cmd::GET_SLEEP_STATE, 0, 0};
    const uint32_t r = exchange(block, true, true);
    if (r == 0 && block.u32_Data == 16) sleeping = false;
    if (r == 0 && block.u32_Data == 256) sleeping = true;
    driver_log(log_level::info, "get_scan_is_sleep is(%s), u32Data is %d",
               description_of(sleeping ? uint32_t(SCANNER_ERR_DEVICE_SLEEPING) : 0u),
               int(block.u32_Data));
    return r;
}

uint32_t lumo_scanner_t86::get_sleep_time(int& minutes) {
    uint32_t v = 0;
    usbcb block{cmd::GET_SLEEP_TIME, 0, 0};
    const uint32_t r = exchange(block, true, true);
    if (r == 0) v = block.u32_Data;
    minutes = int(v);
    driver_log(log_level::info, "Get sleep time is: %d", minutes);
    return r;
}

uint32_t lumo_scanner_t86::set_sleep_time(int seconds) {
    driver_log(log_level::info, "Set sleep time is: %d", seconds);
    // -1 is sent as 0x7FFFFFFF, the largest positive int; other values go out unchanged.
    return send_simple(cmd::SET_SLEEP_TIME, seconds == -1 ? 0x7FFFFFFFu : uint32_t(seconds));
}

uint32_t lumo_scanner_t86::sleep_level_action_10(void* data, unsigned* length) {
    if (!data || !length || *length < sizeof(int)) return SCANNER_ERR_INVALID_PARAMETER;
    int value = 0;
    std::memcpy(&value, data, sizeof value);
    return send_simple(cmd::SET_SLEEP_ACTION, uint32_t(value));
}

uint32_t lumo_scanner_t86::sleep_level_action_9(void*, unsigned*) {
    return send_simple(cmd::SLEEP_ACTION_9, 0);
}

// Sends the package and waits for the board to report the result. The lock is held from the first
// block to the last poll, so no other exchange can get between the pieces. The version is fetched
// before the lock because get_firmware_version takes it itself.
uint32_t lumo_scanner_t86::upgrade_firmware(const char* path) {
    if (firmware_version_.empty()) firmware_version_ = get_firmware_version();
    std::vector<uint8_t> content;
    // Nothing of a package for another board reaches this one.
    const uint32_t checked = check_upgrade_package(path ? path : "", content);
    if (checked != 0) return checked;
    const uint32_t n = uint32_t(content.size());
    qarn::driver_clock& clock = qarn::current_clock();
    std::lock_guard<std::mutex> lock(io_lock_);
    usbcb pre{cmd::PRE_UPGRADE, 0, n};
    uint32_t r = write_block(pre);
    if (r != 0) return r;
    usbcb start{cmd::START_UPGRADE, 0, n};
    r = write_block(start);
    for (uint32_t sent = 0; r == 0 && sent < n;) {
        // Pieces of 1 MiB: a package of 2621440 bytes goes out as two of 1048576 and one of
        // 524288. A failed write ends the loop through the test of r, so nothing is sent after a
        // gap.
        const uint32_t piece = std::min<uint32_t>(n - sent, 0x100000);
        r = write_bytes(content.data() + sent, piece);
        sent += piece;
    }
    if (r != 0) return r;
    usbcb reply{};
    r = read_block(reply);
    // Without the board's answer to the package nothing says it was taken.
    if (r != 0) {
        driver_log(log_level::warning, "Upgrade firmware: no answer to the package: %s",
                   name_of(r));
        return r;
    }
    // A length of 10 in the answer is the board's refusal of the package, so there is no
    // installation to wait for.
    if (reply.u32_Length == 10) return 0xDE14;
    clock.sleep_ms(1000);
    usbcb finished{cmd::UPDATE_FINISHED, 0, 0};
    // Its failure is the result unless the board still reports the installation finished.
    r = write_block(finished);
    if (r != 0)
        driver_log(log_level::warning, "Upgrade firmware (UPDATE_FINISHED) failed: %s", name_of(r));
    clock.sleep_ms(1000);
    uint64_t t0 = clock.now_ms();
    clock.sleep_ms(1000);
    // Answer 2 ends the wait with success. Answer 3 restarts the time limit, so a long
    // installation may take longer than the limit as long as the board keeps reporting. Other
    // answers are logged and the polling goes on until the limit.
    while (clock.now_ms() - t0 < upgrade_poll_limit_ms) {
        usbcb poll{cmd::GET_UPDATE_RESULT, 0, 12};
        write_block(poll);
        clock.sleep_ms(100);
        if (read_block(poll) != 0) {
            clock.sleep_ms(1000);
            // A board that leaves before it reported the installation finished may have
            // restarted with the new firmware or not: nothing here says which.
            if (!online_) {
                driver_log(log_level::warning,
                           "Get device status failed, the device is not online: the upgrade "
                           "was not confirmed.");
                return SCANNER_ERR_DEVICE_NOT_FOUND;
            }
            continue;
        }
        if (poll.u32_Data == 2) return 0;
        if (poll.u32_Data == 3)
            t0 = clock.now_ms();
        else
            driver_log(log_level::warning, "Set firmware upgrade fail.");
    }
    // No word from the device for the whole limit: the upgrade did not complete.
    return r != 0 ? r : 0xDE14;
}

uint32_t lumo_scanner_t86::set_device_value_39(void* data, unsigned* length) {
    if (!data || !length || *length < sizeof(int)) return SCANNER_ERR_INVALID_PARAMETER;
    int value = 0;
    std::memcpy(&value, data, sizeof value);
    usbcb block{cmd::SET_DEVICE_VALUE, uint32_t(value), 0};
    exchange(block, false, false);
    return 0;
}

uint32_t lumo_scanner_t86::get_device_value_40(void* data, unsigned* length) {
    if (!data || !length || *length < sizeof(int)) return SCANNER_ERR_INVALID_PARAMETER;
    uint32_t value = 0;
    const uint32_t r = query_value(cmd::GET_DEVICE_VALUE, value);
    if (r == 0) std::memcpy(data, &value, sizeof value);
    return r;
}

// Packs the settings a distortion value depends on: the resolution code in bits 0 and 1, colour in
// bit 2, a fixed bit 3 and full resolution in bit 4. Code 2 in colour with full resolution gives 2
// + 4 + 8 + 16 = 30. The fields come from prepare_scan, which must have run for the current
// options.
uint32_t lumo_scanner_t86::distortion_key() const {
    return device_dpi_code_ | is_color_scan_ << 2 | 1u << 3 | uint32_t(full_resolution_mode_) << 4;
}

// Serves reading and writing alike; `data` carries the value to store and is 0 for a read. If the
// board has nothing under the key, bit 4 is cleared and it is asked again, so key 30 becomes 14.
// `value` is set on success alone.
uint32_t lumo_scanner_t86::keyed_distortion_exchange(uint32_t command, uint32_t data,
                                                     uint32_t& value) {
    uint32_t key = distortion_key();
    for (int attempt = 0; attempt < 2; ++attempt) {
        usbcb block{command, data, key};
        const uint32_t r = exchange(block, true, true);
        if (r != 0) return r;
        if (block.u32_Data == zc::unknown) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
        if (block.u32_Data != distortion_no_value) {
            value = block.u32_Data;
            return 0;
        }
        // Nothing stored under the full-resolution key: the one without it is asked once.
        key &= ~(1u << 4);
    }
    return SCANNER_ERR_NO_DATA;
}

// Reads the value by key and, if that fails for whatever reason, by resolution code alone. The
// answer is the bit pattern of a float. The caller must not hold io_lock_, and has to expect the
// side effects of prepare_scan. On an error `value` stays as it was.
uint32_t lumo_scanner_t86::read_distortion_value(float& value) {
    prepare_scan();
    set_timeout(5000);
    uint32_t bits = 0;
    if (keyed_distortion_exchange(zc::GET_DISTORTION_KEYED, 0, bits) != 0) {
        // Boards without values by key keep one per resolution.
        std::lock_guard<std::mutex> lock(io_lock_);
        usbcb block{cmd::GET_DISTORTION, 0, device_dpi_code_};
        uint32_t r = write_block(block);
        if (r != 0) {
            driver_log(log_level::error,
                       "Get devs distortion check value write_bulk failed: ret is %s.",
                       description_of(r));
            return r;
        }
        r = read_block(block);
        if (r != 0) {
            driver_log(log_level::error,
                       "Get device distortion check val read_bulk failed: ret is %s.",
                       description_of(r));
            return r;
        }
        bits = block.u32_Data;
    }
    std::memcpy(&value, &bits, sizeof value);
    driver_log(log_level::info,
               "Get device distortion check val new dpi is: %d, protocol dpi is: %d, get "
               "distortion check val is: %f",
               int(resolution_), int(device_dpi_code_), double(value));
    return 0;
}

// Stores a value under the key of the current options, or per resolution on a board without keys.
// The float is sent as its bit pattern. The lock is taken after the keyed exchange, just for the
// last write.
uint32_t lumo_scanner_t86::set_distortion_value(void* data, unsigned* length) {
    if (!data || !length || *length < sizeof(float)) return SCANNER_ERR_INVALID_PARAMETER;
    float value = 0;
    std::memcpy(&value, data, sizeof value);
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    prepare_scan();
    uint32_t echoed = 0;
    if (keyed_distortion_exchange(zc::SET_DISTORTION_KEYED, bits, echoed) == 0) return 0;
    driver_log(log_level::info,
               "Set devs distortion check val dpi is: %d, config dpi is: %d, distortion check "
               "val is: %f",
               int(resolution_), int(device_dpi_code_), double(value));
    set_timeout(5000);
    usbcb block{cmd::SET_DISTORTION, bits, device_dpi_code_};
    std::lock_guard<std::mutex> lock(io_lock_);
    return write_block(block);
}

uint32_t lumo_scanner_t86::get_distortion_value(void* data, unsigned* length) {
    if (!data || !length || *length < sizeof(float)) return SCANNER_ERR_INVALID_PARAMETER;
    float value = 0;
    const uint32_t r = read_distortion_value(value);
    if (r == 0) std::memcpy(data, &value, sizeof value);
    return r;
}

// Starts a calibration and wakes the USB thread to follow it. The wake is given only if that
// thread reaches its wait within the limit; the calibration's texts and end then arrive in
// read_loop_pass.
uint32_t lumo_scanner_t86::set_auto_flat(void* data, unsigned* length) {
    if (!data || !length || *length < sizeof(int)) return SCANNER_ERR_INVALID_PARAMETER;
    int mode = 0;
    std::memcpy(&mode, data, sizeof mode);
    if (mode == 120) qarn::current_clock().sleep_ms(3000);
    uint32_t r = send_simple(cmd::SET_AUTO_FLAT, uint32_t(mode));
    if (r == 0) {
        if (usb_event_.is_waiting(auto_flat_wake_limit_ms)) {
            // The USB loop relays the calibration's texts; at its end (0xDE15) it fetches the
            // static correction data the calibration made.
            usb_event_.trigger();
            qarn::current_clock().sleep_ms(300);
        } else {
            status_ = 0;
        }
    }
    driver_log(log_level::warning, "set_auto_flat ret: %s", name_of(r));
    return r;
}

// The return value tells whether the question could be answered, the buffer holds the state
// itself. A device that is offline or asleep is therefore a successful call with that status in
// `data`, while a failed query returns its error and leaves the buffer alone.
uint32_t lumo_scanner_t86::get_device_status(void* data, unsigned* length) {
    if (!data || !length || *length < sizeof(uint32_t)) return SCANNER_ERR_INVALID_PARAMETER;
    uint32_t out = 0;
    if (!online_) {
        out = SCANNER_ERR_DEVICE_NOT_FOUND;
        driver_log(log_level::info, "Get device status failed, the device is not online.");
    } else {
        bool sleeping = false;
        if (get_is_sleep(sleeping) == 0 && sleeping) {
            out = SCANNER_ERR_DEVICE_SLEEPING;
        } else {
            uint32_t code = 0;
            const uint32_t r = query_value(zc::GET_DEVS_STATUS, code);
            if (r == SCANNER_ERR_DEVICE_NOT_SUPPORT) {
                driver_log(log_level::info,
                           "Get device status failed, do not support GET_DEVS_STATUS.");
                return r;
            }
            if (r != 0) {
                driver_log(log_level::warning, "get_scanner_devs_status  read_bulk error:%d",
                           int(r));
                return r;
            }
            // Code 0 means ready and is handled before the table, where an unlisted 0 would turn
            // into SCANNER_ERR_NO_DATA.
            out = code == 0 ? 0 : t86_status_of_state(code);
        }
    }
    driver_log(log_level::info, "Get device status, code is %s, ret is %d", description_of(out), 0);
    std::memcpy(data, &out, sizeof out);
    return 0;
}

// Keys.

uint32_t lumo_scanner_t86::start_monitor_as_service() {
    stop_service();
    service_run_ = true;
    service_thread_ = qarn::base::library_thread(&lumo_scanner_t86::key_event_loop, this);
    return 0;
}

// Clears the flag and waits for the key thread, which notices it after its current read. It may be
// called repeatedly, as closing, releasing and destroying all do. It must not be called from
// within a key notification: that runs on the key thread, which would wait for itself.
void lumo_scanner_t86::stop_service() {
    service_run_ = false;
    if (service_thread_.joinable()) service_thread_.join();
}

// Reads key packets until the service is stopped. It does not take io_lock_, so waiting for a key
// does not hold up a scan. A time-out is the normal case without a key press and leads straight to
// the next read.
void lumo_scanner_t86::key_event_loop() {
    qarn::driver_clock& clock = qarn::current_clock();
    while (service_run_) {
        uint8_t packet[interrupt_packet] = {};
        int length = int(sizeof packet);
        const int r = io_ ? io_->read_interrupt(packet, &length) : int(SCANNER_ERR_NOT_OPEN);
        if (r != 0 && r != int(SCANNER_ERR_TIMEOUT)) {
            // A device that fails at once (gone, pipe broken) would otherwise spin this loop.
            clock.sleep_ms(key_backoff_ms);
            continue;
        }
        // A key packet has the type in its first four bytes and the code in the next four, so a
        // shorter one is ignored. The bytes 07 00 00 00 EA 03 00 00 are type 7 with code 1002,
        // which is reported as key 2.
        if (r != 0 || length < 8 || read_u32(packet) != key_packet_type) continue;
        const uint32_t code = read_u32(packet + 4);
        driver_log(log_level::info, "Key press event: %d", int(code));
        const int key = t86_key_number(code);
        if (key) notify_ui(nullptr, LUMO_EVENT_KEY, uint32_t(key));
    }
}

}  // namespace qarn
