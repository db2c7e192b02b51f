// The library's log handle, open for as long as the library is loaded.
#include <cstdarg>
#include <cstdio>

#include "QarnCommonLog.h"
#include "bridge.h"

namespace qarn::twainbridge {
namespace {

LumoLogHandle g_log = nullptr;

__attribute__((constructor)) void open_log() { g_log = EnableLog(nullptr, "TervanaScan", "app"); }

__attribute__((destructor)) void close_log() {
    if (g_log) DisableLog(g_log);
    g_log = nullptr;
}

// One line at a level: `write` is the log service's call for it.
template <typename Write>
void log_line(Write write, const char* format, va_list args) {
    if (!g_log) return;
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    write(g_log, "%s", line);
}

}  // namespace

void log_debug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    log_line(DebugLog, format, args);
    va_end(args);
}

void log_warn(const char* format, ...) {
    va_list args;
    va_start(args, format);
    log_line(WarnLog, format, args);
    va_end(args);
}

}  // namespace qarn::twainbridge
