// A scanner in the test's hands behind the real source object: images it queues as the access
// layer does (BMP file images), scan results, errors and dialog events, and a manager that
// records the notifications the source sends and the threads they arrive on.
#ifndef QARN_TWAINDS_TESTS_SCANNER_SOURCE_H
#define QARN_TWAINDS_TESTS_SCANNER_SOURCE_H

#include <QarnSaneInvoker.h>
#include <qarn_twain/twain.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "entry.h"
#include "option_getters.h"
#include "source.h"

namespace qarn::twain::test {

// A BMP file image of width x height (channels 1 or 3); pixel (x, y) of channel c is
// (x + 3 y + 7 c) & 0xFF, rows stored bottom-up as in a BMP file.
std::vector<unsigned char> make_bmp(int width, int height, int channels);

class fake_image final : public sane::IScanImg {
public:
    fake_image(std::vector<unsigned char> bmp, int width, int height, int channels,
               unsigned first_row, int line_bytes);
    // data() offers at most this many bytes at once (0: everything).
    unsigned piece = 0;
    // data() offers nothing from this offset on (0: never stops).
    unsigned long long stops_at = 0;
    // read() answers this status.
    int read_status = 0;
    // A file the image claims to be held in (empty: in memory).
    std::string held_file;

    std::int32_t add_ref() override { return ++refs_; }
    std::int32_t release() override;
    std::int32_t width() override { return width_; }
    std::int32_t line_bytes() override { return line_bytes_; }
    std::int32_t height() override { return height_; }
    std::int32_t depth() override { return 8 * channels_; }
    std::int32_t channels() override { return channels_; }
    std::int32_t dpi() override { return 200; }
    SANE_Frame type() override { return channels_ == 3 ? SANE_FRAME_RGB : SANE_FRAME_GRAY; }
    unsigned int bytes() override { return static_cast<unsigned>(bmp_.size()); }
    unsigned int header_size() override { return first_row_; }
    unsigned char* data(unsigned long long offset, unsigned int* length) override;
    int read(void* buffer, unsigned long long* length, unsigned long long offset) override;
    const char* file() override { return held_file.c_str(); }
    void keep_file(bool keep) override { kept = keep; }
    void copy_header(SANE_Parameters* parameters) override;
    std::int32_t transfer_mechanism() override { return 0; }
    unsigned int bmp_file_size() override { return first_row_; }
    std::int32_t save_2_file(const char* path) override;

    bool kept = false;
    static std::atomic<int> live;

private:
    ~fake_image() = default;
    std::vector<unsigned char> bmp_;
    int width_, height_, channels_;
    unsigned first_row_;
    int line_bytes_;
    std::atomic<int> refs_{1};
};

// What the scanner does; the test sets the fields before the source uses them.
class fake_scanner final : public sane::ISaneInvoker {
public:
    fake_scanner();
    // Queues an image; the scanner holds it until discard_first_image.
    void queue(fake_image* image);
    // The scan ends: wait_image answers 0 once the queue is empty.
    void end_scan(std::int32_t error = 0);
    // Raises an event as the access layer does, on the calling thread.
    void raise(std::int32_t code);

    std::atomic<std::int32_t> start_result{0};
    std::atomic<bool> online{true};
    std::atomic<bool> header_fails{false};
    // What ui_show_setting answers: false for a scanner with no settings dialog to show.
    std::atomic<bool> has_settings_dialog{true};
    // Runs inside stop(), on the stopping thread: what happens elsewhere while the source
    // stops the scan.
    std::function<void()> while_stopping;
    std::string config;              // get_config's text
    std::string applied;             // what apply_config received
    std::vector<std::string> calls;  // start, stop, ui_show_setting, ... (under mutex)
    std::mutex mutex;
    std::int32_t conversion_status = 0;
    std::vector<unsigned char> last_conversion;  // the 80 bytes of the last convert_image
    std::vector<std::string> conversion_paths;   // its source and target paths
    int transferred = 0;

