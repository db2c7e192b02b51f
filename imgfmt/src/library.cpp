// The library's process-wide state: its log handle and its one global lock, made when the
// library is loaded into a process and released when it is unloaded.
#include <cstdarg>
#include <cstdio>

#include "QarnCommonLog.h"
#include "common.h"

namespace qarn::imgfmt {
namespace {

class library_state {
public:
    library_state() : log_(EnableLog(nullptr, "TervanaScan", "app")) {
        if (LumoBase_CreateLock(&lock_) != LUMO_OK) lock_ = nullptr;
    }
    ~library_state() {
        if (lock_) LumoBase_DestroyLock(lock_);
        if (log_) DisableLog(log_);
        lock_ = nullptr;
        log_ = nullptr;
    }
    LumoLogHandle log() const { return log_; }
    LumoLock lock() const { return lock_; }

private:
    LumoLogHandle log_;
    LumoLock lock_ = nullptr;
};

library_state g_state;

}  // namespace

void log_error(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (g_state.log()) ErrorLog(g_state.log(), "%s", line);
}

void log_warning(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (g_state.log()) WarnLog(g_state.log(), "%s", line);
}

LumoLock global_lock() { return g_state.lock(); }

}  // namespace qarn::imgfmt
