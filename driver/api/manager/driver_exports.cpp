// The driver's exported functions: thin entries that reach the scanner manager or the opened
// scanner, initialisation with the language choice, the named control actions the driver
// answers without a scanner ("save-img", "img-alg"), and the local time texts.
#include <strings.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <exception>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "QarnBase.h"
#include "QarnCommonLog.h"
#include "QarnScannerQd.h"
#include "QarnYuYanBao.h"
#include "api/manager/lumo_scanner_mgr.h"
#include "api/util/config_files.h"
#include "api/util/debug_settings.h"
#include "api/util/driver_log.h"
#include "api/util/driver_utils.h"
#include "api/util/image_codecs.h"
#include "api/util/option_texts.h"
#include "api/util/text_services.h"
#include "imgproc/decode/png_decoder.h"
#include "scanner/lumo_scanner.h"

namespace qarn {

namespace {

// Used for the log, for set_driver_version and for the packed number of lumo_scanner_get_version,
// which gives each part 16 bits.
constexpr uint16_t k_version[4] = {4, 61, 20100, 26140};

// Guards the two strings below, which lumo_scanner_set_sane_info writes and
// lumo_scanner_initialize copies for its log line.
std::mutex g_sane_info_mutex;
std::string g_sane_name, g_sane_version;
// Null until set_image_integrity_test supplies a test; until then "img-alg" answers that it is not
// supported.
std::atomic<image_integrity_test> g_integrity_test{nullptr};

// The driver's log handle and its connection to the language library, made by the first export
// and kept until the library is unloaded.
class driver_services {
public:
    driver_services() {
        log_ = EnableLog(nullptr, "TervanaScan", "driver");
        // The sink captures this copy of the handle and not the object. Without a handle no sink
        // is set here.
        LumoLogHandle log = log_;
        if (log)
            set_driver_log_sink([log](log_level level, const std::string& line) {
                // Each line goes through "%s", so a percent sign in a message is not taken for a
                // format.
                switch (level) {
                    case log_level::debug:
                        DebugLog(log, "%s", line.c_str());
                        break;
                    case log_level::info:
                        InfoLog(log, "%s", line.c_str());
                        break;
                    case log_level::warning:
                        WarnLog(log, "%s", line.c_str());
                        break;
                    case log_level::error:
                        ErrorLog(log, "%s", line.c_str());
                        break;
                    case log_level::critical:
                        CriticalLog(log, "%s", line.c_str());
                        break;
                }
            });
        // A text the language library cannot give becomes an empty string. The result is a
        // std::string, so callers hold a copy of their own.
        set_language_text_source([](uint32_t id) {
            int err = 0;
            const char* text = lang_load_string(id, &err, false);
            return std::string(text && err == 0 ? text : "");
        });
        // A text without a translation comes back as it was.
        set_default_text_translator([](const std::string& text) {
            const char* translated = ::from_default_language(text.c_str(), nullptr);
            return std::string(translated ? translated : text.c_str());
        });
    }
    ~driver_services() {
        if (log_) {
            set_driver_log_sink(nullptr);
            DisableLog(log_);
        }
    }

private:
    LumoLogHandle log_ = nullptr;
};

// Never destroyed: the driver logs through it while the unload work of the layer above closes the
// scanners, which at exit comes after the objects made later than that layer's are gone.
void attach_services() {
    // Placement new into static storage registers no destructor to run at exit. call_once makes
    // other threads that enter at the same time wait until the log and text hooks are set.
    alignas(driver_services) static unsigned char storage[sizeof(driver_services)];
    static std::once_flag once;
    std::call_once(once, [] { new (storage) driver_services; });
}

// The way to the manager for most exports: the services are attached first, so whatever the
// manager logs has its sink.
lumo_scanner_mgr* manager() {
    attach_services();
    return lumo_scanner_mgr::instance();
}

void on_language_changed_callback(LumoUInt, void*) {
    // The option texts are already reloaded when the manager hears of the change. With no manager
    // at that moment, only the texts are reloaded.
    reload_option_value_texts();
    if (lumo_scanner_mgr* m = lumo_scanner_mgr::existing()) m->on_language_changed();
}

// The [language] code-page setting names the process's ANSI code page too: the one setting of
// the base library that conversions to and from the ANSI code page follow. The other ways a
// language is chosen (host, init record, default) leave it as it is.
void apply_ansi_code_page(int code_page) {
    const LumoUInt rc = LumoBase_SetAnsiCodePage(LumoUInt(code_page));
    if (rc != LUMO_OK)
        driver_log(log_level::warning,
                   "The ANSI code page %d cannot be set (%u); it stays as it was.", code_page,
                   unsigned(rc));
}

// The first source that gives a code page wins: the code-page setting, the program name qtsane,
// the init record, the "language" setting for this program, and last 20127, which is English. For
// example, without a code-page setting, a program named "QtSane" gets 20127 even if its init
// record asks for 936, because the name is compared without regard to case and comes first.
void choose_language(const std::string& executable, const scanner_init_record* init) {
    std::string code;
    if (std::optional<int> cp = cfg_language_code_page()) {
        code = std::to_string(*cp);
        apply_ansi_code_page(*cp);
    }
    if (code.empty() && strcasecmp(executable.c_str(), "qtsane") == 0) {
        code = "20127";
        driver_log(log_level::info,
                   "Change the default language to English while qtsane does not support "
                   "Chinese! language set to english.");
    } else if (code.empty() && init && init->code_page != 0) {
        // A zero code page in the record means no wish, and the choice falls through to the
        // settings.
        code = std::to_string(init->code_page);
        driver_log(log_level::info, "Change language through UI sane callback param, code is %s",
                   code.c_str());
    } else if (code.empty()) {
        // The host code page is asked for only when the setting has a text; otherwise the code
        // stays empty and the default below applies.
        if (!read_debug_cfg("language", executable).empty())
            code = std::to_string(cfg_language_host_code_page(executable));
        if (code.empty()) {
            code = "20127";
            driver_log(log_level::info, "Change language through App config file, code is %s",
                       code.c_str());
        }
    }
    if (!code.empty()) {
        // A language without a pack shows English, never the built-in Chinese.
        if (lang_set_code_page(LumoUInt(decimal_prefix(code))) == LANG_ERR_NO_PACK)
            lang_set_code_page(20127);
        driver_log(log_level::info,
                   "Found the language specified by user: %s, code-page after set = %d",
                   code.c_str(), int(lang_get_cur_code_page()));
    }
}

// "save-img": the image record's rows, packed, written to a file of the format its extension
// names.
int save_image(void* data) {
    // The request comes through an untyped pointer, so the caller must pass a
    // scanner_save_image_request. Its path, image and pixel pointer must be set and both
    // dimensions nonzero.
    if (!data) return SCANNER_ERR_INVALID_PARAMETER;
    const auto* request = static_cast<const scanner_save_image_request*>(data);
    const scanner_image_record* image = request->image;
    if (!image || !request->path || !image->data || image->lines == 0 ||
        image->pixels_per_line == 0)
        return SCANNER_ERR_INVALID_PARAMETER;
    // Format 1 is three bytes a pixel; every other format is taken as one byte a pixel.
    const int channels = image->format == 1 ? 3 : 1;
    // Counted in 64 bits. Within the INT32_MAX limits checked next, the product stays below 3 *
    // 2^62 and cannot wrap, and larger dimensions are refused by those limits. An image of 100
    // lines of 200 colour pixels needs 60000 bytes, and the record must hold at least that many.
    const uint64_t needed = uint64_t(image->lines) * image->pixels_per_line * uint64_t(channels);
    if (needed > image->bytes || image->lines > INT32_MAX || image->pixels_per_line > INT32_MAX)
        return SCANNER_ERR_INVALID_PARAMETER;
    try {
        // The Mat is a view of the record's memory, not a copy, with rows that follow each other
        // without padding. The limits above make the two int conversions exact.
        cv::Mat mat(int(image->lines), int(image->pixels_per_line), CV_8UC(channels), image->data);
        if (channels == 3) {
            // OpenCV takes colour pixels as B, G, R, so the first and third byte of each pixel
            // change places. This happens in the record's own buffer, which the Mat shows. needed
            // is a multiple of 3 here, so i + 2 stays inside it.
            uint8_t* p = image->data;
            for (uint64_t i = 0; i < needed; i += 3) std::swap(p[i], p[i + 2]);
        }
        return write_image(request->path, mat) ? 0 : SCANNER_ERR_DATA_DAMAGED;
    } catch (const std::exception& e) {
        // Caught here so that an exception from the image library does not leave through the
        // exported function.
        driver_log(log_level::error, "save image to '%s' failed: %s", request->path, e.what());
        return SCANNER_ERR_DATA_DAMAGED;
    }
}

// The image file in B, G, R; empty when it cannot be read (the reason in the log). PNG files go
// through the driver's PNG decoder, whose messages go to the log; the others through OpenCV's.
cv::Mat read_image_file(const char* path) {
    // A file that cannot be opened and a file without bytes both leave the vector empty and end in
    // the same log line and empty image.
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) bytes.clear();
    if (bytes.empty()) {
        driver_log(log_level::error, "image algorithm: '%s' cannot be read.", path);
        return cv::Mat();
    }
    // Chosen by the file's first bytes, not by its name, so a PNG with another extension still
    // gets the PNG decoder.
    if (looks_like_png(bytes.data(), bytes.size()))
        return decode_png(bytes.data(), bytes.size(), true);
    return decode_image(bytes, cv::IMREAD_COLOR);
}

// "img-alg" "integrity": the integrity test on the left half of the image, then on the right.
int run_image_algorithm(void* data) {
    if (!data) return SCANNER_ERR_INVALID_PARAMETER;
    const auto* request = static_cast<const scanner_image_algorithm_request*>(data);
    if (!request->path || !request->algorithm) return SCANNER_ERR_INVALID_PARAMETER;
    if (std::strcmp(request->algorithm, "integrity") != 0) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    // Loaded once into a local, so a change of the test by another thread cannot put a null
    // between the check and the calls.
    const image_integrity_test test = g_integrity_test.load();
    if (!test) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    try {
        const cv::Mat image = read_image_file(request->path);
        // Also catches the empty image of a file that could not be read. Two columns are the least
        // that give both halves a pixel.
        if (image.cols < 2 || image.rows < 1) return SCANNER_ERR_DATA_DAMAGED;
        // An odd width gives the extra column to the right half: 5 columns become 2 and 3. Both
        // halves are views of the one decoded image.
        const int half = image.cols / 2;
        // One half that passes is enough, and the right half is tested only when the left one
        // fails.
        if (test(image(cv::Rect(0, 0, half, image.rows)), 200)) return 0;
        if (test(image(cv::Rect(half, 0, image.cols - half, image.rows)), 200)) return 0;
        return SCANNER_ERR_DATA_DAMAGED;
    } catch (const std::exception& e) {
        driver_log(log_level::error, "image algorithm on '%s' failed: %s", request->path, e.what());
        return SCANNER_ERR_DATA_DAMAGED;
    }
}

// Local time with the time-zone correction some run-time libraries need.
void current_local_time(std::tm& out) {
    static bool adjust = false;
    static long remembered = 0;
    static std::once_flag once;
    // The setting and the offset are taken once, at the first call. tzset must come before
    // timezone is read, because it is what fills that variable. Later calls only read the two
    // statics, and call_once makes the values visible to every thread.
    std::call_once(once, [] {
        adjust = cfg_time_adjust();
        tzset();
        remembered = timezone;
    });
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &out);
    if (adjust) {
        tzset();
        const long offset = timezone;
        if (offset != remembered && offset != -remembered) {
            now += remembered;
            localtime_r(&now, &out);
        }
    }
}

