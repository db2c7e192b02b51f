#include "option_caps.h"

#include <cstring>
#include <string>

#include "cap_log.h"
#include "collect.h"
#include "conditions.h"
#include "entry.h"
#include "reply.h"
#include "scanner_hold.h"
#include "source.h"

namespace qarn::twain {

namespace {

Result no_scanner() { return Result::failure(ConditionCode::Bummer); }
// A message the capability does not serve.
Result bad_operation() { return Result::failure(ConditionCode::CapBadOperation); }

Result set_result(std::int32_t status) {
    return status == 0 ? Result::success() : Result::failure(ConditionCode::BadValue);
}
Result mapped_result(std::int32_t status) {
    return status == 0
               ? Result::success()
               : Result::failure(static_cast<ConditionCode>(scanner_error_to_condition(status)));
}

// The TWAIN item of each option value type and the conversions both ways.
template <class T>
struct tw_item;
template <>
struct tw_item<bool> {
    using type = Bool;
    static Bool to(bool v) { return Bool(v); }
    static bool from(Bool b) { return static_cast<bool>(b); }
};
template <>
struct tw_item<std::int32_t> {
    using type = Int32;
    static Int32 to(std::int32_t v) { return v; }
    static std::int32_t from(Int32 v) { return v; }
};
template <>
struct tw_item<float> {
    using type = Fix32;
    static Fix32 to(float v) { return fix32_from_float(v); }
    static float from(Fix32 v) { return float_from_fix32(v); }
};
template <>
struct tw_item<std::string> {
    using type = Str255;
    static Str255 to(const std::string& v) { return str255_from_utf8(v); }
    static std::string from(const Str255& v) { return ansi_to_utf8(v.ansi()); }
};

enum class form { value, range, list };

// set_value with the value's own form; Bools, numbers and reals come back as the scanner holds
// them.
template <class T>
std::int32_t write_option(sane::ISaneInvoker& invoker, TW_UINT16 id, T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        unsigned char byte = value ? 1 : 0;
        std::int32_t status = invoker.set_value(id, &byte);
        value = byte != 0;
        return status;
    } else {
        return invoker.set_value(id, &value);
    }
}

template <class T>
T request_option_value(const TW_CAPABILITY& cap) {
    using I = typename tw_item<T>::type;
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string>)
        return tw_item<T>::from(request_value<I>(cap, {ConType::OneValue, ConType::Enumeration}));
    else
        return tw_item<T>::from(request_value<I>(cap));
}

// The last list position equal to a value the scanner reported, 0 otherwise.
template <class T>
TW_UINT32 position_of(const std::vector<T>& list, const T& value, bool reported) {
    TW_UINT32 found = 0;
    if (!reported) return found;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == value) found = static_cast<TW_UINT32>(i);
    return found;
}

template <class T>
Result reply_get(TW_UINT16 id, form shape, TW_CAPABILITY& cap, const collected_values<T>& v) {
    using I = typename tw_item<T>::type;
    using conv = tw_item<T>;
    if constexpr (std::is_same_v<T, bool>) {
        reply_enumeration<Bool>(cap, id, {Bool(false), Bool(true)}, v.current ? 1 : 0,
                                v.def ? 1 : 0);
        return Result::success();
    } else {
        if (shape == form::value) {
            reply_one(cap, id, conv::to(v.current));
            return Result::success();
        }
        if constexpr (!std::is_same_v<T, std::string>) {
            if (shape == form::range) {
                reply_range<I>(cap, id, conv::to(v.min), conv::to(v.max), conv::to(v.step),
                               conv::to(v.def), conv::to(v.current));
                return Result::success();
            }
        }
        static const std::vector<T> none;
        const std::vector<T>& items = v.kind == kind_list ? v.list : none;
        std::vector<I> converted;
        converted.reserve(items.size());
        for (const T& item : items) converted.push_back(conv::to(item));
        return reply_enum_cap<I>(id, MSG_GET, cap, converted,
                                 position_of(items, v.current, v.reported & value_current),
                                 position_of(items, v.def, v.reported & value_default));
    }
}

