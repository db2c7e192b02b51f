/*
 * Plays a scanner, and the manager that listens to the source, for tests that run the real source
 * object. Images wait in the scanner's queue under its mutex; a caller waits for the first one,
 * reads its header, takes it with an extra reference and discards it, and a condition variable
 * wakes waiters when an image arrives or the scan ends. Opening an instance registers its callback
 * with the scanner and starts its thread, so events raised by a test enter the source.
 * Notifications coming back go into one process-wide log. Entry points must be handed over before
 * the source is opened.
 */
#include "scanner_source.h"

#include <qarn_twain/memory.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace qarn::twain::test {

namespace {

// Copies bytes because header fields such as the one at offset 2 are not aligned for a direct
// store. The value keeps the machine's byte order, which matches BMP on a little-endian machine.
void put16(unsigned char* at, std::uint16_t v) { std::memcpy(at, &v, 2); }
void put32(unsigned char* at, std::uint32_t v) { std::memcpy(at, &v, 4); }

struct notice_log {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<notice> received;
};

// Built on first use and shared by the whole process, so entries stay from one test to the next
// until clear_notices empties it.
notice_log& log_of_notices() {
    static notice_log log;
    return log;
}

// Accepts only DG_CONTROL with DAT_NULL; another triplet fails and is not recorded. The calling
// thread's id is kept, so a test can tell where a notification came from.
TW_UINT16 recording_manager(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                            TW_MEMREF) {
    if (dg != DG_CONTROL || dat != DAT_NULL) return TWRC_FAILURE;
    notice_log& log = log_of_notices();
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        log.received.push_back({msg, std::this_thread::get_id()});
    }
    // Notifying after the lock is released lets a woken wait_notices take the mutex at once.
    log.changed.notify_all();
    return TWRC_SUCCESS;
}

void scanner_callback(std::int32_t code, void* user) {
    static_cast<veyra_ds*>(user)->scanner_event(code);
}

}  // namespace

std::vector<unsigned char> make_bmp(int width, int height, int channels) {
    // Rows are padded to a multiple of 4 bytes: width 5 with 3 channels needs 15 bytes and takes
    // 16.
    const int line = (width * channels + 3) / 4 * 4;
    // A grey image carries 256 palette entries of 4 bytes, so its pixels start at 54 + 1024 =
    // 1078; a colour image has no palette and starts at 54.
    const unsigned palette = channels == 1 ? 1024 : 0;
    const unsigned first_row = 54 + palette;
    // The vector starts zeroed, so row padding, the fourth byte of a palette entry and header
    // fields not set below stay 0.
    std::vector<unsigned char> bmp(first_row + static_cast<std::size_t>(line) * height);
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(&bmp[2], static_cast<std::uint32_t>(bmp.size()));
    put32(&bmp[10], first_row);
    put32(&bmp[14], 40);
    put32(&bmp[18], static_cast<std::uint32_t>(width));
    put32(&bmp[22], static_cast<std::uint32_t>(height));
    put16(&bmp[26], 1);
    put16(&bmp[28], static_cast<std::uint16_t>(8 * channels));
    put32(&bmp[34], static_cast<std::uint32_t>(line * height));
    for (unsigned i = 0; i < palette / 4; ++i)
        for (int c = 0; c < 3; ++c) bmp[54 + 4 * i + c] = static_cast<unsigned char>(i);
    // Row 0 goes last. In a 2 x 2 grey image a row takes 4 bytes, so pixel (1, 0) is at 1078 + 1 *
    // 4 + 1 = 1083 and holds 1.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                bmp[first_row + static_cast<std::size_t>(height - 1 - y) * line + x * channels +
                    c] = static_cast<unsigned char>((x + 3 * y + 7 * c) & 0xFF);
    return bmp;
}

// Counts images not yet destroyed. The fixture expects 0 at the end of a test, which exposes a
// leaked reference.
std::atomic<int> fake_image::live{0};

