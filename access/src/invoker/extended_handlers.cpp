/*
 * Answers reads and writes of derived options, each worked out from a driver option's text or
 * word, or from a driver io-control. extended_handler_for looks a position up in the handlers
 * table, and the handler found serves both directions: with a callback it reports values through
 * value_reporter, without one it takes the new value from data. base is the number of the driver
 * option behind the position, which driver_option wraps; the io-control handlers ignore it. Codes
 * and texts are converted by value_tables. Where a list is reported, a false answer from the
 * reporter ends it early.
 */
#include "invoker/extended_handlers.h"

#include <sane/sane.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "invoker/io_control_string.h"
#include "invoker/value_tables.h"
#include "sane/driver_calls.h"
#include "sane/middleware.h"
#include "sane/status_map.h"

namespace qarn::sane {

namespace vt = value_tables;

// Stops at the first zero byte or at capacity, so a buffer without a terminator is not read past
// its end. Null gives an empty text.
std::string bounded_text(const char* buffer, size_t capacity) {
    return buffer ? std::string(buffer, strnlen(buffer, capacity)) : std::string();
}

namespace {

constexpr std::int32_t not_supported = drv_device_not_support;
constexpr std::int32_t invalid_parameter = drv_invalid_parameter;

// Getter positions of the driver options the derived options read beside their base option.
enum : int {
    position_is_multiout = 25,
    position_rid_hole_left = 88,
    position_hole_range_left = 89,
    position_rid_hole_right = 90,
    position_hole_range_right = 91,
};

// One driver option of the opened device, read and written through the middleware.
class driver_option {
public:
    // A number of 0 or less, or a missing middleware, leaves the descriptor null. The readers test
    // only the descriptor, which therefore also stands for a usable middleware.
    driver_option(scanner_options& options, std::int32_t number)
        : handle_(options.handle()), number_(number) {
        if (mw_ && number_ > 0) d_ = mw_->get_option_descriptor(handle_, number_);
    }

    const SANE_Option_Descriptor* descriptor() const { return d_; }
    bool exists() const { return d_ != nullptr; }

    // An absent option and a failed read both give an empty text, so a caller that must tell an
    // absent option apart checks exists() first.
    std::string text() const {
        std::vector<char> buffer(capacity() + 4, 0);
        if (!d_ || !mw_->read_value(handle_, number_, buffer.data(), nullptr)) return "";
        return bounded_text(buffer.data(), capacity());
    }
    std::string default_text() const {
        unsigned int size = 0;
        // The returned buffer belongs to this function and is released with std::free below, after
        // the text has been copied out. Null passes through both calls and gives an empty text.
        void* v = d_ ? mw_->get_default_value(handle_, number_, &size, false) : nullptr;
        std::string t = bounded_text(static_cast<const char*>(v), size);
        std::free(v);
        return t;
    }
    // Gives 0 when the option is absent or the read leaves the buffer alone, because the buffer
    // starts zeroed. It holds at least 9 bytes, so copying four out stays in bounds even for a
    // capacity of 1.
    std::int32_t word() const {
        // Room for whatever the schema made of the option.
        std::vector<char> buffer(capacity() + 8, 0);
        if (d_) mw_->read_value(handle_, number_, buffer.data(), nullptr);
        std::int32_t v;
        std::memcpy(&v, buffer.data(), sizeof v);
        return v;
    }
    std::int32_t default_word() const {
        std::int32_t w = 0;
        unsigned int size = 0;
        void* v = d_ ? mw_->get_default_value(handle_, number_, &size, false) : nullptr;
        if (v) std::memcpy(&w, v, sizeof w);
        std::free(v);
        return w;
    }
    // The texts of a string list, empty for another constraint.
    std::vector<std::string> list() const {
        std::vector<std::string> items;
        if (!d_ || d_->constraint_type != SANE_CONSTRAINT_STRING_LIST ||
            !d_->constraint.string_list)
            return items;
        for (const SANE_String_Const* s = d_->constraint.string_list; *s; ++s)
            items.push_back(bounded_text(*s, capacity()));
        // Entries are bounded by the option's own size, as text() is, so that a list entry and the
        // current text can be compared directly.
        return items;
    }
    bool has_list() const {
        return d_ && d_->constraint_type == SANE_CONSTRAINT_STRING_LIST &&
               d_->constraint.string_list;
    }

