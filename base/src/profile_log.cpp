// The profile store's error lines. They go to the log service when the base library is built
// with it, else to standard error.
#include "profile_log.h"

#include <cstdarg>
#include <cstdio>

#if __has_include("QarnCommonLog.h")
#include "QarnCommonLog.h"
#define QARN_BASE_HAS_LOG 1
#endif

namespace qarn::base {

#ifdef QARN_BASE_HAS_LOG
namespace {

// One handle for the base library in this process, opened on first use and closed at unload.
class BaseLog {
public:
    BaseLog() : handle_(EnableLog(nullptr, "TervanaScan", "app")) {}
    ~BaseLog() {
        if (handle_ != nullptr) DisableLog(handle_);
    }
    LumoLogHandle handle() const { return handle_; }

private:
    LumoLogHandle handle_;
};

}  // namespace
#endif

void profile_log_error(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
#ifdef QARN_BASE_HAS_LOG
    static BaseLog log;
    if (log.handle() != nullptr && ErrorLog(log.handle(), "%s", line) == 1) return;
#endif
    fprintf(stderr, "%s\n", line);
}

}  // namespace qarn::base
