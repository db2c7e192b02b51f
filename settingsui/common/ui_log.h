// The library's log handle, opened when the library is loaded ("TervanaScan", module "app").
#pragma once

#include "QarnCommonLog.h"

namespace qarn::twainui {

LumoLogHandle ui_log();

}  // namespace qarn::twainui

#define UI_LOG(level, ...) level(::qarn::twainui::ui_log(), __VA_ARGS__)
