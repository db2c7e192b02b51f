#include "library_log.h"

#include <cstdarg>
#include <cstdio>

#include "QarnCommonLog.h"

namespace qarn::ocr {

namespace {

class library_log {
public:
    library_log() : handle_(EnableLog(nullptr, "TervanaScan", "app")) {}
    ~library_log() {
        if (handle_) DisableLog(handle_);
    }
    library_log(const library_log&) = delete;
    library_log& operator=(const library_log&) = delete;
    LumoLogHandle handle() const { return handle_; }

private:
    LumoLogHandle handle_;
};

LumoLogHandle handle() {
    static library_log log;
    return log.handle();
}

enum class level { error, info, debug };

void write(level lvl, const char* format, va_list args) {
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    switch (lvl) {
        case level::error:
            ErrorLog(handle(), "%s", line);
            break;
        case level::info:
            InfoLog(handle(), "%s", line);
            break;
        case level::debug:
            DebugLog(handle(), "%s", line);
            break;
    }
}

}  // namespace

void log_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write(level::error, format, args);
    va_end(args);
}

void log_info(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write(level::info, format, args);
    va_end(args);
}

void log_debug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write(level::debug, format, args);
    va_end(args);
}

}  // namespace qarn::ocr
