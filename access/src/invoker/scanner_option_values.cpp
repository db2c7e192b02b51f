// Option values of an opened scanner as the data source reads and writes them: get_value and
// set_value over driver options, derived options and device information; the logs and the
// image conversion that pass through to the driver.
#include <sane/sane.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/layer_log.h"
#include "invoker/extended_handlers.h"
#include "invoker/scanner_options.h"
#include "invoker/value_tables.h"
#include "sane/middleware.h"
#include "sane/status_map.h"

namespace qarn::sane {

namespace vt = value_tables;

namespace {

constexpr std::int32_t driver_log_id = 0x9903;
constexpr std::int32_t device_log_id = 0x9904;
constexpr int position_scan_mode = 70;
constexpr int position_scan_count = 71;
constexpr unsigned io_convert_image = 0x0C0DE125;
constexpr unsigned io_free_converted_image = 0x0C0DE126;
// set_value returns this as it is, without sane_to_driver_status, when an id has no option number
// behind it.
constexpr std::int32_t no_option_for_id = 1;
// What a device-information read reserves for an id the table does not size.
constexpr size_t default_information_length = 256;

// The result sizes the buffers of get_self_mapped and get_log. An id whose table length is zero or
// negative gets the default, so an untabled id still has 256 bytes for the driver to write into.
size_t information_length(std::int32_t id) {
    const int length = device_information_length(id);
    return length > 0 ? size_t(length) : default_information_length;
}

// At least 1 even without a descriptor or with a size of 0, so that the copies below can take
// capacity - 1 without wrapping round and still leave a byte for the terminating zero.
size_t text_capacity(const SANE_Option_Descriptor* d) {
    return d && d->size > 0 ? size_t(d->size) : 1;
}

// Copies the bytes instead of casting, so p needs no alignment. A null p reads as 0, which is how
// an option without a default value gets the default 0 or false.
std::int32_t word_at(const void* p) {
    std::int32_t w = 0;
    if (p) std::memcpy(&w, p, sizeof w);
    return w;
}

// SANE fixed-point numbers carry 16 fraction bits: 98304 / 65536 gives 1.5.
float fixed_to_float(std::int32_t w) { return float(w / 65536.0); }

// Integer (as is) and fixed-point (as floats) options by their constraint.
template <class T>
void report_number(const value_reporter& r, const SANE_Option_Descriptor* d, T current, T def,
                   T (*convert)(std::int32_t)) {
    // The constraint is a union in the descriptor, so its type must be checked before the pointer
    // is read. An option with no usable range or list falls through to a single value.
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        const SANE_Range* range = d->constraint.range;
        // The step goes through the same conversion as the limits; in SANE a quant of 0 means that
        // the range has no fixed step.
        r.range(current, def, convert(range->min), convert(range->max), convert(range->quant));
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
        const SANE_Word* list = d->constraint.word_list;
        // The first word of a SANE word list is its length, not a value: {3, 100, 200, 300}
        // reports 100, 200 and 300. The loop ends early when the reporter answers false.
        for (SANE_Word i = 1; i <= list[0]; ++i)
            if (!r.item(convert(list[i]), current, def)) break;
    } else {
        r.single(current, def);
    }
}

std::int32_t as_int(std::int32_t w) { return w; }

}  // namespace

