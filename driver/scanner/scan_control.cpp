// How one scan runs: the USB thread and the image thread with their start handshake, the scan
// guard that ties the end of a scan to both threads, start, stop, status, the automatic rescan
// and the image-count check.
#include <errno.h>
#include <malloc.h>

#include <cstring>
#include <exception>
#include <opencv2/core.hpp>

#include "api/status/status_codes.h"
#include "api/util/clock.h"
#include "api/util/debug_settings.h"
#include "api/util/driver_log.h"
#include "api/util/tiny_buffer.h"
#include "qarn_products/product_ids.h"
#include "qarnbase_core/library_thread.h"
#include "scanner/lumo_scanner.h"
#include "scanner/options/scanner_option_set.h"
#include "scanner/scanner_texts.h"

namespace qarn {

namespace {

// Carries a scan from start() to its end marker. scan_anew() clears the state of the last scan and
// has the family wake the USB thread, whose packets reach the image thread through raw_queue_;
// finished pages go to final_images_, where check_previous_scan() looks for the first page or the
// end. Both threads hold the scan guard while they work, and the last release runs
// on_scan_finished(), which appends an empty marker with the final status. Stops are counted
// requests carried out by a thread of their own. Whether a thread is idle is read from whether it
// waits on its event.
constexpr uint32_t status_thread_start_failed = 286;
// The pause between two asks of a stop the device did not answer.
constexpr uint32_t stop_retry_ms = 100;

// Counts a worker thread of the scanner as ended when its body returns.
struct thread_presence {
    // The count is raised by start_threads() before the thread is created, not here, so a thread
    // that has not reached its body yet already counts as alive. The destructor covers every way
    // out of the body.
    explicit thread_presence(std::atomic<int>& alive) : alive_(alive) {}
    ~thread_presence() { --alive_; }
    std::atomic<int>& alive_;
};

// An empty packet alone does not end a scan; the reserved image index must be there as well.
// thread_handle_usb() builds the packet that satisfies this test.
bool is_end_packet(tiny_buffer& packet) {
    return packet.size() == 0 && !packet.header_flag() &&
           packet.image_header()->image_index() == packet_header::end_of_scan_index;
}

}  // namespace

bool lumo_scanner::wait_until(const std::function<bool()>& done, uint32_t step_ms,
                              uint32_t limit_ms) {
    return qarn::current_clock().poll_until(done, step_ms, limit_ms);
}

// Returns true once the thread sits in its wait on the event. The idle checks read exactly that
// state, so a start that returned earlier would make a thread still on its way look busy.
bool lumo_scanner::wait_thread_start(platform_event& event, uint32_t timeout_ms) {
    qarn::driver_clock& clock = qarn::current_clock();
    const uint64_t begin = clock.now_ms();
    // Bounded: a thread that never reaches its first wait cannot hold the opener.
    bool waiting = event.is_waiting(timeout_ms);
    while (!waiting && clock.now_ms() - begin <= timeout_ms) {
        clock.sleep_ms(3);
        waiting = event.is_waiting(0);
    }
    return waiting;
}

uint32_t lumo_scanner::initialize() {
    // A family without an initialisation of its own: the threads, then the schema of the
    // family its product belongs to.
    const uint32_t ret = start_threads();
    if (ret != 0) return ret;
    // Values that are already loaded are kept, so a repeated call does not put the schema over
    // them.
    if (options_->setting_values()) return 0;
    option_family family = option_family::t72;
    // PID_T74_C is named separately so that it gets the t74 schema whatever is_t74_model() says; a
    // product that matches none of the tests keeps t72.
    if (is_t74_model(model_code_) || model_code_ == PID_T74_C)
        family = option_family::t74;
    else if (model_code_ == PID_T81_A || model_code_ == PID_T81_B)
        family = option_family::t81;
    else if (is_t86_model(model_code_))
        family = option_family::t86;
    return load_options(family);
}

// Brings up the USB thread, the stop thread, the image thread and then the pipeline, and returns
// at the first thread that does not reach its wait in time. With asynchronous I/O there is no USB
// thread. A call after either flag is set does nothing and returns 0.
uint32_t lumo_scanner::start_threads() {
    if (usb_thread_started_ || image_thread_started_) return 0;
    const uint32_t timeout = cfg_thread_start_timeout_ms();
    if (!is_async_io()) {
        ++threads_alive_;
        usb_thread_ = qarn::base::library_thread(&lumo_scanner::thread_handle_usb, this);
        usb_thread_started_ = true;
        if (!wait_thread_start(usb_event_, timeout)) {
            status_ = status_thread_start_failed;
            qarn::set_custom_error_text(int(status_thread_start_failed),
                                        "Failed to start USB thread");
            driver_log(log_level::error, "Wait thread USB startup timeout in %d milliseconds!",
                       int(timeout));
            return status_thread_start_failed;
        }
    }
    // This thread needs no handshake: it waits on a semaphore, which keeps a post made before the
    // thread gets there.
    if (!stop_thread_.joinable()) {
        ++threads_alive_;
        stop_thread_ = qarn::base::library_thread(&lumo_scanner::stop_thread_main, this);
    }
    ++threads_alive_;
    image_thread_ = qarn::base::library_thread(&lumo_scanner::image_thread_main, this);
    image_thread_started_ = true;
    if (!wait_thread_start(image_event_, timeout)) {
        status_ = status_thread_start_failed;
        qarn::set_custom_error_text(int(status_thread_start_failed),
                                    "Failed to start Image thread");
        driver_log(log_level::error, "Wait thread Image startup timeout in %d milliseconds!",
                   int(timeout));
        return status_thread_start_failed;
    }
    if (!pipeline_) pipeline_ = pipeline_calls_->create(model_code_, isx86_Advan_);
    return 0;
}

// Running means not waiting on the event, whatever the thread does at the moment. With
// asynchronous I/O the thread is not started and this stays false.
bool lumo_scanner::is_usb_thread_running() {
    return usb_thread_started_ && !usb_event_.is_waiting(0);
}

// A thread that was not started counts as idle, so stop() and check_previous_scan() do not wait
// for it.
bool lumo_scanner::is_image_thread_idle() {
    return !image_thread_started_ || image_event_.is_waiting(0);
}

// The scan guard.

bool lumo_scanner::scan_guard_exists() {
    std::lock_guard<std::mutex> lock(scan_life_lock_);
    return scan_life_ != nullptr;
}

// The first thread to arrive creates the guard and announces the scan; the other one joins it with
// add_ref(). A guard that is being deleted cannot be joined, so the caller waits until it is gone
// and then creates a new one. With may_create false and no guard, the call returns without holding
// anything.
void lumo_scanner::acquire_scan_guard(bool may_create) {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(scan_life_lock_);
            if (scan_life_ && !scan_life_dying_) {
                scan_life_->add_ref();
                return;
            }
            if (!scan_life_) {
                if (!may_create) return;
                scan_life_ = new scan_guard(this, &lumo_scanner::on_scan_finished, nullptr);
                break;
            }
        }
        // The previous scan is still finishing on the other thread.
        qarn::current_clock().sleep_ms(1);
    }
    // Reached by the creator alone, and after the lock is released, because it calls the event
    // callback and asks the device for its roller count.
    notify_scan_started();
}

