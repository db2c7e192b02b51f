/*
 * Formats a printf-style message into a 1024-byte stack buffer, cutting longer text, and logs it
 * at InfoLog.
 */
#include "schemes/scheme_log.h"

#include <cstdarg>
#include <cstdio>

#include "common/ui_log.h"

namespace qarn::twainui::gb {

void scheme_log(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    UI_LOG(InfoLog, "%s", line);
}

}  // namespace qarn::twainui::gb
