// Device online, supported sizes, the feeder flag, automatic colour and the multi-output type.
#include "cap_log.h"
#include "loader.h"
#include "product.h"
#include "reply.h"
#include "standard_caps_a.h"

namespace qarn::twain {

using namespace caps_a;

namespace {

constexpr std::int32_t k_color_24bit = 2;
constexpr std::int32_t k_color_auto = 0x0A0C;

bool request_flag(const TW_CAPABILITY& cap) {
    return static_cast<bool>(request_value<Bool>(cap, {ConType::OneValue, ConType::Enumeration}));
}

std::vector<UInt16> low_words(const std::vector<std::int32_t>& codes) {
    std::vector<UInt16> out;
    out.reserve(codes.size());
    for (std::int32_t c : codes) out.push_back(static_cast<UInt16>(c));
    return out;
}

// The scanner's paper size codes; the remembered size stands for the current one while
// automatic size is on.
Result supported_sizes(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(ICAP_SUPPORTEDSIZES, msg);
    scanner_hold scanner(ds);
    if (!scanner) return no_scanner();
    const std::int32_t id = scanner->get_option_id_ex_paper();
    collected_values<std::int32_t> v = read_values<std::int32_t>(*scanner.get(), id);
    std::int32_t expected = -1;
    ds.supported_size.compare_exchange_strong(expected, v.def);
    std::int32_t value = 0;
    switch (msg) {
        case MSG_SET:
            value = request_value<UInt16>(cap, {ConType::OneValue, ConType::Enumeration});
            break;
        case MSG_RESET:
            value = v.def;
            reply_one<UInt16>(cap, ICAP_SUPPORTEDSIZES, static_cast<UInt16>(value));
            break;
        default: {
            const std::int32_t current = ds.auto_size.load() ? ds.supported_size.load() : v.current;
            const std::vector<std::int32_t>& offered = v.list;
            const bool current_known = ds.auto_size.load() || (v.reported & value_current);
            return reply_list<UInt16>(
                ICAP_SUPPORTEDSIZES, msg, cap, low_words(offered), static_cast<UInt16>(current),
                static_cast<UInt16>(v.def), reported_position(offered, current, current_known),
                reported_position(offered, v.def, v.reported & value_default));
        }
    }
    ds.supported_size.store(value);
    if (ds.auto_size.load()) {
        ds_log_info("user set paper size to %d, but auto-paper-size is on and ignore this oper.",
                    value);
        return Result::success();
    }
    return status_result(scanner->set_value(id, &value));
}

// A flag of the source's own; the scanner is not involved.
Result feeder_enabled(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(CAP_FEEDERENABLED, msg);
    if (msg == MSG_SET) {
        ds.feeder_enabled.store(request_flag(cap));
        return Result::success();
    }
    Bool flag(ds.feeder_enabled.load());
    Result r = reply_onevalue<Bool>(CAP_FEEDERENABLED, msg, cap, flag, Bool(true));
    ds.feeder_enabled.store(static_cast<bool>(flag));
    return r;
}

// Whether the colour mode is the scanner's automatic colour detection; FALSE selects 24-bit
// colour. A refused mode is answered, so that the application never believes a setting the
// scanner did not take.
Result automatic_color(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(ICAP_AUTOMATICCOLORENABLED, msg);
    scanner_hold scanner(ds);
    if (!scanner) return no_scanner();
    const std::int32_t id = scanner->get_option_id_ex_color_mode();
    if (msg == MSG_SET) {
        std::int32_t code = request_flag(cap) ? k_color_auto : k_color_24bit;
        return status_result(scanner->set_value(id, &code));
    }
    collected_values<std::int32_t> v = read_values<std::int32_t>(*scanner.get(), id);
    const bool on = (v.reported & value_current) && v.current == k_color_auto;
    if (msg == MSG_RESET) {
        // The default is off: automatic detection gives way to 24-bit colour, as a set of FALSE
        // does; any other mode is already off and stays.
        std::int32_t code = k_color_24bit;
        if (on) {
            Result r = status_result(scanner->set_value(id, &code));
            if (!r.succeeded()) return r;
        }
        reply_one<Bool>(cap, ICAP_AUTOMATICCOLORENABLED, Bool(false));
        return Result::success();
    }
    return reply_list<Bool>(ICAP_AUTOMATICCOLORENABLED, msg, cap, {Bool(false), Bool(true)},
                            Bool(on), Bool(false), on ? 1 : 0, 0);
}

// The multi-output type codes; -1 while multi-output is off.
Result multiout_type(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    constexpr TW_UINT16 k_id = 0x8113;
    log_cap_operation(k_id, msg);
    scanner_hold scanner(ds);
    if (!scanner) return no_scanner();
    const std::int32_t id = scanner->get_option_id_ex_multiout_type();
    collected_values<std::int32_t> v = read_values<std::int32_t>(*scanner.get(), id);
    std::int32_t value = v.def;
    switch (msg) {
        case MSG_SET:
            // An Int32 as the capability answers (−1 switches multi-output off), or an unsigned
            // item as it was once read.
            value = request_of(cap).itemType() == ItemType::UInt32
                        ? static_cast<std::int32_t>(request_value<UInt32>(cap))
                        : request_value<Int32>(cap);
            if (!v.list.empty() && !offered(v.list, value)) return bad_value();
            [[fallthrough]];
        case MSG_RESET:
            return status_result(scanner->set_value(id, &value));
        default:
            return reply_list<Int32>(
                k_id, msg, cap, v.list, v.current, v.def,
                reported_position(v.list, v.current, v.reported & value_current),
                reported_position(v.list, v.def, v.reported & value_default));
    }
}

}  // namespace

CapabilityHandler make_device_online(veyra_ds& ds) {
    return [&ds](TW_UINT16 msg, TW_CAPABILITY& cap) {
        log_cap_operation(CAP_DEVICEONLINE, msg);
        if (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT)
            return bad_operation();
        bool online;
        {
            scanner_hold scanner(ds);
            online = scanner ? scanner->is_online() : sane_is_scanner_online(ds_product.product_id);
        }
        return reply_get_only<Bool>(CAP_DEVICEONLINE, msg, cap, Bool(online));
    };
}

CapabilityHandler make_supported_sizes(veyra_ds& ds) { return bind<supported_sizes>(ds); }
CapabilityHandler make_feeder_enabled(veyra_ds& ds) { return bind<feeder_enabled>(ds); }
CapabilityHandler make_automatic_color_enabled(veyra_ds& ds) { return bind<automatic_color>(ds); }
CapabilityHandler make_multiout_type(veyra_ds& ds) { return bind<multiout_type>(ds); }

}  // namespace qarn::twain
