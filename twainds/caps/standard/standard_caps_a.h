// Handlers of standard and maker capabilities, first group: device online and page sizes, the
// feeder flag, automatic colour and multi-output, language, threshold, hole-search range and
// colour enhancement, image file format, camera side, automatic rotation, physical height, the
// extended image information list, page fold, sleep time and the option overrides. Each factory
// gives the handler of one capability for `ds`'s opened scanner; registration.cpp lists them.
#ifndef QARN_TWAINDS_CAPS_STANDARD_CAPS_A_H
#define QARN_TWAINDS_CAPS_STANDARD_CAPS_A_H

#include <QarnSaneInvoker.h>

#include <cstdint>

#include "cap_registry.h"
#include "collect.h"
#include "scanner_hold.h"
#include "source.h"

namespace qarn::twain {

CapabilityHandler make_device_online(veyra_ds& ds);
CapabilityHandler make_supported_sizes(veyra_ds& ds);
CapabilityHandler make_feeder_enabled(veyra_ds& ds);
CapabilityHandler make_automatic_color_enabled(veyra_ds& ds);
CapabilityHandler make_multiout_type(veyra_ds& ds);  // 0x8113

CapabilityHandler make_language(veyra_ds& ds);
CapabilityHandler make_threshold(veyra_ds& ds);
CapabilityHandler make_hole_search_range(veyra_ds& ds);  // 0x8092
CapabilityHandler make_color_enhance(veyra_ds& ds);      // 0x8007

CapabilityHandler make_image_file_format(veyra_ds& ds);
CapabilityHandler make_supported_ext_image_info(veyra_ds& ds);
CapabilityHandler make_camera_side(veyra_ds& ds);
CapabilityHandler make_automatic_rotate(veyra_ds& ds);
CapabilityHandler make_physical_height(veyra_ds& ds);
CapabilityHandler make_page_fold(veyra_ds& ds);   // 0x8037
CapabilityHandler make_sleep_time(veyra_ds& ds);  // 0x8104

CapabilityHandler make_auto_contrast_override(veyra_ds& ds);   // 0x887F
CapabilityHandler make_auto_threshold_override(veyra_ds& ds);  // 0x8880
CapabilityHandler make_remove_line_override(veyra_ds& ds);     // 0x8881

namespace caps_a {

// What the scanner reports for `id` now, through the collector of T (slots left at their
// presets when it reports nothing).
template <class T>
collected_values<T> read_values(sane::ISaneInvoker& invoker, std::int32_t id) {
    collected_values<T> v;
    invoker.get_value(id, &collect_value<T>, &v);
    return v;
}

// A handler over a function of (ds, msg, cap).
template <Result (*Fn)(veyra_ds&, TW_UINT16, TW_CAPABILITY&)>
CapabilityHandler bind(veyra_ds& ds) {
    return [&ds](TW_UINT16 msg, TW_CAPABILITY& cap) { return Fn(ds, msg, cap); };
}

inline Result status_result(std::int32_t status) {
    return status == 0 ? Result::success() : Result::failure(ConditionCode::BadValue);
}
inline Result bad_operation() { return Result::failure(ConditionCode::CapBadOperation); }
inline Result bad_value() { return Result::failure(ConditionCode::BadValue); }
inline Result no_scanner() { return Result::failure(ConditionCode::Bummer); }

}  // namespace caps_a

}  // namespace qarn::twain

#endif
