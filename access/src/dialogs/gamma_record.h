// The custom tone-curve record for the layer's tone-curve dialog: the one form in the access
// layer's public headers.
#pragma once

#include "QarnGammaRecord.h"

namespace qarn::sane::dialogs {
using qarn::gamma_record::curve_source;
using qarn::gamma_record::custom_gamma_record;
using qarn::gamma_record::custom_gamma_record_size;
using qarn::gamma_record::gamma_curve;
using qarn::gamma_record::gamma_curve_count;
using qarn::gamma_record::gamma_curves;
using qarn::gamma_record::gamma_table_offset;
using qarn::gamma_record::identity_gamma_record;
using qarn::gamma_record::key_point;
using qarn::gamma_record::key_points;
using qarn::gamma_record::read_gamma_record;
using qarn::gamma_record::reset_key_points;
using qarn::gamma_record::valid_key_points;
using qarn::gamma_record::write_gamma_curve;
using qarn::gamma_record::write_gamma_selection;
}  // namespace qarn::sane::dialogs