fake_image::fake_image(std::vector<unsigned char> bmp, int width, int height, int channels,
                       unsigned first_row, int line_bytes)
    : bmp_(std::move(bmp)),
      width_(width),
      height_(height),
      channels_(channels),
      first_row_(first_row),
      line_bytes_(line_bytes) {
    ++live;
}

// The creator's reference counts as the first, and the last release deletes the image. The count
// is returned from a local because the members are gone by then.
std::int32_t fake_image::release() {
    std::int32_t left = --refs_;
    if (left == 0) {
        --live;
        delete this;
    }
    return left;
}

// Hands out a pointer into the image's own bytes, valid only while a reference is held. With 1090
// bytes, offset 1000 and a request for 200, the length becomes 90, or 64 if piece is 64. At or
// past the end it gives null and length 0.
unsigned char* fake_image::data(unsigned long long offset, unsigned int* length) {
    unsigned long long end = bmp_.size();
    if (stops_at != 0) end = std::min<unsigned long long>(end, stops_at);
    if (offset >= end) {
        *length = 0;
        return nullptr;
    }
    unsigned long long n = std::min<unsigned long long>(*length, end - offset);
    if (piece != 0) n = std::min<unsigned long long>(n, piece);
    *length = static_cast<unsigned>(n);
    return bmp_.data() + offset;
}

// A scripted status comes first and leaves buffer and length untouched. An offset equal to the
// size succeeds with length 0; only a larger one is refused.
int fake_image::read(void* buffer, unsigned long long* length, unsigned long long offset) {
    if (read_status != 0) return read_status;
    if (offset > bmp_.size()) return 268;
    *length = std::min<unsigned long long>(*length, bmp_.size() - offset);
    std::memcpy(buffer, bmp_.data() + offset, *length);
    return 0;
}

void fake_image::copy_header(SANE_Parameters* p) {
    p->format = type();
    p->last_frame = 1;
    p->bytes_per_line = line_bytes_;
    p->pixels_per_line = width_;
    p->lines = height_;
    // Bits per sample, so 8 for colour too, whereas depth() answers bits per pixel, 24 for colour.
    p->depth = 8;
}

std::int32_t fake_image::save_2_file(const char* path) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return 2;
    std::fwrite(bmp_.data(), 1, bmp_.size(), f);
    std::fclose(f);
    return 0;
}

fake_scanner::fake_scanner() = default;

// Images still queued hold the reference that queue() took over from their creator, so it is given
// back here.
fake_scanner::~fake_scanner() {
    for (fake_image* image : images_) image->release();
}

std::int32_t fake_scanner::release() {
    std::int32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

void fake_scanner::note(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(call);
}

// Matches the whole string: "ui_show_setting" does not count calls recorded as "ui_show_setting
// scan".
int fake_scanner::call_count(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

void fake_scanner::queue(fake_image* image) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        images_.push_back(image);
    }
    changed_.notify_all();
}

// The error is stored before the end is announced, so a waiter woken by it already reads the right
// last_error.
void fake_scanner::end_scan(std::int32_t error) {
    error_.store(error);
    {
        std::lock_guard<std::mutex> lock(mutex);
        ended_ = true;
    }
    changed_.notify_all();
}

// Copies callback and user under the lock but calls outside it, because the callback may call back
// into the scanner, whose methods lock the same mutex.
void fake_scanner::raise(std::int32_t code) {
    sane::invoker_event_callback callback;
    void* user;
    {
        std::lock_guard<std::mutex> lock(mutex);
        callback = callback_;
        user = user_;
    }
    if (callback)
        callback(code, user);
    else
        ++dropped_events;
}

// A failed start leaves the scan marked as ended, so a later wait_image returns instead of
// blocking.
std::int32_t fake_scanner::start() {
    note("start");
    std::int32_t result = start_result.load();
    error_.store(result);
    {
        std::lock_guard<std::mutex> lock(mutex);
        ended_ = result != 0;
    }
    return result;
}