void fill_calendar(const std::tm& t, scanner_calendar_time* record) {
    // The fields are copied as std::tm counts them, unlike the texts: January is 0 and the year
    // counts from 1900, so 2024 is 124.
    if (!record) return;
    *record = {t.tm_sec,  t.tm_min,  t.tm_hour, t.tm_mday, t.tm_mon,
               t.tm_year, t.tm_wday, t.tm_yday, t.tm_isdst};
}

}  // namespace

// Returns the test that was set before, so a caller can put it back later.
image_integrity_test set_image_integrity_test(image_integrity_test test) {
    return g_integrity_test.exchange(test);
}

int lumo_scanner_mgr::control_option(scanner_handle handle, const char* name, int action,
                                     void* data, unsigned* flags, unsigned param) {
    // The two named actions come before the handle is looked up, so they work with a null handle.
    // "img-alg" does not look at action, while "save-img" accepts only 1.
    if (!name) return SCANNER_ERR_INVALID_PARAMETER;
    if (std::strcmp(name, "save-img") == 0)
        return action == 1 ? save_image(data) : SCANNER_ERR_DEVICE_NOT_SUPPORT;
    if (std::strcmp(name, "img-alg") == 0) return run_image_algorithm(data);
    lumo_scanner* scanner = scanner_of(handle);
    if (!scanner) return SCANNER_ERR_INVALID_PARAMETER;
    // The scanner's function takes a pointer as its last argument, so the number travels as the
    // pointer's value and must not be dereferenced.
    const int ret =
        int(scanner->control_option(name, action, data, reinterpret_cast<void*>(uintptr_t(param))));
    // Results that only tell the caller to reload something count as success: they become 0 with a
    // flag, 4 for the image parameters and 2 for the options. For all other results flags is left
    // as it was, so the caller should set it beforehand.
    if (ret == SCANNER_ERR_RELOAD_IMAGE_PARAM) {
        if (flags) *flags = 4;
        return 0;
    }
    if (ret == SCANNER_ERR_CONFIGURATION_CHANGED || ret == SCANNER_ERR_RELOAD_OPT_PARAM) {
        if (flags) *flags = 2;
        return 0;
    }
    return ret;
}

}  // namespace qarn