// The frame of every shape: log, collect afresh (a type the collector does not fit reads
// nothing and answers Failure/Bummer), then answer by message.
template <class T>
Result run_shape(const veyra_ds& ds, TW_UINT16 id, std::int32_t read_id, form shape, TW_UINT16 msg,
                 TW_CAPABILITY& cap) {
    using conv = tw_item<T>;
    log_cap_operation(id, msg);
    scanner_hold hold(ds);
    sane::ISaneInvoker* invoker = hold.get();
    if (!invoker) return no_scanner();
    collected_values<T> v;
    if (read_id != -1 && !collect_option(*invoker, read_id, v))
        return Result::failure(ConditionCode::Bummer);
    switch (msg) {
        case MSG_SET: {
            T value = request_option_value<T>(cap);
            if constexpr (std::is_same_v<T, std::string>) {
                // The option's size holds the terminating zero: a text of that many bytes would
                // lose its last one.
                std::int32_t size = 0;
                if (invoker->get_option_info(id, nullptr, nullptr, &size) && size > 0 &&
                    value.size() >= static_cast<std::size_t>(size))
                    return Result::failure(ConditionCode::BadValue);
            }
            // A list offers its items and nothing else; in a range the scanner keeps the nearest
            // value it has, which the application is told to read back.
            if (shape == form::list && !std::is_same_v<T, bool> && v.kind == kind_list &&
                !v.list.empty() && !offered(v.list, value))
                return Result::failure(ConditionCode::BadValue);
            const T asked = value;
            const std::int32_t status = write_option(*invoker, id, value);
            if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, float>)
                return set_outcome(status, shape != form::range || value == asked);
            return set_result(status);
        }
        case MSG_RESET: {
            // Nothing to go back to: the scanner gave no default.
            if (!(v.reported & value_default)) return Result::failure(ConditionCode::BadValue);
            T value = v.def;
            std::int32_t status = write_option(*invoker, id, value);
            reply_one(cap, id, conv::to(value));
            return set_result(status);
        }
        case MSG_GETCURRENT:
            reply_one(cap, id, conv::to(v.current));
            return Result::success();
        case MSG_GETDEFAULT:
            reply_one(cap, id, conv::to(v.def));
            return Result::success();
        default:
            return reply_get(id, shape, cap, v);
    }
}

template <class T>
CapabilityHandler shape_handler(veyra_ds& ds, TW_UINT16 id, std::int32_t read_id, form shape) {
    return [&ds, id, read_id, shape](TW_UINT16 msg, TW_CAPABILITY& cap) {
        return run_shape<T>(ds, id, read_id, shape, msg, cap);
    };
}

// Device information: MSG_GET and MSG_GETCURRENT answer what the scanner reports now; SET and
// RESET are refused as operations the capability lacks.
template <class T>
CapabilityHandler device_info_handler(veyra_ds& ds, TW_UINT16 id) {
    return [&ds, id](TW_UINT16 msg, TW_CAPABILITY& cap) {
        // A fact of the device cannot be set; it is its own default.
        if (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT)
            return bad_operation();
        scanner_hold hold(ds);
        if (!hold.get()) return no_scanner();
        collected_values<T> v;
        if (!collect_option(*hold.get(), id, v)) return Result::failure(ConditionCode::Bummer);
        reply_one(cap, id, tw_item<T>::to(v.current));
        return Result::success();
    };
}

// 0x8851: an Int32 handed to the scanner; it keeps nothing to read back, so MSG_GET answers 0.
CapabilityHandler set_only_int32_handler(veyra_ds& ds, TW_UINT16 id) {
    return [&ds, id](TW_UINT16 msg, TW_CAPABILITY& cap) {
        if (msg == MSG_GET) {
            reply_one<Int32>(cap, id, 0);
            return Result::success();
        }
        if (msg != MSG_SET) return bad_operation();
        Int32 value = request_value<Int32>(cap);
        scanner_hold hold(ds);
        if (!hold.get()) return no_scanner();
        return mapped_result(hold.get()->set_value(id, &value));
    };
}

