// Image capabilities over the scanner's colour mode, its adjustments and its filters; the
// compression, which the source keeps and hands to the scanner.
#include <algorithm>
#include <cmath>

#include "cap_log.h"
#include "loader.h"
#include "reply.h"
#include "source.h"
#include "standard_caps_b.h"

namespace qarn::twain {

namespace {

constexpr std::initializer_list<ConType> k_one_or_enum = {ConType::OneValue, ConType::Enumeration};

bool is_get(TW_UINT16 msg) {
    return msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT;
}

// ---- Pixel type: the colour-mode codes, which the colour-mode view reports and takes ----

const char* pixel_type_name(std::int32_t type) {
    switch (type) {
        case TWPT_BW:
            return "BlackWhite";
        case TWPT_GRAY:
            return "Gray";
        case TWPT_RGB:
            return "Rgb";
        default:
            return nullptr;
    }
}

Result pixel_type(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(ICAP_PIXELTYPE, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    const std::int32_t id = scanner->get_option_id_ex_color_mode_list();
    const collected_values<std::int32_t> v = read_view<std::int32_t>(*scanner.get(), id);
    std::vector<UInt16> list;
    for (std::int32_t code : v.list) list.push_back(static_cast<UInt16>(code));
    std::int32_t value = 0;
    switch (msg) {
        case MSG_GET:
            reply_enumeration<UInt16>(
                cap, ICAP_PIXELTYPE, list,
                reported_position(list, static_cast<UInt16>(v.current), v.reported & value_current),
                reported_position(list, static_cast<UInt16>(v.def), v.reported & value_default));
            return Result::success();
        case MSG_GETCURRENT:
            reply_one<UInt16>(cap, ICAP_PIXELTYPE, static_cast<UInt16>(v.current));
            return Result::success();
        case MSG_GETDEFAULT:
            reply_one<UInt16>(cap, ICAP_PIXELTYPE, static_cast<UInt16>(v.def));
            return Result::success();
        case MSG_SET:
            value = request_value<UInt16>(cap, k_one_or_enum);
            // A type the scanner does not offer would select another mode in its place.
            if (!list.empty() && std::find(list.begin(), list.end(), value) == list.end())
                return failure(ConditionCode::BadValue);
            break;
        case MSG_RESET:
            value = v.def;
            break;
        default:
            return failure(ConditionCode::CapBadOperation);
    }
    if (const char* name = pixel_type_name(value))
        ds_log_info("set CapType::IPixelType = %s", name);
    else
        ds_log_info("set CapType::IPixelType = 0x%x", static_cast<unsigned>(value));
    const std::int32_t status = write_int32(*scanner.get(), id, value);
    // A set answers without a container: the application's stays its own.
    if (msg == MSG_RESET) reply_one<UInt16>(cap, ICAP_PIXELTYPE, static_cast<UInt16>(value));
    return success_or(status, ConditionCode::BadValue);
}

// ---- Pixel flavour: the Bool option "negative" ----

Result pixel_flavor(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(ICAP_PIXELFLAVOR, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    const std::int32_t id = scanner->get_option_id_negative();
    const UInt16 current =
        read_option<bool>(*scanner.get(), id).current ? TWPF_VANILLA : TWPF_CHOCOLATE;
    UInt16 value = TWPF_CHOCOLATE;
    if (msg == MSG_SET) {
        value = request_value<UInt16>(cap, k_one_or_enum);
        if (value > TWPF_VANILLA) return failure(ConditionCode::BadValue);
    } else if (msg != MSG_RESET) {
        UInt16 shown = current;
        return reply_enum_values<UInt16>(ICAP_PIXELFLAVOR, msg, cap, {TWPF_CHOCOLATE, TWPF_VANILLA},
                                         shown, TWPF_CHOCOLATE, current, 0);
    }
    const std::int32_t status = write_bool(*scanner.get(), id, value == TWPF_VANILLA);
    if (msg == MSG_RESET) reply_one<UInt16>(cap, ICAP_PIXELFLAVOR, value);
    return success_or(status, ConditionCode::BadValue);
}

// ---- Bit depth: a view of the colour mode ----

UInt16 depth_of_mode(std::int32_t mode) {
    switch (mode) {
        case 0:
            return 1;
        case 1:
            return 8;
        default:
            return 24;
    }
}

Result bit_depth(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(ICAP_BITDEPTH, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    const std::int32_t id = scanner->get_option_id_ex_color_mode_list();
    const collected_values<std::int32_t> v = read_view<std::int32_t>(*scanner.get(), id);
    // The depths of the current pixel type: one, the depth of its colour mode.
    const UInt16 current_depth = depth_of_mode(v.current);
    const std::vector<UInt16> depths{current_depth};
    if (is_get(msg)) {
        UInt16 current = current_depth;
        return reply_enum_values<UInt16>(ICAP_BITDEPTH, msg, cap, depths, current, current_depth, 0,
                                         0);
    }
    if (msg != MSG_SET && msg != MSG_RESET) return failure(ConditionCode::CapBadOperation);
    if (msg == MSG_RESET) reply_one<UInt16>(cap, ICAP_BITDEPTH, current_depth);
    if (ds.no_bitdepth.load()) return Result::success();
    if (msg == MSG_SET) {
        const UInt16 asked = request_value<UInt16>(cap);
        // The depth follows the pixel type; a depth of another type is not this one's to set.
        if (asked != current_depth) return failure(ConditionCode::BadValue);
    }
    ds_log_info("set CapType::IBitDepth = %d(%d)", v.current, current_depth);
    return Result::success();
}

// ---- Brightness and contrast: an integer range mapped onto -1000 to +1000 ----

const Fix32 k_scale_min(-1000, 0), k_scale_max(1000, 0);

// Fix32 order: Whole as a signed number first, then Frac.
bool fix32_less(Fix32 a, Fix32 b) {
    return a.whole() != b.whole() ? a.whole() < b.whole() : a.frac() < b.frac();
}

struct scaled_range {
    float min, span;
    Fix32 to_scale(std::int32_t value) const {
        return fix32_from_float((static_cast<float>(value) - min) / span * 2000.0f - 1000.0f);
    }
    std::int32_t from_scale(Fix32 t) const {
        return static_cast<std::int32_t>(
            std::lround((float_from_fix32(t) + 1000.0f) / 2000.0f * span + min));
    }
};

Result scaled_option(veyra_ds& ds, TW_UINT16 cap_id, std::int32_t (sane::ISaneInvoker::*getter)(),
                     TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(cap_id, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    const std::int32_t id = (scanner.get()->*getter)();
    const collected_values<std::int32_t> v = read_option<std::int32_t>(*scanner.get(), id);
    // Without a range there is nothing to map onto the scale.
    if (v.kind != kind_range || v.max <= v.min) return failure(ConditionCode::Bummer);
    const scaled_range range{static_cast<float>(v.min), static_cast<float>(v.max - v.min)};
    switch (msg) {
        case MSG_GET:
            reply_range<Fix32>(cap, cap_id, k_scale_min, k_scale_max, Fix32(333, 0),
                               range.to_scale(v.def), range.to_scale(v.current));
            return Result::success();
        case MSG_GETCURRENT:
            reply_one<Fix32>(cap, cap_id, range.to_scale(v.current));
            return Result::success();
        case MSG_GETDEFAULT:
            reply_one<Fix32>(cap, cap_id, range.to_scale(v.def));
            return Result::success();
        case MSG_SET: {
            const Fix32 t = request_value<Fix32>(cap);
            if (fix32_less(k_scale_max, t) || fix32_less(t, k_scale_min))
                return failure(ConditionCode::BadValue);
            std::int32_t value = range.from_scale(t);
            const std::int32_t status = write_int32(*scanner.get(), id, value);
            // A point of the scale between the scanner's steps becomes the nearest step.
            return set_outcome(status, range.to_scale(value) == t);
        }
        case MSG_RESET: {
            std::int32_t value = range.from_scale(range.to_scale(v.def));
            const std::int32_t status = write_int32(*scanner.get(), id, value);
            reply_one<Fix32>(cap, cap_id, range.to_scale(value));
            return success_or(status, ConditionCode::BadValue);
        }
        default:
            return failure(ConditionCode::CapBadOperation);
    }
}

// ---- Gamma: a real range answered as it is ----

Result gamma(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(ICAP_GAMMA, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    const std::int32_t id = scanner->get_option_id_gamma();
    const collected_values<float> v = read_option<float>(*scanner.get(), id);
    switch (msg) {
        case MSG_GET:
            reply_range<Fix32>(cap, ICAP_GAMMA, fix32_from_float(v.min), fix32_from_float(v.max),
                               fix32_from_float(v.step), fix32_from_float(v.def),
                               fix32_from_float(v.current));
            return Result::success();
        case MSG_GETCURRENT:
            reply_one<Fix32>(cap, ICAP_GAMMA, fix32_from_float(v.current));
            return Result::success();
        case MSG_GETDEFAULT:
            reply_one<Fix32>(cap, ICAP_GAMMA, fix32_from_float(v.def));
            return Result::success();
        case MSG_SET: {
            const Fix32 t = request_value<Fix32>(cap);
            if (fix32_less(fix32_from_float(v.max), t) || fix32_less(t, fix32_from_float(v.min)))
                return failure(ConditionCode::BadValue);
            float value = float_from_fix32(t);
            const std::int32_t status = write_float(*scanner.get(), id, value);
            return set_outcome(status, fix32_from_float(value) == t);
        }
        case MSG_RESET: {
            float value = v.def;
            const std::int32_t status = write_float(*scanner.get(), id, value);
            reply_one<Fix32>(cap, ICAP_GAMMA, fix32_from_float(value));
            return success_or(status, ConditionCode::BadValue);
        }
        default:
            return failure(ConditionCode::CapBadOperation);
    }
}

// ---- Filter: the colour-drop choice of "filter" ----

struct filter_row {
    UInt16 filter;
    std::int32_t drop;
};
constexpr filter_row k_filters[] = {
    {TWFT_RED, 1},
    {TWFT_GREEN, 2},
    {TWFT_BLUE, 3},
    {TWFT_NONE, 0},
};

UInt16 filter_of_drop(std::int32_t drop) {
    for (const filter_row& r : k_filters)
        if (r.drop == drop) return r.filter;
    return TWFT_NONE;
}

const filter_row* row_of_filter(UInt16 filter) {
    for (const filter_row& r : k_filters)
        if (r.filter == filter) return &r;
    return nullptr;
}

Result filter(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(ICAP_FILTER, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    const std::int32_t id = scanner->get_option_id_ex_color_drop();
    const collected_values<std::int32_t> v = read_view<std::int32_t>(*scanner.get(), id);
    std::vector<UInt16> list;
    for (std::int32_t drop : v.list) list.push_back(filter_of_drop(drop));
    std::int32_t drop = 0;
    if (msg == MSG_SET) {
        const UInt16 asked = request_value<UInt16>(cap, k_one_or_enum);
        const filter_row* row = row_of_filter(asked);
        if (!row || (!list.empty() && std::find(list.begin(), list.end(), asked) == list.end()))
            return failure(ConditionCode::BadValue);
        drop = row->drop;
        return success_or(write_int32(*scanner.get(), id, drop), ConditionCode::BadValue);
    }
    UInt16 current = filter_of_drop(v.current);
    const UInt16 def = filter_of_drop(v.def);
    if (msg == MSG_RESET) {
        drop = v.def;
        const std::int32_t status = write_int32(*scanner.get(), id, drop);
        reply_one<UInt16>(cap, ICAP_FILTER, def);
        return success_or(status, ConditionCode::BadValue);
    }
    return reply_enum_values<UInt16>(ICAP_FILTER, msg, cap, list, current, def,
                                     first_position(list, current), first_position(list, def));
}

// ---- Sharpen code (0x8022): the codes of the "sharpen" texts ----

constexpr TW_UINT16 k_sharpen_code = 0x8022;

// The code asked: an Int32 as the capability answers, or an unsigned item as it was once read.
std::int32_t request_code(const TW_CAPABILITY& cap) {
    if (request_of(cap).itemType() == ItemType::UInt32)
        return static_cast<std::int32_t>(request_value<UInt32>(cap));
    return request_value<Int32>(cap);
}

Result sharpen_code(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(k_sharpen_code, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    const std::int32_t id = scanner->get_option_id_ex_sharpen();
    const collected_values<std::int32_t> v = read_view<std::int32_t>(*scanner.get(), id);
    if (msg == MSG_SET || msg == MSG_RESET) {
        std::int32_t code = v.def;
        if (msg == MSG_SET) {
            code = request_code(cap);
            if (std::find(v.list.begin(), v.list.end(), code) == v.list.end())
                return failure(ConditionCode::BadValue);
        }
        return success_or(write_int32(*scanner.get(), scanner->get_option_id_ex_sharpen(), code),
                          ConditionCode::BadValue);
    }
    Int32 current = v.current;
    return reply_enum_values<Int32>(k_sharpen_code, msg, cap, v.list, current, v.def,
                                    first_position(v.list, v.current),
                                    first_position(v.list, v.def));
}

// ---- Compression: kept by the source, handed to the scanner's image record ----

Result compression(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(ICAP_COMPRESSION, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    if (msg == MSG_SET) {
        const UInt16 code = request_value<UInt16>(cap, k_one_or_enum);
        if (code != TWCP_NONE && code != TWCP_GROUP4) return failure(ConditionCode::BadValue);
        ds.set_compression(code);
        scanner->set_compression(code, 0);
        ds_log_info("set CapType::ICompression = %s", code == TWCP_NONE ? "None" : "Group4");
        return Result::success();
    }
    if (msg == MSG_RESET) {
        ds.set_compression(TWCP_NONE);
        scanner->set_compression(TWCP_NONE, 0);
    }
    UInt16 current = ds.compression.load();
    return reply_enum_values<UInt16>(ICAP_COMPRESSION, msg, cap, {TWCP_NONE, TWCP_GROUP4}, current,
                                     TWCP_NONE, current == TWCP_NONE ? 0 : 1, 0);
}

template <Result (*Handler)(veyra_ds&, TW_UINT16, TW_CAPABILITY&)>
CapabilityHandler bind(veyra_ds& ds) {
    return [&ds](TW_UINT16 msg, TW_CAPABILITY& cap) { return Handler(ds, msg, cap); };
}

}  // namespace

CapabilityHandler make_pixel_type_handler(veyra_ds& ds) { return bind<pixel_type>(ds); }
CapabilityHandler make_pixel_flavor_handler(veyra_ds& ds) { return bind<pixel_flavor>(ds); }
CapabilityHandler make_bit_depth_handler(veyra_ds& ds) { return bind<bit_depth>(ds); }
CapabilityHandler make_brightness_handler(veyra_ds& ds) {
    return [&ds](TW_UINT16 msg, TW_CAPABILITY& cap) {
        return scaled_option(ds, ICAP_BRIGHTNESS, &sane::ISaneInvoker::get_option_id_brightness,
                             msg, cap);
    };
}
CapabilityHandler make_contrast_handler(veyra_ds& ds) {
    return [&ds](TW_UINT16 msg, TW_CAPABILITY& cap) {
        return scaled_option(ds, ICAP_CONTRAST, &sane::ISaneInvoker::get_option_id_contrast, msg,
                             cap);
    };
}
CapabilityHandler make_gamma_handler(veyra_ds& ds) { return bind<gamma>(ds); }
CapabilityHandler make_filter_handler(veyra_ds& ds) { return bind<filter>(ds); }
CapabilityHandler make_sharpen_code_handler(veyra_ds& ds) { return bind<sharpen_code>(ds); }
CapabilityHandler make_compression_handler(veyra_ds& ds) { return bind<compression>(ds); }

}  // namespace qarn::twain