std::int32_t fake_scanner::stop() {
    note("stop");
    // Runs without the mutex, so the hook can queue images or end the scan. If it ends the scan,
    // the error it gave is kept, since the code below replaces it only for a scan still running.
    if (while_stopping) while_stopping();
    bool was_running;
    {
        std::lock_guard<std::mutex> lock(mutex);
        was_running = !ended_;
        ended_ = true;
    }
    if (was_running) error_.store(257);  // the user stopped it
    changed_.notify_all();
    return 0;
}

void fake_scanner::set_event_callback(sane::invoker_event_callback callback, void* user) {
    std::lock_guard<std::mutex> lock(mutex);
    callback_ = callback;
    user_ = callback ? user : nullptr;
}

bool fake_scanner::has_image(std::int32_t) {
    std::lock_guard<std::mutex> lock(mutex);
    return !images_.empty();
}

// Zero only polls. Any other value waits without a time limit until an image is queued or the scan
// ends, so the test must cause one of them. The answer is the queue length.
std::int32_t fake_scanner::wait_image(std::int32_t wait_ms) {
    std::unique_lock<std::mutex> lock(mutex);
    if (wait_ms != 0) changed_.wait(lock, [this] { return !images_.empty() || ended_; });
    return static_cast<std::int32_t>(images_.size());
}

sane::IScanImg* fake_scanner::take_first_image(std::int32_t mechanism) {
    std::lock_guard<std::mutex> lock(mutex);
    // Pushed directly because the mutex is already held; note() would lock it a second time.
    calls.push_back("take " + std::to_string(mechanism));
    if (images_.empty()) return nullptr;
    // The caller gets its own reference while the image stays first in the queue, so
    // discard_first_image cannot destroy it while it is in use.
    images_.front()->add_ref();
    return images_.front();
}

// Answers 1 with the outputs filled, or 0 with them untouched when the queue is empty or
// header_fails is set.
std::int32_t fake_scanner::get_first_image_header(SANE_Parameters* parameters, std::uint32_t* bytes,
                                                  std::int32_t* dpi) {
    std::lock_guard<std::mutex> lock(mutex);
    if (images_.empty() || header_fails.load()) return 0;
    images_.front()->copy_header(parameters);
    *bytes = images_.front()->bytes();
    *dpi = images_.front()->dpi();
    return 1;
}

bool fake_scanner::discard_first_image() {
    fake_image* first = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (images_.empty()) return false;
        first = images_.front();
        images_.pop_front();
    }
    first->release();
    return true;
}

std::int32_t fake_scanner::image_transferred(sane::IScanImg*) {
    std::lock_guard<std::mutex> lock(mutex);
    ++transferred;
    return 0;
}

std::int32_t fake_scanner::convert_image(sane::image_conversion_record* record) {
    std::lock_guard<std::mutex> lock(mutex);
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    last_conversion.assign(bytes, bytes + 80);
    conversion_paths.clear();
    for (int which = 0; which < 2; ++which) {
        const char* path = nullptr;
        // The record is read as two 40-byte halves, source then target, each with its path pointer
        // at offset 28. That offset is not a multiple of 8, hence the copy.
        std::memcpy(&path, bytes + 40 * which + 28, sizeof path);
        conversion_paths.emplace_back(path ? path : "");
    }
    // A nonzero scripted status skips the file work, so a failing conversion leaves no target.
    if (conversion_status == 0) {
        // The conversion writes its target from the source, as the driver would.
        std::FILE* in = std::fopen(conversion_paths[0].c_str(), "rb");
        std::FILE* out = std::fopen(conversion_paths[1].c_str(), "wb");
        if (in && out) std::fputs("converted", out);
        if (in) std::fclose(in);
        if (out) std::fclose(out);
        if (!in || !out) return 271;
    }
    return conversion_status;
}

bool fake_scanner::ui_show_setting(sane::window_handle, bool with_scan) {
    note(with_scan ? "ui_show_setting scan" : "ui_show_setting");
    return has_settings_dialog.load();
}

