#include "fake_family.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "api/util/config_files.h"
#include "api/util/driver_log.h"
#include "api/util/tiny_buffer.h"
#include "imgproc/image_params.h"

namespace {

std::string make_data_folder() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/scanner-core-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const char* made = mkdtemp(name.data());
    const std::string folder = made ? made : "/tmp";
    // Every folder the driver reads or writes for this program lives under it.
    setenv("LOCALAPPDATA", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("HOME", folder.c_str(), 1);
    return folder;
}

const std::string& data_folder_root() {
    static const std::string folder = make_data_folder();
    return folder;
}

// Set up before any test (and any scanner) reads its folders. QARN_TEST_LOG=1 shows the
// driver's log lines on standard error.
const bool folders_ready = [] {
    if (getenv("QARN_TEST_LOG"))
        set_driver_log_sink(
            [](log_level, const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    return !data_folder_root().empty();
}();

}  // namespace

const std::string& test_data_folder() {
    (void)folders_ready;
    return data_folder_root();
}

void write_debug_cfg(const std::string& text) {
    test_data_folder();
    const std::string path = debug_cfg_path();
    const std::string folder = path.substr(0, path.rfind('/'));
    ::mkdir(local_data_folder().c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    std::ofstream(path, std::ios::trunc) << text;
}

std::vector<uint8_t> grey_pgm(int width, int height, uint8_t value) {
    const std::string head =
        "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<uint8_t> bytes(head.begin(), head.end());
    bytes.resize(head.size() + size_t(width) * size_t(height), value);
    return bytes;
}

log_lines::log_lines() {
    set_driver_log_sink([this](log_level, const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
        cv_.notify_all();
    });
}

log_lines::~log_lines() { set_driver_log_sink(nullptr); }

bool log_lines::contains(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

bool log_lines::wait_for(const std::string& text, int limit_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(limit_ms), [&] {
        for (const auto& l : lines_)
            if (l.find(text) != std::string::npos) return true;
        return false;
    });
}

fake_family::fake_family(uint32_t family_code, uint32_t model)
    : lumo_scanner(family_code, "fake scanner", nullptr, model) {
    online_ = true;
    status_ = 0;
    // Grey pages by default, so the pixels come out as they went in.
    image_prc_param_ = settings_word::set(0, settings_word::mode, settings_word::color_mode_gray);
}

fake_family::~fake_family() { shutdown_threads(); }

void fake_family::set_original_size() {
    image_prc_param_ = settings_word::set(image_prc_param_, settings_word::paper,
                                          settings_word::paper_match_original);
    paper_size_code_ = 0;  // the size code the families give this paper
}

uint32_t fake_family::start_scan() {
    ++starts_;
    if (start_result) return start_result;
    // Like a device family: the parameter record of this scan, from the current settings (the
    // fake device scans at the output resolution).
    image_process_params record;
    std::memset(&record, 0, sizeof record);
    record.contrast = float(contrast_);
    record.brightness = float(brightness_);
    record.scannum = uint16_t(scan_count_ & 0xFFFF);
    record.resolution_dst = float(resolution_);
    record.resolution_native = float(resolution_);
    fill_image_process_params(record);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_requested_ = false;
    }
    usb_event_.trigger();
    return 0;
}

uint32_t fake_family::stop_scan() {
    ++stops_;
    std::lock_guard<std::mutex> lock(mutex_);
    stop_requested_ = true;
    cv_.notify_all();
    return 0;
}

void fake_family::after_image() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++processed_;
    cv_.notify_all();
}

uint32_t fake_family::get_roller_count(int&) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }

void fake_family::release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    cv_.notify_all();
}

uint32_t fake_family::usb_read_loop() {
    if (hang) {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
    }
    for (size_t i = 0; i < packets.size(); ++i) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_requested_) return SCANNER_ERR_USER_CANCELED;
        }
        if (!run_) return SCANNER_ERR_DEVICE_NOT_FOUND;
        if (transfer_under_lock) {
            // A transfer: the device is busy for a moment and the USB lock is held.
            std::lock_guard<std::mutex> io(io_lock_);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const fake_packet& p = packets[i];
        std::shared_ptr<tiny_buffer> buffer;
        const uint32_t ret = create_buffer(buffer, uint32_t(p.bytes.size()), true, false, false);
        if (ret != 0) return ret;
        uint64_t length = p.bytes.size();
        uint8_t* to = buffer->data(0, &length);
        if (!to || length != p.bytes.size()) return SCANNER_ERR_INSUFFICIENT_MEMORY;
        std::memcpy(to, p.bytes.data(), p.bytes.size());
        buffer->set_result(p.result);
        if (pace_by_images && i > 0) {
            // Like a slow device: the next page comes once the previous one is finished.
            std::unique_lock<std::mutex> lock(mutex_);
            cv_.wait_for(lock, std::chrono::seconds(10), [&] { return processed_ >= int(i); });
        }
        on_usb_packet(buffer);
        ++fed_;
        if (hold_after_first && i == 0) {
            std::unique_lock<std::mutex> lock(mutex_);
            cv_.wait_for(lock, std::chrono::seconds(30), [this] { return stop_requested_; });
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_requested_ ? uint32_t(SCANNER_ERR_USER_CANCELED) : loop_result;
}

// OpenCV's image decoders initialise the GDAL library on first use, whose own two global
// mutexes are taken in both orders there; that is GDAL's affair, not the scanner's.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
    return "deadlock:libgdal.so\n";
}
