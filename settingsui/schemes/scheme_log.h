// The scheme store's one diagnostic line: the library's log (the fuzz target has its own).
#pragma once

namespace qarn::twainui::gb {

void scheme_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace qarn::twainui::gb
