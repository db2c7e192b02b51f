// The scanner's io-control dispatcher: device information, counters, calibration commands,
// image format services and a few settings by code 0x0C0DE1xx, one handler per code in the
// table at the end. Every code that writes into the caller's buffer checks the caller's length
// first (258 with the size needed) and answers a missing buffer with 256.
#include "scanner/io_control.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "api/util/caller_text.h"
#include "api/util/debug_settings.h"
#include "api/util/driver_utils.h"
#include "api/util/option_texts.h"
#include "qarn_products/product_ids.h"
#include "scanner/lumo_scanner.h"
#include "scanner/options/option_settings.h"
#include "scanner/options/option_values.h"
#include "scanner/options/scanner_options.h"
#include "scanner/scanner_texts.h"

namespace qarn {

namespace {

// One conversion function for the whole process, shared by all scanner objects. Being atomic, it
// can be replaced while another thread reads it; null means no conversion is available.
std::atomic<image_conversion_fn> g_conversion{nullptr};

// The gamma table has this fixed size in both directions, so read_gamma and write_gamma must keep
// using the same constant.
constexpr uint32_t k_gamma_bytes = 1312;
// Default limit for texts from the caller, and the room device_log assumes in the caller's buffer,
// terminator included.
constexpr uint32_t k_path_bytes = 260;

// One io-control call as the caller made it.
struct io_call {
    // A plain view of the caller's arguments that owns nothing. Both pointers may be null, and
    // length can be input and output at once, so each handler checks what it needs.
    unsigned code;
    void* data;
    unsigned* length;

    // The first byte, or the first i32, of the caller's data; false without data.
    bool byte(uint8_t& out) const {
        // Neither reader looks at the length, so a caller who passes data must supply one readable
        // byte here and four for i32.
        if (!data) return false;
        out = *static_cast<const uint8_t*>(data);
        return true;
    }
    bool i32(int32_t& out) const {
        if (!data) return false;
        // Copied bytewise because the caller's buffer need not be aligned for an int32_t.
        std::memcpy(&out, data, sizeof out);
        return true;
    }
};

// An output of `size` bytes: the caller's length must be given and hold it, and the buffer too.
uint32_t check_out(const void* data, unsigned* length, unsigned size) {
    // The length is judged before the buffer, which makes a size query possible: with *length 0
    // and no buffer, a four-byte value answers "insufficient memory" and sets *length to 4. A
    // missing buffer is reported only once the length is large enough.
    if (!length) return SCANNER_ERR_INVALID_PARAMETER;
    if (*length < size) {
        *length = size;
        return SCANNER_ERR_INSUFFICIENT_MEMORY;
    }
    return data ? 0 : SCANNER_ERR_INVALID_PARAMETER;
}

// Leaves a sufficient length unchanged: a caller offering 16 bytes gets four written and still
// sees 16.
uint32_t write_i32(int32_t value, void* data, unsigned* length) {
    const uint32_t ret = check_out(data, length, sizeof value);
    if (ret == 0) std::memcpy(data, &value, sizeof value);
    return ret;
}

// An i32 the family reads: the caller's room is checked first, the value written only when the
// family answered.
template <typename Read>
uint32_t read_i32(const io_call& c, Read read) {
    // Checking first means a call without room returns before `read` runs, so nothing is asked of
    // the device in vain.
    const uint32_t ret = check_out(c.data, c.length, sizeof(int32_t));
    if (ret != 0) return ret;
    int value = 0;
    const uint32_t r = read(value);
    // The room was checked above, so this write's own check passes and its result can be dropped.
    // On a failed read the caller's buffer keeps its old bytes.
    if (r == 0) write_i32(value, c.data, c.length);
    return r;
}

// A device size or code the family reads as text: its leading decimal number.
template <typename Read>
uint32_t read_decimal(const io_call& c, Read read) {
    const uint32_t ret = check_out(c.data, c.length, sizeof(int32_t));
    if (ret != 0) return ret;
    std::string text;
    const uint32_t r = read(text);
    // Converted only after a successful read, so a failure code is not accompanied by a number
    // parsed from an incomplete text.
    if (r == 0) write_i32(int32_t(decimal_prefix(text)), c.data, c.length);
    return r;
}

// A text the caller passes in, at most `limit` bytes up to its terminator (the length, when
// given, bounds it further).
std::string text_in(const void* data, const unsigned* length, size_t limit = k_path_bytes) {
    // Null data gives an empty text, so handlers that need a text must test the pointer
    // themselves.
    if (!data) return std::string();
    // A length of 0 counts as not given and leaves the limit alone. With length 5, the text
    // "abcdefgh" arrives as "abcde".
    if (length && *length > 0) limit = std::min<size_t>(limit, *length);
    const char* p = static_cast<const char*>(data);
    // strnlen stops at the limit, so a text without a terminator is cut there instead of being
    // read further.
    return std::string(p, strnlen(p, limit));
}

bool is_t81_model(uint32_t model) { return model == PID_T81_A || model == PID_T81_B; }

// The option's setting handler applied to a value.
uint32_t call_setting_handler(scanner_options& options, const char* name, void* data,
                              unsigned* length) {
    // Lets callers tell an option this scanner does not have from an error raised by its handler.
    if (!options.has_handler(name)) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    return options.setting_dispatch(option_ref(name), data, length);
}

// The code of the final image format by the extension set_final_image_format kept.
int32_t final_format_code(const std::string& ext) {
    // The comparison is exact, with dot and lower case: ".tiff" gives 0, while ".tif" falls
    // through to 2.
    static const struct {
        const char* ext;
        int32_t code;
    } formats[] = {{".jpg", 13}, {".png", 7}, {".gif", 100}, {".tiff", 0}};
    for (const auto& f : formats)
        if (ext == f.ext) return f.code;
    return 2;  // BMP, also for anything else
}

// Seconds of a sleep level (0 never, 1-7 the fixed times); -1 for another level.
int32_t sleep_level_seconds(int32_t level, uint32_t model) {
    // Indexed directly by the level, so level 3 is 1200 seconds. The leading 0 only keeps the
    // indexes aligned, since level 0 is answered before the table is read.
    static const int32_t seconds[] = {0, 300, 600, 1200, 1800, 3600, 7200, 14400};
    // "Never" has two forms: T81 and T86 models get the largest int32_t as seconds, the others get
    // -1, the same value as an unknown level.
    if (level == 0) return (is_t81_model(model) || is_t86_model(model)) ? 0x7FFFFFFF : -1;
    if (level >= 1 && level <= 7) return seconds[level];
    return -1;
}

}  // namespace

// The handlers reach the scanner's members; the scanner names this struct its friend.
struct io_control_handlers {
    using handler = uint32_t (*)(lumo_scanner& s, const io_call& c);
    // One row of the dispatch table. The handler is a plain function pointer, so static members
    // and lambdas without captures both fit, and the scanner has to be passed in as an argument.
    struct entry {
        unsigned code;
        handler run;
    };

