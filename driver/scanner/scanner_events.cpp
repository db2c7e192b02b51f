// Events of the scanner, the end-of-scan texts, the production date of a serial number, the
// help manual, and the two calibration services: dynamic correction and distortion measurement.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "QarnYuYanBao.h"
#include "api/status/status_codes.h"
#include "api/util/config_files.h"
#include "api/util/driver_log.h"
#include "api/util/driver_utils.h"
#include "api/util/text_services.h"
#include "qarn_products/product_ids.h"
#include "scanner/lumo_scanner.h"
#include "scanner/scanner_texts.h"

namespace qarn {

// Events leave through event_callback_, which gets pointers to locals of the notifying method, so
// their data holds only during the call. Texts are looked up by id first, with the built-in
// wording converted when the lookup comes back empty. Dynamic correction runs in a fixed order:
// prepare the device's folder, let the image pipeline fill it, upload the results, then fetch the
// correction data back. The flags that request a correction or the original image are members
// shared with the rest of the scanner, so the paths through that service reset them as well as
// returning a status.
std::string scanner_text(uint32_t string_id, const char* built_in) {
    std::string text = load_string_by_id(string_id);
    return text.empty() ? from_default_language(built_in) : text;
}

// scanner_option_host::device_model_text compares a model answer with this text, so a family
// without an answer is recognised only if it returns exactly this string.
std::string not_supported_text() { return from_default_language("设备不支持"); }

namespace {

// The folder word of the model under the correction folder.
const char* correction_folder_word(uint32_t model) {
    // Two product ids share "T91"; their devices are still kept apart by the serial number folder
    // below this one. An id that is not listed lands in "veyra".
    switch (model) {
        case PID_T74_A:
            return "T72";
        case PID_T74_B:
        case PID_T86_D:
            return "T91";
        case PID_T81_A:
            return "T81";
        case PID_T86_C:
            return "T51";
        default:
            return "veyra";
    }
}

// Creates the folder with every missing parent; a file-system error is raised by name.
void create_directories(const std::string& path) {
    std::string part;
    // The loop runs one step past the last character so that a path without a closing slash gets
    // its last folder too. For "/a/b" the empty part before the first slash is skipped, then "/a"
    // and "/a/b" are handled in turn, parents first because mkdir makes a single level.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!part.empty()) {
                struct stat st;
                if (::stat(part.c_str(), &st) == 0) {
                    // A plain file in the place of a folder stops the work here, before anything
                    // is created below it.
                    if (!S_ISDIR(st.st_mode)) throw std::runtime_error("exists");
                } else if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
                    throw std::runtime_error("create_directories");
                }
            }
        }
        if (i < path.size()) part += path[i];
    }
}

}  // namespace

void lumo_scanner::notify_scan_finished(uint32_t status) {
    const char* text = qarn::end_of_scan_text(int(status), user_cancelled_);
    // A status without a text gives a null pointer, which must become an empty string before the
    // conversion to std::string.
    std::string utf8 = from_default_language(text ? text : "");
    uint32_t value = status;
    event_callback_(this, SCANNER_EVENT_SCAN_FINISHED, &utf8[0], &value, nullptr);
}

// The value travels as the address of this method's own copy, so whatever a callback writes there
// is lost; only its return value gets back to the caller.
int lumo_scanner::notify_ui(void* data, int event, uint32_t value) {
    return event_callback_(this, event, data, &value, nullptr);
}

std::string lumo_scanner::serial_to_production_date() {
    // The number is fetched once and kept in the member, which the correction folder path also
    // uses.
    if (serial_number_.empty()) serial_number_ = get_serial_number();
    const std::string& sn = serial_number_;
    // This length check must come first: it is what makes reading positions 6 to 8 below valid.
    if (sn.size() < 14) {
        driver_log(log_level::warning, "%s, Invalid serial number (too short).", sn.c_str());
        return std::string();
    }
    if (sn[6] < 'A' || sn[6] > 'Z') {
        driver_log(log_level::warning, "%s, Invalid year code.", sn.c_str());
        return std::string();
    }
    // 'A' stands for 2016 and each letter adds a year, up to 'Z' for 2041; 'H' gives 2023.
    const int year = 2016 + (sn[6] - 'A');
    if (sn[7] < '0' || sn[7] > '9' || sn[8] < '0' || sn[8] > '9') {
        driver_log(log_level::warning, "%s, Invalid week format (must be digits).", sn.c_str());
        return std::string();
    }
    const int week = (sn[7] - '0') * 10 + (sn[8] - '0');
    if (week < 1 || week > 53) {
        driver_log(log_level::warning, "%s, Invalid week number (must be 01-53).", sn.c_str());
        return std::string();
    }
    std::tm jan1{};
    jan1.tm_year = year - 1900;
    jan1.tm_mday = 1;
    // Noon keeps the date stable: a daylight saving shift of an hour cannot move it to a
    // neighbouring day. The -1 below lets mktime find out whether such time applies.
    jan1.tm_hour = 12;
    jan1.tm_isdst = -1;
    // The call is needed for its side effect as well, since mktime fills in tm_wday, which the
    // next step reads.
    if (std::mktime(&jan1) == -1) {
        driver_log(log_level::warning, "%s, Date calculation error.", sn.c_str());
        return std::string();
    }
    const int d = jan1.tm_wday == 0 ? 7 : jan1.tm_wday;  // Monday 1 ... Sunday 7
    // Week 1 starts on the first Monday of the year (1 January when that is a Monday); every
    // later week starts seven days after the one before. Counting the later weeks from the
    // Monday on or before 1 January instead would give weeks 1 and 2 one date whenever the
    // year does not begin on a Monday.
    const int first_monday = d == 1 ? 1 : 9 - d;
    // The day may run past 31 January; mktime carries it into the right month. For 2023, 1 January
    // is a Sunday, so the first Monday is the 2nd: week 5 gives day 30 and "20230130", week 6
    // gives day 37 and "20230206".
    const int day = first_monday + 7 * (week - 1);
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mday = day;
    date.tm_hour = 12;
    date.tm_isdst = -1;
    if (std::mktime(&date) == -1) {
        driver_log(log_level::warning, "%s, Date calculation error.", sn.c_str());
        return std::string();
    }
    char text[40];
    std::snprintf(text, sizeof text, "%04d%02d%02d", date.tm_year + 1900, date.tm_mon + 1,
                  date.tm_mday);
    return text;
}

