// What a data source's condition codes mean, in words: TWAIN's own conditions and the driver's
// statuses as the source passes them on (those from 0x5B00 up as their own code, the ones below
// in the custom range). One table, read by every road that tells the user why a scan did not
// start or stopped.
#ifndef QARN_APP_SHELL_SOURCE_CONDITIONS_H
#define QARN_APP_SHELL_SOURCE_CONDITIONS_H

#include <QString>
#include <vector>

#include "qarnbase/types.h"

namespace qarn::app {

struct SourceCondition {
    LumoUInt condition;
    const char* text;  // a clause in the "MainWindow" context: "the scanner cover is open"
};

// Every condition with words, in the order of the table.
const std::vector<SourceCondition>& sourceConditions();

// The condition as a clause in the interface's language; empty for a code with no words.
QString sourceConditionText(LumoUInt condition);

}  // namespace qarn::app

#endif
