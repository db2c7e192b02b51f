// TWAIN numbers as the words of the logs. A number outside a table prints as itself: decimal,
// except capability ids, which print as four upper-case hexadecimal digits.
#ifndef QARN_TWAINDS_NAMES_H
#define QARN_TWAINDS_NAMES_H

#include <qarn_twain/twain.h>

#include <string>

namespace qarn::twain {

std::string cap_name(TW_UINT16 cap);
std::string condition_name(TW_UINT16 condition);
std::string dat_name(TW_UINT16 dat);
std::string msg_name(TW_UINT16 msg);
std::string return_code_name(TW_UINT16 rc);
std::string group_name(TW_UINT32 dg);
// "Closed", "Open", "Enabled", "XferReady", "Xferring" for states 3 to 7.
std::string state_name(TW_UINT16 state);

}  // namespace qarn::twain

#endif
