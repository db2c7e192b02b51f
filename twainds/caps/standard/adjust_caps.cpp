// Threshold, hole-search range and colour enhancement: scanner settings that TWAIN carries in a
// form of its own (a real threshold, a range scaled by 100, a colour-enhancement code).
#include <cmath>
#include <optional>

#include "cap_log.h"
#include "reply.h"
#include "standard_caps_a.h"

namespace qarn::twain {

using namespace caps_a;

namespace {

constexpr std::int32_t k_threshold_option = 0x8836;
constexpr TW_UINT16 k_hole_range = 0x8092;
constexpr TW_UINT16 k_color_enhance = 0x8007;
// search-hole-range-l, -r, -t, -b: the left side is read, all four are written.
constexpr std::int32_t k_hole_sides[] = {0x8840, 0x8842, 0x8844, 0x8846};

// The threshold is never negative: its integer is taken as unsigned.
Fix32 threshold_fix32(std::int32_t value) {
    return fix32_from_float(static_cast<float>(static_cast<std::uint32_t>(value)));
}

Result threshold(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(ICAP_THRESHOLD, msg);
    scanner_hold scanner(ds);
    if (!scanner) return no_scanner();
    collected_values<std::int32_t> v =
        read_values<std::int32_t>(*scanner.get(), k_threshold_option);
    switch (msg) {
        case MSG_GET:
            reply_range<Fix32>(cap, ICAP_THRESHOLD, threshold_fix32(v.min), threshold_fix32(v.max),
                               threshold_fix32(v.step), threshold_fix32(v.def),
                               threshold_fix32(v.current));
            return Result::success();
        case MSG_GETCURRENT:
            reply_one(cap, ICAP_THRESHOLD, threshold_fix32(v.current));
            return Result::success();
        case MSG_GETDEFAULT:
            reply_one(cap, ICAP_THRESHOLD, threshold_fix32(v.def));
            return Result::success();
        case MSG_SET: {
            // A FIX32 lies within ±32768: the truncated integer always fits.
            std::int32_t value =
                static_cast<std::int32_t>(float_from_fix32(request_value<Fix32>(cap)));
            const auto asked = static_cast<std::uint32_t>(value);
            if (asked > static_cast<std::uint32_t>(v.max) ||
                asked < static_cast<std::uint32_t>(v.min))
                return bad_value();
            const Fix32 exact = request_value<Fix32>(cap);
            const std::int32_t status = scanner->set_value(k_threshold_option, &value);
            return set_outcome(status, threshold_fix32(value) == exact);
        }
        case MSG_RESET: {
            std::int32_t value = v.def;
            std::int32_t status = scanner->set_value(k_threshold_option, &value);
            reply_one(cap, ICAP_THRESHOLD, threshold_fix32(value));
            return status_result(status);
        }
        default:
            return bad_operation();
    }
}

UInt32 scaled(float value) {
    const double s = static_cast<double>(value * 100.0f);
    if (!(s > 0.0)) return 0;
    if (s >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<UInt32>(s);
}

// One number for the four hole-search ranges; every side is written and the first refusal is
// answered, so a side the scanner did not take is never reported as set.
Result hole_search_range(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(k_hole_range, msg);
    scanner_hold scanner(ds);
    if (!scanner) return no_scanner();
    collected_values<float> v = read_values<float>(*scanner.get(), k_hole_sides[0]);
    float value = 0.0f;
    std::optional<UInt32> asked;  // a set's value, which the scanner may replace
    switch (msg) {
        case MSG_GET:
            reply_range<UInt32>(cap, k_hole_range, scaled(v.min), scaled(v.max), scaled(v.step),
                                scaled(v.def), scaled(v.current));
            return Result::success();
        case MSG_GETCURRENT:
            reply_one<UInt32>(cap, k_hole_range, scaled(v.current));
            return Result::success();
        case MSG_GETDEFAULT:
            reply_one<UInt32>(cap, k_hole_range, scaled(v.def));
            return Result::success();
        case MSG_SET: {
            asked = request_value<UInt32>(cap);
            const float hundredths = static_cast<float>(*asked);
            if (hundredths > v.max * 100.0f || hundredths < v.min * 100.0f) return bad_value();
            value = hundredths / 100.0f;
            break;
        }
        case MSG_RESET:
            value = v.def;
            break;
        default:
            return bad_operation();
    }
    Result answer = Result::success();
    bool replaced = false;
    for (std::int32_t side : k_hole_sides) {
        float written = value;
        Result r = status_result(scanner->set_value(side, &written));
        if (answer.returnCode() == ReturnCode::Success && r.returnCode() != ReturnCode::Success)
            answer = r;
        if (r.succeeded() && asked && std::lround(written * 100.0f) != std::lround(*asked))
            replaced = true;
    }
    return answer.succeeded() && replaced ? replaced_value() : answer;
}

Result color_enhance(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(k_color_enhance, msg);
    scanner_hold scanner(ds);
    if (!scanner) return no_scanner();
    const std::int32_t id = scanner->get_option_id_ex_color_enhance();
    collected_values<std::int32_t> v = read_values<std::int32_t>(*scanner.get(), id);
    std::int32_t code = static_cast<UInt16>(v.def);
    switch (msg) {
        case MSG_SET:
            code = static_cast<UInt16>(request_value<UInt32>(cap));
            // A code the scanner does not offer would select another filter in its place.
            if (!offered(v.list, code)) return bad_value();
            [[fallthrough]];
        case MSG_RESET:
            return status_result(scanner->set_value(id, &code));
        default: {
            std::vector<UInt32> list;
            for (std::int32_t c : v.list) list.push_back(static_cast<UInt16>(c));
            const UInt32 current = static_cast<UInt16>(v.current);
            const UInt32 def = static_cast<UInt16>(v.def);
            return reply_list<UInt32>(k_color_enhance, msg, cap, list, current, def,
                                      reported_position(list, current, v.reported & value_current),
                                      reported_position(list, def, v.reported & value_default));
        }
    }
}

}  // namespace

CapabilityHandler make_threshold(veyra_ds& ds) { return bind<threshold>(ds); }
CapabilityHandler make_hole_search_range(veyra_ds& ds) { return bind<hole_search_range>(ds); }
CapabilityHandler make_color_enhance(veyra_ds& ds) { return bind<color_enhance>(ds); }

}  // namespace qarn::twain
