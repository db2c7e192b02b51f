// The operation log line capability handlers write first.
#ifndef QARN_TWAINDS_CAPS_CAP_LOG_H
#define QARN_TWAINDS_CAPS_CAP_LOG_H

#include <qarn_twain/twain.h>

namespace qarn::twain {

// "Set <name>" / "Reset <name>" / "Unknown Oper <name>" to the info log; nothing for the three
// get messages.
void log_cap_operation(TW_UINT16 id, TW_UINT16 msg);

}  // namespace qarn::twain

#endif
