// The log handle the page dialogs write to: the application's, handed over once at start-up
// (none until then, and lines are dropped).
#ifndef QARN_PAGES_PAGES_LOG_H
#define QARN_PAGES_PAGES_LOG_H

#include "QarnCommonLog.h"

void setPagesLogHandle(LumoLogHandle handle);
LumoLogHandle pagesLogHandle();

#endif
