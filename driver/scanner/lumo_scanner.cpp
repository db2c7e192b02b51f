// The scanner object: construction from debug.cfg, open, close, reconnection and the base
// answers of the virtual operations.
#include "scanner/lumo_scanner.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "api/status/status_codes.h"
#include "api/usb/usb_io.h"
#include "api/util/clock.h"
#include "api/util/config_files.h"
#include "api/util/debug_settings.h"
#include "api/util/driver_log.h"
#include "api/util/driver_utils.h"
#include "api/util/text_services.h"
#include "qarn_products/product_ids.h"
#include "scanner/options/scanner_option_set.h"
#include "scanner/scanner_option_host.h"
#include "scanner/scanner_texts.h"

namespace qarn {

namespace {

constexpr size_t gamma_table_bytes = 1312;
constexpr size_t gamma_head_bytes = 32;

void fill_identity_gamma(std::vector<uint8_t>& table) {
    table.assign(gamma_table_bytes, 0);
    for (size_t t = 0; t < 5; ++t)
        for (size_t i = 0; i < 256; ++i) table[gamma_head_bytes + t * 256 + i] = uint8_t(i);
}

// Empties the folder of images that failed to decode: files "NNNN-*.jpg" whose number is
// their own leading number, then the folder itself, which is made again.
void renew_failed_image_folder(const std::string& folder) {
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            int number = 0;
            char lead[16];
            if (std::sscanf(name.c_str(), "%d", &number) != 1) continue;
            std::snprintf(lead, sizeof lead, "%04d-", number);
            if (name.compare(0, std::strlen(lead), lead) != 0) continue;
            if (name.size() < 4 || ::strcasecmp(name.c_str() + name.size() - 4, ".jpg") != 0)
                continue;
            ::unlink((folder + name).c_str());
        }
        ::closedir(dir);
    }
    ::rmdir(folder.c_str());
    make_folder(folder);
}

}  // namespace

lumo_scanner::lumo_scanner(uint32_t family_code, const char* name, usb_io* io, uint32_t model_code)
    : name_(name ? name : ""),
      multiout_type_text_(scanner_text(8204, "彩色+灰度+黑白")),
      event_callback_([](lumo_scanner*, int, void*, uint32_t*, void*) { return 0; }),
      dump_callback_([](lumo_scanner*, imgproc*, const char*) {}),
      family_code_(family_code),
      options_(new memory_scanner_options),
      source_text_(from_default_language("ADF双面")),
      model_code_(model_code) {
    usb_event_.set_name("USB");
    image_event_.set_name("Image");
    sem_init(&stop_wakeup_, 0, 0);
    if (io) usb_id_ = (uint32_t(io->get_vid()) << 16) | io->get_pid();

    temp_folder_ = cfg_temp_image_folder();
    if (temp_folder_.empty()) temp_folder_ = local_data_folder() + "/imgs";
    load_dump_settings();
    no_paper_check_off_ = cfg_no_paper_check();
    if (!cfg_extra_eof()) final_images_.set_extra_eof(false);
    std::string executable;
    {
        std::string folder;
        module_folder(folder, &executable);
    }
    keep_images_after_cancel_ = !cfg_discard_image_on_cancel(executable);

    // Each reader checks its range and logs what it took; a value that is no number keeps the
    // default.
    if (auto v = cfg_max_image_memory_mb()) memory_size_ = uint32_t(*v);
    if (auto v = cfg_upgrade_max_packet()) max_upgrade_packet_ = int16_t(*v);
    if (auto v = cfg_memory_wait_seconds()) wait_mem_seconds_ = uint32_t(*v);
    if (auto v = cfg_line_align()) bmp_line_align_ = int32_t(*v);
    schema_dump_file_ = cfg_schema_dump_path();
    low_pc_ = cfg_low_power_pc();
    isx86_Advan_ = cfg_cpu_advanced();

    if (make_folder(temp_folder_)) {
        if (temp_folder_.back() != '/') temp_folder_ += '/';
        renew_failed_image_folder(temp_folder_ + "failedimgs/");
    } else {
        driver_log(log_level::warning, "Create temporary image folder failed, the path is %s",
                   temp_folder_.c_str());
        temp_folder_.clear();
    }

    fill_identity_gamma(gamma_table_);

    if (io) {
        io->add_ref();
        io_ = io;
        status_ = uint32_t(io->last_error());
        online_ = status_ == 0;
    }
    driver_log(log_level::info, "%s(%s) constructed", name_.c_str(),
               hex_pointer_string(reinterpret_cast<uintptr_t>(this)).c_str());
}

