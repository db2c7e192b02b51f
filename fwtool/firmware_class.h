// The firmware line a version text belongs to, which decides what the tool offers for it.
#ifndef QARN_FWTOOL_FIRMWARE_CLASS_H
#define QARN_FWTOOL_FIRMWARE_CLASS_H

#include <QString>

namespace qarn::fwtool {

// "DV" (no factory restore), "t86", "T8x0/<range>", "T6T83/<range>", "T7T83/<range>",
// "T9T83/"; empty when no online upgrade is offered for the version.
QString FwToolParseFwVersion(const QString& version);

}  // namespace qarn::fwtool

#endif
