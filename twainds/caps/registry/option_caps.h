// Option capabilities: every scanner option under a fixed id becomes a custom capability of the
// same id, served by one of nine shapes chosen from the option's type and constraint; beside
// them the read-only device-information ids and the maintenance ids 0x9900-0x9904.
#ifndef QARN_TWAINDS_CAPS_OPTION_CAPS_H
#define QARN_TWAINDS_CAPS_OPTION_CAPS_H

#include <QarnSaneInvoker.h>

#include <cstdint>
#include <vector>

#include "cap_registry.h"

namespace qarn::twain {

class veyra_ds;

enum class option_shape {
    none,  // not registered (a Bool or text option with a range)
    boolean,
    int_value,
    int_range,
    int_list,
    fixed_value,
    fixed_range,
    fixed_list,
    string_value,
    string_list,
};

// The shape get_option_info's type and constraint choose; a read-only constraint (0x100 added)
// always gives the single-value shape of its type, and a Bool with a list the Bool shape.
option_shape shape_for(std::int32_t type, std::int32_t constraint);

// The option capability ids, in registration order.
const std::vector<TW_UINT16>& option_capability_ids();

// The shape's handler for option `id` of `ds`'s scanner.
CapabilityHandler make_option_handler(veyra_ds& ds, TW_UINT16 id, option_shape shape);
// The text-list shape under capability `id`, reading the option under the number the
// scanner's getter gives (asked at every request) and writing it under `id`.
using option_number_getter = std::int32_t (sane::ISaneInvoker::*)();
CapabilityHandler make_text_list_override(veyra_ds& ds, TW_UINT16 id, option_number_getter getter);
// The text-list shape of 0x8882, which reads the option under the scanner's own number for
// "background-fill-color".
CapabilityHandler make_background_fill_color_handler(veyra_ds& ds);

// Registers the option capabilities, the device-information ids and 0x8851, 0x9900-0x9904.
void register_option_caps(veyra_ds& ds, cap_registry& registry);

}  // namespace qarn::twain

#endif