// Here the id itself serves as the option number. The value is read once and reported as current
// only, without a default or alternatives.
bool scanner_options::get_self_mapped(std::int32_t id, value_callback callback, void* user_data) {
    const middleware_call mw;
    // The driver writes as many bytes as the parameter has: custom-gamma has 1312.
    const size_t length = information_length(id);
    // The four zero bytes past the length keep a text terminated even when the driver fills the
    // whole length.
    std::vector<char> buffer(length + 4, 0);
    if (mw->control_option(handle_, id, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != 0)
        return false;
    // Stays "none" if get_option_info has nothing for the id; the value then goes out as raw bytes
    // like any other non-string.
    std::int32_t type = option_type_none;
    get_option_info(id, &type, nullptr, nullptr);
    value_reporter r(callback, user_data);
    if (type == option_type_string) {
        // String receivers are handed a pointer to a std::string, the others a pointer to the raw
        // buffer. Both are locals, so the pointer is good only during the callback.
        std::string text = bounded_text(buffer.data(), length);
        r.emit(&text, value_current, kind_single);
    } else {
        r.emit(buffer.data(), value_current, kind_single);
    }
    return true;
}

// Compares the current scan mode text with the continuous mode's text in the current language. A
// missing option, one that is not a string and a failed read all count as not continuous.
bool scanner_options::scanning_continuously() {
    const middleware_call mw;
    const std::int32_t mode = getter(position_scan_mode);
    const SANE_Option_Descriptor* d = mode > 0 ? mw->get_option_descriptor(handle_, mode) : nullptr;
    if (!d || d->type != SANE_TYPE_STRING) return false;
    std::vector<char> buffer(text_capacity(d) + 4, 0);
    if (!mw->read_value(handle_, mode, buffer.data(), nullptr)) return false;
    const std::string text = bounded_text(buffer.data(), text_capacity(d));
    // Leading spaces are skipped, but the rest must match to its end, so a trailing space makes
    // the texts differ. A text of spaces alone is not continuous.
    const size_t start = text.find_first_not_of(' ');
    return start != std::string::npos &&
           text.compare(start, std::string::npos, vt::current(vt::texts::continuous_scan)) == 0;
}

// False means that the option has no descriptor or a type not handled here. A callback that stops
// the list early still gives true.
bool scanner_options::report_driver_option(std::int32_t number, bool as_language,
                                           value_callback callback, void* user_data) {
    const middleware_call mw;
    const SANE_Option_Descriptor* d = mw->get_option_descriptor(handle_, number);
    if (!d) return false;
    unsigned int def_size = 0;
    // The default value's buffer belongs to this function and may be null. Every case therefore
    // leaves through the free at the end; a return inside the switch would leak it.
    void* def = mw->get_default_value(handle_, number, &def_size, false);
    const value_reporter r(callback, user_data);
    bool known = true;
    switch (d->type) {
        case SANE_TYPE_BOOL: {
            // Starts at zero, so a read that writes nothing is reported as false.
            std::int32_t cur[2] = {0, 0};
            mw->read_value(handle_, number, cur, nullptr);
            const bool current = cur[0] == 1;
            const bool by_default = word_at(def) == 1;
            // Both states are offered, each flagged by comparison: with current true and default
            // false, the first item carries the default flag and the second the current one.
            r.item(false, current, by_default);
            r.item(true, current, by_default);
            break;
        }
        case SANE_TYPE_INT:
        case SANE_TYPE_FIXED: {
            std::int32_t cur[2] = {0, 0};
            mw->read_value(handle_, number, cur, nullptr);
            if (d->type == SANE_TYPE_INT)
                report_number<std::int32_t>(r, d, cur[0], word_at(def), as_int);
            else
                report_number<float>(r, d, fixed_to_float(cur[0]), fixed_to_float(word_at(def)),
                                     fixed_to_float);
            break;
        }
        case SANE_TYPE_STRING: {
            const size_t cap = text_capacity(d);
            std::vector<char> buffer(cap + 4, 0);
            mw->read_value(handle_, number, buffer.data(), nullptr);
            const std::string current = bounded_text(buffer.data(), cap);
            const std::string by_default =
                bounded_text(static_cast<const char*>(def), def ? def_size : 0);
            if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
                // SANE string lists end with a null pointer and have no count.
                for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s) {
                    std::string text = bounded_text(*s, cap);
                    std::int32_t code = vt::language_code(text);
                    // An entry can be current and default at once, or neither. If the driver's
                    // current text is not in the list, no entry carries the current flag.
                    const std::int32_t flags = (text == current ? value_current : 0) |
                                               (text == by_default ? value_default : 0);
                    // The language capability's receiver gets a pointer to a 32-bit code, other
                    // receivers a pointer to a std::string.
                    void* value = as_language ? static_cast<void*>(&code) : &text;
                    if (!r.emit(value, flags, kind_list_item)) break;
                }
            } else if (as_language) {
                r.single(vt::language_code(current), vt::language_code(by_default));
            } else {
                r.single(current, by_default);
            }
            break;
        }
        default:
            known = false;
            break;
    }
    std::free(def);
    return known;
}

// The order of the tests matters: self-mapped ids go straight to the driver, then derived options
// go to their handler, and only what remains is read through a driver descriptor.
bool scanner_options::get_value(std::int32_t id, value_callback callback, void* user_data) {
    const middleware_call mw;
    if (!callback || !mw) return false;
    if (is_self_mapped(id)) return get_self_mapped(id, callback, user_data);
    std::int32_t number = 0;
    if (!option_number(id, number)) return false;
    // A handler answers with a status, where 0 is success, and takes the callback's user data in
    // its data argument. A derived option without a handler reads as failed.
    if (const extended_option* e = find_extended(number))
        return e->handler && e->handler(*this, e->base_option, user_data, callback) == 0;
    // A getter answers -1 for an option the device lacks, so the test against -1 keeps such a
    // number from passing as the scan count.
    if (number == getter(position_scan_count) && number != -1 && scanning_continuously()) {
        std::int32_t all = -1;
        callback(&all, value_current | value_default, kind_single, user_data);
        return true;
    }
    return report_driver_option(number, id == twain_language_capability, callback, user_data);
}