    // Gives null for a code without a row; device_io_control turns that into "not supported".
    static const entry* find(unsigned code);

    // Options and settings.

    static uint32_t restore_defaults(lumo_scanner& s, const io_call& c) {
        scanner_options& options = *s.options_;
        if (!options.has_handler("restore")) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
        // The handler always gets a valid length pointer, even if the caller gave none; the result
        // is copied back only when there is somewhere to put it.
        unsigned n = c.length ? *c.length : 0;
        const uint32_t ret = options.setting_dispatch(option_ref("restore"), c.data, &n);
        if (c.length) *c.length = n;
        // Success is answered with "configuration changed", so the caller sees a non-zero code
        // although the defaults were restored.
        return ret == 0 ? uint32_t(SCANNER_ERR_CONFIGURATION_CHANGED) : ret;
    }

    // *length 0: the option count; n: the default of option n.
    static uint32_t option_count_or_default(lumo_scanner& s, const io_call& c) {
        if (!c.length) return SCANNER_ERR_INVALID_PARAMETER;
        const scanner_options& options = *s.options_;
        const std::vector<std::string>& names = options.option_names();
        if (*c.length == 0) {
            *c.length = unsigned(names.size());
            return 0;
        }
        // The length carries an option number counted from 1: 1 is names[0], and names.size() is
        // the last valid number. Since it cannot also carry the buffer size, the caller must
        // provide room for that option's default.
        const unsigned n = *c.length;
        if (n > names.size()) return SCANNER_ERR_OUT_OF_RANGE;
        // A missing buffer is reported here as damaged data, not as an invalid parameter like in
        // most other handlers.
        if (!c.data) return SCANNER_ERR_DATA_DAMAGED;
        return options.write_default(names[n - 1], c.data) ? 0 : SCANNER_ERR_DATA_DAMAGED;
    }

    // The colour mode, resolution and filter handlers of the option set; the caller's length
    // stays as it was.
    template <const char* Name>
    static uint32_t setting_by_handler(lumo_scanner& s, const io_call& c) {
        if (!c.data) return SCANNER_ERR_INVALID_PARAMETER;
        // The handler works on a copy of the length, so a size it writes there does not reach the
        // caller.
        const unsigned kept = c.length ? *c.length : 0;
        unsigned n = kept;
        const uint32_t r = call_setting_handler(*s.options_, Name, c.data, &n);
        if (c.length) *c.length = kept;
        return r;
    }

    // The handler's result is not passed on: the answer is 0 even when the scanner has no such
    // option. Only missing data is refused.
    static uint32_t rid_morr(lumo_scanner& s, const io_call& c) {
        uint8_t b = 0;
        if (!c.byte(b)) return SCANNER_ERR_INVALID_PARAMETER;
        bool on = b != 0;
        unsigned n = sizeof on;
        call_setting_handler(*s.options_, "is-rid-morr", &on, &n);
        return 0;
    }

    // Non-zero: the largest scan size; zero: the original's size.
    static uint32_t paper_max_or_original(lumo_scanner& s, const io_call& c) {
        uint8_t b = 0;
        if (!c.byte(b)) return SCANNER_ERR_INVALID_PARAMETER;
        // The handler takes a writable buffer with its length, so the text is copied into a local
        // array, and n tells the size of that array rather than of the text.
        char text[64];
        const std::string paper = b ? "最大扫描尺寸" : "匹配原始尺寸";
        std::snprintf(text, sizeof text, "%s", paper.c_str());
        unsigned n = sizeof text;
        call_setting_handler(*s.options_, "paper", text, &n);
        return 0;
    }

