// Transfer capabilities: the transfer count, carried to the scanner's sheet count; the width of
// the image that waits; the progress display; the transfer mechanism; duplex scanning; and the
// list of every capability the source answers.
#include <algorithm>

#include "cap_log.h"
#include "conditions.h"
#include "entry.h"
#include "loader.h"
#include "registration.h"
#include "reply.h"
#include "source.h"
#include "standard_caps_b.h"

namespace qarn::twain {

namespace {

constexpr std::initializer_list<ConType> k_one_or_enum = {ConType::OneValue, ConType::Enumeration};

Result mapped(std::int32_t status) {
    return status == 0
               ? Result::success()
               : Result::failure(static_cast<ConditionCode>(scanner_error_to_condition(status)));
}

// ---- Transfer count ----

// Stores the count the application asked for and writes the scanner's sheet count for it.
std::int32_t store_xfer_count(veyra_ds& ds, sane::ISaneInvoker& scanner, std::int32_t count) {
    ds.set_xfer_count(count);
    std::int32_t sheets = sheets_for_images(count, scans_both_sides(scanner));
    return write_int32(scanner, scanner.get_option_id_scan_count(), sheets);
}

Result xfer_count(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(CAP_XFERCOUNT, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    switch (msg) {
        case MSG_SET: {
            const Int16 count = request_value<Int16>(cap);
            if (count == 0 || count < -1) return failure(ConditionCode::BadValue);
            return mapped(store_xfer_count(ds, *scanner.get(), count));
        }
        case MSG_RESET: {
            const std::int32_t status = store_xfer_count(ds, *scanner.get(), -1);
            reply_one<Int16>(cap, CAP_XFERCOUNT, -1);
            return mapped(status);
        }
        case MSG_GET:
        case MSG_GETCURRENT:
        case MSG_GETDEFAULT: {
            collected_values<std::int32_t> presets;
            presets.current = -1;
            const std::int32_t sheets =
                read_option<std::int32_t>(*scanner.get(), scanner->get_option_id_scan_count(),
                                          presets)
                    .current;
            const bool both = scans_both_sides(*scanner.get());
            // The count is of images: the one asked stands while the scanner still holds the
            // sheets written for it; a sheet count set elsewhere (the settings dialog) is shown
            // as the images it gives.
            const std::int32_t asked = ds.xfer_count.load();
            Int16 count = sheets_for_images(asked, both) == sheets
                              ? static_cast<Int16>(asked)
                              : images_for_sheets(sheets, both);
            return reply_onevalue<Int16>(CAP_XFERCOUNT, msg, cap, count, -1);
        }
        default:
            return failure(ConditionCode::CapBadOperation);
    }
}

// ---- Physical width of the image that waits; the feeder's width when none does (10 inches for a
// scanner that names no paper) ----

Result physical_width(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(ICAP_PHYSICALWIDTH, msg);
    if (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT)
        return failure(ConditionCode::CapBadOperation);
    float width = 10.0f;
    scanner_hold scanner(ds);
    if (scanner) {
        SANE_Parameters header{};
        std::int32_t dpi = 0;
        float feeder_height = 0.0f;
        if (!scanner->get_first_image_header(&header, nullptr, &dpi))
            feeder_size_inches(*scanner.get(), width, feeder_height);
        else if (dpi > 0)
            width = static_cast<float>(header.pixels_per_line) / static_cast<float>(dpi);
    }
    reply_one<Fix32>(cap, ICAP_PHYSICALWIDTH, fix32_from_float(width));
    return Result::success();
}

// ---- Indicators: whether a scan without the source's dialog shows the progress ----

Result indicators(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(CAP_INDICATORS, msg);
    if (msg == MSG_SET) {
        const bool on = request_value<Bool>(cap, k_one_or_enum);
        ds.set_indicators(on);
        ds_log_info("Set show indicator: %s", on ? "true" : "false");
        return Result::success();
    }
    if (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT && msg != MSG_RESET)
        return failure(ConditionCode::CapBadOperation);
    Bool on(ds.indicators.load());
    Result r = reply_onevalue<Bool>(CAP_INDICATORS, msg, cap, on, Bool(true));
    if (msg == MSG_RESET) ds.set_indicators(true);
    return r;
}

// ---- Transfer mechanism ----

const char* const k_mech_names[] = {"Native", "File", "Memory"};

Result xfer_mech(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(ICAP_XFERMECH, msg);
    if (msg == MSG_SET) {
        const UInt16 mech = request_value<UInt16>(cap, k_one_or_enum);
        if (mech > TWSX_MEMORY) return failure(ConditionCode::BadValue);
        ds.set_xfer_mech(mech);
        if (scanner_hold scanner(ds); scanner) scanner->set_transfer_mechanism(mech);
        ds_log_info("set CapType::IXferMech = %s", k_mech_names[mech]);
        return Result::success();
    }
    UInt16 current = ds.xfer_mech.load();
    Result r =
        reply_enum_values<UInt16>(ICAP_XFERMECH, msg, cap, {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY},
                                  current, TWSX_NATIVE, current, 0);
    if (msg == MSG_RESET) ds.set_xfer_mech(TWSX_NATIVE);
    return r;
}

// ---- Duplex: the double-sided choice of "page", with the sheet count kept in step ----

// A one value counts by the low 16 bits of its item, whatever its item type; an enumeration by
// its current Bool.
bool requested_switch(const TW_CAPABILITY& cap) {
    Capability request = request_of(cap);
    if (request.container() == ConType::OneValue) {
        detail::ContainerView view(request);
        return (view.word(detail::kOneValueItem) & 0xFFFF) != 0;
    }
    return request.currentItem<Bool>({ConType::Enumeration});
}

Result duplex_enabled(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(CAP_DUPLEXENABLED, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    const std::int32_t id = scanner->get_option_id_ex_duplex();
    if (msg == MSG_SET || msg == MSG_RESET) {
        const bool on = msg == MSG_SET ? requested_switch(cap) : true;
        const std::int32_t status = write_bool(*scanner.get(), id, on);
        ds_log_info("Set1 Duplex is: %s", on ? "true" : "false");
        if (msg == MSG_RESET) reply_one<Bool>(cap, CAP_DUPLEXENABLED, Bool(true));
        if (status != 0) return failure(ConditionCode::BadValue);
        return success_or(apply_duplex_xfer_count(ds, on), ConditionCode::BadValue);
    }
    // A get reads the switch and nothing else: the sheet count follows the writes alone.
    Bool current(read_view<bool>(*scanner.get(), id).current);
    ds_log_info("Get Duplex is: %s", current ? "true" : "false");
    return reply_onevalue<Bool>(CAP_DUPLEXENABLED, msg, cap, current, Bool(true));
}

// ---- Supported capabilities: every id of the registry, ascending ----

Result supported_caps(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(CAP_SUPPORTEDCAPS, msg);
    if (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT)
        return failure(ConditionCode::CapBadOperation);
    std::vector<TW_UINT16> ids = ds.caps.ids();
    std::sort(ids.begin(), ids.end());
    std::vector<UInt16> items(ids.begin(), ids.end());
    install_reply(
        cap, Capability::createArray(static_cast<CapType>(CAP_SUPPORTEDCAPS), items, ds_memory()));
    return Result::success();
}

template <Result (*Handler)(veyra_ds&, TW_UINT16, TW_CAPABILITY&)>
CapabilityHandler bind(veyra_ds& ds) {
    return [&ds](TW_UINT16 msg, TW_CAPABILITY& cap) { return Handler(ds, msg, cap); };
}

}  // namespace

CapabilityHandler make_xfer_count_handler(veyra_ds& ds) { return bind<xfer_count>(ds); }
CapabilityHandler make_physical_width_handler(veyra_ds& ds) { return bind<physical_width>(ds); }
CapabilityHandler make_indicators_handler(veyra_ds& ds) { return bind<indicators>(ds); }
CapabilityHandler make_xfer_mech_handler(veyra_ds& ds) { return bind<xfer_mech>(ds); }
CapabilityHandler make_duplex_enabled_handler(veyra_ds& ds) { return bind<duplex_enabled>(ds); }
CapabilityHandler make_supported_caps_handler(veyra_ds& ds) { return bind<supported_caps>(ds); }

}  // namespace qarn::twain