// Keeps the scan mode in step with a count about to be set. Count 5 during continuous scanning
// switches to the given-count mode, and count -1 outside it switches to continuous; the other two
// combinations leave the mode alone.
void scanner_options::align_scan_mode(std::int32_t count) {
    const middleware_call mw;
    const std::int32_t mode = getter(position_scan_mode);
    const SANE_Option_Descriptor* d = mode > 0 ? mw->get_option_descriptor(handle_, mode) : nullptr;
    if (!d || d->type != SANE_TYPE_STRING) return;
    const bool continuous = scanning_continuously();
    const char* wanted = nullptr;
    if (continuous && count != -1) wanted = vt::texts::scan_given_count;
    if (!continuous && count == -1) wanted = vt::texts::continuous_scan;
    if (!wanted) return;
    const std::string text = vt::current(wanted);
    std::vector<char> buffer(text_capacity(d) + 4, 0);
    // At most capacity - 1 bytes are copied into the zeroed buffer, so a text that is too long is
    // cut and still ends with a zero.
    std::memcpy(buffer.data(), text.data(),
                text.size() < text_capacity(d) ? text.size() : text_capacity(d) - 1);
    SANE_Int info = 0;
    mw->control_option(handle_, mode, SANE_ACTION_SET_VALUE, buffer.data(), &info);
}

void scanner_options::log_set(std::int32_t number, const extended_option* extended,
                              const SANE_Option_Descriptor* d, const void* sane_value,
                              const void* caller_value) {
    const middleware_call mw;
    if (!extended) {
        QS_LOG(InfoLog, "set_value of %s(%s) of ID %d", d && d->name ? d->name : "",
               d ? option_value_to_text(d->type, sane_value).c_str() : "", number);
        return;
    }
    if (extended->base_option == -1) {
        QS_LOG(InfoLog, "%s", "");
        return;
    }
    const SANE_Option_Descriptor* base = mw->get_option_descriptor(handle_, extended->base_option);
    // Switches hand over one byte, the others 32 bits.
    auto position = extended_positions_.find(number);
    const size_t size =
        extended_value_size(position == extended_positions_.end() ? 0 : position->second);
    std::uint32_t first = 0;
    // Copying only the value's own size avoids reading past a one-byte switch; the remaining bytes
    // of the word stay zero.
    if (caller_value) std::memcpy(&first, caller_value, size < 4 ? size : 4);
    QS_LOG(InfoLog, "set_value of %s(0x%x) of ID %d, base id = %d)",
           base && base->name ? base->name : "", first, number, extended->base_option);
}