std::string lumo_scanner::help_manual_path() {
    const char* suffix = ".pdf";
    // The cases are code page numbers: 20127 is US-ASCII, 950 Traditional Chinese and 1258
    // Vietnamese. Others keep the name without a language suffix.
    switch (lang_get_cur_code_page()) {
        case 20127:
            suffix = "_EN.pdf";
            break;
        case 950:
            suffix = "_TRADCN.pdf";
            break;
        case 1258:
            suffix = "_VN.pdf";
            break;
    }
    return driver_folder() + "ScanSettingsHelp" + suffix;
}

uint32_t lumo_scanner::run_dynamic_correction() {
    // The path is built once and then reused, for example ".../config/T81/<serial number>/" for
    // PID_T81_A.
    if (correction_folder_.empty())
        correction_folder_ = local_data_folder() + "/config/" +
                             correction_folder_word(model_code_) + "/" + serial_number_ + "/";
    create_directories(correction_folder_);

    std::vector<std::string> files, archives;
    if (pipeline_calls_->dynamic_correct_a(pipeline_, correction_folder_, files, archives) != 0) {
        driver_log(log_level::error, "image_process, dynamic corrct image failed.");
        dynamic_correction_requested_ = false;
        original_image_ = 0;
        return SCANNER_ERR_IMAGE_CORRECTION_FAIL;
    }
    uint32_t result = 0;
    const bool t86 = is_t86_model(model_code_);
    // T86 models are sent the archives, the others the single files. Both operands are vectors of
    // the same type, so the reference binds to one of them without a copy.
    const std::vector<std::string>& uploads = t86 ? archives : files;
    if (uploads.empty()) {
        if (t86) {
            driver_log(log_level::error, "image_process dyanmic coorect, access zip file failed.");
            original_image_ = 0;
            return SCANNER_ERR_IMAGE_CORRECTION_FAIL;
        }
        return 283;
    }
    // A failed upload does not end the loop. If the second of three files fails, the third is
    // still sent, but result keeps the error and the fetch below is skipped.
    for (const std::string& f : uploads) {
        const uint32_t ret = upload_file(f.c_str(), nullptr);
        if (ret != 0) {
            driver_log(log_level::error,
                       "image_process, when dynamic correct, upload file failed, ret is %s",
                       lumo_scanner_err_description(int(ret)));
            dynamic_correction_requested_ = false;
            original_image_ = 0;
            result = SCANNER_ERR_IMAGE_CORRECTION_FAIL;
        }
    }
    dynamic_correction_requested_ = false;
    on_original_image_changed(false);
    original_image_ = 0;
    if (result == 0) {
        if (get_dynamic_correction_data() != 0) {
            driver_log(log_level::warning,
                       "Get dynamic correction data failed, use static correction data.");
            // Static data is the fallback. The uploads have succeeded by now, so a failure here is
            // only logged and the method still returns 0.
            if (get_static_correction_data() != 0)
                driver_log(log_level::error, "Get static correction data failed.");
        } else {
            driver_log(log_level::info, "Get dynamic correction data successfully.");
        }
    }
    return result;
}

// The old result is dropped in both cases. When arming, the flag and the zeroed result buffer are
// set up before the one-paper test starts; when disarming, no scan is started.
uint32_t lumo_scanner::start_distortion_test(bool arm) {
    distortion_result_.clear();
    distortion_test_ = arm ? 1 : 0;
    if (!arm) return 0;
    // Width, height and value (f64 each) and the shaking and distortion flags.
    distortion_result_.assign(64, 0);
    return start_one_paper_test();
}

}  // namespace qarn
