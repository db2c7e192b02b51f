// The capability audit: every capability the source supports asked every get message and its
// query support, all reset at once, and every one refused a set while the source is enabled.
#ifndef QARN_TWAIN_PROBE_CAPABILITY_AUDIT_H
#define QARN_TWAIN_PROBE_CAPABILITY_AUDIT_H

#include <qarn_twain/twain.h>

#include <vector>

#include "capability_list.h"

namespace qarn::twain::probe {

// The ids to audit: CAP_SUPPORTEDCAPS's array when the source answers it, else every id whose
// query support is not 0. Prints where the list came from; false when a listed id has no
// query support or the list cannot be read.
bool audited_ids(const CapabilityLine& line, std::vector<TW_UINT16>& ids);

// In state 4: for each id one line "audit 0xID mask M: get R current R default R", each R "ok"
// or "failure C" (the condition code), then MSG_RESETALL ("resetall: ok"). False when a
// triplet of the walk was refused outright or MSG_RESETALL failed.
bool audit_state4(const CapabilityLine& line, const std::vector<TW_UINT16>& ids);

// While enabled: MSG_SET of every id must fail with TWCC_SEQERROR. Prints "set while enabled:
// N refused, M accepted" and names every id that was not refused so; false when any was not.
bool audit_sets_refused(const CapabilityLine& line, const std::vector<TW_UINT16>& ids);

}  // namespace qarn::twain::probe

#endif
