/*
 * Formats printf-style diagnostics into one line and hands it to the log service at one of three
 * levels. The public functions differ just in the level they pass to write, which gets the shared
 * log handle, opened on first use and closed when its static owner is destroyed.
 */
#include "dsm_log.h"

#include <cstdarg>
#include <cstdio>

#include "QarnCommonLog.h"

namespace qarn::twain {
namespace {

class manager_log {
public:
    manager_log() : handle_(EnableLog(nullptr, "TervanaScan", "twaindsm")) {}
    ~manager_log() {
        if (handle_) DisableLog(handle_);
    }
    LumoLogHandle handle() const { return handle_; }

private:
    LumoLogHandle handle_;
};

LumoLogHandle log_handle() {
    static manager_log log;
    return log.handle();
}

enum class level { debug, info, warn };

void write(level which, const char* format, va_list args) {
    LumoLogHandle handle = log_handle();
    if (!handle) return;
    // vsnprintf stays within the buffer, so longer text is cut to 1023 characters and the NUL.
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    switch (which) {
        case level::debug:
            // The finished line is passed through "%s", so a percent sign in it, from a path say,
            // is not read as a format again.
            DebugLog(handle, "%s", line);
            break;
        case level::info:
            InfoLog(handle, "%s", line);
            break;
        case level::warn:
            WarnLog(handle, "%s", line);
            break;
    }
}

}  // namespace

void dsm_log_debug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write(level::debug, format, args);
    va_end(args);
}

void dsm_log_info(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write(level::info, format, args);
    va_end(args);
}

void dsm_log_warn(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write(level::warn, format, args);
    va_end(args);
}

}  // namespace qarn::twain
