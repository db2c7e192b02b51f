// Handlers of the standard TWAIN capabilities that an application negotiates (pixel type, bit
// depth, resolution, duplex, transfer count, paper handling, ...) and of the maker capabilities
// beside them, each a factory that binds the handler to its source object. Beside them the few
// helpers they share: the scanner reference of one request, the option reads and writes, and the
// one rule that turns a transfer count into the scanner's sheet count and back.
#ifndef QARN_TWAINDS_CAPS_STANDARD_CAPS_B_H
#define QARN_TWAINDS_CAPS_STANDARD_CAPS_B_H

#include <QarnSaneInvoker.h>
#include <qarn_twain/kit.h>

#include <cstdint>
#include <vector>

#include "cap_registry.h"
#include "collect.h"
#include "reply.h"
#include "scanner_hold.h"

namespace qarn::twain {

class veyra_ds;

// ---- Sheets and images: both sides of a sheet give two images ----

// The sheet count for a transfer count: (n + 1) / 2 for n >= 2 while both sides are scanned,
// n itself otherwise (-1, all pages, passes unchanged).
std::int32_t sheets_for_images(std::int32_t images, bool both_sides);
// The transfer count for a sheet count: doubled while both sides are scanned (a positive count
// only), saturated to the TW_INT16 range.
Int16 images_for_sheets(std::int32_t sheets, bool both_sides);
// Whether the scanner scans both sides ("page" holds its double-sided value); false without
// a duplex view.
bool scans_both_sides(sane::ISaneInvoker& invoker);

// ---- The feeder's size, which the physical width and height answer while no image waits ----

// The widest and the longest of the papers the scanner offers ("paper" codes), in inches; false
// when it offers none of known size.
bool feeder_size_inches(sane::ISaneInvoker& invoker, float& width, float& height);

// ---- What the handlers share ----

// The values of driver option `id` (presets kept when the scanner reports nothing or the type
// does not fit).
template <class T>
collected_values<T> read_option(sane::ISaneInvoker& invoker, std::int32_t id,
                                collected_values<T> presets = {}) {
    collect_option<T>(invoker, id, presets);
    return presets;
}
// The values of a derived view (a code, a switch, an angle or a device text over a driver
// option or io-control): get_option_info describes the option beneath, so the view's own type,
// which its getter fixes, is read without that check.
template <class T>
collected_values<T> read_view(sane::ISaneInvoker& invoker, std::int32_t id) {
    collected_values<T> values;
    if (id > 0) invoker.get_value(id, &collect_value<T>, &values);
    return values;
}
// set_value of a Bool as the one byte the access layer reads; answers the status.
std::int32_t write_bool(sane::ISaneInvoker& invoker, std::int32_t id, bool value);
// set_value of a 32-bit value; `value` comes back as the scanner left it.
std::int32_t write_int32(sane::ISaneInvoker& invoker, std::int32_t id, std::int32_t& value);
std::int32_t write_float(sane::ISaneInvoker& invoker, std::int32_t id, float& value);

Result success_or(std::int32_t status, ConditionCode refused);
Result failure(ConditionCode code);

// ---- Image: pixel type and flavour, bit depth, brightness, contrast, gamma, filter,
// sharpen code, compression ----
CapabilityHandler make_pixel_type_handler(veyra_ds& ds);
CapabilityHandler make_pixel_flavor_handler(veyra_ds& ds);
CapabilityHandler make_bit_depth_handler(veyra_ds& ds);
CapabilityHandler make_brightness_handler(veyra_ds& ds);
CapabilityHandler make_contrast_handler(veyra_ds& ds);
CapabilityHandler make_gamma_handler(veyra_ds& ds);
CapabilityHandler make_filter_handler(veyra_ds& ds);
CapabilityHandler make_sharpen_code_handler(veyra_ds& ds);
CapabilityHandler make_compression_handler(veyra_ds& ds);

// ---- Transfer: transfer count, physical width, indicators, transfer mechanism, duplex,
// supported capabilities ----
CapabilityHandler make_xfer_count_handler(veyra_ds& ds);
CapabilityHandler make_physical_width_handler(veyra_ds& ds);
CapabilityHandler make_indicators_handler(veyra_ds& ds);
CapabilityHandler make_xfer_mech_handler(veyra_ds& ds);
CapabilityHandler make_duplex_enabled_handler(veyra_ds& ds);
CapabilityHandler make_supported_caps_handler(veyra_ds& ds);

// ---- Geometry: deskew, orientation, resolution, rotation, automatic size, border
// detection ----
CapabilityHandler make_deskew_handler(veyra_ds& ds);
CapabilityHandler make_orientation_handler(veyra_ds& ds);
CapabilityHandler make_x_resolution_handler(veyra_ds& ds);
CapabilityHandler make_rotation_handler(veyra_ds& ds);
CapabilityHandler make_auto_size_handler(veyra_ds& ds);
CapabilityHandler make_border_detection_handler(veyra_ds& ds);

// ---- Paper handling and maker settings: blank pages, double feed, hole removal, the maker
// switches, dog-ear size, convex fill, and the device texts ----
CapabilityHandler make_discard_blank_pages_handler(veyra_ds& ds);
CapabilityHandler make_double_feed_handler(veyra_ds& ds);
CapabilityHandler make_hole_removal_edges_handler(veyra_ds& ds);     // 0x8018
CapabilityHandler make_discard_blank_receipt_handler(veyra_ds& ds);  // 0x8091
CapabilityHandler make_hole_removal_switch_handler(veyra_ds& ds);    // 0x8114
CapabilityHandler make_wait_scan_handler(veyra_ds& ds);              // 0x8111
CapabilityHandler make_dog_ear_size_handler(veyra_ds& ds);           // 0x8107
CapabilityHandler make_fill_convex_handler(veyra_ds& ds);            // 0x8097
CapabilityHandler make_serial_number_handler(veyra_ds& ds);          // CAP_SERIALNUMBER
CapabilityHandler make_device_text_handler(veyra_ds& ds);            // 0x8105
CapabilityHandler make_firmware_version_handler(veyra_ds& ds);       // 0x8025
CapabilityHandler make_ip_address_handler(veyra_ds& ds);             // 0x8200

}  // namespace qarn::twain

#endif