lumo_scanner::~lumo_scanner() {
    shutdown_threads();
    // A close whose wait for the threads ran out kept the device; the threads are gone now.
    release_io();
    if (pipeline_) pipeline_calls_->free(pipeline_);
    pipeline_ = nullptr;
    distortion_result_.clear();
    driver_log(log_level::info, "%s(%s) destroyed.",
               (scanner_text(603, "设备“") + name_ + scanner_text(35078, "”已经关闭。")).c_str(),
               hex_pointer_string(reinterpret_cast<uintptr_t>(this)).c_str());
    raw_queue_.quit();
    final_images_.clear();
    sem_destroy(&stop_wakeup_);
}

void lumo_scanner::shutdown_threads() {
    if (shut_down_) return;
    shut_down_ = true;
    close(true);
    run_ = false;
    usb_event_.trigger();
    if (usb_thread_.joinable()) usb_thread_.join();
    image_event_.trigger();
    if (image_thread_.joinable()) image_thread_.join();
    sem_post(&stop_wakeup_);
    if (stop_thread_.joinable()) stop_thread_.join();
}

void lumo_scanner::load_dump_settings() {
    dump_flags_ = uint32_t(decimal_prefix(read_debug_cfg("dump", "dumpusb")));
    dump_folder_.clear();
    if (dump_flags_ == 0) return;
    dump_folder_ = read_debug_cfg("dump", "usb_path");
    if (dump_folder_.empty()) dump_folder_ = temp_folder_;
    if (!dump_folder_.empty()) {
        while (dump_folder_.size() > 1 &&
               (dump_folder_.back() == '/' || dump_folder_.back() == '\\'))
            dump_folder_.pop_back();
        dump_callback_ = [](lumo_scanner* scanner, imgproc* pipeline, const char* stage) {
            scanner->dump_stage_images(pipeline, stage);
        };
    }
}

uint32_t lumo_scanner::open_device() {
    uint32_t ret = start_threads();
    if (ret != 0) {
        status_ = ret;
    } else {
        ret = initialize();
    }
    opened_ = true;
    if (serial_number_.empty()) serial_number_ = get_serial_number();
    if (firmware_version_.empty()) firmware_version_ = get_firmware_version();
    return ret;
}

uint32_t lumo_scanner::set_io(usb_io* io) {
    online_ = false;
    if (!io) return SCANNER_ERR_INVALID_PARAMETER;
    {
        std::lock_guard<std::mutex> lock(io_lock_);
        io->add_ref();
        usb_io* old = io_;
        {
            std::lock_guard<std::mutex> swap(io_swap_lock_);
            io_ = io;
        }
        usb_id_ = (uint32_t(io->get_vid()) << 16) | io->get_pid();
        status_ = uint32_t(io->last_error());
        online_ = status_ == 0;
        if (old) old->release();
    }
    on_device_reconnected();
    return 0;
}

void lumo_scanner::close_io(bool offline) {
    if (!io_) return;
    if (offline)
        io_->close_offline();
    else
        io_->close();
}

void lumo_scanner::release_io() {
    std::unique_lock<std::mutex> lock(io_lock_);
    drop_io();
}

void lumo_scanner::drop_io() {
    std::lock_guard<std::mutex> swap(io_swap_lock_);
    if (io_) io_->release();
    io_ = nullptr;
}

bool lumo_scanner::device_silent() {
    std::lock_guard<std::mutex> swap(io_swap_lock_);
    if (!io_) return false;
    const uint64_t since = io_->unanswered_since_ms();
    return since != 0 && qarn::current_clock().now_ms() - since >= silence_limit_ms;
}

bool lumo_scanner::wait_while_answering(const std::function<bool()>& done, uint32_t step_ms) {
    // Only a stop the device has not taken marks a silent device as stalled for good: a device
    // that answers late a scan nobody stopped is waited for as it always was.
    const auto given_up = [this] { return !stops_carried_out() && device_silent(); };
    return wait_until([&] { return done() || given_up(); }, step_ms, idle_wait_limit_ms) && done();
}

