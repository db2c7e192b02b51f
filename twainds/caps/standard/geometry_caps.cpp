// Geometry capabilities: deskew, orientation (the landscape form of the paper), the scanner's
// one resolution, the text-direction rotation, automatic paper size and border detection.
#include "cap_log.h"
#include "loader.h"
#include "reply.h"
#include "source.h"
#include "standard_caps_b.h"

namespace qarn::twain {

namespace {

constexpr std::initializer_list<ConType> k_one_or_enum = {ConType::OneValue, ConType::Enumeration};

// A Bool option answered as a one value with a default of the handler's own; MSG_RESET writes
// that default. `refused` is the condition of a write the scanner refuses.
Result bool_switch(veyra_ds& ds, TW_UINT16 cap_id, std::int32_t (sane::ISaneInvoker::*getter)(),
                   ConditionCode refused, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(cap_id, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    const std::int32_t id = (scanner.get()->*getter)();
    switch (msg) {
        case MSG_SET: {
            const bool on = request_value<Bool>(cap, k_one_or_enum);
            return success_or(write_bool(*scanner.get(), id, on), refused);
        }
        case MSG_RESET:
            reply_one<Bool>(cap, cap_id, Bool(true));
            return success_or(write_bool(*scanner.get(), id, true), refused);
        case MSG_GET:
        case MSG_GETCURRENT:
        case MSG_GETDEFAULT: {
            Bool current(read_option<bool>(*scanner.get(), id).current);
            return reply_onevalue<Bool>(cap_id, msg, cap, current, Bool(true));
        }
        default:
            return failure(ConditionCode::CapBadOperation);
    }
}

// ---- Orientation: portrait or the landscape form of the paper ----

Result orientation(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(ICAP_ORIENTATION, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    const std::int32_t id = scanner->get_option_id_ex_paper_landscape();
    switch (msg) {
        case MSG_SET: {
            const UInt16 asked = request_value<UInt16>(cap, k_one_or_enum);
            if (asked != TWOR_ROT0 && asked != TWOR_LANDSCAPE)
                return failure(ConditionCode::BadValue);
            const bool landscape = asked == TWOR_LANDSCAPE;
            return success_or(write_bool(*scanner.get(), id, landscape), ConditionCode::BadValue);
        }
        case MSG_RESET:
            reply_one<UInt16>(cap, ICAP_ORIENTATION, TWOR_ROT0);
            return success_or(write_bool(*scanner.get(), id, false), ConditionCode::BadValue);
        case MSG_GET:
        case MSG_GETCURRENT:
        case MSG_GETDEFAULT: {
            const bool landscape = read_view<bool>(*scanner.get(), id).current;
            UInt16 current = landscape ? TWOR_LANDSCAPE : TWOR_ROT0;
            return reply_enum_values<UInt16>(ICAP_ORIENTATION, msg, cap,
                                             {TWOR_ROT0, TWOR_LANDSCAPE}, current, TWOR_ROT0,
                                             landscape ? 1 : 0, 0);
        }
        default:
            return failure(ConditionCode::CapBadOperation);
    }
}

// ---- Resolution: "resolution" in dots per inch, as FIX32 ----

Fix32 fix32_of_dpi(std::int32_t dpi) { return fix32_from_float(static_cast<float>(dpi)); }

Result x_resolution(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(ICAP_XRESOLUTION, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    const std::int32_t id = scanner->get_option_id_resolution();
    const collected_values<std::int32_t> v = read_option<std::int32_t>(*scanner.get(), id);
    switch (msg) {
        case MSG_GET:
            if (v.kind == kind_list) {
                std::vector<Fix32> items;
                for (std::int32_t dpi : v.list) items.push_back(fix32_of_dpi(dpi));
                reply_enumeration<Fix32>(cap, ICAP_XRESOLUTION, items,
                                         first_position(v.list, v.current),
                                         first_position(v.list, v.def));
            } else {
                reply_range<Fix32>(cap, ICAP_XRESOLUTION, fix32_of_dpi(v.min), fix32_of_dpi(v.max),
                                   fix32_of_dpi(v.step), fix32_of_dpi(v.def),
                                   fix32_of_dpi(v.current));
            }
            return Result::success();
        case MSG_GETCURRENT:
            reply_one<Fix32>(cap, ICAP_XRESOLUTION, fix32_of_dpi(v.current));
            return Result::success();
        case MSG_GETDEFAULT:
            reply_one<Fix32>(cap, ICAP_XRESOLUTION, fix32_of_dpi(v.def));
            return Result::success();
        case MSG_SET: {
            const Fix32 asked = request_value<Fix32>(cap);
            std::int32_t dpi = static_cast<std::int32_t>(float_from_fix32(asked));
            // A resolution the list does not hold is not this scanner's; within a range the
            // scanner takes the nearest it has, and the application is told to look.
            if (v.kind == kind_list && (!offered(v.list, dpi) || fix32_of_dpi(dpi) != asked))
                return failure(ConditionCode::BadValue);
            const std::int32_t status = write_int32(*scanner.get(), id, dpi);
            return set_outcome(status, fix32_of_dpi(dpi) == asked);
        }
        case MSG_RESET: {
            reply_one<Fix32>(cap, ICAP_XRESOLUTION, fix32_of_dpi(v.def));
            std::int32_t dpi = v.def;
            return success_or(write_int32(*scanner.get(), id, dpi), ConditionCode::BadValue);
        }
        default:
            return failure(ConditionCode::CapBadOperation);
    }
}

// ---- Rotation: the text-direction angle over "direction" ----

Result rotation(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(ICAP_ROTATION, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    const std::int32_t id = scanner->get_option_id_ex_text_direction();
    const collected_values<float> v = read_view<float>(*scanner.get(), id);
    if (msg == MSG_SET) {
        const Fix32 asked = request_value<Fix32>(cap);
        float degrees = float_from_fix32(asked);
        std::vector<Fix32> angles;
        for (float angle : v.list) angles.push_back(fix32_from_float(angle));
        if (!angles.empty() && !offered(angles, asked)) return failure(ConditionCode::BadValue);
        return success_or(write_float(*scanner.get(), id, degrees), ConditionCode::BadValue);
    }
    if (msg == MSG_RESET) {
        float degrees = v.def;
        const std::int32_t status = write_float(*scanner.get(), id, degrees);
        reply_one<Fix32>(cap, ICAP_ROTATION, fix32_from_float(v.def));
        return success_or(status, ConditionCode::BadValue);
    }
    std::vector<Fix32> items;
    for (float angle : v.list) items.push_back(fix32_from_float(angle));
    Fix32 current = fix32_from_float(v.current);
    return reply_enum_values<Fix32>(ICAP_ROTATION, msg, cap, items, current,
                                    fix32_from_float(v.def), first_position(v.list, v.current),
                                    first_position(v.list, v.def));
}

// ---- Automatic size: the automatic-size entry of "paper", or the paper chosen last ----

// Leaves the automatic size: the paper the application chose last goes back; with none chosen
// yet the automatic-size view is switched off when it is on, and the scanner picks the paper.
std::int32_t restore_paper(veyra_ds& ds, sane::ISaneInvoker& scanner) {
    std::int32_t paper = ds.supported_size.load();
    ds_log_info("disable auto paper size and restore paper to %d", paper);
    if (paper != -1) return write_int32(scanner, scanner.get_option_id_ex_paper(), paper);
    const std::int32_t id = scanner.get_option_id_ex_paper_auto_size();
    if (!read_view<bool>(scanner, id).current) return 0;
    return write_bool(scanner, id, false);
}

Result auto_size(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(ICAP_AUTOSIZE, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    switch (msg) {
        case MSG_SET: {
            const bool automatic = request_value<UInt16>(cap, k_one_or_enum) == TWAS_AUTO;
            ds.auto_size.store(automatic);
            if (automatic)
                return success_or(
                    write_bool(*scanner.get(), scanner->get_option_id_ex_paper_auto_size(), true),
                    ConditionCode::BadValue);
            return success_or(restore_paper(ds, *scanner.get()), ConditionCode::BadValue);
        }
        case MSG_RESET: {
            ds.auto_size.store(false);
            const std::int32_t status = restore_paper(ds, *scanner.get());
            reply_one<UInt16>(cap, ICAP_AUTOSIZE, TWAS_NONE);
            return success_or(status, ConditionCode::BadValue);
        }
        default: {
            const bool automatic = ds.auto_size.load();
            UInt16 current = automatic ? TWAS_AUTO : TWAS_NONE;
            return reply_enum_values<UInt16>(ICAP_AUTOSIZE, msg, cap, {TWAS_NONE, TWAS_AUTO},
                                             current, TWAS_NONE, automatic ? 1 : 0, 0);
        }
    }
}

template <Result (*Handler)(veyra_ds&, TW_UINT16, TW_CAPABILITY&)>
CapabilityHandler bind(veyra_ds& ds) {
    return [&ds](TW_UINT16 msg, TW_CAPABILITY& cap) { return Handler(ds, msg, cap); };
}

}  // namespace

CapabilityHandler make_deskew_handler(veyra_ds& ds) {
    return [&ds](TW_UINT16 msg, TW_CAPABILITY& cap) {
        return bool_switch(ds, ICAP_AUTOMATICDESKEW,
                           &sane::ISaneInvoker::get_option_id_is_anti_skew, ConditionCode::SeqError,
                           msg, cap);
    };
}
CapabilityHandler make_border_detection_handler(veyra_ds& ds) {
    return [&ds](TW_UINT16 msg, TW_CAPABILITY& cap) {
        return bool_switch(ds, ICAP_AUTOMATICBORDERDETECTION,
                           &sane::ISaneInvoker::get_option_id_is_erase_black_frame,
                           ConditionCode::BadValue, msg, cap);
    };
}
CapabilityHandler make_orientation_handler(veyra_ds& ds) { return bind<orientation>(ds); }
CapabilityHandler make_x_resolution_handler(veyra_ds& ds) { return bind<x_resolution>(ds); }
CapabilityHandler make_rotation_handler(veyra_ds& ds) { return bind<rotation>(ds); }
CapabilityHandler make_auto_size_handler(veyra_ds& ds) { return bind<auto_size>(ds); }

}  // namespace qarn::twain