// Drops one hold; the call that drops the last one also does the end-of-scan work on its own
// thread. A release without a guard, or while the guard is being deleted, does nothing.
void lumo_scanner::release_scan_guard() {
    scan_guard* dead = nullptr;
    {
        std::lock_guard<std::mutex> lock(scan_life_lock_);
        if (!scan_life_ || scan_life_dying_) return;
        if (scan_life_->release() == 0) {
            dead = scan_life_;
            // Set under the lock together with the last release, so that no other thread can add a
            // hold to the guard about to be deleted.
            scan_life_dying_ = true;
        }
    }
    if (!dead) return;
    // The end-of-scan work runs outside the lock: it calls the family and the event callback.
    delete dead;
    // The pointer is cleared after the deletion, not before: until then scan_guard_exists() stays
    // true and a new scan cannot begin while the old one writes its marker.
    std::lock_guard<std::mutex> lock(scan_life_lock_);
    scan_life_ = nullptr;
    scan_life_dying_ = false;
}

// The threads.

void lumo_scanner::thread_handle_usb() {
    const thread_presence present(threads_alive_);
    if (thread_entry_hook_) thread_entry_hook_("USB");
    int loops = 0;
    while (run_) {
        usb_event_.wait();
        // scan_anew() compares this counter with its value before the start to learn that the
        // thread has left its wait.
        ++usb_wakeups_;
        if (!run_) break;
        ++loops;
        // The image thread may still hold the previous scan. It gets 3 seconds to finish; if the
        // guard exists even then, this wake-up is given up and no packets are read for it.
        if (scan_guard_exists()) {
            qarn::current_clock().sleep_ms(3000);
            if (scan_guard_exists()) {
                driver_log(log_level::warning,
                           "[thread_handle_usb image process is still running!]:[%d]", loops);
                continue;
            }
        }
        acquire_scan_guard(true);
        usb_packet_count_ = 0;

        uint32_t ret = usb_read_loop();
        // With a nonzero double_feed_ a double feed does not end the scan as an error here, and
        // the end packet below carries 0.
        if (double_feed_ && ret == SCANNER_ERR_DEVICE_DOUBLE_FEEDING) {
            driver_log(log_level::info,
                       "USB end with SCANNER_ERR_DEVICE_DOUBLE_FEEDING but tx the image, we "
                       "consider it as Normal and set USB last error to OK!");
            ret = 0;
        }
        std::shared_ptr<tiny_buffer> end;
        create_buffer(end, 0, true, false, false);
        if (end) {
            // Turns an empty buffer into the packet is_end_packet() recognises. The low 20 bits of
            // index take the reserved value and the upper 12 are kept: 0x12300005 keeps its 0x123.
            // The status field carries the result of the read loop to the image thread.
            packet_header h = *end->image_header();
            h.format &= ~1u;
            h.index = (h.index & ~0xFFFFFu) | packet_header::end_of_scan_index;
            h.status = ret;
            end->set_image_header(&h);
            on_usb_packet(end);
        }
        driver_log(log_level::info, "Scan finished in USB thread with error(%d): %s.", int(ret),
                   lumo_scanner_err_description(int(ret)));
        // Keeps this thread's hold until the queue length changes, for at most 500 rounds of 3 ms,
        // or 1.5 seconds. The image thread takes its own hold before it takes a packet, so a
        // changed length normally means that the release below is not the last one.
        const size_t queued = raw_queue_.size();
        if (queued) {
            int waited = 0;
            while (waited < 500 && run_ && raw_queue_.size() == queued) {
                qarn::current_clock().sleep_ms(3);
                ++waited;
            }
            driver_log(log_level::info,
                       "Image queue still has images, wait(%d times) while one image has been "
                       "taked for avoid scan_life_ corrupt.",
                       waited);
        }
        release_scan_guard();
    }
    driver_log(log_level::info, "[thread_handle_usb EXIT !!!]:[%d]", loops);
}

