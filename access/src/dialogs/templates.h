// The layer's dialog templates 101-111: id, kind, text and rectangle of every control, as tables.
#pragma once

#include "qarn_dialogkit/dialogkit.h"

namespace qarn::sane::dialogs {

enum template_id : int {
    template_progress = 101,
    template_settings = 103,
    template_option_page = 105,
    template_scan_area = 106,
    template_tone_curve = 107,
    template_scheme_manager = 109,
    template_text_input = 110,
    template_save_scheme = 111,
};

// Null for an id without a template.
const qarn::dialogkit::dialog_template* dialog_template_of(int id);

}  // namespace qarn::sane::dialogs
