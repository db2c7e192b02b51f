// Paper-handling and maker capabilities: blank-page discarding, double-feed detection, the
// punch-hole removal of the four edges, the maker switches, the dog-ear size, the convex fill,
// and the read-only device texts (serial number, firmware version, IP address, device text).
#include <cmath>
#include <cstring>

#include "cap_log.h"
#include "loader.h"
#include "reply.h"
#include "source.h"
#include "standard_caps_b.h"

namespace qarn::twain {

namespace {

// A SET may bring its value as a single value or as an enumeration. The handlers that name this
// list accept both; dog_ear_size and maker_switch leave it out and take what request_value accepts
// by default.
constexpr std::initializer_list<ConType> k_one_or_enum = {ConType::OneValue, ConType::Enumeration};

// True for the three messages that only read. double_feed and device_text use it to turn down
// other messages, while the remaining handlers sort messages themselves.
bool is_get(TW_UINT16 msg) {
    return msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT;
}

// ---- Blank pages: TWBP_AUTO, or a byte-count threshold, switches "discardblank" on ----

Result discard_blank_pages(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(ICAP_AUTODISCARDBLANKPAGES, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    // The option number is asked of the held scanner at every request, so nothing here remembers a
    // number from an earlier device.
    const std::int32_t id = scanner->get_option_id_discardblank();
    switch (msg) {
        case MSG_SET: {
            const Int32 asked = request_value<Int32>(cap, k_one_or_enum);
            // Only on or off reaches the scanner; the threshold itself is not kept. TWBP_AUTO (-1)
            // and 500 both give on, 0 and TWBP_DISABLE (-2) give off.
            const bool on = asked == TWBP_AUTO || asked > 0;
            return success_or(write_bool(*scanner.get(), id, on), ConditionCode::BadValue);
        }
        case MSG_RESET:
            // RESET goes to a fixed off, not to the scanner's own default, so that it agrees with
            // the TWBP_DISABLE that the GET branch reports as the default.
            reply_one<Int32>(cap, ICAP_AUTODISCARDBLANKPAGES, TWBP_DISABLE);
            return success_or(write_bool(*scanner.get(), id, false), ConditionCode::BadValue);
        case MSG_GET:
        case MSG_GETCURRENT:
        case MSG_GETDEFAULT: {
            // The switch has two states, so a SET of 500 reads back as TWBP_AUTO (-1), not as 500.
            Int32 current =
                read_option<bool>(*scanner.get(), id).current ? TWBP_AUTO : TWBP_DISABLE;
            return reply_onevalue<Int32>(ICAP_AUTODISCARDBLANKPAGES, msg, cap, current,
                                         TWBP_DISABLE);
        }
        default:
            return failure(ConditionCode::CapBadOperation);
    }
}

// ---- Double-feed detection: the ultrasonic switch "is-ultrosonic" ----

Result double_feed(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(CAP_DOUBLEFEEDDETECTION, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    const std::int32_t id = scanner->get_option_id_is_ultrosonic();
    // Mode 2 answers a Bool; the others the detection codes, 0 ultrasonic on, 1 off.
    const bool as_bool = ds.double_check_mode.load() == 2;
    if (msg == MSG_SET) {
        const UInt16 asked = request_value<UInt16>(cap, k_one_or_enum);
        ds_log_info("DoubleFeedDetection parameter is %d", asked);
        // The same number means opposite things in the two forms. In mode 2 a 1 switches detection
        // on and a 0 off; in the other modes 0 is TWDF_ULTRASONIC and switches it on, while 1,
        // like every other code, switches it off.
        const bool on = as_bool ? asked != 0 : asked == TWDF_ULTRASONIC;
        if (as_bool)
            ds_log_info("DoubleFeedDetection parameter is boolean for Ultrasonic. set to %s",
                        on ? "TRUE" : "FALSE");
        return success_or(write_bool(*scanner.get(), id, on), ConditionCode::SeqError);
    }
    // SET has already returned, so from here on only the three reads and RESET go through, and
    // they share the one read of the option below.
    if (!is_get(msg) && msg != MSG_RESET) return failure(ConditionCode::CapBadOperation);
    const collected_values<bool> v = read_option<bool>(*scanner.get(), id);
    if (as_bool) {
        // The last two arguments are positions in the list, not values: false stands at 0 and true
        // at 1. Reordering the list means changing both.
        reply_enumeration<Bool>(cap, CAP_DOUBLEFEEDDETECTION, {Bool(false), Bool(true)},
                                v.current ? 1 : 0, v.def ? 1 : 0);
        return Result::success();
    }
    // The reverse of the test in SET: on becomes 0 and off becomes 1, so a value read here can be
    // sent back unchanged.
    const auto code = [](bool on) -> UInt16 { return on ? TWDF_ULTRASONIC : TWDF_BYLENGTH; };
    if (msg == MSG_RESET) {
        // The write comes before the reply, so a default the scanner refuses is answered with
        // SeqError and no value is put in the container.
        if (write_bool(*scanner.get(), id, v.def) != 0) return failure(ConditionCode::SeqError);
        reply_one<UInt16>(cap, CAP_DOUBLEFEEDDETECTION, code(v.def));
        return Result::success();
    }
    UInt16 current = code(v.current);
    return reply_onevalue<UInt16>(CAP_DOUBLEFEEDDETECTION, msg, cap, current, code(v.def));
}

// ---- Hole removal of the four edges (0x8018): one switch written to each edge ----

constexpr TW_UINT16 k_hole_edges = 0x8018;
// The order matters: the first entry is the edge whose state hole_removal_edges reports for all
// four. The hole removal switch at the end of the file lists these entries by index, so an added
// edge has to be added there too.
constexpr std::int32_t k_edge_options[] = {0x883F, 0x8841, 0x8843,
                                           0x8845};  // left right top bottom

// The four edges are shown as one switch, with the left edge speaking for all of them. Reads
// answer at once inside the switch; SET and RESET only choose the value of "on" and break out to
// the common write loop.
Result hole_removal_edges(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(k_hole_edges, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    const collected_values<bool> left = read_option<bool>(*scanner.get(), k_edge_options[0]);
    // Starts as the left edge's default, which is what RESET writes to all four edges; SET
    // replaces it with the requested value.
    bool on = left.def;
    switch (msg) {
        case MSG_GET:
            reply_enumeration<Bool>(cap, k_hole_edges, {Bool(false), Bool(true)},
                                    left.current ? 1 : 0, left.def ? 1 : 0);
            return Result::success();
        case MSG_GETCURRENT:
            reply_one<Bool>(cap, k_hole_edges, Bool(left.current));
            return Result::success();
        case MSG_GETDEFAULT:
            reply_one<Bool>(cap, k_hole_edges, Bool(left.def));
            return Result::success();
        case MSG_SET:
            on = request_value<Bool>(cap, k_one_or_enum);
            break;
        case MSG_RESET:
            break;
        default:
            return failure(ConditionCode::CapBadOperation);
    }
    // Every edge is written; the first refusal is the answer.
    std::int32_t first_refusal = 0;
    // A refusal does not stop the loop, so the edges after it still get the value. With statuses
    // 0, 5, 0, 7 the result kept is 5, and a BadValue answer can therefore come with some edges
    // already switched.
    for (std::int32_t option : k_edge_options) {
        const std::int32_t status = write_bool(*scanner.get(), option, on);
        if (first_refusal == 0) first_refusal = status;
    }
    return success_or(first_refusal, ConditionCode::BadValue);
}

// ---- Discard blank receipt (0x8091): -1 on, -2 off ----

constexpr TW_UINT16 k_blank_receipt = 0x8091;

Result discard_blank_receipt(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(k_blank_receipt, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    const std::int32_t id = scanner->get_option_id_ex_discard_blank_receipt();
    switch (msg) {
        case MSG_SET: {
            // Only -1 switches this on. A positive number, which discard_blank_pages takes as on,
            // means off here.
            const bool on = request_value<Int32>(cap, k_one_or_enum) == TWBP_AUTO;
            return success_or(write_bool(*scanner.get(), id, on), ConditionCode::BadValue);
        }
        case MSG_RESET: {
            const std::int32_t status = write_bool(*scanner.get(), id, false);
            reply_one<Int32>(cap, k_blank_receipt, TWBP_DISABLE);
            return success_or(status, ConditionCode::BadValue);
        }
        case MSG_GET:
        case MSG_GETCURRENT:
        case MSG_GETDEFAULT: {
            Int32 current = read_view<bool>(*scanner.get(), id).current ? TWBP_AUTO : TWBP_DISABLE;
            return reply_onevalue<Int32>(k_blank_receipt, msg, cap, current, TWBP_DISABLE);
        }
        default:
            return failure(ConditionCode::CapBadOperation);
    }
}

// ---- Maker switches (0x8114 hole removal, 0x8111 wait scan): 1 on, 0 off ----

// The switches a maker switch reads besides its own and clears with it: hole removal reads on
// while any edge removes holes.
using side_switches = std::initializer_list<std::int32_t>;

// One body serves several switches: the getter, called on the held scanner, names the switch's own
// option, and "sides" lists further options to clear when switching off. SET 0 and RESET take the
// same path.
Result maker_switch(veyra_ds& ds, TW_UINT16 cap_id, std::int32_t (sane::ISaneInvoker::*getter)(),
                    side_switches sides, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(cap_id, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    const std::int32_t id = (scanner.get()->*getter)();
    switch (msg) {
        case MSG_SET:
        case MSG_RESET: {
            // The message is tested first, so the container is read only for SET; for RESET the
            // value is off without looking at it.
            const bool on = msg == MSG_SET && request_value<Int32>(cap) != 0;
            // A device without the mode refuses even to switch it off; off it is all the same.
            if (write_bool(*scanner.get(), id, on) != 0 &&
                (on || read_view<bool>(*scanner.get(), id).current))
                return failure(ConditionCode::SeqError);
            // Switching on ends here and leaves the side switches as they are; the steps below
            // concern switching off only.
            if (on) return Result::success();
            // With null outputs, get_option_info serves as a presence test: a side option for
            // which it returns false is skipped, not counted as a failure. A side that is present
            // must accept the write.
            for (std::int32_t side : sides)
                if (scanner->get_option_info(side, nullptr, nullptr, nullptr) &&
                    write_bool(*scanner.get(), side, false) != 0)
                    return failure(ConditionCode::SeqError);
            // Off is off only when nothing the switch reads stays on.
            if (read_view<bool>(*scanner.get(), id).current)
                return failure(ConditionCode::SeqError);
            return Result::success();
        }
        case MSG_GET:
        case MSG_GETCURRENT:
        case MSG_GETDEFAULT: {
            Int32 current = read_view<bool>(*scanner.get(), id).current ? 1 : 0;
            return reply_onevalue<Int32>(cap_id, msg, cap, current, 0);
        }
        default:
            return failure(ConditionCode::CapBadOperation);
    }
}

// ---- Dog-ear size (0x8107): the option's range shown on the scale 10 to 300 ----

constexpr TW_UINT16 k_dog_ear = 0x8107;

// Converts between the option's own range and the scale applications see, where min maps to 10 and
// max to 300, a span of 290. Both directions round to nearest by adding 0.5 before truncating.
struct dog_ear_scale {
    float min, max;
    // An empty or inverted range would divide by zero or flip the scale, so both conversions then
    // pass the number through unchanged.
    bool usable() const { return max > min; }
    // On a range of 0 to 100, position 50 gives 0.5 * 290 + 10 + 0.5 = 155.5, shown as 155.
    UInt32 shown(std::int32_t x) const {
        if (!usable()) return static_cast<UInt32>(x);
        return static_cast<UInt32>(
            std::trunc((static_cast<float>(x) - min) / (max - min) * 290.0f + 10.0f + 0.5f));
    }
    // The inverse of shown(), though not for every number: on a range of 0 to 100, 155 and 156
    // both give position 50, which reads back as 155.
    std::int32_t option(UInt32 v) const {
        if (!usable()) return static_cast<std::int32_t>(v);
        return static_cast<std::int32_t>(
            std::trunc((static_cast<float>(v) - 10.0f) / 290.0f * (max - min) + min + 0.5f));
    }
};

Result dog_ear_size(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(k_dog_ear, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    const std::int32_t id = scanner->get_option_id_dog_ear_size();
    const collected_values<std::int32_t> v = read_option<std::int32_t>(*scanner.get(), id);
    // Built from the limits read in this same request, so SET and GET convert against the range
    // the scanner reports at that moment.
    const dog_ear_scale scale{static_cast<float>(v.min), static_cast<float>(v.max)};
    switch (msg) {
        case MSG_SET: {
            const UInt32 asked = request_value<UInt32>(cap);
            // Checked on the application's scale before converting, because option() does not
            // clamp: on a range of 0 to 100, 310 would come out as 103.
            if (asked < 10 || asked > 300) return failure(ConditionCode::BadValue);
            std::int32_t size = scale.option(asked);
            return success_or(write_int32(*scanner.get(), id, size), ConditionCode::BadValue);
        }
        case MSG_RESET: {
            // The default is already in the option's own units, so it is written without going
            // through the scale.
            std::int32_t size = v.def;
            return success_or(write_int32(*scanner.get(), id, size), ConditionCode::BadValue);
        }
        case MSG_GET:
        case MSG_GETCURRENT:
        case MSG_GETDEFAULT: {
            UInt32 current = scale.shown(v.current);
            return reply_onevalue<UInt32>(k_dog_ear, msg, cap, current, scale.shown(v.def));
        }
        default:
            return failure(ConditionCode::CapBadOperation);
    }
}

// ---- Convex fill (0x8097): "bkg-fill-mode" convex or concave ----

constexpr TW_UINT16 k_fill_convex = 0x8097;

Result fill_convex(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(k_fill_convex, msg);
    scanner_hold scanner(ds);
    if (!scanner) return failure(ConditionCode::SeqError);
    const std::int32_t id = scanner->get_option_id_ex_fill_convex_polygon();
    if (msg == MSG_SET) {
        const bool convex = request_value<Bool>(cap, k_one_or_enum);
        return success_or(write_bool(*scanner.get(), id, convex), ConditionCode::BadValue);
    }
    // Read before RESET writes, because the default to write comes from this same read.
    const collected_values<bool> v = read_view<bool>(*scanner.get(), id);
    if (msg == MSG_RESET) {
        const std::int32_t status = write_bool(*scanner.get(), id, v.def);
        reply_one<Bool>(cap, k_fill_convex, Bool(v.def));
        return success_or(status, ConditionCode::BadValue);
    }
    // There is no branch for unknown messages here: whatever is neither SET nor RESET goes on to
    // reply_enum_values with its message code.
    Bool current(v.current);
    return reply_enum_values<Bool>(k_fill_convex, msg, cap, {Bool(false), Bool(true)}, current,
                                   Bool(v.def), v.current ? 1 : 0, v.def ? 1 : 0);
}

// ---- Device texts: read-only, the scanner's bytes as they are, cut at the capability's
// limit ----

Result device_text(veyra_ds& ds, TW_UINT16 cap_id, std::int32_t (sane::ISaneInvoker::*getter)(),
                   std::size_t limit, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(cap_id, msg);
    // Refused before the scanner is touched, since these texts cannot be written or reset.
    if (!is_get(msg)) return failure(ConditionCode::CapBadOperation);
    std::string text;
    // The hold lasts only for this statement. Without a scanner the text stays empty and the
    // answer is still a success, unlike the other handlers here, which fail with SeqError.
    if (scanner_hold scanner(ds); scanner)
        text = read_view<std::string>(*scanner.get(), (scanner.get()->*getter)()).current;
    // The limit counts bytes: a text of 40 bytes with a limit of 32 keeps its first 32. A shorter
    // or empty text passes whole, as substr from position 0 does not throw.
    reply_one<Str255>(cap, cap_id, Str255::fromAnsi(std::string_view(text).substr(0, limit)));
    return Result::success();
}

// Id, getter and limit are template arguments, so the handler carries nothing but the reference to
// ds, which must outlive it.
template <TW_UINT16 Id, std::int32_t (sane::ISaneInvoker::*Getter)(), std::size_t Limit>
CapabilityHandler text_handler(veyra_ds& ds) {
    return [&ds](TW_UINT16 msg, TW_CAPABILITY& cap) {
        return device_text(ds, Id, Getter, Limit, msg, cap);
    };
}

// Turns a plain handler function into a CapabilityHandler. It keeps ds by reference, so the
// handler must not be called once ds is gone.
template <Result (*Handler)(veyra_ds&, TW_UINT16, TW_CAPABILITY&)>
CapabilityHandler bind(veyra_ds& ds) {
    return [&ds](TW_UINT16 msg, TW_CAPABILITY& cap) { return Handler(ds, msg, cap); };
}

}  // namespace

CapabilityHandler make_discard_blank_pages_handler(veyra_ds& ds) {
    return bind<discard_blank_pages>(ds);
}
CapabilityHandler make_double_feed_handler(veyra_ds& ds) { return bind<double_feed>(ds); }
CapabilityHandler make_hole_removal_edges_handler(veyra_ds& ds) {
    return bind<hole_removal_edges>(ds);
}
CapabilityHandler make_discard_blank_receipt_handler(veyra_ds& ds) {
    return bind<discard_blank_receipt>(ds);
}
CapabilityHandler make_hole_removal_switch_handler(veyra_ds& ds) {
    // The list of edges is written inside the call on purpose: an initializer_list does not own
    // its elements, and one stored in the handler would refer to an array that no longer exists.
    return [&ds](TW_UINT16 msg, TW_CAPABILITY& cap) {
        return maker_switch(
            ds, 0x8114, &sane::ISaneInvoker::get_option_id_ex_hole_removal,
            {k_edge_options[0], k_edge_options[1], k_edge_options[2], k_edge_options[3]}, msg, cap);
    };
}
// No side switches here, so switching off means writing the one option and checking that it reads
// off.
CapabilityHandler make_wait_scan_handler(veyra_ds& ds) {
    return [&ds](TW_UINT16 msg, TW_CAPABILITY& cap) {
        return maker_switch(ds, 0x8111, &sane::ISaneInvoker::get_option_id_ex_wait_scan, {}, msg,
                            cap);
    };
}
CapabilityHandler make_dog_ear_size_handler(veyra_ds& ds) { return bind<dog_ear_size>(ds); }
CapabilityHandler make_fill_convex_handler(veyra_ds& ds) { return bind<fill_convex>(ds); }
CapabilityHandler make_serial_number_handler(veyra_ds& ds) {
    return text_handler<CAP_SERIALNUMBER, &sane::ISaneInvoker::get_option_id_ex_serial_number, 255>(
        ds);
}
// Cut at 32 bytes, where the other three device texts allow 255.
CapabilityHandler make_device_text_handler(veyra_ds& ds) {
    return text_handler<0x8105, &sane::ISaneInvoker::get_option_id_ex_device_text, 32>(ds);
}
CapabilityHandler make_firmware_version_handler(veyra_ds& ds) {
    return text_handler<0x8025, &sane::ISaneInvoker::get_option_id_ex_firmware_version, 255>(ds);
}
CapabilityHandler make_ip_address_handler(veyra_ds& ds) {
    return text_handler<0x8200, &sane::ISaneInvoker::get_option_id_ex_ip_address, 255>(ds);
}

}  // namespace qarn::twain