void lumo_scanner::image_thread_main() {
    const thread_presence present(threads_alive_);
    if (thread_entry_hook_) thread_entry_hook_("Image");
    while (run_) {
        image_event_.wait();
        if (!run_) break;
        // A wake-up that raced with the end of the previous pass finds nothing to do; it must
        // not start (and end) a scan of its own.
        if (raw_queue_.size() == 0) continue;
        // Taken before the first packet leaves the queue, since the USB thread reads a shrinking
        // queue as a sign that the guard is held here too.
        acquire_scan_guard(true);
        image_thread_busy_ = true;
        thread_handle_image_process();
        release_scan_guard();
        if (pipeline_) pipeline_calls_->reset(pipeline_);
        // The scan's working buffers go back to the system instead of staying in the
        // allocator's arenas between scans (per sheet it costs more time than it saves).
        imgproc_release_side_buffers();
        ::malloc_trim(0);
        // Cleared after the pipeline reset, so AutoScan(), which waits for this flag, does not
        // restart the device in the middle of the clean-up.
        image_thread_busy_ = false;
    }
}

void lumo_scanner::wait_for_final_room() {
    // Images handed on by the event callback never wait in the list.
    if (async_transfer_) return;
    // A client reads one image at a time: the rest of the feed waits in the raw queue and the
    // device, not as finished images. A stop ends the wait at once.
    qarn::driver_clock& clock = qarn::current_clock();
    while (run_ && !user_cancelled_ && final_images_.count() >= final_images_in_flight)
        clock.sleep_ms(2);
}

bool lumo_scanner::releases_raw_after_intake() const { return is_t86_model(model_code_); }

// Keeps the first failure: if one page fails and a later call brings another status, the exchange
// finds a nonzero value and leaves it. The device is asked to stop in both cases.
void lumo_scanner::fail_pass(uint32_t status) {
    uint32_t none = 0;
    image_process_error_.compare_exchange_strong(none, status);
    stop_scan();
}