bool fake_scanner::ui_show_progress(sane::window_handle, bool show) {
    note(show ? "ui_show_progress 1" : "ui_show_progress 0");
    return true;
}

std::int32_t fake_scanner::ui_hide() {
    note("ui_hide");
    return 0;
}

void fake_scanner::set_transfer_mechanism(std::int32_t mechanism) {
    note("mechanism " + std::to_string(mechanism));
}

std::int32_t fake_scanner::get_config(char* buffer, std::uint32_t* length) {
    if (config.empty()) return 266;
    // The buffer must also hold the closing null: for 10 characters a length of 10 is refused and
    // set to 14, while 11 is enough and comes back as 10.
    if (!buffer || *length <= config.size()) {
        *length = static_cast<std::uint32_t>(config.size() + 4);
        return 258;
    }
    std::memcpy(buffer, config.c_str(), config.size() + 1);
    *length = static_cast<std::uint32_t>(config.size());
    return 0;
}

std::int32_t fake_scanner::apply_config(const char* text, std::uint32_t length) {
    applied.assign(text, length);
    return 0;
}

Result scanner_ds::identityOpenDs(pTW_IDENTITY) {
    // Each opened instance takes its own reference, separate from the one the fixture releases in
    // TearDown.
    scanner_->add_ref();
    set_invoker(scanner_);
    open_scanner_events();
    scanner_->set_event_callback(&scanner_callback, this);
    file_xfer_format.store(TWFF_BMP);
    // Set before the thread starts, so the new thread already sees the flag and the reset event.
    running.store(true);
    ui_event.reset();
    threads.start_thread(
        [](veyra_ds* self, int) { static_cast<scanner_ds*>(self)->ui_thread_main(); }, 0);
    return Result::success();
}

Result scanner_ds::identityCloseDs() { return veyra_ds::identityCloseDs(); }

scanner_instances::scanner_instances(fake_scanner* scanner)
    : last_(std::make_shared<std::shared_ptr<scanner_ds>>()) {
    auto last = last_;
    // Captures the shared holder rather than this, so the factory does not depend on the address
    // of this object. The scanner is a bare pointer and must outlive the factory.
    set_instance_factory([last, scanner]() {
        auto made = std::make_shared<scanner_ds>(scanner);
        *last = made;
        return std::shared_ptr<veyra_ds>(made);
    });
}

scanner_instances::~scanner_instances() {
    set_instance_factory(nullptr);
    reset_entry();
}

// Differs from give_entry_points only in DSM_Entry, which records notifications here instead of
// just counting calls.
TW_UINT16 give_recording_entry_points() {
    TW_ENTRYPOINT points{};
    points.Size = sizeof points;
    points.DSM_Entry = &recording_manager;
    points.DSM_MemAllocate = &QarnTwain_MemAllocate;
    points.DSM_MemFree = &QarnTwain_MemFree;
    points.DSM_MemLock = &QarnTwain_MemLock;
    points.DSM_MemUnlock = &QarnTwain_MemUnlock;
    TW_IDENTITY manager{};
    return DS_Entry(&manager, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &points);
}

std::vector<notice> notices() {
    std::lock_guard<std::mutex> lock(log_of_notices().mutex);
    return log_of_notices().received;
}

void clear_notices() {
    std::lock_guard<std::mutex> lock(log_of_notices().mutex);
    log_of_notices().received.clear();
}

// Counts everything since the last clear_notices, not just new arrivals, so it returns at once if
// enough are there. False means the time ran out first.
bool wait_notices(std::size_t count, int limit_ms) {
    notice_log& log = log_of_notices();
    std::unique_lock<std::mutex> lock(log.mutex);
    return log.changed.wait_for(lock, std::chrono::milliseconds(limit_ms),
                                [&] { return log.received.size() >= count; });
}

}  // namespace qarn::twain::test
