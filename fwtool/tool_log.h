// The tool's log: one handle for the process, opened at start-up ("TervanaScan", "app").
#ifndef QARN_FWTOOL_TOOL_LOG_H
#define QARN_FWTOOL_TOOL_LOG_H

#include <QString>

namespace qarn::fwtool {

void openToolLog();
void closeToolLog();
// One error line; does nothing while the log is closed.
void toolLog(const QString& line);

}  // namespace qarn::fwtool

#endif