// The value is both input and output: for bool, integer and fixed-point driver options the
// caller's memory is overwritten with what the driver left in the buffer.
std::int32_t scanner_options::set_value(std::int32_t id, void* value) {
    const middleware_call mw;
    if (!mw || !value) return drv_invalid_parameter;
    if (is_self_mapped(id))
        return mw->control_option(handle_, id, SANE_ACTION_SET_VALUE, value, nullptr);
    std::int32_t number = 0;
    if (!option_number(id, number)) return no_option_for_id;
    const extended_option* extended = find_extended(number);
    const SANE_Option_Descriptor* d =
        extended ? nullptr : mw->get_option_descriptor(handle_, number);

    if (extended) {
        log_set(number, extended, nullptr, nullptr, value);
        option_set_ = true;
        // The null callback is what tells the handler to set the value instead of reporting it.
        return extended->handler ? extended->handler(*this, extended->base_option, value, nullptr)
                                 : drv_device_not_support;
    }
    if (!d) {
        // No option to convert for: the middleware answers for the id as it is.
        SANE_Int info = 0;
        return sane_to_driver_status(
            mw->control_option(handle_, number, SANE_ACTION_SET_VALUE, value, &info));
    }

    // The value in the middleware's form: 32-bit words, texts in a buffer of the option's size.
    const size_t cap = text_capacity(d);
    // The eight spare bytes leave room for a 32-bit word even when the descriptor gives a size of
    // 0, and keep texts terminated.
    std::vector<char> sane(cap + 8, 0);
    void* sane_value = sane.data();
    std::int32_t word = 0;
    bool language_refused = false;
    switch (d->type) {
        case SANE_TYPE_BOOL:
            // The caller's switch is one byte and the driver's a 32-bit word, so only one byte may
            // be read here; anything other than zero becomes 1.
            word = *static_cast<const unsigned char*>(value) != 0 ? 1 : 0;
            std::memcpy(sane.data(), &word, 4);
            break;
        case SANE_TYPE_INT:
            std::memcpy(sane.data(), value, 4);
            break;
        case SANE_TYPE_FIXED: {
            float f;
            std::memcpy(&f, value, sizeof f);
            // The reverse of fixed_to_float: 1.5 becomes 98304. The cast drops what is finer than
            // 1/65536.
            word = std::int32_t(f * 65536);
            std::memcpy(sane.data(), &word, 4);
            break;
        }
        case SANE_TYPE_STRING: {
            std::string text;
            if (id == twain_language_capability) {
                // A language code, written as the language's text.
                language_refused = !vt::language_text(word_at(value), text);
            } else if (id >= 0x8000) {
                // For ids from 0x8000 on the caller must pass a std::string. Lower ids pass plain
                // characters, read up to the option's capacity.
                text = *static_cast<const std::string*>(value);
            } else {
                text = bounded_text(static_cast<const char*>(value), cap);
            }
            std::memcpy(sane.data(), text.data(), text.size() < cap ? text.size() : cap - 1);
            break;
        }
        default:
            // Types without a conversion hand the caller's own memory to the driver, so nothing
            // needs copying back afterwards.
            sane_value = value;
            break;
    }
    option_set_ = true;
    // Checked after the flag is raised but before the driver is called: an unknown language code
    // changes nothing on the device, yet option_set() reports true.
    if (language_refused) {
        QS_LOG(WarnLog, "set_value of %s: no language has the code %d", d->name ? d->name : "",
               word_at(value));
        return drv_invalid_parameter;
    }
    log_set(number, nullptr, d, sane_value, value);

    // The mode is aligned before the count is written, using the converted word and not the
    // caller's bytes.
    if (number == getter(position_scan_count)) align_scan_mode(word_at(sane_value));
    SANE_Int info = 0;
    // The driver may adjust the value in place, for example to a nearby one it supports, which is
    // why the buffer is read again below.
    const int ret = mw->control_option(handle_, number, SANE_ACTION_SET_VALUE, sane_value, &info);
    // The caller sees the value the driver kept.
    switch (d->type) {
        case SANE_TYPE_BOOL:
            *static_cast<unsigned char*>(value) = word_at(sane_value) == 1 ? 1 : 0;
            break;
        case SANE_TYPE_INT:
            std::memcpy(value, sane_value, 4);
            break;
        case SANE_TYPE_FIXED: {
            const float f = fixed_to_float(word_at(sane_value));
            std::memcpy(value, &f, sizeof f);
            break;
        }
        // Texts are not copied back: the caller's string keeps what was asked for even if the
        // driver changed it.
        default:
            break;
    }
    return sane_to_driver_status(ret);
}

// The buffer goes both ways: it brings the path in and, on success, takes the text the driver
// left. On failure it keeps its content. A null buffer sends an empty path.
bool scanner_options::get_log(std::int32_t log_id, std::string* buffer) {
    const middleware_call mw;
    if ((log_id != driver_log_id && log_id != device_log_id) || !mw) return false;
    // The buffer carries the target file's path to the driver, which writes the log there.
    const size_t length = information_length(log_id);
    std::vector<char> text(length + 4, 0);
    // A path of exactly the reserved length is refused too, since its terminating zero needs a
    // byte: with 256 reserved, 255 bytes is the longest accepted.
    if (buffer && buffer->size() >= length) {
        QS_LOG(WarnLog, "get log of(%x): the path of %u bytes does not fit", unsigned(log_id),
               unsigned(buffer->size()));
        return false;
    }
    if (buffer) std::memcpy(text.data(), buffer->data(), buffer->size());
    const int ret =
        mw->control_option(handle_, log_id, SANE_ACTION_GET_VALUE, text.data(), nullptr);
    QS_LOG(InfoLog, "get log of(%x) = 0x%x", unsigned(log_id), unsigned(ret));
    if (ret != 0) return false;
    if (buffer) *buffer = bounded_text(text.data(), length);
    return true;
}

// The record goes to the driver untouched, and the middleware's answer comes back without
// conversion to a driver status.
std::int32_t scanner_options::convert_image(image_conversion_record* record) {
    const middleware_call mw;
    if (!mw) return SANE_STATUS_INVAL;
    return mw->io_control(handle_, io_convert_image, record, nullptr);
}

std::int32_t scanner_options::free_converted_image(void* data, std::uint32_t length) {
    const middleware_call mw;
    if (!mw) return SANE_STATUS_INVAL;
    // io_control takes the length by pointer, so a local copy is passed; anything written back to
    // it is dropped.
    unsigned int n = length;
    return mw->io_control(handle_, io_free_converted_image, data, &n);
}

}  // namespace qarn::sane