// ---------------------------------------------------------------------------------------------
// Exports

using namespace qarn;

QARN_SCANNER_API int lumo_scanner_initialize(scanner_event_callback callback,
                                             const scanner_init_record* init) {
    // Comes first, so the log lines below have a sink.
    attach_services();
    std::string folder, executable;
    module_folder(folder, &executable);
    // The host is asked with a null handle before the manager is made, because the manager takes
    // the answer. Only the reply 1 means a service; no callback means none.
    const bool service =
        callback && callback(nullptr, LUMO_EVENT_SERVICE_QUERY, nullptr, nullptr, nullptr) == 1;
    std::string name, version;
    {
        // The names are copied out so that the lock is not held while the lines are logged. They
        // are empty unless lumo_scanner_set_sane_info was called before.
        std::lock_guard<std::mutex> lock(g_sane_info_mutex);
        name = g_sane_name;
        version = g_sane_version;
    }
    driver_log(log_level::info, "Module device: [%u.%u.%u.%u] - %s", k_version[0], k_version[1],
               k_version[2], k_version[3],
               module_path_of(reinterpret_cast<const void*>(&lumo_scanner_initialize)).c_str());
    driver_log(log_level::info, "Module  sane : [%s] - %s", version.c_str(), name.c_str());
    driver_log(log_level::info, "Module  exe  : %s/%s", folder.c_str(), executable.c_str());
    set_driver_version(k_version[0], k_version[1], k_version[2], k_version[3]);
    init_process_settings(folder, executable);
    lumo_scanner_mgr::instance(callback, service);
    // Registered after the manager is made and before the language is chosen, so a change reported
    // during that choice finds the manager.
    register_language_changed_notify(&on_language_changed_callback, true, nullptr);
    choose_language(executable, init);
    // Loads the option texts for the chosen language, whether or not the choice was reported as a
    // change.
    reload_option_value_texts();
    return 0;
}

