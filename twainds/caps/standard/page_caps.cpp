// The sides scanned, automatic text-orientation rotation and the height of the waiting page.
#include <cmath>
#include <string>

#include "cap_log.h"
#include "loader.h"
#include "registration.h"
#include "reply.h"
#include "standard_caps_a.h"
#include "standard_caps_b.h"
#include "tables.h"

namespace qarn::twain {

using namespace caps_a;

namespace {

constexpr std::int32_t k_page_option = 0x8816;
// The direction extended option's value for automatic text-orientation recognition.
constexpr float k_rotate_auto = 123.456f;

// The camera side of a "page" text the scanner shows; false for a text of no row.
bool side_of(const std::string& text, UInt16& side) {
    for (const camera_side_row& row : camera_side_table())
        if (text == row.text) {
            side = row.code;
            return true;
        }
    return false;
}
UInt16 side_or_both(const std::string& text) {
    UInt16 side = TWCS_BOTH;
    return side_of(text, side) ? side : UInt16(TWCS_BOTH);
}

// The sides of the page texts the scanner offers, in its order.
std::vector<UInt16> sides_of(const collected_values<std::string>& v) {
    std::vector<UInt16> list;
    for (const std::string& text : v.list) {
        UInt16 side;
        if (side_of(text, side) && !offered(list, side)) list.push_back(side);
    }
    return list;
}
std::vector<UInt16> offered_sides(sane::ISaneInvoker& scanner) {
    return sides_of(read_values<std::string>(scanner, k_page_option));
}

Result camera_side(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(CAP_CAMERASIDE, msg);
    scanner_hold scanner(ds);
    if (!scanner) return no_scanner();
    if (msg == MSG_SET || msg == MSG_RESET) {
        const UInt16 side =
            msg == MSG_SET ? request_value<UInt16>(cap, {ConType::OneValue, ConType::Enumeration})
                           : UInt16(TWCS_BOTH);
        const std::vector<camera_side_row> rows = camera_side_table();
        const camera_side_row* chosen = nullptr;
        for (const camera_side_row& row : rows)
            if (row.code == side) chosen = &row;
        if (!chosen || !offered(offered_sides(*scanner.get()), side)) return bad_value();
        std::string text = chosen->text;
        if (scanner->set_value(k_page_option, &text) != 0) return bad_value();
        // Both sides give two images a sheet, one side one: the sheet count follows the
        // transfer count either way.
        if (apply_duplex_xfer_count(ds, side == TWCS_BOTH) != 0) return bad_value();
        return Result::success();
    }
    collected_values<std::string> v = read_values<std::string>(*scanner.get(), k_page_option);
    const std::vector<UInt16> list = sides_of(v);
    const UInt16 current = side_or_both(v.current);
    const UInt16 def = side_or_both(v.def);
    return reply_list<UInt16>(CAP_CAMERASIDE, msg, cap, list, current, def,
                              last_position(list, current), last_position(list, def));
}

bool rotates_automatically(sane::ISaneInvoker& scanner, std::int32_t direction) {
    collected_values<float> v = read_values<float>(scanner, direction);
    return (v.reported & value_current) && std::fabs(v.current - k_rotate_auto) < 0.000001f;
}

// Automatic rotation is one value of the scanner's rotation: switching it off goes back to 0°,
// but a fixed rotation the user chose stays when automatic rotation was not on.
Result automatic_rotate(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(ICAP_AUTOMATICROTATE, msg);
    scanner_hold scanner(ds);
    if (!scanner) return no_scanner();
    const std::int32_t direction = scanner->get_option_id_ex_text_direction();
    Result written = Result::success();
    if (msg == MSG_SET || msg == MSG_RESET) {
        const bool on = msg == MSG_SET && static_cast<bool>(request_value<Bool>(
                                              cap, {ConType::OneValue, ConType::Enumeration}));
        if (on || rotates_automatically(*scanner.get(), direction)) {
            float angle = on ? k_rotate_auto : 0.0f;
            written = status_result(scanner->set_value(direction, &angle));
        }
        if (msg == MSG_SET) return written;
    }
    const bool current = rotates_automatically(*scanner.get(), direction);
    Bool flag(current);
    Result r = reply_onevalue<Bool>(ICAP_AUTOMATICROTATE, msg, cap, flag, Bool(false));
    return r.returnCode() == ReturnCode::Success ? written : r;
}

// The height of the first waiting image, or the feeder's length when none waits (10 inches for a
// scanner that names no paper).
Result physical_height(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(ICAP_PHYSICALHEIGHT, msg);
    if (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT) return bad_operation();
    float height = 10.0f;
    {
        scanner_hold scanner(ds);
        SANE_Parameters header{};
        std::int32_t dpi = 200;
        if (scanner && scanner->get_first_image_header(&header, nullptr, &dpi)) {
            if (dpi <= 0) dpi = 200;  // an image without a resolution: the source's default
            height = static_cast<float>(header.lines) / static_cast<float>(dpi);
        } else if (scanner) {
            float feeder_width = 0.0f;
            feeder_size_inches(*scanner.get(), feeder_width, height);
        }
    }
    return reply_get_only<Fix32>(ICAP_PHYSICALHEIGHT, msg, cap, fix32_from_float(height));
}

}  // namespace

CapabilityHandler make_camera_side(veyra_ds& ds) { return bind<camera_side>(ds); }
CapabilityHandler make_automatic_rotate(veyra_ds& ds) { return bind<automatic_rotate>(ds); }
CapabilityHandler make_physical_height(veyra_ds& ds) { return bind<physical_height>(ds); }

}  // namespace qarn::twain