// Handles packets until the end packet arrives, or until the queue is empty and the USB thread is
// idle. After a failure it goes on taking packets without processing them, so that the end packet
// is still reached and the lost sheets can be counted. A partial image is carried from packet to
// packet in pending.
void lumo_scanner::thread_handle_image_process() {
    image_process_error_ = 0;
    bool failed = false;
    int total = 0;
    images_after_failure_ = 0;
    std::shared_ptr<tiny_buffer> pending;
    while (run_) {
        if (raw_queue_.size() == 0) {
            // An empty queue counts as not busy even while the scan goes on; AutoScan() waits for
            // this before it looks for more paper.
            image_thread_busy_ = false;
            if (is_usb_thread_running()) {
                qarn::current_clock().sleep_ms(30);
                continue;
            }
            driver_log(log_level::info,
                       "[thread_handle_image_process 'break thread!!!'] Total pic %d.", total);
            break;
        }
        image_thread_busy_ = true;
        ++total;
        driver_log(log_level::debug, "[thread_handle_image_process] Total from the queue:[%d].",
                   total);
        blocking_queue::item item = raw_queue_.take();
        if (!item.buffer) continue;
        if (is_end_packet(*item.buffer)) {
            uint32_t r = item.buffer->result();
            // A failed page stops the scan from this thread: the device's cancelled ending is
            // that stop's echo, and the failure is what the scan ends with.
            if (r == 0 || (r == SCANNER_ERR_USER_CANCELED && image_process_error_ != 0))
                r = image_process_error_;
            end_status_ = r;
            status_ = r;
            break;
        }
        if (failed) {
            ++images_after_failure_;
            continue;
        }
        wait_for_final_room();
        // A packet the pipeline lets go after intake is not held here either.
        std::shared_ptr<tiny_buffer> packet = item.buffer;
        // For these models item.buffer is empty from here on, which is why the handlers below test
        // it before they dump the failed image.
        if (releases_raw_after_intake()) item.buffer.reset();
        try {
            if (!handle_packet(std::move(packet), item.index, pending)) failed = true;
        } catch (const cv::Exception& e) {
            uint32_t status;
            // A pending distortion result takes precedence over the text of the exception and is
            // cleared so that it does not colour a later one. Otherwise a message with
            // "Insufficient " in it is reported as a lack of memory and the rest as a fatal
            // processing error.
            if (!distortion_result_.empty()) {
                distortion_result_.clear();
                status = 0xDE17;
            } else {
                status = std::strstr(e.what(), "Insufficient ") ? SCANNER_ERR_INSUFFICIENT_MEMORY
                                                                : SCANNER_ERR_IMAGE_PROC_FATAL;
            }
            image_thread_status_ = status;
            image_process_error_ = status;
            driver_log(log_level::error,
                       "[thread_handle_image_process]:is opencv Fatal and stop scanner: %s",
                       e.what());
            if (item.buffer) dump_failed_image(*item.buffer, uint32_t(item.index), "opencv-excep");
            stop_scan();
            failed = true;
        } catch (...) {
            driver_log(log_level::error,
                       "[thread_handle_image_process]: stop scanner!!! Insufficient memory when "
                       "proecss image with %d bytes.",
                       int(item.bytes));
            image_thread_status_ = SCANNER_ERR_IMAGE_PROC_FATAL;
            image_process_error_ = SCANNER_ERR_IMAGE_PROC_FATAL;
            if (item.buffer) dump_failed_image(*item.buffer, uint32_t(item.index), "opencv-excep");
            stop_scan();
            failed = true;
        }
    }
    if (!failed && pending) {
        const packet_header* h = pending->image_header();
        if (pending->complete() == 0)
            driver_log(log_level::info,
                       "[thread_handle_image_process]: Discard last partial image with %u bytes "
                       "(%u * %u * %u).",
                       unsigned(pending->size()), h->width(), h->lines, h->channels());
    }
    pending.reset();
    driver_log(log_level::info, "[thread_handle_image_process 'EXIT !!!']: %d - %s",
               int(image_process_error_.load()),
               lumo_scanner_err_description(int(image_process_error_.load())));
    if (failed) {
        // Gives the USB thread up to 200 rounds of 5 ms, one second, to come to rest first, so
        // that packets it still delivers are counted below. The end packet is left out of the
        // count because it is no sheet.
        for (int i = 0; i < 200 && is_usb_thread_running(); ++i) qarn::current_clock().sleep_ms(5);
        for (blocking_queue::item item; raw_queue_.size() != 0;)
            if ((item = raw_queue_.take(0)).buffer && !is_end_packet(*item.buffer))
                ++images_after_failure_;
        raw_queue_.clear();
    }
    if (images_after_failure_)
        log_sheets_not_delivered(
            "The scan stopped at a page that failed; the sheets the device fed after it are lost",
            images_after_failure_);
}

// Start and end of a scan.

void lumo_scanner::notify_scan_started() {
    // Runs once per scan, when the guard is created, so what the previous scan left in these
    // fields cannot reach this one's final status.
    image_thread_status_ = 0;
    final_count_ = 0;
    status_ = 0;
    std::string text = scanner_text(21315, "正在扫描……");
    uint32_t value = 0;
    event_callback_(this, SCANNER_EVENT_WORKING, &text[0], &value, nullptr);
    int count = 0;
    // -1 marks an unreadable counter and makes check_image_count() skip its comparison.
    roller_count_at_start_ = get_roller_count(count) == 0 ? count : -1;
}

// Compares the packets read with the sheets the roller counted. With the counter going from 100 to
// 110 and 2 packets per sheet, 20 packets are expected and 19 give SCANNER_ERR_CHECK_IMAGE_COUNT.
// A fraction is cut off: 3 sheets at 1.5 expect 4. roller_now stays -1 unless the counter is read
// here, and a failed read returns its own status.
uint32_t lumo_scanner::check_image_count(uint32_t packets, int& roller_now) {
    roller_now = -1;
    if (cfg_test_packets_error()) return SCANNER_ERR_CHECK_IMAGE_COUNT;
    const int at_start = roller_count_at_start_;
    if (at_start == -1 || packets_per_sheet_ < 0.9f) return 0;
    const uint32_t ret = get_roller_count(roller_now);
    if (ret != 0) return ret;
    const int sheets = roller_now - at_start;
    driver_log(log_level::info,
               "USB packets of image in this scanning turn: %d, roller count = %d(%d - %d), "
               "usb/packet = %d",
               int(packets), sheets, roller_now, at_start, int(packets_per_sheet_));
    return packets == uint32_t(int64_t(sheets * packets_per_sheet_))
               ? 0
               : SCANNER_ERR_CHECK_IMAGE_COUNT;
}