    // Stored in the scanner and, while a live option set exists, there as well. Changing only one
    // would let the two copies drift apart; the handlers below follow the same pattern.
    static uint32_t scan_count_setting(lumo_scanner& s, const io_call& c) {
        int32_t v = 0;
        if (!c.i32(v)) return SCANNER_ERR_INVALID_PARAMETER;
        s.scan_count_ = v;
        if (option_settings* live = s.live_option_settings()) live->scan_count = v;
        return 0;
    }

    // Kept in three places: the settings word, quality_first_ and the live option bit.
    // fill_pipeline_settings reads quality_first_, so changing the word alone would not reach the
    // pipeline. Only the lowest bit counts: 1 and 3 switch it on, 2 switches it off.
    static uint32_t image_quality(lumo_scanner& s, const io_call& c) {
        uint8_t b = 0;
        if (!c.byte(b)) return SCANNER_ERR_INVALID_PARAMETER;
        s.image_prc_param_ =
            settings_word::set(s.image_prc_param_, settings_word::image_quality, b & 1);
        s.quality_first_ = b & 1;
        if (option_settings* live = s.live_option_settings())
            live->set_bit(settings_bits::image_quality, (b & 1) != 0);
        return 0;
    }

    // A switch of the settings word and of the option set's copy.
    template <const settings_word::field& Word, unsigned Bit>
    static uint32_t settings_switch(lumo_scanner& s, const io_call& c) {
        // Word and Bit must name the same setting, because nothing checks that they match; the
        // table rows pair them. Any non-zero byte switches on, and fill_image_process_params sees
        // the new word the next time it fills a record.
        uint8_t b = 0;
        if (!c.byte(b)) return SCANNER_ERR_INVALID_PARAMETER;
        s.image_prc_param_ = settings_word::set(s.image_prc_param_, Word, b != 0);
        if (option_settings* live = s.live_option_settings()) live->set_bit(Bit, b != 0);
        return 0;
    }

    // Reports on when the general switch or any of the four sides is set, taken from the live
    // option set if there is one and from the scanner otherwise. set_rid_hole changes only the
    // general switch, so with a side still enabled this keeps answering 1 after switching off.
    static uint32_t rid_hole_state(lumo_scanner& s, const io_call& c) {
        const option_settings* live = s.live_option_settings();
        const bool on = live ? live->bit(settings_bits::rid_hole) || live->rid_hole_l ||
                                   live->rid_hole_r || live->rid_hole_t || live->rid_hole_b
                             : settings_word::get(s.image_prc_param_, settings_word::rid_hole) ||
                                   s.rid_hole_l_ || s.rid_hole_r_ || s.rid_hole_t_ || s.rid_hole_b_;
        return write_i32(on ? 1 : 0, c.data, c.length);
    }

    // 1 switches the hole filling on, anything else off.
    static uint32_t set_rid_hole(lumo_scanner& s, const io_call& c) {
        int32_t v = 0;
        if (!c.i32(v)) return SCANNER_ERR_INVALID_PARAMETER;
        s.image_prc_param_ =
            settings_word::set(s.image_prc_param_, settings_word::rid_hole, v == 1);
        if (option_settings* live = s.live_option_settings())
            live->set_bit(settings_bits::rid_hole, v == 1);
        return 0;
    }

    static uint32_t wait_scan_state(lumo_scanner& s, const io_call& c) {
        if (!c.length) return SCANNER_ERR_INVALID_PARAMETER;
        const uint32_t ret = check_out(c.data, c.length, 1);
        const option_settings* live = s.live_option_settings();
        // The live option set takes precedence over the scanner's own value. One byte is written,
        // so a length of 1 is enough.
        if (ret == 0) *static_cast<uint8_t*>(c.data) = live ? live->wait_scan : s.wait_scan_;
        return ret;
    }

    // A family without the wait refuses it: the setting and the caller's byte go back to off.
    static uint32_t set_wait_scan(lumo_scanner& s, const io_call& c) {
        uint8_t b = 0;
        if (!c.byte(b)) return SCANNER_ERR_INVALID_PARAMETER;
        // Stored before the family is asked, then taken back below if it refuses. Errors other
        // than "not supported" leave the requested value in place.
        s.wait_scan_ = b;
        bool on = b != 0;
        int timeout = int(s.wait_scan_exit_seconds_);
        const uint32_t r = s.on_wait_scan_changed(on, timeout);
        if (r == SCANNER_ERR_DEVICE_NOT_SUPPORT && b != 0) {
            s.wait_scan_ = 0;
            *static_cast<uint8_t*>(c.data) = 0;
        }
        // Comes after the possible reset, so the option set receives the outcome and not the
        // request.
        if (option_settings* live = s.live_option_settings()) live->wait_scan = s.wait_scan_ != 0;
        return r;
    }

    // Sleep.