    std::int32_t add_ref() override { return ++refs_; }
    std::int32_t release() override;
    std::int32_t start() override;
    std::int32_t stop() override;
    std::int32_t get_event() override { return 0; }
    void set_event_callback(sane::invoker_event_callback callback, void* user_data) override;
    bool has_image(std::int32_t) override;
    std::int32_t wait_image(std::int32_t wait_ms) override;
    sane::IScanImg* take_first_image(std::int32_t mechanism) override;
    std::int32_t get_first_image_header(SANE_Parameters* parameters, std::uint32_t* bytes,
                                        std::int32_t* dpi) override;
    bool discard_first_image() override;
    bool is_online() override { return online.load(); }
    bool is_paper_on() override { return true; }
    std::int32_t last_error() override { return error_.load(); }
    std::int32_t get_error_message(wchar_t*, std::int32_t*, bool) override { return 0; }
    std::int32_t image_transferred(sane::IScanImg*) override;
    bool get_option_info(std::int32_t, std::int32_t*, std::int32_t*, std::int32_t*) override {
        return false;
    }
    bool get_log(std::int32_t, std::string*) override { return false; }
    bool get_value(std::int32_t, sane::value_callback, void*) override { return false; }
    std::int32_t set_value(std::int32_t, void*) override { return 0; }
    std::int32_t convert_image(sane::image_conversion_record* record) override;
    std::int32_t free_converted_image(void*, std::uint32_t) override { return 0; }
    std::int32_t enum_fixed_ids(sane::fixed_id_callback, void*) override { return 0; }
    QARN_TEST_OPTION_GETTERS(QARN_TEST_ABSENT_GETTER)
    bool ui_reserved() override { return false; }
    bool ui_show_setting(sane::window_handle, bool with_scan) override;
    bool ui_show_progress(sane::window_handle, bool show) override;
    std::int32_t ui_hide() override;
    bool has_ui() override { return true; }
    void set_transfer_mechanism(std::int32_t mechanism) override;
    void set_compression(std::int32_t, std::int64_t) override {}
    std::int32_t get_config(char* buffer, std::uint32_t* length) override;
    std::int32_t apply_config(const char* text, std::uint32_t length) override;

    int call_count(const std::string& name);
    // Events raised while the callback is cleared are counted here.
    std::atomic<int> dropped_events{0};

private:
    ~fake_scanner();
    void note(const std::string& call);
    std::atomic<int> refs_{1};
    std::deque<fake_image*> images_;
    std::condition_variable changed_;
    bool ended_ = true;  // no scan runs until start
    std::atomic<std::int32_t> error_{0};
    sane::invoker_event_callback callback_ = nullptr;
    void* user_ = nullptr;
};

// The real source object, opened on a fake scanner instead of the access layer.
class scanner_ds : public veyra_ds {
public:
    explicit scanner_ds(fake_scanner* scanner) : scanner_(scanner) {}
    using veyra_ds::pop_notification;

protected:
    Result identityOpenDs(pTW_IDENTITY origin) override;
    Result identityCloseDs() override;

private:
    fake_scanner* scanner_;
};

// Makes every new instance a scanner_ds on `scanner` (one reference per instance).
class scanner_instances {
public:
    explicit scanner_instances(fake_scanner* scanner);
    ~scanner_instances();
    std::shared_ptr<scanner_ds> last() const { return *last_; }

private:
    std::shared_ptr<std::shared_ptr<scanner_ds>> last_;
};

// One notification the manager received from the source.
struct notice {
    TW_UINT16 message;
    std::thread::id thread;
};

// DAT_ENTRYPOINT with a DSM_Entry that records the source's DAT_NULL notifications.
TW_UINT16 give_recording_entry_points();
std::vector<notice> notices();
void clear_notices();
// Waits until `count` notifications arrived (at most `limit_ms`).
bool wait_notices(std::size_t count, int limit_ms);

}  // namespace qarn::twain::test

#endif