// Settles the final status in a fixed order: the status from the end packet, else the one of the
// image thread, and over both SCANNER_ERR_DEVICE_NOT_FOUND if the device is offline. The packet
// count is checked just when that leaves no error, or a double feed while double_feed_ is set.
void lumo_scanner::on_scan_finished(void*) {
    dynamic_correction_requested_ = false;
    qarn::current_clock().sleep_ms(10);
    int roller_now = -1;
    const bool have_roller = get_roller_count(roller_now) == 0;

    uint32_t status = end_status_;
    if (status == 0) {
        status = image_thread_status_;
        if (status) end_status_ = status;
    }
    if (!online_) status = SCANNER_ERR_DEVICE_NOT_FOUND;
    int counted = -1;
    if (double_feed_ && status == SCANNER_ERR_DEVICE_DOUBLE_FEEDING) {
        // The double feed is dropped from the result here; from now on the count check alone
        // decides how the scan ends.
        end_status_ = 0;
        status = check_image_count(usb_packet_count_, counted);
    } else if (status == 0) {
        status = check_image_count(usb_packet_count_, counted);
    }

    // An entry without image data. check_previous_scan() tells it from a page by its zero bytes,
    // and it has to come after all pages because it stands for the end.
    final_image_info marker{};
    marker.status = status;
    marker.image_id = 0xFFFFFFFFu;
    save_final_image(marker, nullptr, 0xFFFFFFFFu);

    const int at_start = roller_count_at_start_;
    if (test_one_paper_) {
        driver_log(log_level::info,
                   "scanning mode: finished testing ONE paper, restore to normal scanning.");
    } else if (at_start == -1 || !have_roller) {
        driver_log(log_level::info,
                   "EXIT All Thread--->Total picture: [%d]  and scanner status [%s].",
                   int(final_count_), lumo_scanner_err_name(int(status)));
    } else {
        driver_log(log_level::info,
                   "EXIT All Thread--->Total picture: [%d. roller count = %d(= %d - %d)]  and "
                   "scanner status [%s].",
                   int(final_count_), roller_now - at_start, roller_now, at_start,
                   lumo_scanner_err_name(int(status)));
    }
    driver_log(log_level::info,
               "----------Main End scan status----------%s:", lumo_scanner_err_name(int(status)));
    test_one_paper_ = false;
}

uint32_t lumo_scanner::check_previous_scan(bool& previous) {
    return check_previous_scan(previous, false);
}

// Waits until both threads are idle, a finished image is there or, if asked for, the caller
// cancelled. previous tells whether there was anything to report: an image stays in the list and
// its status is translated, an end marker is removed and its status returned. A return of 0 with
// previous false means that nothing is left over.
uint32_t lumo_scanner::check_previous_scan(bool& previous, bool until_cancelled) {
    previous = false;
    if (async_transfer_) return 0;
    if (!wait_until(
            [&] {
                return (!is_usb_thread_running() && is_image_thread_idle()) ||
                       final_images_.count() != 0 || (until_cancelled && caller_stopped_);
            },
            3, idle_wait_limit_ms)) {
        driver_log(log_level::error, "Previous scan did not end within %u ms.", idle_wait_limit_ms);
        previous = true;
        return SCANNER_ERR_TIMEOUT;
    }
    final_image_info info{};
    if (!final_images_.front(info)) return 0;
    previous = true;
    if (final_images_.front_bytes() != 0) {
        const uint32_t s = info.status;
        // The lowest bit set wins: a status of 6 has bits 2 and 4 and is reported as
        // SCANNER_ERR_DEVICE_PAPER_JAMMED.
        if (s & 1) return SCANNER_ERR_DEVICE_DOUBLE_FEEDING;
        if (s & 2) return SCANNER_ERR_DEVICE_PAPER_JAMMED;
        if (s & 4) return SCANNER_ERR_DEVICE_STAPLE_ON;
        if (s & 8) return SCANNER_ERR_DEVICE_SIZE_CHECK;
        if (s & 16) return SCANNER_ERR_DEVICE_DOGEAR;
        return 0;
    }
    final_images_.pop_front();
    driver_log(log_level::info, "Scan finished flag returned(%s), image queue length = %d",
               lumo_scanner_err_name(int(info.status)), int(final_images_.count()));
    // A marker in front means that no page is waiting before it, so an end without an error is
    // reported as no paper.
    return info.status ? info.status : uint32_t(SCANNER_ERR_DEVICE_NO_PAPER);
}