    // Levels 9 and 10 are the family's sleep actions; the others are times.
    static uint32_t sleep_level(lumo_scanner& s, const io_call& c) {
        int32_t v = 0;
        if (!c.i32(v)) return SCANNER_ERR_INVALID_PARAMETER;
        // Action 9 receives the caller's own buffer and length. Action 10 gets a local value
        // instead, so anything written through its pointers stays away from the caller.
        if (v == 9) return s.sleep_level_action_9(c.data, c.length);
        if (v == 10) {
            int32_t ten = 10;
            unsigned n = sizeof ten;
            return s.sleep_level_action_10(&ten, &n);
        }
        // Level 2 becomes 600 seconds. Levels outside the table, such as 8 or 11, become -1 and
        // are still handed on, so set_sleep_time decides the answer.
        return s.set_sleep_time(sleep_level_seconds(v, s.model_code_));
    }

    static uint32_t sleep_time(lumo_scanner& s, const io_call& c) {
        // Asks for eight bytes of room although only the first four are written; the other four
        // keep the caller's content.
        const uint32_t ret = check_out(c.data, c.length, 8);
        if (ret != 0) return ret;
        int seconds = 0;
        const uint32_t r = s.get_sleep_time(seconds);
        if (r == 0) std::memcpy(c.data, &seconds, sizeof(int32_t));
        return r;
    }

    // Image format services.

    static uint32_t final_format(lumo_scanner& s, const io_call& c) {
        // Without a buffer the caller is told 24 bytes, whereas with one write_i32 is content with
        // four.
        if (!c.data) {
            if (!c.length) return SCANNER_ERR_INVALID_PARAMETER;
            *c.length = 24;
            return SCANNER_ERR_INSUFFICIENT_MEMORY;
        }
        return write_i32(final_format_code(s.final_format_ext_), c.data, c.length);
    }

    static uint32_t set_final_format(lumo_scanner& s, const io_call& c) {
        int32_t v = 0;
        if (!c.i32(v)) return SCANNER_ERR_INVALID_PARAMETER;
        return s.set_final_image_format(&v);
    }

    static uint32_t read_gamma(lumo_scanner& s, const io_call& c) {
        const uint32_t ret = check_out(c.data, c.length, k_gamma_bytes);
        if (ret != 0) return ret;
        const option_settings* live = s.live_option_settings();
        // Prefers the live option set's table, as the other reading handlers do.
        const std::vector<uint8_t>& table = live ? live->custom_gamma_table : s.gamma_table_;
        // Copies no more than the table holds and no more than the caller's room. If the table is
        // shorter than 1312 bytes, the rest of the buffer keeps its old content, while the length
        // still reports the full size.
        std::memcpy(c.data, table.data(), std::min<size_t>(table.size(), k_gamma_bytes));
        *c.length = k_gamma_bytes;
        return 0;
    }

    static uint32_t write_gamma(lumo_scanner& s, const io_call& c) {
        if (!c.data) return SCANNER_ERR_INVALID_PARAMETER;
        // A missing length is accepted, in which case the caller must really supply 1312 bytes. A
        // length that is too short is answered with the size needed, and the stored table stays
        // unchanged.
        if (c.length && *c.length < k_gamma_bytes) {
            *c.length = k_gamma_bytes;
            return SCANNER_ERR_INSUFFICIENT_MEMORY;
        }
        const auto* bytes = static_cast<const uint8_t*>(c.data);
        s.gamma_table_.assign(bytes, bytes + k_gamma_bytes);
        // Both copies are replaced, so read_gamma returns the new table whether or not an option
        // set is live.
        if (option_settings* live = s.live_option_settings())
            live->custom_gamma_table = s.gamma_table_;
        return 0;
    }

    // The size of a paper named by its text: height in mm << 16 | width in mm.
    static uint32_t paper_size(lumo_scanner&, const io_call& c) {
        if (!c.data || !c.length) return SCANNER_ERR_INVALID_PARAMETER;
        // The length is purely an output in this call, so it is not used to bound the text; a
        // fixed limit of 256 bytes does that.
        const std::string text = text_in(c.data, nullptr, 256);
        // Used when the text is not a known paper: the caller then gets (420 << 16) | 297 =
        // 27525417 and the answer is still 0.
        int width = 297, height = 420;
        int32_t paper = 0;
        if (option_text_to_code("paper", text, &paper))
            option_values::paper_size_mm(paper, width, height);
        *c.length = (uint32_t(height) << 16) | (uint32_t(width) & 0xFFFF);
        return 0;
    }

    // The number of finished images; 266 when none can come any more.
    static uint32_t images_waiting(lumo_scanner& s, const io_call& c) {
        if (!c.length) return SCANNER_ERR_INVALID_PARAMETER;
        *c.length = unsigned(s.final_images_.count());
        // The count has been written by now, so the length can hold finished images even when the
        // answer is 266. That answer needs both conditions: the image thread idle and the USB
        // thread not running.
        return (s.is_image_thread_idle() && !s.is_usb_thread_running())
                   ? uint32_t(SCANNER_ERR_NO_DATA)
                   : 0u;
    }

    static uint32_t convert_image(lumo_scanner& s, const io_call& c) {
        if (!c.data) return SCANNER_ERR_INVALID_PARAMETER;
        // Loaded once into a local, so that another thread setting the function to null between
        // the test and the call cannot cause a call through null.
        const image_conversion_fn convert = g_conversion.load();
        if (!convert) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
        return convert(c.data, c.length, s.threshold_);
    }

