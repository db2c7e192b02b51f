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

}  // namespace

void log_debug(const char* format, ...) {
    if (!g_log) return;
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    DebugLog(g_log, "%s", line);
}

void log_warn(const char* format, ...) {
    if (!g_log) return;
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    WarnLog(g_log, "%s", line);
}

}  // namespace qarn::twainbridge