uint32_t lumo_scanner::start(int sheets) {
    driver_log(log_level::info, "[start to scan...]");
    // A cancel asked before this start was the previous scan's; one asked while this start
    // waits for the previous scan or its stop ends the start.
    caller_stopped_ = false;
    // A stop still being asked of a silent device would stop this scan once the device wakes.
    if (!wait_until([this] { return stops_carried_out() || !run_ || caller_stopped_; }, 3,
                    idle_wait_limit_ms)) {
        driver_log(log_level::error, "The previous stop was not taken within %u ms.",
                   idle_wait_limit_ms);
        return SCANNER_ERR_TIMEOUT;
    }
    bool previous = false;
    uint32_t ret = caller_stopped_ ? 0 : check_previous_scan(previous, true);
    // Pages or an end marker of the previous scan answer this start without a new scan; 0 here
    // means that an image is ready to be read.
    if (previous) {
        driver_log(log_level::info, "Start in previous scanning and result is %s, image count %d",
                   lumo_scanner_err_name(int(ret)), int(final_images_.count()));
        return ret;
    }
    if (caller_stopped_) {
        driver_log(log_level::info, "The start was cancelled while the previous scan ended.");
        return SCANNER_ERR_USER_CANCELED;
    }
    // Makes the next stop() file a request of its own instead of waiting for the one that belonged
    // to the previous scan.
    stop_requested_ = false;
    for (;;) {
        ret = scan_anew(sheets);
        // The device dropped the image of every sheet this start fed (each named as it went):
        // the feeder is not empty for that, and the start goes on with the next sheet.
        if (ret != SCANNER_ERR_DEVICE_NO_PAPER || sheets_dropped_ == 0 || caller_stopped_) break;
        driver_log(log_level::info,
                   "The device dropped the image of every sheet this start fed: scanning on.");
    }
    driver_log(log_level::info, "The results of this scan is %s",
               lumo_scanner_err_description(int(ret)));
    return ret;
}

// Clears the queues and counters first, applies the options next and wakes the device last, so
// nothing of the new scan can be wiped. Returns when the first page is ready, the scan has ended,
// or the start was cancelled or timed out.
uint32_t lumo_scanner::scan_anew(int sheets) {
    user_cancelled_ = false;
    raw_queue_.clear();
    final_images_.clear();
    dump_index_ = 0;
    final_count_ = 0;
    usb_packet_count_ = 0;
    final_sequence_ = 0;
    blank_discarded_ = false;
    sheets_dropped_ = 0;
    status_ = 0;
    image_process_error_ = 0;
    apply_option_settings();
    // sheets can lower the limit but not raise it, and -1 stands for no limit. With scan_count_ at
    // 5, 2 gives 2 and 10 leaves 5; with -1, 10 gives 10. Zero and negative values change nothing.
    // This has to follow apply_option_settings(), so that the limit of this start is compared with
    // the current option value.
    if (sheets > 0 && (scan_count_ == -1 || sheets < scan_count_)) {
        scan_count_ = sheets;
        driver_log(log_level::info, "This start feeds at most %d sheet(s).", sheets);
    }
    if (wait_scan_ && (scan_count_ != -1 || test_one_paper_))
        driver_log(
            log_level::info,
            "AutoScan is disabled for scan-count(%d) was not -1 or test-one-paper(%s) was true.",
            scan_count_, test_one_paper_ ? "true" : "false");
    load_dump_settings();
    auto_scan_restarted_ = 0;

    // Read before start_scan(), because the thread may wake before that call returns and the
    // change would then go unnoticed below.
    const uint32_t wakeups = usb_wakeups_;
    uint32_t ret = start_scan();
    if (ret == 0) {
        bool previous = false;
        // The family has woken the USB thread; until it has left its wait the threads still
        // look idle, which must not read as "the scan ended without images".
        if (!is_async_io())
            wait_until([&] { return usb_wakeups_ != wakeups || !run_ || caller_stopped_; }, 1,
                       idle_wait_limit_ms);
        ret = check_previous_scan(previous, true);
        if (ret == 0 && !previous && caller_stopped_) ret = SCANNER_ERR_USER_CANCELED;
    }
    return ret;
}

// Files a stop without waiting for it. The counter is raised before the post, so the stop thread
// finds the new request when it wakes.
void lumo_scanner::request_stop() {
    stop_requested_ = true;
    user_cancelled_ = true;
    ++stops_asked_;
    sem_post(&stop_wakeup_);
}

// Returns at once. caller_stopped_ also ends the waits inside a start() that is running on another
// thread, which user_cancelled_ alone does not do.
void lumo_scanner::ask_stop() {
    caller_stopped_ = true;
    request_stop();
}