    static uint32_t free_buffer(lumo_scanner&, const io_call& c) {
        // The data pointer is itself the buffer to release, not the address of a variable that
        // holds it.
        free_conversion_buffer(c.data);
        return 0;
    }

    // Device information and counters.

    // Only with a length of 0; by contract the buffer holds a path of the platform's length.
    static uint32_t device_log(lumo_scanner& s, const io_call& c) {
        if (!c.length || *c.length != 0) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
        if (!c.data) return SCANNER_ERR_INVALID_PARAMETER;
        // Emptied before the device is asked, so after a failure the caller finds an empty text
        // instead of old content.
        static_cast<char*>(c.data)[0] = '\0';
        std::string path;
        const uint32_t ret = s.get_device_log(path);
        if (ret != 0) return ret;
        // Counts the terminator: a path of 259 bytes just fits, and one of 260 sets the length to
        // 261 and is refused. After a success the length is still 0.
        if (path.size() + 1 > k_path_bytes) {
            *c.length = unsigned(path.size() + 1);
            return SCANNER_ERR_INSUFFICIENT_MEMORY;
        }
        std::memcpy(c.data, path.c_str(), path.size() + 1);
        return 0;
    }

    static uint32_t paper_on(lumo_scanner& s, const io_call& c) {
        // The same order as read_i32, spelled out because the family answers with a bool.
        const uint32_t ret = check_out(c.data, c.length, sizeof(int32_t));
        if (ret != 0) return ret;
        bool on = false;
        const uint32_t r = s.get_paper_on(on);
        if (r == 0) write_i32(on ? 1 : 0, c.data, c.length);
        return r;
    }

    static uint32_t distortion_values(lumo_scanner& s, const io_call& c) {
        // Written as a negation so that NaN is turned away as well. The answer is then 0 with
        // buffer and length untouched, so a 0 alone does not prove that values were delivered.
        if (!(s.distortion_h_ > 0)) return 0;
        const uint32_t ret = check_out(c.data, c.length, 60);
        if (ret != 0) return ret;
        // The three doubles fill the first 24 bytes in the order width, height, value; the
        // remaining 36 are zero. Building the record locally and copying it bytewise keeps the
        // caller's alignment irrelevant.
        uint8_t out[60] = {};
        const double values[3] = {s.distortion_w_, s.distortion_h_, s.distortion_value_};
        std::memcpy(out, values, sizeof values);
        std::memcpy(c.data, out, sizeof out);
        return 0;
    }

    static uint32_t online_state(lumo_scanner& s, const io_call& c) {
        const uint32_t ret = check_out(c.data, c.length, 1);
        if (ret == 0) *static_cast<uint8_t*>(c.data) = s.online_ ? 1 : 0;
        return ret;
    }

    static uint32_t serial_number(lumo_scanner& s, const io_call& c) {
        // An offline scanner is reported as not found before anything is asked of it;
        // firmware_version below has no such test and goes by an empty text instead.
        if (!s.online_) return SCANNER_ERR_DEVICE_NOT_FOUND;
        return copy_text_to_caller(s.get_serial_number(), c.data, c.length);
    }

    static uint32_t firmware_version(lumo_scanner& s, const io_call& c) {
        const std::string text = s.get_firmware_version();
        if (text.empty()) return SCANNER_ERR_NO_DATA;
        return copy_text_to_caller(text, c.data, c.length);
    }

    // The terminator is written only when it fits; the caller's length counts the text.
    static uint32_t device_model(lumo_scanner& s, const io_call& c) {
        if (!c.length) return SCANNER_ERR_INVALID_PARAMETER;
        const std::string model = s.get_device_model();
        // A usable answer replaces the stored name. An empty one or the "not supported" text
        // leaves the earlier name, which is then what the caller gets.
        if (!model.empty() && model != not_supported_text()) s.device_name_ = model;
        const std::string& name = s.device_name_;
        if (name.empty()) return SCANNER_ERR_NO_DATA;
        // Compares without the terminator: a five-byte name is accepted with length 5 and then
        // arrives unterminated, while length 6 also receives the zero.
        if (*c.length < name.size()) {
            *c.length = unsigned(name.size());
            return SCANNER_ERR_INSUFFICIENT_MEMORY;
        }
        if (!c.data) return SCANNER_ERR_INVALID_PARAMETER;
        std::memcpy(c.data, name.data(), name.size());
        if (*c.length > name.size()) static_cast<char*>(c.data)[name.size()] = '\0';
        return 0;
    }

    // A negative answer means the device does not have the value.
    static uint32_t device_value_126(lumo_scanner& s, const io_call& c) {
        const uint32_t ret = check_out(c.data, c.length, sizeof(int32_t));
        if (ret != 0) return ret;
        // Read into a local first, so a negative answer becomes an error code without touching the
        // caller's buffer.
        int32_t value = 0;
        unsigned n = sizeof value;
        const uint32_t r = s.get_device_value_126(&value, &n);
        if (r != 0) return r;
        if (value < 0) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
        write_i32(value, c.data, c.length);
        return 0;
    }

    // Calibration.

