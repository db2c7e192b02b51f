// The registration table: above the registry and the handler groups, which it lists.
#include "registration.h"

#include <iterator>
#include <string>

#include "cap_log.h"
#include "cap_registry.h"
#include "collect.h"
#include "option_caps.h"
#include "reply.h"
#include "source.h"
#include "standard_caps_a.h"
#include "standard_caps_b.h"

namespace qarn::twain {

namespace {

using handler_factory = CapabilityHandler (*)(veyra_ds&);

// A row is plain data until register_rows reaches it: make is called only once the condition
// holds. Handlers that keep state in the source capture the veyra_ds reference passed to make, so
// the source must outlive them.
struct built_row {
    int row;
    TW_UINT16 id;
    TW_INT32 mask;
    cap_condition condition;
    handler_factory make;
};

// The answer auto_scan gives to a message outside its switch; the other handlers here pass such
// messages on to their reply helper.
Result bad_operation() { return Result::failure(ConditionCode::CapBadOperation); }

// These two ids go straight to collect_option in holds(), where the row depends on the option's
// values and not just on its presence.
constexpr std::int32_t k_sleep_option = 0x883B;      // "time-to-sleep"
constexpr std::int32_t k_threshold_option = 0x8836;  // "threshold"

// ---- Constant capabilities: bound reply helpers, answering under the request's id ----

CapabilityHandler true_get_only(veyra_ds&) {
    // The id comes from the request and not from a constant, which lets rows 4 and 30 share this
    // factory. Nothing is captured, so the answer depends on neither the source nor the scanner.
    return [](TW_UINT16 msg, TW_CAPABILITY& cap) {
        return reply_get_only<Bool>(cap.Cap, msg, cap, Bool(true));
    };
}
CapabilityHandler duplex_one_pass(veyra_ds&) {
    return [](TW_UINT16 msg, TW_CAPABILITY& cap) {
        return reply_get_only<UInt16>(cap.Cap, msg, cap, TWDX_1PASSDUPLEX);
    };
}
CapabilityHandler enum_const_true(veyra_ds&) {
    return [](TW_UINT16 msg, TW_CAPABILITY& cap) {
        return reply_enum_const<Bool>(msg, cap, Bool(true));
    };
}
CapabilityHandler native_resolution(veyra_ds&) {
    // Rows 16 and 17 share this handler, so both axes report the same 200.
    return [](TW_UINT16 msg, TW_CAPABILITY& cap) {
        return reply_enum_const<Fix32>(msg, cap, Fix32(200, 0));
    };
}
CapabilityHandler units_inches(veyra_ds&) {
    return [](TW_UINT16 msg, TW_CAPABILITY& cap) {
        return reply_enum_const_uint16(msg, cap, TWUN_INCHES);
    };
}
CapabilityHandler planar_chunky(veyra_ds&) {
    return [](TW_UINT16 msg, TW_CAPABILITY& cap) {
        return reply_enum_const_uint16(msg, cap, TWPC_CHUNKY);
    };
}
CapabilityHandler bit_order_msb_first(veyra_ds&) {
    return [](TW_UINT16 msg, TW_CAPABILITY& cap) {
        return reply_onevalue_const_uint16(msg, cap, TWBO_MSBFIRST);
    };
}

// ---- The handlers of the registration itself ----

// A get-only Bool constant under its own id, after the operation log line.
template <TW_UINT16 Id>
CapabilityHandler logged_true_get_only(veyra_ds&) {
    // Id is a template argument, so the lambda needs no capture, and each instance is a plain
    // function that fits the table's factory column. Log line and reply both carry Id, whatever
    // cap.Cap holds.
    return [](TW_UINT16 msg, TW_CAPABILITY& cap) {
        log_cap_operation(Id, msg);
        return reply_get_only<Bool>(Id, msg, cap, Bool(true));
    };
}

CapabilityHandler feeder_loaded(veyra_ds& ds) {
    // The feeder is asked anew at every request and nothing is cached, so two requests in a row
    // may differ as paper is put in or taken out.
    return [&ds](TW_UINT16 msg, TW_CAPABILITY& cap) {
        log_cap_operation(CAP_FEEDERLOADED, msg);
        sane::ISaneInvoker* invoker = ds.invoker_ref();
        // Without an invoker the && stops before the call and the answer is "not loaded", not a
        // failure.
        bool loaded = invoker && invoker->is_paper_on();
        veyra_ds::release(invoker);
        return reply_get_only<Bool>(CAP_FEEDERLOADED, msg, cap, Bool(loaded));
    };
}

CapabilityHandler crop_uses_frame(veyra_ds& ds) {
    return [&ds](TW_UINT16 msg, TW_CAPABILITY& cap) {
        log_cap_operation(ICAP_AUTOMATICCROPUSESFRAME, msg);
        // With no invoker, or with no such option, v keeps its initial state and its current value
        // is still what gets answered; neither case is reported as an error.
        collected_values<bool> v;
        if (sane::ISaneInvoker* invoker = ds.invoker_ref()) {
            // A derived switch over "paper": get_option_info describes the text option beneath,
            // while the view itself reports a Bool.
            std::int32_t view = invoker->get_option_id_ex_paper_max_size_crop();
            // An id of -1 means the scanner has no such view, and get_value is then skipped.
            // Otherwise collect_value receives the option's value through the callback and puts it
            // into v.
            if (view != -1) invoker->get_value(view, &collect_value<bool>, &v);
            veyra_ds::release(invoker);
        }
        return reply_get_only<Bool>(ICAP_AUTOMATICCROPUSESFRAME, msg, cap, Bool(v.current));
    };
}

CapabilityHandler auto_feed(veyra_ds& ds) {
    // The flag lives in the source alone: neither a set nor a get reaches the scanner from here.
    return [&ds](TW_UINT16 msg, TW_CAPABILITY& cap) {
        log_cap_operation(CAP_AUTOFEED, msg);
        // A set is finished here and returns no list; every other message goes on to the reply
        // helper below.
        if (msg == MSG_SET) {
            ds.auto_feed.store(static_cast<bool>(
                request_value<Bool>(cap, {ConType::OneValue, ConType::Enumeration})));
            return Result::success();
        }
        // The helper works on a local copy because ds.auto_feed is an atomic. Whatever it leaves
        // in the copy is stored back after the reply, so a message that changes the value takes
        // effect in the source.
        Bool flag(ds.auto_feed.load());
        // The last two numbers are positions in the list {false, true}: a flag of false gives
        // current position 0, and the default position 1 matches the default value true.
        // Reordering the list means changing both.
        Result r = reply_enum_values<Bool>(CAP_AUTOFEED, msg, cap, {Bool(false), Bool(true)}, flag,
                                           Bool(true), flag ? 1 : 0, 1);
        ds.auto_feed.store(static_cast<bool>(flag));
        return r;
    };
}

CapabilityHandler auto_scan(veyra_ds& ds) {
    // Unlike auto_feed, each message is named here, so set and reset change the flag while the
    // three gets only read it.
    return [&ds](TW_UINT16 msg, TW_CAPABILITY& cap) {
        log_cap_operation(CAP_AUTOSCAN, msg);
        switch (msg) {
            case MSG_SET:
                ds.auto_scan.store(static_cast<bool>(
                    request_value<Bool>(cap, {ConType::OneValue, ConType::Enumeration})));
                return Result::success();
            case MSG_RESET:
                // The same value as the default passed to the reply below; the two must change
                // together, or a reset would leave something other than the reported default.
                ds.auto_scan.store(false);
                return Result::success();
            case MSG_GET:
            case MSG_GETCURRENT:
            case MSG_GETDEFAULT: {
                // The copy is not stored back, since only get messages come this way.
                Bool flag(ds.auto_scan.load());
                return reply_onevalue<Bool>(CAP_AUTOSCAN, msg, cap, flag, Bool(false));
            }
            default:
                return bad_operation();
        }
    };
}

CapabilityHandler jpeg_quality(veyra_ds& ds) {
    return [&ds](TW_UINT16 msg, TW_CAPABILITY& cap) {
        log_cap_operation(ICAP_JPEGQUALITY, msg);
        if (msg == MSG_SET) {
            Int16 quality = request_value<Int16>(cap, {ConType::OneValue, ConType::Enumeration});
            // Both ends are accepted: 1 and 100 are stored, 0 and 101 give BadValue and leave the
            // earlier quality in place.
            if (quality < 1 || quality > 100) return Result::failure(ConditionCode::BadValue);
            ds.jpeg_quality.store(quality);
            return Result::success();
        }
        // The same round trip as in auto_feed: a local copy goes through the helper and is stored
        // back, with 80 as the default.
        Int16 quality = static_cast<Int16>(ds.jpeg_quality.load());
        Result r = reply_onevalue<Int16>(ICAP_JPEGQUALITY, msg, cap, quality, 80);
        ds.jpeg_quality.store(quality);
        return r;
    };
}

CapabilityHandler non_color_pixel_type(veyra_ds& ds) {
    // A set must be accepted by the scanner before the source remembers it, while a get answers
    // from the remembered value without asking the scanner.
    return [&ds](TW_UINT16 msg, TW_CAPABILITY& cap) {
        log_cap_operation(ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, msg);
        if (msg == MSG_SET) {
            UInt16 type = request_value<UInt16>(cap);
            // Black-and-white is 0 and gray is 1 in TWAIN, so this lets exactly those two through:
            // colour, which is 2, is refused before the scanner is touched. The type is unsigned,
            // so no lower bound is needed.
            if (type > TWPT_GRAY) return Result::failure(ConditionCode::SeqError);
            sane::ISaneInvoker* invoker = ds.invoker_ref();
            // set_value takes the address of a 32-bit value, so the 16-bit type is widened into a
            // local first. The pixel type's number is used unchanged as the option's code.
            std::int32_t code = type;
            // A missing invoker becomes -1 and so shares the failure path of a scanner that
            // refuses the value.
            std::int32_t status =
                invoker ? invoker->set_value(invoker->get_option_id_ex_color_mode(), &code) : -1;
            veyra_ds::release(invoker);
            if (status != 0) return Result::failure(ConditionCode::SeqError);
            // Reached only after the scanner has taken the value; storing it earlier would make
            // later gets report a type the scanner had refused.
            ds.non_color_pixel_type.store(type);
            return Result::success();
        }
        UInt16 stored = static_cast<UInt16>(ds.non_color_pixel_type.load());
        // The stored type serves both as the current value and as its position in the list. That
        // works because TWPT_BW is 0 and stands first and TWPT_GRAY is 1 and stands second;
        // another order or a further type would break the match.
        Result r =
            reply_enum_values<UInt16>(ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, msg, cap,
                                      {TWPT_BW, TWPT_GRAY}, stored, TWPT_GRAY, stored, TWPT_GRAY);
        ds.non_color_pixel_type.store(stored);
        return r;
    };
}

// The vertical resolution is the horizontal one, answered under its own id.
CapabilityHandler y_resolution(veyra_ds& ds) {
    // The handler is looked up at each request and not kept from registration, so it is the one
    // the registry holds at that moment. Since the request is passed on whole, setting the
    // vertical resolution sets the horizontal one too.
    return [&ds](TW_UINT16 msg, TW_CAPABILITY& cap) {
        const CapabilityHandler* x = ds.caps.find(ICAP_XRESOLUTION);
        if (!x) return Result::failure(ConditionCode::CapUnsupported);
        Result r = (*x)(msg, cap);
        // The horizontal handler may have written its own id into the capability. The caller asked
        // for the vertical one, so the id is put back, on success and on failure alike.
        if (cap.Cap == ICAP_XRESOLUTION) cap.Cap = ICAP_YRESOLUTION;
        return r;
    };
}

CapabilityHandler background_fill_color(veyra_ds& ds) {
    return make_background_fill_color_handler(ds);
}

// Rows 1-65 with a handler, in table order.
const built_row k_standard_rows[] = {
    {1, ICAP_SUPPORTEDEXTIMAGEINFO, mask_get_only, cap_condition::always,
     make_supported_ext_image_info},
    {2, CAP_SUPPORTEDCAPS, mask_get_only, cap_condition::always, make_supported_caps_handler},
    {3, CAP_XFERCOUNT, mask_all, cap_condition::always, make_xfer_count_handler},
    {4, CAP_UICONTROLLABLE, mask_get_only, cap_condition::has_ui, true_get_only},
    {5, CAP_INDICATORS, mask_all, cap_condition::has_ui, make_indicators_handler},
    {6, CAP_DEVICEONLINE, mask_get_only, cap_condition::always, make_device_online},
    {7, ICAP_COMPRESSION, mask_all, cap_condition::always, make_compression_handler},
    {8, CAP_LANGUAGE, mask_all, cap_condition::language_option, make_language},
    {9, ICAP_UNITS, mask_all, cap_condition::always, units_inches},
    {10, ICAP_UNDEFINEDIMAGESIZE, mask_get_only, cap_condition::always,
     logged_true_get_only<ICAP_UNDEFINEDIMAGESIZE>},
    {11, ICAP_BITDEPTH, mask_all, cap_condition::always, make_bit_depth_handler},
    {12, ICAP_BITORDER, mask_all, cap_condition::always, bit_order_msb_first},
    {13, ICAP_PLANARCHUNKY, mask_all, cap_condition::always, planar_chunky},
    {14, ICAP_XRESOLUTION, mask_all, cap_condition::always, make_x_resolution_handler},
    {15, ICAP_YRESOLUTION, mask_all, cap_condition::x_resolution, y_resolution},
    {16, ICAP_XNATIVERESOLUTION, mask_get_only, cap_condition::always, native_resolution},
    {17, ICAP_YNATIVERESOLUTION, mask_get_only, cap_condition::always, native_resolution},
    {18, ICAP_SUPPORTEDSIZES, mask_all, cap_condition::always, make_supported_sizes},
    {19, ICAP_PHYSICALWIDTH, mask_get_only, cap_condition::always, make_physical_width_handler},
    {20, ICAP_PHYSICALHEIGHT, mask_get_only, cap_condition::always, make_physical_height},
    {21, ICAP_PIXELFLAVOR, mask_all, cap_condition::negative_option, make_pixel_flavor_handler},
    {22, ICAP_XFERMECH, mask_all, cap_condition::always, make_xfer_mech_handler},
    {23, ICAP_PIXELTYPE, mask_all, cap_condition::always, make_pixel_type_handler},
    {24, ICAP_AUTOMATICCOLORENABLED, mask_all, cap_condition::always, make_automatic_color_enabled},
    {25, ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, mask_all, cap_condition::always,
     non_color_pixel_type},
    {26, ICAP_JPEGQUALITY, mask_all, cap_condition::always, jpeg_quality},
    {27, ICAP_ORIENTATION, mask_all, cap_condition::always, make_orientation_handler},
    {28, ICAP_ROTATION, mask_all, cap_condition::always, make_rotation_handler},
    {29, CAP_ENABLEDSUIONLY, mask_get_only, cap_condition::always, enum_const_true},
    {30, CAP_PAPERDETECTABLE, mask_get_only, cap_condition::always, true_get_only},
    {31, CAP_FEEDERENABLED, mask_all, cap_condition::always, make_feeder_enabled},
    {32, CAP_FEEDERLOADED, mask_get_only, cap_condition::always, feeder_loaded},
    {33, CAP_DUPLEX, mask_get_only, cap_condition::always, duplex_one_pass},
    {34, CAP_DUPLEXENABLED, mask_all, cap_condition::always, make_duplex_enabled_handler},
    {35, CAP_CAMERASIDE, mask_all, cap_condition::both_camera_sides, make_camera_side},
    {36, CAP_AUTOFEED, mask_all, cap_condition::always, auto_feed},
    {37, ICAP_IMAGEFILEFORMAT, mask_all, cap_condition::always, make_image_file_format},
    {38, ICAP_AUTOMATICDESKEW, mask_all, cap_condition::always, make_deskew_handler},
    {39, ICAP_AUTOMATICROTATE, mask_all, cap_condition::always, make_automatic_rotate},
    {40, CAP_SERIALNUMBER, mask_get_only, cap_condition::always, make_serial_number_handler},
    {41, CAP_AUTOSCAN, mask_all, cap_condition::is_wait_scan, auto_scan},
    {42, ICAP_AUTOSIZE, mask_all, cap_condition::always, make_auto_size_handler},
    {43, ICAP_AUTOMATICBORDERDETECTION, mask_all, cap_condition::always,
     make_border_detection_handler},
    {44, ICAP_AUTODISCARDBLANKPAGES, mask_all, cap_condition::always,
     make_discard_blank_pages_handler},
    {45, 0x8091, mask_all, cap_condition::always, make_discard_blank_receipt_handler},
    {46, ICAP_FILTER, mask_all, cap_condition::always, make_filter_handler},
    {47, ICAP_THRESHOLD, mask_all, cap_condition::threshold_range, make_threshold},
    {48, ICAP_BRIGHTNESS, mask_all, cap_condition::always, make_brightness_handler},
    {49, ICAP_CONTRAST, mask_all, cap_condition::always, make_contrast_handler},
    {50, 0x8018, mask_all, cap_condition::always, make_hole_removal_edges_handler},
    {51, 0x8092, mask_all, cap_condition::always, make_hole_search_range},
    {52, ICAP_GAMMA, mask_all, cap_condition::always, make_gamma_handler},
    {53, CAP_CUSTOMDSDATA, mask_get_only, cap_condition::always,
     logged_true_get_only<CAP_CUSTOMDSDATA>},
    {54, CAP_DOUBLEFEEDDETECTION, mask_all, cap_condition::always, make_double_feed_handler},
    {55, ICAP_AUTOMATICCROPUSESFRAME, mask_get_only, cap_condition::always, crop_uses_frame},
    {56, 0x8037, mask_all, cap_condition::page_fold, make_page_fold},
    {57, 0x8107, mask_all, cap_condition::dog_ear_size, make_dog_ear_size_handler},
    {58, 0x8113, mask_all, cap_condition::multiout_code, make_multiout_type},
    {59, 0x8111, mask_all, cap_condition::wait_scan_switch, make_wait_scan_handler},
    {60, 0x8114, mask_all, cap_condition::settings_bit6, make_hole_removal_switch_handler},
    {61, 0x8105, mask_get_only, cap_condition::device_text, make_device_text_handler},
    {62, 0x8104, mask_all, cap_condition::sleep_list, make_sleep_time},
    {63, 0x8097, mask_all, cap_condition::fill_polygon, make_fill_convex_handler},
    {64, 0x8022, mask_all, cap_condition::sharpen_code, make_sharpen_code_handler},
    {65, 0x8007, mask_all, cap_condition::filter_code, make_color_enhance},
};

// Rows 66-71 with a handler: they take the place of option capabilities of the same ids.
const built_row k_after_option_rows[] = {
    {66, 0x8025, mask_get_only, cap_condition::always, make_firmware_version_handler},
    {67, 0x8200, mask_get_only, cap_condition::always, make_ip_address_handler},
    {68, 0x887F, mask_all, cap_condition::auto_contrast, make_auto_contrast_override},
    {69, 0x8880, mask_all, cap_condition::auto_threshold, make_auto_threshold_override},
    {70, 0x8881, mask_all, cap_condition::remove_line, make_remove_line_override},
    {71, 0x8882, mask_all, cap_condition::background_fill, background_fill_color},
};

// Decides whether a row is registered. The first three conditions need no scanner; all others are
// false when the source has no invoker, so without one only rows resting on those three can
// register.
bool holds(veyra_ds& ds, cap_condition condition) {
    if (condition == cap_condition::always) return true;
    if (condition == cap_condition::both_camera_sides) return ds.both_camera_sides.load();
    // This reads the registry while it is being filled, so row 14 has to come before row 15 in the
    // table.
    if (condition == cap_condition::x_resolution) return ds.caps.contains(ICAP_XRESOLUTION);
    // The reference taken here is given back at the single release at the end. Cases must
    // therefore break and not return, or the reference would leak.
    sane::ISaneInvoker* invoker = ds.invoker_ref();
    if (!invoker) return false;
    bool result = false;
    switch (condition) {
        case cap_condition::has_ui:
            result = invoker->has_ui();
            break;
        case cap_condition::language_option:
            // The three null pointers ask for no details: only whether the option exists matters.
            result = invoker->get_option_info(0x885C, nullptr, nullptr, nullptr);
            break;
        case cap_condition::negative_option:
            // Only -1 counts as absent here, so an id of 0 passes. The id tests in the cases below
            // ask for more than 0, and there an id of 0 leaves the row out.
            result = invoker->get_option_id_negative() != -1;
            break;
        case cap_condition::is_wait_scan:
            result = invoker->get_option_id_is_wait_scan() > 0;
            break;
        case cap_condition::page_fold:
            result = invoker->get_option_id_ex_page_fold() > 0;
            break;
        case cap_condition::dog_ear_size:
            result = invoker->get_option_id_dog_ear_size() > 0;
            break;
        case cap_condition::multiout_code:
            result = invoker->get_option_id_ex_multiout_type() > 0;
            break;
        case cap_condition::wait_scan_switch:
            result = invoker->get_option_id_ex_wait_scan() > 0;
            break;
        case cap_condition::settings_bit6:
            // The hole removal option's id decides this condition; no settings value is read.
            result = invoker->get_option_id_ex_hole_removal() > 0;
            break;
        case cap_condition::device_text:
            result = invoker->get_option_id_ex_device_text() > 0;
            break;
        case cap_condition::fill_polygon:
            result = invoker->get_option_id_ex_fill_convex_polygon() > 0;
            break;
        case cap_condition::sharpen_code:
            result = invoker->get_option_id_ex_sharpen() > 0;
            break;
        case cap_condition::filter_code:
            // The colour enhancement option decides this one, which goes with row 65 and its
            // make_color_enhance handler.
            result = invoker->get_option_id_ex_color_enhance() > 0;
            break;
        case cap_condition::sleep_list: {
            collected_values<std::string> sleep;
            collect_option(*invoker, k_sleep_option, sleep);
            // The option must list at least one value: an empty list leaves row 62 out, since
            // there would be nothing to choose from.
            result = !sleep.list.empty();
            break;
        }
        case cap_condition::threshold_range: {
            collected_values<std::int32_t> threshold;
            collect_option(*invoker, k_threshold_option, threshold);
            // The option must describe a range with some width. A range from 0 to 255 passes; one
            // whose ends are equal, or an option that gives its values as a list, leaves row 47
            // out.
            result = threshold.kind == kind_range && threshold.max > threshold.min;
            break;
        }
        case cap_condition::auto_contrast:
            result = invoker->get_option_id_auto_contrast() > 0;
            break;
        case cap_condition::auto_threshold:
            result = invoker->get_option_id_auto_threshold() > 0;
            break;
        case cap_condition::remove_line:
            result = invoker->get_option_id_remove_line() > 0;
            break;
        case cap_condition::background_fill:
            result = invoker->get_option_id_background_fill_color() > 0;
            break;
        // A condition with no case of its own ends here as false, so a new enumerator needs a case
        // above before its rows can register.
        default:
            break;
    }
    veyra_ds::release(invoker);
    return result;
}

// The operations a row's capability can honour on this scanner: a wait-scan switch without the
// wait-scan mode refuses every write, so it is only read.
TW_INT32 row_mask(veyra_ds& ds, const built_row& r) {
    // Row 59 gets this far when the scanner has the switch option; this second test looks at the
    // mode option. For example, a switch id of 5 with a mode id of -1 registers the capability as
    // get-only.
    if (r.id == 0x8111 && !holds(ds, cap_condition::is_wait_scan)) return mask_get_only;
    return r.mask;
}

// Walks the half-open range from first up to, but not including, last. Each condition is tested
// just before its own row is added, so a row can depend on an earlier one but not on a later one.
void register_rows(veyra_ds& ds, cap_registry& registry, const built_row* first,
                   const built_row* last) {
    for (const built_row* r = first; r != last; ++r)
        if (holds(ds, r->condition)) registry.add(r->id, row_mask(ds, *r), r->make(ds));
}

// Device facts that other capabilities answer.
const cap_alias k_device_aliases[] = {
    {0x8856, CAP_SERIALNUMBER},
    {0x8857, 0x8025},
    {0x8858, 0x8200},
};

}  // namespace

// The list is empty. It is built at the first call and lives until the program ends, so callers
// may keep the reference.
const std::vector<awaiting_row>& rows_awaiting_handler() {
    static const std::vector<awaiting_row> rows = {};
    return rows;
}

// Each pair is the alias and then the capability that answers for it: 0x8094 is answered by
// 0x881A. A source may serve several aliases, as 0x8822 does for 0x8106 and 0x8016, but each alias
// appears once.
const std::vector<cap_alias>& option_aliases() {
    static const std::vector<cap_alias> aliases = {
        {0x8094, 0x881A}, {0x8005, 0x8831}, {0x8004, 0x8821}, {0x8098, 0x8825}, {0x8099, 0x8824},
        {0x8100, 0x8823}, {0x8106, 0x8822}, {0x8101, 0x880D}, {0x8102, 0x880E}, {0x8026, 0x8805},
        {0x8095, 0x8806}, {0x8006, 0x8834}, {0x8021, 0x8835}, {0x8090, 0x882D}, {0x8096, 0x8832},
        {0x8016, 0x8822}, {0x8108, 0x881B}, {0x8109, 0x8807}, {0x8110, 0x8808}, {0x8103, 0x8815},
        {0x8112, 0x8801},
    };
    return aliases;
}

// Turns the stored count of images into sheets and writes it to the scanner's scan count option.
// The result is the status of that write, or 0 when nothing was written.
std::int32_t apply_duplex_xfer_count(veyra_ds& ds, bool both_sides) {
    const std::int32_t count = ds.xfer_count.load();
    // Counts of 1, 0 and below, including TWAIN's -1 for "as many as there are", leave the
    // scanner's own setting as it is; 2 is the smallest count passed on.
    if (count < 2) return 0;
    sane::ISaneInvoker* invoker = ds.invoker_ref();
    // A source with no invoker has nothing to set, and the caller sees 0, the same as after a
    // successful write.
    if (!invoker) return 0;
    std::int32_t sheets = sheets_for_images(count, both_sides);
    std::int32_t status = invoker->set_value(invoker->get_option_id_scan_count(), &sheets);
    veyra_ds::release(invoker);
    return status;
}

std::int32_t apply_duplex_xfer_count(veyra_ds& ds) {
    sane::ISaneInvoker* invoker = ds.invoker_ref();
    if (!invoker) return 0;
    // The answer is copied into a local so the reference can be released before the other overload
    // takes one of its own.
    const bool both_sides = scans_both_sides(*invoker);
    veyra_ds::release(invoker);
    return apply_duplex_xfer_count(ds, both_sides);
}

// Fills the registry from nothing, in an order that matters: standard rows, option capabilities,
// the rows that replace some of those, then aliases. Conditions are judged against the scanner as
// it is now, so a change in its options shows only after another call.
void register_capabilities(veyra_ds& ds, cap_registry& registry) {
    // Without this, a repeated call would keep capabilities whose conditions no longer hold.
    registry.clear();
    {
        // The indicators flag follows the scanner's user interface, whatever registers.
        sane::ISaneInvoker* invoker = ds.invoker_ref();
        // Without an invoker the flag keeps its earlier value.
        if (invoker) ds.indicators.store(invoker->has_ui());
        veyra_ds::release(invoker);
    }
    register_rows(ds, registry, std::begin(k_standard_rows), std::end(k_standard_rows));
    register_option_caps(ds, registry);
    // This has to follow register_option_caps: run earlier, these rows would be in the registry
    // before the option capabilities whose ids they take over.
    register_rows(ds, registry, std::begin(k_after_option_rows), std::end(k_after_option_rows));
    // Aliases come last, when every capability they may name as a source has had its turn to
    // register. The device aliases, for instance, point at 0x8025 and 0x8200, which are added only
    // by the rows just above.
    for (const cap_alias& a : option_aliases()) registry.alias(a.alias, a.source);
    for (const cap_alias& a : k_device_aliases) registry.alias(a.alias, a.source);
}

}  // namespace qarn::twain