// Waits in two steps: first for the device to take the stop, then for both threads to become idle.
// An error from the device is returned without the second wait, and both waits are limited by
// idle_wait_limit_ms.
uint32_t lumo_scanner::stop() {
    // A stop already asked since the start (by ask_stop) is waited for, not asked twice.
    if (!stop_requested_) request_stop();
    const uint32_t asked = stops_asked_;
    // Without its thread (a scanner never opened) the stop is carried out here.
    if (!stop_thread_.joinable()) {
        stop_result_ = carry_out_stop();
        stops_done_ = asked;
    }
    // The signed difference keeps the order when the counters wrap: with stops_done_ at 0xFFFFFFFF
    // and asked at 0 it is -1 and the wait goes on. Equal or later counts give 0 or more.
    if (!wait_until([&] { return int32_t(stops_done_ - asked) >= 0 || !run_; }, 3,
                    idle_wait_limit_ms)) {
        driver_log(log_level::error,
                   "Stop scanning: the device did not take the stop within %u ms.",
                   idle_wait_limit_ms);
        return SCANNER_ERR_TIMEOUT;
    }
    const uint32_t ret = stop_result_;
    if (ret != 0) return ret;
    if (!wait_until([this] { return !is_usb_thread_running() && is_image_thread_idle(); }, 3,
                    idle_wait_limit_ms)) {
        driver_log(log_level::error, "Stop scanning: the threads did not become idle within %u ms.",
                   idle_wait_limit_ms);
        return SCANNER_ERR_TIMEOUT;
    }
    return 0;
}

// Lives apart from the callers so that ask_stop() need not wait for a silent device.
void lumo_scanner::stop_thread_main() {
    const thread_presence present(threads_alive_);
    for (;;) {
        // A signal can interrupt the wait without a post; the loop then waits again instead of
        // taking it for a request.
        while (sem_wait(&stop_wakeup_) != 0 && errno == EINTR) {
        }
        if (!run_) break;
        // Read before the stop is carried out, so a request that comes in meanwhile is not marked
        // as done. Requests filed together are served at once: with two posts and a count of 2,
        // the first wake-up covers both and the second finds nothing left to do.
        const uint32_t asked = stops_asked_;
        if (stops_done_ == asked) continue;
        stop_result_ = carry_out_stop();
        stops_done_ = asked;
    }
    // Whoever waits for a stop is not held by a scanner that closed.
    stops_done_ = uint32_t(stops_asked_);
}

uint32_t lumo_scanner::carry_out_stop() {
    qarn::driver_clock& clock = qarn::current_clock();
    // No packet has been read yet, so the device gets half a second before it is told to stop.
    if (usb_packet_count_ == 0) clock.sleep_ms(500);
    driver_log(log_level::info, "User stops scanning, usb image reads count: %u ... ",
               unsigned(usb_packet_count_));
    {
        // AutoScan() holds the same lock from its check of the flag until its start_scan()
        // returns. The flag is therefore set either before that check, and there is no restart, or
        // after the restart, which the stop below then reaches.
        std::lock_guard<std::mutex> lock(cancel_lock_);
        user_cancelled_ = true;
    }
    // A stalled device lets the stop time out; the feeder would go on once it wakes, so the
    // stop is asked again until the device takes it, leaves, or the scanner closes.
    const uint64_t begin = clock.now_ms();
    uint32_t ret = stop_scan();
    bool asked_again = false;
    while ((ret == SCANNER_ERR_TIMEOUT || ret == SCANNER_ERR_DEVICE_BUSY) && run_ && online_) {
        if (!asked_again)
            driver_log(log_level::warning,
                       "The device did not take the stop (%s): asking again until it does.",
                       lumo_scanner_err_description(int(ret)));
        asked_again = true;
        clock.sleep_ms(stop_retry_ms);
        ret = stop_scan();
    }
    if (ret != 0)
        driver_log(log_level::warning, "The result of stopping scanning is %s",
                   lumo_scanner_err_description(int(ret)));
    else if (asked_again)
        driver_log(log_level::info, "The device took the stop after %llu ms.",
                   static_cast<unsigned long long>(clock.now_ms() - begin));
    return ret;
}

// Busy as long as either thread is away from its wait; with asynchronous I/O the image thread
// alone decides. Otherwise the stored status is returned, which the end packet or a failed thread
// start has set.
uint32_t lumo_scanner::get_status() {
    if (!online_) {
        driver_log(log_level::debug, "       Get status, return SCANNER_ERR_DEVICE_NOT_FOUND");
        return SCANNER_ERR_DEVICE_NOT_FOUND;
    }
    const bool usb_running = is_usb_thread_running();
    const bool image_idle = is_image_thread_idle();
    if ((is_async_io() || !usb_running) && image_idle) return status_;
    driver_log(log_level::debug,
               "       Get status, return SCANNER_ERR_DEVICE_BUSY, isasync_io: %d, "
               "is_usb_thread_running: %d, is_wait_img: %d",
               int(is_async_io()), int(usb_running), int(image_idle));
    return SCANNER_ERR_DEVICE_BUSY;
}