    // The flag byte goes to the family, which may change it; the caller gets it back.
    template <uint32_t (lumo_scanner::*Change)(bool&)>
    static uint32_t family_flag(lumo_scanner& s, const io_call& c) {
        uint8_t b = 0;
        if (!c.byte(b)) return SCANNER_ERR_INVALID_PARAMETER;
        bool on = b != 0;
        // The flag is written back even when the family returns an error, so the caller's byte
        // shows the state the family left in `on`.
        const uint32_t r = (s.*Change)(on);
        *static_cast<uint8_t*>(c.data) = on ? 1 : 0;
        return r;
    }

    static uint32_t skew_level(lumo_scanner& s, const io_call& c) {
        int32_t v = 0;
        if (!c.i32(v)) return SCANNER_ERR_INVALID_PARAMETER;
        int level = v;
        const uint32_t r = s.on_skew_check_level_changed(level);
        // Copied back regardless of the result, as in family_flag, so the caller sees any level
        // the family chose instead.
        std::memcpy(c.data, &level, sizeof(int32_t));
        return r;
    }

    static uint32_t lens_dirty_original(lumo_scanner& s, const io_call& c) {
        uint8_t b = 0;
        if (!c.byte(b)) return SCANNER_ERR_INVALID_PARAMETER;
        // Turns off the check that fill_image_process_params copies into
        // en_contaminationdetection. Unlike original_image below, this handler does not record the
        // request in original_image_.
        s.lens_dirty_check_ = 0;
        return s.on_original_image_changed(b != 0);
    }

    static uint32_t original_image(lumo_scanner& s, const io_call& c) {
        uint8_t b = 0;
        if (!c.byte(b)) return SCANNER_ERR_INVALID_PARAMETER;
        // Remembered as well as passed on, because fill_pipeline_settings copies it into the
        // pipeline record.
        s.original_image_ = b;
        return s.on_original_image_changed(b != 0);
    }

    static uint32_t distortion_test(lumo_scanner& s, const io_call& c) {
        uint8_t b = 0;
        if (!c.byte(b)) return SCANNER_ERR_INVALID_PARAMETER;
        return s.start_distortion_test(b != 0);
    }

    static uint32_t auto_flat(lumo_scanner& s, const io_call& c) {
        if (!c.data) return SCANNER_ERR_INVALID_PARAMETER;
        // Set before the call so that set_auto_flat already finds it; this handler does not clear
        // it if the call fails.
        s.auto_flat_requested_ = 1;
        return s.set_auto_flat(c.data, c.length);
    }

    static uint32_t dynamic_correction(lumo_scanner& s, const io_call& c) {
        uint8_t b = 0;
        if (!c.byte(b)) return SCANNER_ERR_INVALID_PARAMETER;
        // Only notes the request. It takes effect when the records are filled: it admits the
        // filter on the largest paper size and turns off sides_one_by_one.
        s.dynamic_correction_requested_ = b != 0;
        return 0;
    }

    static uint32_t camera_params(lumo_scanner& s, const io_call& c) {
        if (!c.data || !c.length) return SCANNER_ERR_INVALID_PARAMETER;
        s.get_camera_params(c.data, c.length);
        return 0;
    }

    static uint32_t correction_folder(lumo_scanner& s, const io_call& c) {
        if (!c.data) return SCANNER_ERR_INVALID_PARAMETER;
        // Allows 4096 bytes instead of the default 260. A length of 0 is treated as not given, so
        // the text then ends at its terminator or at that limit.
        s.correction_folder_ = text_in(c.data, c.length, 4096);
        return 0;
    }

    static uint32_t filter_color_mode(lumo_scanner& s, const io_call& c) {
        uint8_t b = 0;
        if (!c.byte(b)) return SCANNER_ERR_INVALID_PARAMETER;
        return s.set_filter_color_mode(b);
    }

    static uint32_t value_150(lumo_scanner& s, const io_call& c) {
        uint8_t b = 0;
        if (!c.byte(b)) return SCANNER_ERR_INVALID_PARAMETER;
        // Stored unchanged, not reduced to 0 or 1; fill_pipeline_settings hands it to the
        // pipeline.
        s.io_150_value_ = b;
        return 0;
    }

    static uint32_t shaking_check(lumo_scanner& s, const io_call& c) {
        uint8_t b = 0;
        if (!c.byte(b)) return SCANNER_ERR_INVALID_PARAMETER;
        s.shaking_check_ = b;
        return 0;
    }

    // Device commands.

    static uint32_t upgrade_firmware(lumo_scanner& s, const io_call& c) {
        if (!c.data) return SCANNER_ERR_INVALID_PARAMETER;
        // The local string keeps the path alive for the whole call below, which receives only a
        // pointer into it.
        const std::string path = text_in(c.data, c.length, 4096);
        return s.upgrade_firmware(path.c_str());
    }

    static uint32_t feed_mode(lumo_scanner& s, const io_call& c) {
        int32_t v = 0;
        if (!c.i32(v)) return SCANNER_ERR_INVALID_PARAMETER;
        return s.set_feed_mode(v);
    }

    static uint32_t set_device_code(lumo_scanner& s, const io_call& c) {
        int32_t v = 0;
        if (!c.i32(v)) return SCANNER_ERR_INVALID_PARAMETER;
        // The caller passes a number but the family expects text: 1234 is sent as "1234". The
        // reading code 0x0C0DE153 goes the other way through read_decimal.
        return s.set_device_code(std::to_string(v));
    }