// Login and logout: two TW_STR32 texts handed over as two 32-byte fields.
CapabilityHandler two_text_record_handler(veyra_ds& ds, TW_UINT16 id) {
    return [&ds, id](TW_UINT16 msg, TW_CAPABILITY& cap) {
        if (msg == MSG_GET) {
            install_reply(cap, Capability::createArray(static_cast<CapType>(id),
                                                       std::vector<Str32>(2), ds_memory()));
            return Result::success();
        }
        if (msg != MSG_SET) return bad_operation();
        std::vector<Str32> texts = request_of(cap).array<Str32>();
        if (texts.size() < 2) return Result::failure(ConditionCode::BadValue);
        char record[64] = {};
        for (int i = 0; i < 2; ++i) {
            std::string_view text = texts[i].ansi();
            if (text.size() > 31) return Result::failure(ConditionCode::BadValue);
            std::memcpy(record + 32 * i, text.data(), text.size());
        }
        scanner_hold hold(ds);
        if (!hold.get()) return no_scanner();
        return mapped_result(hold.get()->set_value(id, record));
    };
}

Result reset_to_zero(const veyra_ds& ds, TW_UINT16 id) {
    scanner_hold hold(ds);
    if (!hold.get()) return no_scanner();
    std::int32_t zero = 0;
    return mapped_result(hold.get()->set_value(id, &zero));
}

// 0x9902: the roller count; MSG_RESET clears it.
CapabilityHandler roller_count_handler(veyra_ds& ds, TW_UINT16 id) {
    return [&ds, id](TW_UINT16 msg, TW_CAPABILITY& cap) {
        if (msg == MSG_RESET) return reset_to_zero(ds, id);
        if (msg != MSG_GET && msg != MSG_GETCURRENT) return bad_operation();
        scanner_hold hold(ds);
        if (!hold.get()) return no_scanner();
        collected_values<std::int32_t> v;
        if (!collect_option(*hold.get(), id, v)) return Result::failure(ConditionCode::Bummer);
        reply_one<Int32>(cap, id, v.current);
        return Result::success();
    };
}

// 0x9903 and 0x9904: MSG_GETCURRENT writes the log into the file the request names; MSG_RESET
// clears it.
CapabilityHandler log_handler(veyra_ds& ds, TW_UINT16 id) {
    return [&ds, id](TW_UINT16 msg, TW_CAPABILITY& cap) {
        switch (msg) {
            case MSG_GET:
                reply_one(cap, id, Str255());
                return Result::success();
            case MSG_GETCURRENT: {
                std::string path(
                    request_value<Str255>(cap, {ConType::OneValue, ConType::Enumeration}).ansi());
                scanner_hold hold(ds);
                if (!hold.get()) return no_scanner();
                return hold.get()->get_log(id, &path)
                           ? Result::success()
                           : Result::failure(ConditionCode::OperationError);
            }
            case MSG_RESET:
                return reset_to_zero(ds, id);
            default:
                return bad_operation();
        }
    };
}

constexpr TW_UINT16 k_background_fill_color = 0x8882;

bool note_reported(void* value, std::int32_t, std::int32_t, void* record) {
    if (value) *static_cast<bool*>(record) = true;
    return true;
}

// Whether the scanner reports any value for `id`: an id every scanner describes but this one
// does not hold (an option of another family) is not offered.
bool reports_value(sane::ISaneInvoker& invoker, std::int32_t id) {
    bool reported = false;
    invoker.get_value(id, &note_reported, &reported);
    return reported;
}

}  // namespace

option_shape shape_for(std::int32_t type, std::int32_t constraint) {
    const bool is_number = type == sane::option_type_int || type == sane::option_type_fixed;
    if (constraint == sane::option_flag_list) {
        // A Bool's list is FALSE and TRUE: the Bool shape answers it.
        if (type == sane::option_type_bool) return option_shape::boolean;
        if (type == sane::option_type_int) return option_shape::int_list;
        if (type == sane::option_type_fixed) return option_shape::fixed_list;
        return option_shape::string_list;
    }
    if (constraint == sane::option_flag_range) {
        if (!is_number) return option_shape::none;
        return type == sane::option_type_int ? option_shape::int_range : option_shape::fixed_range;
    }
    switch (type) {
        case sane::option_type_bool:
            return option_shape::boolean;
        case sane::option_type_int:
            return option_shape::int_value;
        case sane::option_type_fixed:
            return option_shape::fixed_value;
        default:
            return option_shape::string_value;
    }
}