// The default passes the result through unchanged.
uint32_t lumo_scanner::start_result_hook(lumo_scanner*, uint32_t result) { return result; }

// The default declares the start not handled, and sets the flag itself so that the caller's old
// value does not count.
uint32_t lumo_scanner::before_start_hook(lumo_scanner*, bool& handled) {
    handled = false;
    return 0;
}

// Bit 0 of double_feed_ overrules bit 1: a value of 2 ignores a double feed, while 3, 1 and 0 do
// not. Other statuses are not ignored whatever the bits say.
bool lumo_scanner::is_double_feed_ignored(lumo_scanner* scanner, uint32_t status) {
    if (scanner->double_feed_ & 1) return false;
    return status == SCANNER_ERR_DEVICE_DOUBLE_FEEDING && (scanner->double_feed_ & 2);
}

// Waits for new paper and starts the device again within the same scan. True means that the device
// was restarted; with false, status holds what the scan is to end with. A wrong packet count ends
// it even if automatic scanning is off, and other results of the count check are passed over.
bool lumo_scanner::AutoScan(lumo_scanner* s, unsigned& status) {
    int roller_now = -1;
    const uint32_t counted = s->check_image_count(s->usb_packet_count_, roller_now);
    if (counted == SCANNER_ERR_CHECK_IMAGE_COUNT) {
        status = counted;
        driver_log(log_level::error, "Error occurs in fetching images from device: '%s'!",
                   lumo_scanner_err_description(int(counted)));
        return false;
    }
    if (!s->is_auto_scan() || (status != 0 && status != SCANNER_ERR_DEVICE_NO_PAPER)) return false;

    uint32_t freq = cfg_wait_paper_freq_ms();
    uint32_t recheck = cfg_wait_paper_recheck_ms();
    qarn::driver_clock& clock = qarn::current_clock();
    const uint64_t begin = clock.now_ms();

    while (s->image_thread_busy_ && !s->user_cancelled_) clock.sleep_ms(3);
    // A page that failed meanwhile ends the scan; feeding more paper would just lose it.
    if (s->image_process_error_) {
        status = s->image_process_error_;
        return false;
    }
    // These three end the waiting. After other errors, from the paper sensor or from the restart,
    // the loop tries again in the next round.
    const auto fatal = [](uint32_t r) {
        return r == SCANNER_ERR_IO || r == SCANNER_ERR_DEVICE_NOT_FOUND ||
               r == SCANNER_ERR_DEVICE_COUNT_MODE;
    };
    while (!s->user_cancelled_) {
        clock.sleep_ms(freq);
        bool paper = false;
        uint32_t ret = s->get_paper_on(paper);
        if (ret == 0 && paper) {
            driver_log(log_level::info,
                       "AutoScan: first checked paper on, re-check after %d milliseconds ...",
                       int(recheck));
            // Paper has to be seen twice, recheck ms apart, so a sheet that is still being laid in
            // does not start the feeder.
            clock.sleep_ms(recheck);
            ret = s->get_paper_on(paper);
            if (ret == 0 && paper) {
                driver_log(log_level::info,
                           "AutoScan: second checked paper on, to start scanning ...");
                s->auto_scan_restarted_ = 1;
                // Both bases of the count check move together: packets start at 0 and the roller
                // at its present count, so the next check covers the new turn alone. A roller_now
                // of -1 turns that check off.
                s->usb_packet_count_ = 0;
                s->roller_count_at_start_ = roller_now;
                std::lock_guard<std::mutex> lock(s->cancel_lock_);
                if (s->user_cancelled_) {
                    driver_log(log_level::info, "AutoScan: exit for user cancelled.");
                    status = SCANNER_ERR_USER_CANCELED;
                    return false;
                }
                ret = s->start_scan();
                if (ret == 0) {
                    status = s->user_cancelled_ ? SCANNER_ERR_USER_CANCELED : 0;
                    return true;
                }
            }
        }
        if (fatal(ret)) {
            status = ret;
            driver_log(log_level::error, "AutoScan: exit for error occurs: '%s'",
                       lumo_scanner_err_description(int(ret)));
            return false;
        }
        // 0 means no limit. The time runs from the entry into this function and is tested after a
        // round, so 60 seconds end at the first round that finishes at or after 60000 ms.
        if (s->wait_scan_exit_seconds_ &&
            clock.now_ms() - begin >= uint64_t(s->wait_scan_exit_seconds_) * 1000) {
            driver_log(log_level::info, "AutoScan: exit for no paper in %us",
                       unsigned(s->wait_scan_exit_seconds_));
            status = s->user_cancelled_ ? SCANNER_ERR_USER_CANCELED : 0;
            return false;
        }
    }
    status = SCANNER_ERR_USER_CANCELED;
    return false;
}

}  // namespace qarn
