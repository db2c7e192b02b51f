// The driver's log lines. Until the log service is attached (set_driver_log_sink), lines go
// nowhere; tests install a sink to read them.
#pragma once

#include <functional>
#include <string>

namespace qarn {

enum class log_level { debug, info, warning, error, critical };

using driver_log_sink = std::function<void(log_level, const std::string&)>;

// Installs the sink every driver log line goes to (an empty function drops lines); returns the
// previous sink.
driver_log_sink set_driver_log_sink(driver_log_sink sink);

void driver_log(log_level level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace qarn
