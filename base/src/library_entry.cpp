// Library entry of the base library: opens its log handle when it is loaded into a process and
// closes it when it is unloaded.
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "QarnCommonLog.h"
#include "library_log.h"

namespace qarn::base {
namespace {

// Opened when the library is loaded, closed when it is unloaded. Being a static object, it is
// closed before the log service's own statics (made during the open) go away.
class BaseLog {
public:
    BaseLog() : handle_(EnableLog(nullptr, "TervanaScan", "app")) {}
    ~BaseLog() {
        if (handle_) DisableLog(handle_);
        handle_ = nullptr;
    }
    LumoLogHandle handle() const { return handle_; }

private:
    LumoLogHandle handle_;
};

BaseLog g_log;

std::mutex& watcher_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Never destroyed: any thread may report an error while the process exits.
std::function<void(const std::string&)>& watcher() {
    static auto* function = new std::function<void(const std::string&)>;
    return *function;
}

}  // namespace

void log_error(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (g_log.handle()) ErrorLog(g_log.handle(), "%s", line);
    std::lock_guard<std::mutex> hold(watcher_mutex());
    if (watcher()) watcher()(line);
}

void set_error_line_watcher(std::function<void(const std::string&)> function) {
    std::lock_guard<std::mutex> hold(watcher_mutex());
    watcher() = std::move(function);
}

}  // namespace qarn::base