bool lumo_scanner::lock_io_while_answering(std::unique_lock<std::mutex>& lock) {
    return wait_while_answering([&] { return lock.owns_lock() || lock.try_lock(); }, 1);
}

uint32_t lumo_scanner::close(bool force) {
    const uint32_t refused = before_close(force);
    online_ = false;
    if (refused != 0) return refused;

    run_ = false;
    usb_event_.trigger();
    image_event_.trigger();
    // A stop thread asking a silent device again sees the scanner closing.
    sem_post(&stop_wakeup_);

    const bool scanning = scan_guard_exists();
    if (scanning) {
        driver_log(log_level::warning,
                   "Close scanner: USB thread or Image thread is still running.");
        user_cancelled_ = true;
    }
    // The device is closed between two exchanges (the family holds io_lock_ for each), so the
    // next transfer fails and the loops end. A transfer the device does not answer is not
    // waited for: the scanner stays with its threads, which end once it times out.
    std::unique_lock<std::mutex> lock(io_lock_, std::defer_lock);
    if (!lock_io_while_answering(lock)) return leave_to_threads("the device answers nothing");
    close_io(false);
    if (!scanning) drop_io();
    lock.unlock();
    if (scanning) {
        if (!wait_while_answering([this] { return !scan_guard_exists(); }, 5))
            return leave_to_threads("the scan did not end");
        lock.lock();
        drop_io();
    }
    status_ = SCANNER_ERR_NOT_OPEN;
    return 0;
}

uint32_t lumo_scanner::leave_to_threads(const char* why) {
    // The device stays referenced until the threads are joined (destructor), so a thread that
    // is still running never touches a freed device.
    driver_log(log_level::error,
               "Close scanner: %s; the scanner and its device are kept until its threads end.",
               why);
    left_to_threads_ = true;
    status_ = SCANNER_ERR_NOT_OPEN;
    return SCANNER_ERR_TIMEOUT;
}

uint16_t lumo_scanner::get_pid() {
    std::lock_guard<std::mutex> lock(io_lock_);
    return io_ ? io_->get_pid() : uint16_t(usb_id_ & 0xFFFF);
}

uint32_t lumo_scanner::run_state() {
    uint32_t state = 0;
    if (is_usb_thread_running()) state |= 1;
    if (!is_image_thread_idle()) state |= 2;
    return state;
}

void lumo_scanner::set_device_name(const std::string& text) {
    const std::string model = get_device_model();
    device_name_ = (!model.empty() && model != not_supported_text()) ? model : text;
}

void lumo_scanner::set_event_callback(event_callback callback, bool async_transfer) {
    if (callback)
        event_callback_ = std::move(callback);
    else
        event_callback_ = [](lumo_scanner*, int, void*, uint32_t*, void*) { return 0; };
    async_transfer_ = async_transfer;
}

uint32_t lumo_scanner::image_count() const {
    const uint32_t n = usb_packet_count_;
    return is_t74_model(model_code_) ? n >> 1 : n;
}

bool lumo_scanner::is_auto_scan() const {
    return wait_scan_ && scan_count_ == -1 && !test_one_paper_;
}

void lumo_scanner::set_option_store(std::unique_ptr<scanner_options> store) {
    if (store) options_ = std::move(store);
}

uint32_t lumo_scanner::load_options(option_family family) {
    return load_options([this, family](scanner_option_set& set) {
        return load_family_schema(set, family, model_code_);
    });
}

uint32_t lumo_scanner::load_options(const std::function<uint32_t(scanner_option_set&)>& load) {
    if (!option_host_) option_host_.reset(new scanner_option_host(*this));
    std::unique_ptr<scanner_option_set> set(new scanner_option_set(*option_host_));
    set->set_schema_dump_file(schema_dump_file_);
    const uint32_t ret = load(*set);
    if (ret != 0) {
        driver_log(log_level::error, "%s: the option schema could not be loaded (%s).",
                   name_.c_str(), lumo_scanner_err_name(int(ret)));
        return ret;
    }
    options_ = std::move(set);
    return 0;
}