    // A middleware result (SANE-style).
    int write(void* value) const {
        // Does not test the descriptor, so callers check exists() first. The pointer is not const:
        // callers pass a variable of their own and set it again before a second write.
        SANE_Int info = 0;
        if (!mw_) return SANE_STATUS_INVAL;
        return mw_->control_option(handle_, number_, SANE_ACTION_SET_VALUE, value, &info);
    }
    // A driver status.
    std::int32_t write_switch(bool on) const {
        if (!d_) return not_supported;
        // SANE_Bool is a full SANE word, so the one-byte bool cannot be handed over itself.
        SANE_Bool word = on ? SANE_TRUE : SANE_FALSE;
        return sane_to_driver_status(write(&word));
    }
    std::int32_t write_text(const std::string& text) const {
        if (!d_) return not_supported;
        // The buffer is zeroed and larger than the copy, so the text stays terminated. With a
        // capacity of 8, a text of 7 bytes is copied whole and one of 10 bytes is cut to 7.
        std::vector<char> buffer(capacity() + 4, 0);
        std::memcpy(buffer.data(), text.data(),
                    text.size() < capacity() ? text.size() : capacity() - 1);
        return sane_to_driver_status(write(buffer.data()));
    }

private:
    // Never 0, even without a descriptor: buffers sized from it are not empty, and the capacity()
    // - 1 in write_text cannot wrap around.
    size_t capacity() const { return d_ && d_->size > 0 ? size_t(d_->size) : 1; }

