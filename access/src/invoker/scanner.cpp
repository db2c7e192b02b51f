// The scanner object: construction, opening the device, closing and destruction, the list of
// opened scanners that driver events use to find their object, and the entry table handed to
// the settings user interface.
#include "invoker/scanner.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "QarnBase.h"
#include "QarnSaneXY.h"
#include "common/layer_log.h"
#include "common/texts.h"
#include "dialogs/fallback_windows.h"
#include "invoker/access_folders.h"
#include "invoker/device_match.h"
#include "invoker/scanner_schemes.h"
#include "invoker/ui_binding.h"
#include "qarn_dialogkit/dialogkit.h"
#include "qarn_winmsg/winmsg.h"
#include "qarnbase_core/library_thread.h"
#include "sane/middleware.h"
#include "schemes/scanner_cfg.h"

namespace qarn::sane {

namespace {

// Host programs whose timer message 0x113 with wparam 1 must not run while images are awaited
// (their timer re-enters the data source). None is known on this platform.
constexpr std::array<const char*, 0> timer_filtered_hosts{};

constexpr std::int32_t fixed_id_roller_count = 0x9902;
constexpr std::int32_t fixed_id_roller_life = 0x885B;
constexpr int custom_gamma_position = 53;  // the getter of "is-custom-gamma"

const char roller_warning_text[] =
    "纸轮搓纸次数已超过设计使用范围，扫描过程中搓纸失败、歪斜、搓多张等异常频次可能会明显增多，"
    "请注意及时清洁、并联系设备供应商购买替换纸轮！";

// The host program's executable name, remembered once per process.
std::mutex host_name_lock;
std::string host_name;

std::string executable_name() {
    std::vector<char> path(4096, 0);
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return std::string();
    std::string full(path.data(), size_t(n));
    size_t slash = full.find_last_of('/');
    return slash == std::string::npos ? full : full.substr(slash + 1);
}

bool same_text_ignoring_case(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

SaneEntryTable make_entry_table() {
    SaneEntryTable t{};
    t.get_devices = sane_qarnsane_get_devices;
    t.open = sane_qarnsane_open;
    t.close = sane_qarnsane_close;
    t.get_option_descriptor = sane_qarnsane_get_option_descriptor;
    t.control_option = sane_qarnsane_control_option;
    t.get_parameters = sane_qarnsane_get_parameters;
    t.start = sane_qarnsane_start;
    t.read = sane_qarnsane_read;
    t.cancel = sane_qarnsane_cancel;
    t.set_io_mode = sane_qarnsane_set_io_mode;
    t.get_select_fd = sane_qarnsane_get_select_fd;
    t.strstatus = sane_qarnsane_strstatus;
    t.io_control = sane_qarnsane_io_control;
    t.init = nullptr;
    t.exit = nullptr;
    return t;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opened scanners.

// Never destroyed: the driver's threads find the scanner of an event here, and a scanner a
// process leaves open is closed by the unload work at exit, after the layer's newer objects
// have gone.
std::mutex& opened_scanners_lock() {
    static std::mutex lock;
    return lock;
}

std::vector<std::pair<std::uint64_t, scanner*>>& opened_scanners() {
    static auto* list = new std::vector<std::pair<std::uint64_t, scanner*>>;
    return *list;
}

bool roller_warning_due(std::int32_t count, std::int32_t life) {
    // A life of 0 or less is unknown: the threshold it gives would flag every count.
    if (life <= 0) return false;
    return count >= life / 100 * 99;
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction.

scanner::scanner(std::uint32_t device_id)
    : device_id_(device_id), entry_table_(make_entry_table()) {
    {
        std::lock_guard<std::mutex> g(host_name_lock);
        if (host_name.empty()) host_name = executable_name();
    }
    if (!ui_lib().show_setting_ui) store_ = create_local_scheme_store();
    if (store_) {
        own_fallback_ = std::make_unique<dialogs::fallback_windows>(
            store_, &entry_table_,
            [this](gb::sane_config_schm* scheme) {
                apply_scheme(handle_, scheme, options_.getter(custom_gamma_position));
            },
            options_.option_set_flag());
        fallback_ = own_fallback_.get();
    }
    config_folder_ = access_config_folder();
    image_folder_ = access_image_folder();
    read_debug_settings();
    last_error_ = open();
}

scanner::~scanner() {
    alive_->store(false);
    while (ui_workers_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    close();
    // Our own windows end first (this waits for their threads): the settings window saves the
    // store as it goes, before the store is emptied below.
    fallback_ = nullptr;
    own_fallback_.reset();
    join(start_thread_);
    join(restart_thread_);
    join(scan_done_thread_);
    if (store_) {
        store_->clear_schemes();
        store_->release();
        store_ = nullptr;
    }
}

void scanner::join(std::thread& thread) {
    std::thread taken;
    {
        std::lock_guard<std::mutex> g(threads_lock_);
        taken = std::move(thread);
    }
    if (!taken.joinable()) return;
    if (taken.get_id() == std::this_thread::get_id()) {
        // The thread's own last step released the scanner: it ends by itself.
        QS_LOG(WarnLog, "A scanner thread ends the scanner itself; it is left to finish alone.");
        taken.detach();
        return;
    }
    taken.join();
}

void scanner::run_thread(std::thread& thread, void (scanner::*body)()) {
    {
        std::lock_guard<std::mutex> g(threads_lock_);
        try {
            thread = qarn::base::library_thread([this, body] {
                { std::lock_guard<std::mutex> started(threads_lock_); }
                (this->*body)();
            });
            return;
        } catch (const std::system_error& e) {
            QS_LOG(ErrorLog, "No thread for the scanner (%s): the work runs on the calling thread.",
                   e.what());
        }
    }
    (this->*body)();
}

int scanner::debug_int(const char* section, const char* key) const {
    LumoInt value = 0;
    LumoBase_GetProfileInt(debug_cfg().c_str(), section, key, 0, &value);
    return int(value);
}

void scanner::read_debug_settings() {
    limit_ = read_memory_limit(debug_cfg().c_str());
    log_dispatched_ = debug_int("twain-app", "log-msg") == 1;
    filtered_message_ = std::uint32_t(debug_int("twain-app", "ignore-msg"));
    filtered_wparam_ = std::uint32_t(debug_int("twain-app", "ignore-msg-wp"));
    if (!filtered_message_) {
        std::string host;
        {
            std::lock_guard<std::mutex> g(host_name_lock);
            host = host_name;
        }
        for (const char* name : timer_filtered_hosts) {
            if (same_text_ignoring_case(host, name)) {
                filtered_message_ = 0x113;
                filtered_wparam_ = 1;
            }
        }
    }
    if (filtered_message_)
        QS_LOG(InfoLog, "Ignore message(0x%x) when get images", filtered_message_);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing.

int scanner::open() {
    if (handle_) close();
    int enum_status = 0;
    std::vector<std::string> names = enumerate_matching_devices(device_id_, &enum_status);
    display_name_.clear();
    if (names.empty()) return status_device_not_found;
    std::string name = names.size() == 1 ? names.front() : choose_device(names);
    if (name.empty()) return status_user_canceled;

    const middleware_call mw;
    if (!mw) return SANE_STATUS_INVAL;
    std::uint64_t h = 0;
    int ret = mw->open_device(name.c_str(), &h);
    if (ret != 0) return ret;
    handle_ = h;
    {
        std::lock_guard<std::mutex> g(opened_scanners_lock());
        auto& list = opened_scanners();
        auto it =
            std::find_if(list.begin(), list.end(),
                         [h](const std::pair<std::uint64_t, scanner*>& e) { return e.first == h; });
        if (it != list.end())
            it->second = this;
        else
            list.emplace_back(h, this);
    }
    display_name_ = name;
    options_.init_option_ids(handle_, store_);
    apply_stored_scheme(handle_, display_name_, store_,
                        config_folder_ + scheme_file_prefix(display_name_) + ".cfg", &entry_table_,
                        options_.getter(custom_gamma_position));
    check_roller();
    return 0;
}

void scanner::check_roller() {
    const middleware_call mw;
    if (!mw) return;
    std::int32_t count = 0, life = 0;
    if (!mw->read_value(handle_, fixed_id_roller_count, &count, nullptr)) return;
    if (mw->control_option(handle_, fixed_id_roller_life, SANE_ACTION_GET_VALUE, &life, nullptr) !=
        SANE_STATUS_GOOD)
        return;
    if (!roller_warning_due(count, life)) return;
    QS_LOG(WarnLog, "Roller count %d has reached the roller life %d.", count, life);
    if (!ui_lib().show_messagebox_ui) return;
    message_parent_ = find_main_wnd();
    // The open answers at once: the warning is a box nobody waits for (the settings library's
    // own box would hold the open until somebody answered it).
    qarn::dialogkit::notice_box(static_cast<qarn::winmsg::window_handle>(message_parent_),
                                from_default(roller_warning_text), from_default("提示"),
                                qarn::dialogkit::box_icon::warning, from_default("确定"));
}

void scanner::close() {
    images_.clear();
    join(scan_done_thread_);
    set_event_callback(nullptr, nullptr);
    // The dialogs end with the scanner they report to.
    failure_on_show_ = false;
    ui_hide();
    {
        std::lock_guard<std::mutex> g(opened_scanners_lock());
        auto& list = opened_scanners();
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [this](const std::pair<std::uint64_t, scanner*>& e) {
                                      return e.second == this;
                                  }),
                   list.end());
    }
    // An end of scan that arrived before the object left the list may have started another.
    images_.clear();
    join(scan_done_thread_);
    // A start still inside the driver (it waits for the device's first wake-up) ends before the
    // device it runs on is closed under it.
    join(start_thread_);
    join(restart_thread_);
    if (handle_) {
        if (const middleware_call mw; mw) mw->close_device(handle_);
        handle_ = 0;
        options_.reset();
    }
}

}  // namespace qarn::sane
