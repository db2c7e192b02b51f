// The program's one log handle, opened by main and closed when its event loop returns.
#ifndef QARN_APP_SHELL_APP_LOG_H
#define QARN_APP_SHELL_APP_LOG_H

#include "QarnCommonLog.h"

namespace qarn::app {

extern LumoLogHandle g_logHandle;

// Routes Qt's debug, warning and error messages of this process to the log handle, so that the
// program writes nothing to its terminal that its user did not ask for.
void routeQtMessagesToLog();

}  // namespace qarn::app

#endif