void lumo_scanner::apply_option_settings() {
    const option_settings* values = options_->setting_values();
    if (!values || !options_->settings_ready()) return;
    const option_settings& s = *values;
    image_prc_param_ = s.image_prc_param;
    bkg_color_range_ = uint32_t(s.bkg_color_range);
    noise_size_ = uint32_t(s.noise_size);
    blank_sensitivity_ = uint32_t(s.blank_sensitivity);
    resolution_ = s.resolution;
    search_range_all_ = s.search_range_all;
    brightness_ = s.brightness;
    contrast_ = s.contrast;
    gamma_ = s.gamma;
    text_threshold_ = uint32_t(s.text_threshold);
    anti_noise_level_ = s.anti_noise_level;
    margin_ = uint32_t(s.margin);
    dog_ear_size_ = uint32_t(s.dog_ear_size);
    scan_count_ = s.scan_count;
    auto_color_ = s.auto_color;
    fill_color_ = s.fill_color;
    multiout_ = s.multiout;
    threshold_ = s.threshold;
    sleep_minutes_ = s.sleep_minutes;
    wait_scan_ = s.wait_scan;
    rid_hole_l_ = s.rid_hole_l;
    rid_hole_r_ = s.rid_hole_r;
    rid_hole_t_ = s.rid_hole_t;
    rid_hole_b_ = s.rid_hole_b;
    search_range_l_ = s.search_range_l;
    search_range_r_ = s.search_range_r;
    search_range_t_ = s.search_range_t;
    search_range_b_ = s.search_range_b;
    fold_type_ = uint8_t(s.fold_type);
    color_correction_ = s.color_correction;
    wait_scan_exit_seconds_ = uint32_t(s.wait_scan_exit_seconds);
    auto_strength_ = s.auto_strength;
    page_discards_blank_ = s.page_discards_blank;
    discard_blank_ = s.discard_blank;
    maxsize_collect_height_ = uint32_t(s.maxsize_collect_height);
    blank_edge_width_ = s.blank_edge_width;
    shadow_correction_ = s.shadow_correction;
    auto_contrast_ = s.auto_contrast;
    auto_threshold_ = s.auto_threshold;
    remove_line_ = s.remove_line;
    bkg_fill_color_mode_ = s.bkg_fill_color_mode;
    custom_gamma_ = s.custom_gamma;
    custom_area_ = s.custom_area;
    area_tl_x_ = s.area_tl_x;
    area_tl_y_ = s.area_tl_y;
    area_br_x_ = s.area_br_x;
    area_br_y_ = s.area_br_y;
    photo_mode_ = s.photo_mode;
    reverse_bw_ = s.reverse_bw;
    negative_ = s.negative;
    bkg_fill_red_ = s.bkg_fill_red;
    bkg_fill_green_ = s.bkg_fill_green;
    bkg_fill_blue_ = s.bkg_fill_blue;
    size_check_ = s.size_check;
    if (!s.source_text.empty()) source_text_ = s.source_text;
    if (!s.multiout_type_text.empty()) multiout_type_text_ = s.multiout_type_text;
    double_feed_ = uint32_t(s.double_feed);
    if (s.custom_gamma_table.size() == gamma_table_.size()) gamma_table_ = s.custom_gamma_table;
}

option_settings* lumo_scanner::live_option_settings() { return options_->setting_values(); }

void lumo_scanner::set_text_direction_detection(bool on) {
    if (on) {
        if (!pipeline_) pipeline_ = pipeline_calls_->create(model_code_, isx86_Advan_);
        if (pipeline_) pipeline_calls_->init_text_direction(pipeline_);
    } else if (pipeline_) {
        pipeline_calls_->destroy_ocr(pipeline_);
    }
}

// Base answers of the virtual operations.

void lumo_scanner::on_device_reconnected() {
    std::lock_guard<std::mutex> lock(io_lock_);
    driver_log(log_level::info, "%04x:%04x reconnected.", usb_id_ >> 16, usb_id_ & 0xFFFF);
}

uint32_t lumo_scanner::before_close(bool) { return 0; }

uint32_t lumo_scanner::on_source_changed(int& source) {
    const uint32_t page = source == 2 ? 0 : source == 3 ? 6 : 1;
    image_prc_param_ = settings_word::set(image_prc_param_, settings_word::page, page);
    return 0;
}