    static uint32_t set_device_language(lumo_scanner& s, const io_call& c) {
        int32_t v = 0;
        if (!c.i32(v)) return SCANNER_ERR_INVALID_PARAMETER;
        return s.set_device_language(v);
    }

    static uint32_t set_device_model(lumo_scanner& s, const io_call& c) {
        // Has no data check of its own: without data, text_in yields an empty text and the
        // family's answer to that is returned.
        return s.set_device_model(text_in(c.data, c.length, 256));
    }

    // A family operation on the caller's data, which it needs.
    template <uint32_t (lumo_scanner::*Operation)(void*, unsigned*)>
    static uint32_t family_data(lumo_scanner& s, const io_call& c) {
        // Only the data is checked. The length goes through as it came and may be null, so each
        // operation used here has to deal with that.
        if (!c.data) return SCANNER_ERR_INVALID_PARAMETER;
        return (s.*Operation)(c.data, c.length);
    }

    // A family operation of the text the caller needs.
    template <std::string (lumo_scanner::*Text)()>
    static uint32_t family_text(lumo_scanner& s, const io_call& c) {
        // The text is fetched before the caller's buffer is considered, so even a call that only
        // asks for the size queries the family.
        return copy_text_to_caller((s.*Text)(), c.data, c.length);
    }
};

namespace {

// Parameters of the templated handlers.
constexpr char k_mode[] = "mode";
// Named arrays because a string literal cannot be a template argument. The text must equal the
// option's name, since call_setting_handler looks it up by that name.
constexpr char k_resolution[] = "resolution";
constexpr char k_filter[] = "filter";

}  // namespace

// To add a code, write a handler or a lambda without captures and give it a row here; nothing else
// needs changing. The search runs from the top, so if a code were listed twice, the first row
// would be used.
const io_control_handlers::entry* io_control_handlers::find(unsigned code) {
    using h = io_control_handlers;
    static const entry table[] = {
        {0x0C0DE111, [](lumo_scanner& s, const io_call&) { return s.start_one_paper_test(); }},
        {0x0C0DE113, &h::restore_defaults},
        {0x0C0DE114, &h::option_count_or_default},
        {0x0C0DE115, &h::final_format},
        {0x0C0DE116, &h::set_final_format},
        {0x0C0DE117,
         [](lumo_scanner&, const io_call& c) { return write_i32(0, c.data, c.length); }},
        {0x0C0DE119,
         [](lumo_scanner& s, const io_call&) {
             // The explicit 0u gives the lambda the uint32_t result that the handler type
             // requires.
             s.set_auto_color(true);
             return 0u;
         }},
        {0x0C0DE11A, [](lumo_scanner& s, const io_call&) { return s.clear_roller_count(); }},
        {0x0C0DE11B, [](lumo_scanner& s, const io_call&) { return s.clear_scan_count(); }},
        {0x0C0DE11D, &h::paper_on},
        {0x0C0DE11E, &h::sleep_level},
        {0x0C0DE11F, &h::sleep_time},
        {0x0C0DE120, &h::read_gamma},
        {0x0C0DE121, &h::write_gamma},
        {0x0C0DE122, [](lumo_scanner&, const io_call&) { return 0u; }},
        {0x0C0DE123, &h::paper_size},
        {0x0C0DE124, &h::images_waiting},
        {0x0C0DE125, &h::convert_image},
        {0x0C0DE126, &h::free_buffer},
        {0x0C0DE127, &h::device_log},
        {0x0C0DE12B, &h::upgrade_firmware},
        {0x0C0DE12C,
         [](lumo_scanner& s, const io_call& c) {
             // Capturing by reference is sound because read_i32 runs the inner lambda before it
             // returns. The outer lambda must stay without captures to convert to a function
             // pointer.
             return read_i32(c, [&s](int& v) { return s.get_scan_count(v); });
         }},
        {0x0C0DE12D,
         [](lumo_scanner& s, const io_call& c) { return s.send_command_62(c.data, c.length); }},
        {0x0C0DE12E,
         [](lumo_scanner& s, const io_call& c) {
             return read_i32(c, [&s](int& v) { return s.get_roller_count(v); });
         }},
        {0x0C0DE12F, &h::feed_mode},
        {0x0C0DE130, &h::family_flag<&lumo_scanner::on_skew_check_changed>},
        {0x0C0DE131, &h::skew_level},
        {0x0C0DE132,
         [](lumo_scanner& s, const io_call& c) {
             return read_i32(c, [&s](int& v) { return s.get_scan_mode(v); });
         }},
        {0x0C0DE133, &h::family_flag<&lumo_scanner::on_ultrasonic_check_changed>},
        {0x0C0DE134, &h::family_data<&lumo_scanner::set_device_value_39>},
        {0x0C0DE135, &h::family_data<&lumo_scanner::get_device_value_40>},
        {0x0C0DE136, &h::lens_dirty_original},
        {0x0C0DE137, [](lumo_scanner& s, const io_call&) { return s.start(); }},
        {0x0C0DE138, &h::distortion_test},
        {0x0C0DE139, &h::distortion_values},
        {0x0C0DE13A, &h::family_data<&lumo_scanner::set_distortion_value>},
        {0x0C0DE13B, &h::family_data<&lumo_scanner::get_distortion_value>},
        {0x0C0DE13C, &h::family_data<&lumo_scanner::sleep_level_action_10>},
        {0x0C0DE13D, [](lumo_scanner& s,
                        const io_call& c) { return s.sleep_level_action_9(c.data, c.length); }},
        {0x0C0DE13E, &h::auto_flat},
        {0x0C0DE13F, &h::setting_by_handler<k_mode>},
        {0x0C0DE140, &h::setting_by_handler<k_resolution>},
        {0x0C0DE141, &h::original_image},
        {0x0C0DE142, &h::dynamic_correction},
        {0x0C0DE143, &h::scan_count_setting},
        {0x0C0DE144, &h::rid_morr},
        {0x0C0DE145, &h::paper_max_or_original},
        {0x0C0DE146, &h::family_flag<&lumo_scanner::on_photo_mode_changed>},
        {0x0C0DE147, &h::image_quality},
        {0x0C0DE148, &h::settings_switch<settings_word::anti_skew, settings_bits::anti_skew>},
        {0x0C0DE149,
         &h::settings_switch<settings_word::erase_black_frame, settings_bits::erase_black_frame>},
        {0x0C0DE14A,
         [](lumo_scanner& s, const io_call&) { return s.get_dynamic_correction_data(); }},
        {0x0C0DE14B, &h::camera_params},
        {0x0C0DE14C, &h::correction_folder},
        {0x0C0DE14D, &h::online_state},
        {0x0C0DE14E, &h::filter_color_mode},
        {0x0C0DE14F, &h::setting_by_handler<k_filter>},
        {0x0C0DE150, &h::value_150},
        {0x0C0DE151, &h::family_data<&lumo_scanner::send_device_table>},
        {0x0C0DE152, &h::set_device_code},
        {0x0C0DE153,
         [](lumo_scanner& s, const io_call& c) {
             return read_decimal(c, [&s](std::string& t) { return s.get_device_code(t); });
         }},
        {0x0C0DE154,
         [](lumo_scanner& s, const io_call& c) {
             // The cast gives both returns the same type, without which the lambda's result type
             // could not be deduced.
             if (!c.data) return uint32_t(SCANNER_ERR_INVALID_PARAMETER);
             return s.send_device_text(c.data, c.length);
         }},
        {0x0C0DE155, &h::serial_number},
        {0x0C0DE156, &h::firmware_version},
        {0x0C0DE157, &h::family_text<&lumo_scanner::get_ip_address>},
        {0x0C0DE158, &h::set_device_model},
        {0x0C0DE159, &h::device_model},
        {0x0C0DE15A,
         [](lumo_scanner& s, const io_call& c) {
             return read_decimal(c, [&s](std::string& t) { return s.get_memory_size(t); });
         }},
        {0x0C0DE15B,
         [](lumo_scanner& s, const io_call& c) {
             return read_decimal(c, [&s](std::string& t) { return s.get_disk_size(t); });
         }},
        {0x0C0DE15C, [](lumo_scanner& s, const io_call&) { return s.backup(); }},
        {0x0C0DE15D, [](lumo_scanner& s, const io_call&) { return s.recovery(); }},
        {0x0C0DE15E, &h::set_device_language},
        {0x0C0DE15F,
         [](lumo_scanner& s, const io_call& c) {
             return read_i32(c, [&s](int& v) { return s.get_device_language(v); });
         }},
        {0x0C0DE160, &h::family_text<&lumo_scanner::get_motor_version>},
        {0x0C0DE161, &h::family_data<&lumo_scanner::get_device_status>},
        {0x0C0DE162, &h::family_data<&lumo_scanner::set_device_value_7019>},
        {0x0C0DE163, &h::shaking_check},
        {0x0C0DE164, &h::device_value_126},
        {0x0C0DE165, &h::family_data<&lumo_scanner::set_device_value_124>},
        {0x0C0DE166, &h::family_text<&lumo_scanner::get_internal_edition>},
        {0x0C0DE167, &h::wait_scan_state},
        {0x0C0DE168, &h::set_wait_scan},
        {0x0C0DE169, &h::rid_hole_state},
        {0x0C0DE16A, &h::set_rid_hole},
    };
    // Derived from the array's size, so it follows the table when rows are added or removed.
    const entry* end = table + sizeof table / sizeof table[0];
    const entry* it = std::find_if(table, end, [code](const entry& e) { return e.code == code; });
    return it != end ? it : nullptr;
}

// Swaps in one atomic step and returns the previous function, which lets the caller put it back
// later. Passing null makes convert_image answer "not supported". A conversion already running
// continues with the function it loaded.
image_conversion_fn set_image_conversion(image_conversion_fn conversion) {
    return g_conversion.exchange(conversion);
}

// Passes the caller's pointers on unchecked; each handler validates them for its own code. An
// unknown code gets the same answer as one the scanner does not support, so a caller cannot tell
// the two apart. No lock is taken here, so the handler runs on the caller's thread alongside
// whatever the scanner is doing.
uint32_t lumo_scanner::device_io_control(unsigned code, void* data, unsigned* length) {
    const io_control_handlers::entry* e = io_control_handlers::find(code);
    if (!e) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    return e->run(*this, io_call{code, data, length});
}

}  // namespace qarn