QARN_SCANNER_API void lumo_scanner_uninitialize(void) {
    // The notification is removed first, so that a language change does not call into a manager
    // that is being destroyed.
    register_language_changed_notify(&on_language_changed_callback, false, nullptr);
    lumo_scanner_mgr::destroy_instance();
}

QARN_SCANNER_API uint64_t lumo_scanner_get_version(void) {
    // Version 4.61.20100.26140 gives 0x0004003D4E84661C: four hexadecimal digits a part, so two
    // versions compare as plain numbers.
    return (uint64_t(k_version[0]) << 48) | (uint64_t(k_version[1]) << 32) |
           (uint64_t(k_version[2]) << 16) | k_version[3];
}

QARN_SCANNER_API void lumo_scanner_set_sane_info(const char* name, const char* version) {
    std::lock_guard<std::mutex> lock(g_sane_info_mutex);
    // A null becomes an empty text, since a std::string cannot be assigned from a null pointer.
    g_sane_name = name ? name : "";
    g_sane_version = version ? version : "";
}

QARN_SCANNER_API int lumo_scanner_enum(scanner_enum_record* records, unsigned int* count, bool) {
    return manager()->lumo_scanner_enum(records, count);
}

QARN_SCANNER_API int lumo_scanner_open(scanner_handle* handle, const char* name, bool, void*, void*,
                                       void*, void*) {
    if (handle) *handle = nullptr;
    // Used only for the log lines: a std::string cannot be built from null, while the manager gets
    // the name as it came.
    const std::string shown = name ? name : "";
    try {
        return manager()->open(handle, name);
    } catch (const std::exception& e) {
        driver_log(log_level::critical, "Exception occurs when open '%s': '%s' - %s.",
                   shown.c_str(), "open", e.what());
    } catch (...) {
        driver_log(log_level::critical, "Exception occurs when open '%s'!", shown.c_str());
    }
    // Opening may have failed after the handle was written, so it is cleared again and the caller
    // never sees one from a failed call that threw.
    if (handle) *handle = nullptr;
    return SCANNER_ERR_DATA_DAMAGED;
}