const std::vector<TW_UINT16>& option_capability_ids() {
    static const std::vector<TW_UINT16> ids = [] {
        std::vector<TW_UINT16> out;
        for (TW_UINT16 id = 0x8801; id <= 0x8848; ++id) out.push_back(id);
        out.push_back(0x8867);
        out.push_back(0x8868);
        for (TW_UINT16 id = 0x887F; id <= 0x8885; ++id) out.push_back(id);
        return out;
    }();
    return ids;
}

CapabilityHandler make_option_handler(veyra_ds& ds, TW_UINT16 id, option_shape shape) {
    switch (shape) {
        case option_shape::boolean:
            return shape_handler<bool>(ds, id, id, form::list);
        case option_shape::int_value:
            return shape_handler<std::int32_t>(ds, id, id, form::value);
        case option_shape::int_range:
            return shape_handler<std::int32_t>(ds, id, id, form::range);
        case option_shape::int_list:
            return shape_handler<std::int32_t>(ds, id, id, form::list);
        case option_shape::fixed_value:
            return shape_handler<float>(ds, id, id, form::value);
        case option_shape::fixed_range:
            return shape_handler<float>(ds, id, id, form::range);
        case option_shape::fixed_list:
            return shape_handler<float>(ds, id, id, form::list);
        case option_shape::string_value:
            return shape_handler<std::string>(ds, id, id, form::value);
        case option_shape::string_list:
            return shape_handler<std::string>(ds, id, id, form::list);
        case option_shape::none:
            break;
    }
    return nullptr;
}

CapabilityHandler make_text_list_override(veyra_ds& ds, TW_UINT16 id, option_number_getter getter) {
    return [&ds, id, getter](TW_UINT16 msg, TW_CAPABILITY& cap) {
        std::int32_t number = -1;
        {
            scanner_hold hold(ds);
            if (hold.get()) number = (hold.get()->*getter)();
        }
        return run_shape<std::string>(ds, id, number, form::list, msg, cap);
    };
}

CapabilityHandler make_background_fill_color_handler(veyra_ds& ds) {
    return make_text_list_override(ds, k_background_fill_color,
                                   &sane::ISaneInvoker::get_option_id_background_fill_color);
}

void register_option_caps(veyra_ds& ds, cap_registry& registry) {
    scanner_hold hold(ds);
    sane::ISaneInvoker* invoker = hold.get();
    if (!invoker) return;
    for (TW_UINT16 id : option_capability_ids()) {
        std::int32_t type = 0, constraint = 0;
        if (!invoker->get_option_info(id, &type, &constraint, nullptr)) continue;
        option_shape shape = shape_for(type, constraint);
        if (shape == option_shape::none || !reports_value(*invoker, id)) continue;
        registry.add(id, mask_all, make_option_handler(ds, id, shape));
    }

    static const struct {
        TW_UINT16 id;
        bool number;
    } device_info[] = {
        {0x8849, true},  {0x884A, false}, {0x884B, false}, {0x884C, false}, {0x884D, false},
        {0x884E, false}, {0x884F, false}, {0x8850, false}, {0x885D, false}, {0x8866, false},
        {0x8854, false}, {0x8855, false}, {0x8852, true},  {0x8853, true},  {0x8873, true},
    };
    for (const auto& d : device_info)
        registry.add(d.id, mask_get_only,
                     d.number ? device_info_handler<std::int32_t>(ds, d.id)
                              : device_info_handler<std::string>(ds, d.id));
    registry.add(0x8851, TWQC_GET | TWQC_SET, set_only_int32_handler(ds, 0x8851));
    // Each mask names every message the handler serves, MSG_GET included.
    registry.add(0x9900, TWQC_GET | TWQC_SET, two_text_record_handler(ds, 0x9900));
    registry.add(0x9901, TWQC_GET | TWQC_SET, two_text_record_handler(ds, 0x9901));
    registry.add(0x9902, TWQC_GET | mask_current_reset, roller_count_handler(ds, 0x9902));
    registry.add(0x9903, TWQC_GET | mask_current_reset, log_handler(ds, 0x9903));
    registry.add(0x9904, TWQC_GET | mask_current_reset, log_handler(ds, 0x9904));
}

}  // namespace qarn::twain