uint32_t lumo_scanner::on_page_changed(int&) { return 0; }
uint32_t lumo_scanner::on_lens_dirty_check_changed(bool&) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner::on_period_changed(int&) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner::on_out_boundary_changed(bool&) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
void lumo_scanner::on_restore_defaults() {}
bool lumo_scanner::auto_crop_for_paper(int) { return false; }
uint32_t lumo_scanner::get_dynamic_correction_data() { return 0; }
uint32_t lumo_scanner::get_static_correction_data() { return 0; }
cv::Mat lumo_scanner::get_correction_image(int, int, int) { return cv::Mat(); }
uint32_t lumo_scanner::set_family_option(const char*, void*, unsigned*) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner::get_family_option(const char*, void*, unsigned*) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner::usb_read_loop() { return 0; }

uint32_t lumo_scanner::release_device() {
    online_ = false;
    std::lock_guard<std::mutex> lock(io_lock_);
    close_io(true);
    serial_number_.clear();
    firmware_version_.clear();
    return 0;
}

bool lumo_scanner::is_async_io() { return false; }
bool lumo_scanner::wait_ready_before_start() { return false; }
uint32_t lumo_scanner::reset() { return status_; }
// device_io_control: the dispatcher in io_control.cpp.
uint32_t lumo_scanner::discard_previous_scan() { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }

void lumo_scanner::log_sheets_not_delivered(const char* what, int images) {
    driver_log(log_level::warning, "%s: %d image(s) thrown away; feed those sheets again.", what,
               images);
}
int lumo_scanner::get_roller_life() { return 150000; }
uint32_t lumo_scanner::start_monitor_as_service() { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }

uint32_t lumo_scanner::control_option(const char* name, int, void*, void*) {
    if (name && (std::strcmp(name, "login") == 0 || std::strcmp(name, "logout") == 0))
        return SCANNER_ERR_CONFIGURATION_CHANGED;
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}

std::string lumo_scanner::get_firmware_version() { return not_supported_text(); }
std::string lumo_scanner::get_serial_number() { return not_supported_text(); }
std::string lumo_scanner::get_ip_address() { return not_supported_text(); }
std::string lumo_scanner::get_device_model() { return not_supported_text(); }
std::string lumo_scanner::get_device_type() { return not_supported_text(); }
std::string lumo_scanner::get_motor_version() { return not_supported_text(); }
std::string lumo_scanner::get_born_date() { return not_supported_text(); }
std::string lumo_scanner::get_batch_number() { return not_supported_text(); }
uint32_t lumo_scanner::get_button_count(int&) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner::set_device_model(const std::string&) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}

uint32_t lumo_scanner::start_one_paper_test() {
    test_one_paper_ = true;
    return start();
}

uint32_t lumo_scanner::set_auto_color(bool on) {
    auto_color_ = on ? 1 : 0;
    return 0;
}

uint32_t lumo_scanner::wake_device() { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner::send_command_62(void*, unsigned*) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner::get_scan_mode(int&) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner::upgrade_from_zip(const char*) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner::set_boot_time_file(const char*) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner::get_initial_boot_time(std::string&) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner::get_cpu_model(std::string&) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner::get_memory_size(std::string&) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner::get_disk_size(std::string&) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner::recovery() { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner::backup() { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner::set_device_language(int) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner::get_device_language(int&) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner::get_device_value_6(void*, unsigned*) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner::upload_file(const char*, const char*) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner::get_device_status(void*, unsigned*) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner::get_device_value_701a(void*, unsigned*) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner::set_device_value_7019(void*, unsigned*) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner::get_camera_params(void*, unsigned*) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner::set_filter_color_mode(int) { return SCANNER_ERR_DEVICE_NOT_SUPPORT; }
uint32_t lumo_scanner::send_device_table(void*, unsigned*) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner::get_reference_color(void*, unsigned*) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner::set_device_value_124(void*, unsigned*) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
uint32_t lumo_scanner::get_device_value_126(void*, unsigned*) {
    return SCANNER_ERR_DEVICE_NOT_SUPPORT;
}
std::string lumo_scanner::get_device_text_123() { return std::string(); }
std::string lumo_scanner::get_internal_edition() { return std::string(); }
void lumo_scanner::after_image() {}

}  // namespace qarn