    std::uint64_t handle_;
    std::int32_t number_;
    const middleware_call mw_;
    const SANE_Option_Descriptor* d_ = nullptr;
};

// Copies the bytes because data is an untyped pointer that need not be aligned for T. The caller
// must supply sizeof(T) bytes, the size the handlers table lists for the position.
template <class T>
T value_of(const void* data) {
    T v;
    std::memcpy(&v, data, sizeof v);
    return v;
}

// Looks at one byte only, in keeping with the value size of 1 that the switches have in the
// handlers table. Any value but 0 means on.
bool switch_of(const void* data) { return *static_cast<const unsigned char*>(data) != 0; }

// ---------------------------------------------------------------------------------------------
// Text switches: true when the base option's text is one given text.

struct text_switch_row {
    int position;
    const char* on_text;
    const char* off_text;       // null: the option's default value
    const char* off_otherwise;  // written instead when the list lacks off_text (null: none)
};

// A device that scans either side alone offers its front side where others offer one side.
const text_switch_row text_switches[] = {
    {ex_position::paper_auto_size, vt::texts::paper_match_original, vt::texts::paper_a4, nullptr},
    {ex_position::paper_max_size_crop, vt::texts::paper_max_size_crop, vt::texts::paper_max_size,
     nullptr},
    {ex_position::duplex, vt::texts::page_duplex, vt::texts::page_simplex, vt::texts::page_front},
    {ex_position::fill_convex_polygon, vt::texts::fill_convex, vt::texts::fill_concave, nullptr},
    {ex_position::discard_blank_page, vt::texts::page_skip_blank, nullptr, nullptr},
    {ex_position::discard_blank_receipt, vt::texts::page_skip_blank_receipt, nullptr, nullptr},
    {ex_position::page_fold, vt::texts::page_fold, nullptr, nullptr},
};

// The text that switches a text switch off on this device.
std::string off_text_of(const text_switch_row& row, const driver_option& option) {
    // Without a fixed off text, switching off means going back to the option's default.
    if (!row.off_text) return option.default_text();
    const std::string off = vt::current(row.off_text);
    // The substitute is used only when the device's list lacks the first text and does offer the
    // second. For duplex, a list with page_front but no page_simplex gives page_front; a list with
    // neither still gives page_simplex, and the write's status then tells the caller.
    if (!row.off_otherwise || !option.has_list()) return off;
    const std::vector<std::string> offered = option.list();
    if (std::find(offered.begin(), offered.end(), off) != offered.end()) return off;
    const std::string other = vt::current(row.off_otherwise);
    return std::find(offered.begin(), offered.end(), other) != offered.end() ? other : off;
}

// The position is a template argument so that each switch becomes a plain function that fits the
// handlers table. Every position used this way needs a row in text_switches, since row is
// dereferenced without a test.
template <int Position>
std::int32_t text_switch(scanner_options& s, std::int32_t base, void* data, value_callback cb) {
    const text_switch_row* row = nullptr;
    for (const text_switch_row& t : text_switches)
        if (t.position == Position) row = &t;
    driver_option option(s, base);
    if (!option.exists()) return not_supported;
    const std::string on = vt::current(row->on_text);
    if (cb) {
        // On means an exact match with the on text. Any other text of the option, not just the off
        // text, reads as off.
        value_reporter(cb, data).single<bool>(option.text() == on, option.default_text() == on);
        return 0;
    }
    if (switch_of(data)) return option.write_text(on);
    return option.write_text(off_text_of(*row, option));
}

// ---------------------------------------------------------------------------------------------
// Code mappings: a code stands for one list text of the base option.

std::int32_t multiout_type(scanner_options& s, std::int32_t base, void* data, value_callback cb) {
    // Two driver options make up this value: the base option holds the type and a separate switch
    // says whether multi-output is on. The switch may be absent, in which case the type alone
    // counts.
    driver_option option(s, base);
    if (!option.exists()) return not_supported;
    driver_option multiout(s, s.getter(position_is_multiout));
    if (!cb) {
        // −1, which a read answers while multi-output is off, switches it off; a type switches
        // it on.
        const std::int32_t code = value_of<std::int32_t>(data);
        // Only with the switch present does -1 have this meaning; otherwise it goes through the
        // text lookup like any other code.
        if (code == -1 && multiout.exists()) return multiout.write_switch(false);
        std::string text;
        // A code without a text has nothing to write.
        if (!vt::multiout_text(code, text)) return invalid_parameter;
        // The type goes first, and the switch is turned on only after that write succeeded and
        // only if it reads 0. A refused type therefore does not turn multi-output on.
        const std::int32_t status = option.write_text(text);
        if (status == 0 && multiout.exists() && multiout.word() == 0)
            return multiout.write_switch(true);
        return status;
    }
    // The base option can still hold a type text while the switch is off, so the switch takes
    // precedence and the current value is -1.
    const bool off = multiout.exists() && multiout.word() == 0;
    const std::int32_t current = off ? -1 : vt::multiout_code(option.text());
    const std::int32_t def = vt::multiout_code(option.default_text());
    value_reporter r(cb, data);
    if (!option.has_list()) {
        r.single(current, def);
        return 0;
    }
    // The list texts have no entry for the off state, so it is put in front of them.
    if (!r.item<std::int32_t>(-1, current, def)) return 0;
    for (const std::string& t : option.list())
        if (!r.item(vt::multiout_code(t), current, def)) break;
    return 0;
}

// A code mapping without particulars: list codes, or a single value.
template <std::int32_t (*CodeOf)(const std::string&), std::string (*TextOf)(std::int32_t),
          bool AlwaysSingle>
std::int32_t plain_code(scanner_options& s, std::int32_t base, void* data, value_callback cb) {
    // The two conversions are template arguments, which makes each pairing a function of its own
    // for the table. AlwaysSingle reports just the current value even if the option has a list:
    // color_mode uses it, while color_mode_list reports the list.
    driver_option option(s, base);
    if (!option.exists()) return not_supported;
    // TextOf has no way to refuse a code, unlike the lookups for multi-output and paper, so
    // whatever text it returns is written and the write's status is the answer.
    if (!cb) return option.write_text(TextOf(value_of<std::int32_t>(data)));
    const std::int32_t current = CodeOf(option.text());
    const std::int32_t def = CodeOf(option.default_text());
    value_reporter r(cb, data);
    if (AlwaysSingle || !option.has_list()) {
        r.single(current, def);
        return 0;
    }
    for (const std::string& t : option.list())
        if (!r.item(CodeOf(t), current, def)) break;
    return 0;
}

std::int32_t paper_size(scanner_options& s, std::int32_t base, void* data, value_callback cb) {
    driver_option option(s, base);
    if (!option.exists()) return not_supported;
    if (!cb) {
        std::string text;
        // A code without a text is refused before anything is written, so the paper setting stays
        // as it was.
        if (!vt::paper_text(value_of<std::int32_t>(data), text)) return invalid_parameter;
        return option.write_text(text);
    }
    const std::int32_t current = vt::paper_code(option.text());
    const std::int32_t def = vt::paper_code(option.default_text());
    value_reporter r(cb, data);
    if (!option.has_list()) {
        r.single(current, def);
        return 0;
    }
    // Different list texts can share a code, and a text without a code gives -1. Each code is
    // reported once, at its first place: texts with the codes 3, -1, 3, 8 would be reported as 3,
    // 8.
    std::set<std::int32_t> reported;
    for (const std::string& t : option.list()) {
        const std::int32_t code = vt::paper_code(t);
        if (code == -1 || !reported.insert(code).second) continue;
        if (!r.item(code, current, def)) break;
    }
    return 0;
}

// Colour drop (Drop = true) and colour enhancement share the "filter" option. The data source
// reads their lists, but the get answers "not supported" after reporting them.
template <bool Drop>
std::int32_t filter_handler(scanner_options& s, std::int32_t base, void* data, value_callback cb) {
    driver_option option(s, base);
    if (!option.exists()) return not_supported;
    if (!cb) {
        const std::int32_t code = value_of<std::int32_t>(data);
        // Both kinds write the same option, so setting a colour to drop replaces an enhancement,
        // and the other way round.
        return option.write_text(Drop ? vt::drop_text(code) : vt::enhance_text(code));
    }
    const vt::filter_code now = vt::filter_lookup(option.text());
    // A filter of the other kind counts as none here. While the option holds an enhancement, the
    // drop handler reports 0 as current.
    const std::int32_t current = now.drop == Drop ? now.code : 0;
    value_reporter r(cb, data);
    if (option.has_list()) {
        std::set<std::int32_t> reported;
        for (const std::string& t : option.list()) {
            const vt::filter_code f = vt::filter_lookup(t);
            // Code 0 passes for either kind, as it stands for no filter in both lists; any other
            // code must belong to the kind asked for.
            if (f.code != 0 && f.drop != Drop) continue;
            if (!reported.insert(f.code).second) continue;
            if (!r.item(f.code, current, std::int32_t(0))) break;
        }
    }
    return not_supported;
}

// Orientation is not an option of its own but part of the paper text, so a change of orientation
// writes another paper.
std::int32_t paper_landscape(scanner_options& s, std::int32_t base, void* data, value_callback cb) {
    driver_option option(s, base);
    if (!option.exists()) return not_supported;
    const std::string paper = option.text();
    const bool landscape = vt::is_landscape(paper);
    if (cb) {
        value_reporter(cb, data).single(landscape, false);
        return 0;
    }
    const bool want = switch_of(data);
    std::string other;
    // A paper without a counterpart cannot be turned. Asking for landscape then selects A4
    // landscape, and asking for portrait succeeds without a write.
    if (!vt::landscape_counterpart(paper, other))
        return want ? option.write_text(vt::current(vt::texts::paper_a4_landscape)) : 0;
    // The counterpart is the paper in the opposite orientation, so writing it when the orientation
    // is already right would undo it.
    if (landscape == want) return 0;
    return option.write_text(other);
}

std::int32_t text_direction(scanner_options& s, std::int32_t base, void* data, value_callback cb) {
    driver_option option(s, base);
    if (!option.exists()) return not_supported;
    if (!cb) return option.write_text(vt::direction_text(value_of<float>(data)));
    const float current = vt::direction_angle(option.text());
    const float def = vt::direction_angle(option.default_text());
    value_reporter r(cb, data);
    if (!option.has_list()) {
        r.single(current, def);
        return 0;
    }
    for (const std::string& t : option.list()) {
        // A local that is not const, because emit takes its address. The flags are worked out here
        // with a tolerance, as the angles are floats, and one angle can be both current and
        // default.
        float angle = vt::direction_angle(t);
        const std::int32_t flags = (std::fabs(angle - current) < 0.000001f ? value_current : 0) |
                                   (std::fabs(angle - def) < 0.000001f ? value_default : 0);
        if (!r.emit(&angle, flags, kind_list_item)) break;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Device values of driver io-controls (no base option).

enum : unsigned {
    io_get_final_format = 0x0C0DE115,
    io_set_final_format = 0x0C0DE116,
    io_get_compression = 0x0C0DE117,
    io_set_compression = 0x0C0DE118,
    io_device_text = 0x0C0DE11C,
    io_set_sleep_level = 0x0C0DE11E,
    io_get_sleep_time = 0x0C0DE11F,
    io_serial_number = 0x0C0DE155,
    io_firmware_version = 0x0C0DE156,
    io_ip_address = 0x0C0DE157,
    io_get_wait_scan = 0x0C0DE167,
    io_set_wait_scan = 0x0C0DE168,
    io_get_hole_removal = 0x0C0DE169,
    io_set_hole_removal = 0x0C0DE16A,
};

// A middleware result (SANE-style).
int io(scanner_options& s, unsigned code, void* data, unsigned length) {
    const middleware_call mw;
    if (!mw) return SANE_STATUS_INVAL;
    // The call takes the length by pointer and may change it. The change is dropped here, so a
    // caller that needs the returned length, such as sleep_level, has to call io_control itself.
    unsigned int n = length;
    return mw->io_control(s.handle(), code, data, &n);
}

// The compression codes the driver knows, by list position; other positions stand for 0.
const std::int32_t compression_codes[] = {0, 5};

// Used in both directions: 5 stays 5, while a value such as 3 becomes 0, whether it came from the
// caller or from the driver.
std::int32_t compression_code_of(std::int32_t value) {
    for (std::int32_t c : compression_codes)
        if (c == value) return c;
    return 0;
}

std::int32_t compression(scanner_options& s, std::int32_t, void* data, value_callback cb) {
    if (!cb) {
        std::int32_t code = compression_code_of(value_of<std::int32_t>(data));
        return sane_to_driver_status(io(s, io_set_compression, &code, sizeof code));
    }
    std::int32_t value = 0;
    const int ret = io(s, io_get_compression, &value, sizeof value);
    // Nothing is reported after a failed read; the caller gets only the status.
    if (ret != SANE_STATUS_GOOD) return ret;
    const std::int32_t current = compression_code_of(value);
    value_reporter r(cb, data);
    for (std::int32_t c : compression_codes)
        if (!r.item(c, current, compression_codes[0])) break;
    return ret;
}

// Final image formats the driver writes: BMP first (the default), TIFF, 4 (which the driver
// takes as BMP, kept for callers that offer it), PNG, JPEG.
const std::int32_t image_formats[] = {2, 0, 4, 7, 13};
// In bytes, and a multiple of 4, since the record is declared as 24 / 4 = 6 words.
constexpr size_t image_format_record = 24;

std::int32_t image_format(scanner_options& s, std::int32_t, void* data, value_callback cb) {
    // Zeroed, so that on a set the five words after the code go out as 0.
    std::int32_t record[image_format_record / 4] = {};
    if (!cb) {
        // The driver reads a whole record: the caller's code goes into one of ours.
        record[0] = value_of<std::int32_t>(data);
        return sane_to_driver_status(io(s, io_set_final_format, record, sizeof record));
    }
    const int ret = io(s, io_get_final_format, record, sizeof record);
    if (ret != SANE_STATUS_GOOD) return ret;
    value_reporter r(cb, data);
    // The list is fixed here, not asked from the device. The first word of the record marks the
    // current entry; if it matches no entry, the list is still reported in full.
    for (std::int32_t f : image_formats)
        if (!r.item(f, record[0], image_formats[0])) break;
    return ret;
}

template <unsigned Code>
std::int32_t device_text(scanner_options& s, std::int32_t, void* data, value_callback cb) {
    // These texts can only be read, so a call without a callback is refused.
    if (!cb) return invalid_parameter;
    std::string text;
    const int ret = io_control_string(s.handle(), Code, text);
    // The callback receives the address of a std::string that lives only until this function
    // returns, so it must copy what it wants to keep.
    if (ret == SANE_STATUS_GOOD) value_reporter(cb, data).emit(&text, value_current, kind_single);
    return ret;
}

// A device switch: read as a 32-bit field of which the first byte counts, set as 0 or 1.
template <unsigned GetCode, unsigned SetCode, bool ByteOnly>
std::int32_t device_switch(scanner_options& s, std::int32_t, void* data, value_callback cb) {
    // Starts at 0, so bytes that the driver does not fill in read as off.
    std::int32_t value = 0;
    if (!cb) {
        value = switch_of(data) ? 1 : 0;
        return sane_to_driver_status(io(s, SetCode, &value, sizeof value));
    }
    const int ret = io(s, GetCode, &value, sizeof value);
    if (ret != SANE_STATUS_GOOD) return ret;
    // The two forms differ when higher bytes are set: on a little-endian machine 0x00000101 is on
    // by its first byte but off as a whole word.
    const bool on = ByteOnly ? *reinterpret_cast<unsigned char*>(&value) == 1 : value == 1;
    value_reporter(cb, data).single(on, false);
    return ret;
}

// Sleep levels and the seconds the driver keeps for them; 0 (never) is also kept as -1 or as
// the largest time.
const std::int32_t sleep_seconds[] = {0, 300, 600, 1200, 1800, 3600, 7200, 14400};
// Must equal the number of entries in sleep_seconds, since it bounds the lookup as well as the
// reported list. The default level 4 stands for 1800 seconds.
constexpr std::int32_t sleep_levels = 8;
constexpr std::int32_t default_sleep_level = 4;

// The level is the index of the exact time: 1200 gives 3. A time that is not in the table, such as
// 700, gives the default level 4.
std::int32_t sleep_level_of(std::int32_t seconds) {
    if (seconds == -1 || seconds == 0x7FFFFFFF) return 0;
    for (std::int32_t level = 0; level < sleep_levels; ++level)
        if (sleep_seconds[level] == seconds) return level;
    return default_sleep_level;
}

std::int32_t sleep_level(scanner_options& s, std::int32_t, void* data, value_callback cb) {
    if (!cb) {
        // A set sends the level number, whereas a get receives seconds, which sleep_level_of turns
        // back into a level.
        std::int32_t level = value_of<std::int32_t>(data);
        return sane_to_driver_status(io(s, io_set_sleep_level, &level, sizeof level));
    }
    // The driver wants room for 8 bytes at least and says how much with "no memory".
    std::vector<std::int32_t> buffer(2, 0);
    const middleware_call mw;
    int ret = SANE_STATUS_INVAL;
    if (mw) {
        unsigned int length = unsigned(buffer.size() * 4);
        ret = mw->io_control(s.handle(), io_get_sleep_time, buffer.data(), &length);
        // Retried once, and only for a larger size of up to 4096 bytes, which bounds the
        // allocation. The size is rounded up to whole words: a demand for 13 bytes gives 4 words,
        // and 16 is passed as the new length.
        if (ret == SANE_STATUS_NO_MEM && length > buffer.size() * 4 && length <= 4096) {
            buffer.assign((length + 3) / 4, 0);
            length = unsigned(buffer.size() * 4);
            ret = mw->io_control(s.handle(), io_get_sleep_time, buffer.data(), &length);
        }
    }
    // A failed read does not fail the get: the levels are still listed, with the default one as
    // current.
    const std::int32_t current =
        ret == SANE_STATUS_GOOD ? sleep_level_of(buffer[0]) : default_sleep_level;
    value_reporter r(cb, data);
    for (std::int32_t level = 0; level < sleep_levels; ++level)
        if (!r.item(level, current, default_sleep_level)) break;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Punch-hole removal on devices without the general option: the left and right edge options.

std::int32_t hole_removal_switch(scanner_options& s, std::int32_t, void* data, value_callback cb) {
    driver_option left(s, s.getter(position_rid_hole_left));
    driver_option right(s, s.getter(position_rid_hole_right));
    if (!left.exists() && !right.exists()) return not_supported;
    if (!cb) {
        std::int32_t on = switch_of(data) ? 1 : 0;
        int ret = not_supported;
        if (left.exists()) ret = left.write(&on);
        // Set afresh because the first write had a pointer to it and may have changed it.
        on = switch_of(data) ? 1 : 0;
        if (right.exists()) ret = right.write(&on);
        return ret;
    }
    std::int32_t value = 0, def = 0;
    // The switch reads as on when either edge is on. With left at 0 and right at 1, the value and
    // the default both come from the right; without a right option the value is 0 and the default
    // is the left one's.
    if (left.exists() && left.word() == 1) {
        value = 1;
        def = left.default_word();
    } else {
        if (right.exists()) value = right.word();
        def = right.exists() ? right.default_word() : left.default_word();
    }
    value_reporter(cb, data).single(value == 1, def == 1);
    return 0;
}

std::int32_t hole_search_range(scanner_options& s, std::int32_t base, void* data,
                               value_callback cb) {
    // base leads to the left edge's range; the right edge's is looked up by its getter position. A
    // set writes the same value to each edge that exists.
    driver_option left(s, base);
    driver_option right(s, s.getter(position_hole_range_right));
    if (!left.exists() && !right.exists()) return not_supported;
    if (!cb) {
        // The option holds SANE fixed-point numbers with 16 fraction bits, so 0.5 is written as
        // 32768. Reads divide by 65536 to get back.
        const std::int32_t fixed = std::int32_t(value_of<float>(data) * 65536);
        std::int32_t v = fixed;
        int ret = not_supported;
        if (left.exists()) ret = left.write(&v);
        v = fixed;
        if (right.exists()) ret = right.write(&v);
        return ret;
    }
    // Without a left range the right one is described.
    const driver_option& option = left.exists() ? left : right;
    const float current = option.word() / 65536.0f;
    const float def = option.default_word() / 65536.0f;
    value_reporter r(cb, data);
    // Not null: one of the two options exists, and that is the one chosen.
    const SANE_Option_Descriptor* d = option.descriptor();
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        const SANE_Range* range = d->constraint.range;
        r.range(current, def, range->min / 65536.0f, range->max / 65536.0f,
                range->quant / 65536.0f);
    } else {
        r.single(current, def);
    }
    return 0;
}

// Ties each position to its handler and to the number of bytes a set reads from data, so
// value_size must agree with the type the handler takes: 1 for those using switch_of, 4 for codes
// and floats. A new text switch needs a row in text_switches as well.
const struct {
    int position;
    extended_handler handler;
    size_t value_size;
} handlers[] = {
    {ex_position::hole_removal_switch, hole_removal_switch, 1},
    {ex_position::hole_search_range, hole_search_range, 4},
    {ex_position::multiout_type, multiout_type, 4},
    {ex_position::color_mode, plain_code<vt::color_code, vt::color_text, true>, 4},
    {ex_position::color_mode_list, plain_code<vt::color_code_list, vt::color_text_list, false>, 4},
    {ex_position::sharpen, plain_code<vt::sharpen_code, vt::sharpen_text, false>, 4},
    {ex_position::paper, paper_size, 4},
    {ex_position::paper_landscape, paper_landscape, 1},
    {ex_position::paper_auto_size, text_switch<ex_position::paper_auto_size>, 1},
    {ex_position::paper_max_size_crop, text_switch<ex_position::paper_max_size_crop>, 1},
    {ex_position::text_direction, text_direction, 4},
    {ex_position::duplex, text_switch<ex_position::duplex>, 1},
    {ex_position::fill_convex_polygon, text_switch<ex_position::fill_convex_polygon>, 1},
    {ex_position::discard_blank_page, text_switch<ex_position::discard_blank_page>, 1},
    {ex_position::discard_blank_receipt, text_switch<ex_position::discard_blank_receipt>, 1},
    {ex_position::page_fold, text_switch<ex_position::page_fold>, 1},
    {ex_position::color_drop, filter_handler<true>, 4},
    {ex_position::color_enhance, filter_handler<false>, 4},
    {ex_position::compression, compression, 4},
    {ex_position::image_format, image_format, 4},
    {ex_position::serial_number, device_text<io_serial_number>, 4},
    {ex_position::wait_scan, device_switch<io_get_wait_scan, io_set_wait_scan, true>, 1},
    {ex_position::hole_removal, device_switch<io_get_hole_removal, io_set_hole_removal, false>, 1},
    {ex_position::device_text, device_text<io_device_text>, 4},
    {ex_position::sleep_level, sleep_level, 4},
    {ex_position::firmware_version, device_text<io_firmware_version>, 4},
    {ex_position::ip_address, device_text<io_ip_address>, 4},
};

}  // namespace

// Null means the position has no handler here, so callers must test the result before calling it.
extended_handler extended_handler_for(int position) {
    for (const auto& h : handlers)
        if (h.position == position) return h.handler;
    return nullptr;
}

// A position outside the table gets 4, the size of one option word.
size_t extended_value_size(int position) {
    for (const auto& h : handlers)
        if (h.position == position) return h.value_size;
    return 4;
}

}  // namespace qarn::sane