QARN_SCANNER_API int lumo_scanner_close(scanner_handle handle, bool force) {
    // Refused before manager() is reached, so a null handle neither attaches the services nor
    // touches the manager.
    if (!handle) return SCANNER_ERR_INVALID_PARAMETER;
    return manager()->close(handle, force);
}

QARN_SCANNER_API int lumo_scanner_get_parameter(scanner_handle handle, const char* name, void* data,
                                                unsigned int* length, unsigned int* option_index) {
    return manager()->get_parameter(handle, name, data, length, option_index);
}

QARN_SCANNER_API int lumo_scanner_set_parameter(scanner_handle handle, const char* name, void* data,
                                                unsigned int* length) {
    return manager()->set_parameter(handle, name, data, length);
}

QARN_SCANNER_API int lumo_scanner_start(scanner_handle handle, void*, int sheets) {
    if (!handle) return SCANNER_ERR_INVALID_PARAMETER;
    return manager()->start(handle, sheets);
}

QARN_SCANNER_API int lumo_scanner_stop(scanner_handle handle) {
    if (!handle) return SCANNER_ERR_INVALID_PARAMETER;
    return manager()->stop(handle);
}

QARN_SCANNER_API int lumo_scanner_ask_stop(scanner_handle handle) {
    // A static function of the manager class: unlike its neighbours, this entry neither attaches
    // the services nor asks for the instance.
    return lumo_scanner_mgr::ask_stop(handle);
}

QARN_SCANNER_API int lumo_scanner_get_img_info(scanner_handle handle, void* record,
                                               unsigned int size) {
    if (!handle) return SCANNER_ERR_INVALID_PARAMETER;
    return manager()->get_img_info(handle, record, size);
}

QARN_SCANNER_API int lumo_scanner_read_img_data(scanner_handle handle, void* buffer,
                                                unsigned int* length) {
    if (!handle) return SCANNER_ERR_INVALID_PARAMETER;
    return manager()->read_image_data(handle, buffer, length);
}

QARN_SCANNER_API int lumo_scanner_get_status(scanner_handle handle, int) {
    if (!handle) return SCANNER_ERR_INVALID_PARAMETER;
    return manager()->get_status(handle);
}

QARN_SCANNER_API int lumo_scanner_reset(scanner_handle handle) {
    if (!handle) return SCANNER_ERR_INVALID_PARAMETER;
    return manager()->reset(handle);
}

QARN_SCANNER_API int lumo_scanner_control(scanner_handle handle, unsigned int code, void* data,
                                          unsigned int* length) {
    return manager()->control(handle, code, data, length);
}

QARN_SCANNER_API int lumo_control_option(scanner_handle handle, const char* name, int action,
                                         void* data, unsigned int* flags, unsigned int param) {
    return manager()->control_option(handle, name, action, data, flags, param);
}

QARN_SCANNER_API void lumo_get_current_time(char* text, scanner_calendar_time* record) {
    // Either argument may be null, and the other is still filled.
    if (!text && !record) return;
    std::tm t{};
    current_local_time(t);
    fill_calendar(t, record);
    // The caller's 20 characters hold "YYYY-MM-DD hh:mm:ss": each field is kept to its width.
    if (text)
        std::snprintf(text, 20, "%04u-%02u-%02u %02u:%02u:%02u",
                      unsigned(t.tm_year + 1900) % 10000u, unsigned(t.tm_mon + 1) % 100u,
                      unsigned(t.tm_mday) % 100u, unsigned(t.tm_hour) % 100u,
                      unsigned(t.tm_min) % 100u, unsigned(t.tm_sec) % 100u);
}

QARN_SCANNER_API void lumo_get_current_time_w(wchar_t* text, scanner_calendar_time* record) {
    if (!text && !record) return;
    std::tm t{};
    current_local_time(t);
    fill_calendar(t, record);
    // The buffer must have room for 40 wide characters. A year of four digits uses 19 and the
    // terminating zero; the fields are not cut to their width here as they are in the narrow text.
    if (text)
        std::swprintf(text, 40, L"%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                      t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}
