// The registration pass of an open: the standard and maker capabilities, the option
// capabilities, the ids that take an option capability's place and the aliases.
#ifndef QARN_TWAINDS_CAPS_REGISTRATION_H
#define QARN_TWAINDS_CAPS_REGISTRATION_H

#include <qarn_twain/twain.h>

#include <cstdint>
#include <vector>

namespace qarn::twain {

class veyra_ds;
class cap_registry;

// Conditions of the registration table, evaluated once during the pass.
enum class cap_condition {
    always,
    has_ui,             // ISaneInvoker::has_ui
    language_option,    // get_option_info knows 0x885C
    negative_option,    // option "negative" exists
    both_camera_sides,  // the page option offers front-only and back-only
    is_wait_scan,       // option "is-wait-scan" (> 0)
    page_fold,
    dog_ear_size,
    multiout_code,
    wait_scan_switch,
    settings_bit6,
    device_text,
    fill_polygon,
    sharpen_code,
    filter_code,
    x_resolution,     // IXResolution registered: IYResolution forwards to it
    sleep_list,       // "time-to-sleep" offers sleep times
    threshold_range,  // "threshold" has a range to step through
    auto_contrast,    // the scanner has each overridden option
    auto_threshold,
    remove_line,
    background_fill,
};

// A row of the standard and maker table whose handler is not built yet: it stays out of the
// registry (and so out of the supported capabilities) until its handler exists.
struct awaiting_row {
    int row;
    TW_UINT16 id;
    TW_INT32 mask;
    cap_condition condition;
};
const std::vector<awaiting_row>& rows_awaiting_handler();

// Option capabilities that maker ids expose as well, applied when the option is registered.
struct cap_alias {
    TW_UINT16 alias;
    TW_UINT16 source;
};
const std::vector<cap_alias>& option_aliases();

// Writes the scanner's "scan-count" for a transfer count of 2 or more: the sheets that give that
// many images, (n + 1) / 2 while both sides are scanned, n otherwise; answers set_value's
// status, and 0 without writing for a count below 2. The first form reads whether both sides
// are scanned; callers that have just set the sides say so.
std::int32_t apply_duplex_xfer_count(veyra_ds& ds);
std::int32_t apply_duplex_xfer_count(veyra_ds& ds, bool both_sides);

// Clears the registry and fills it for `ds`'s opened scanner.
void register_capabilities(veyra_ds& ds, cap_registry& registry);

}  // namespace qarn::twain

#endif
