// The access layer's log handle (one per process) and its own module path and folder.
#pragma once

#include <string>

#include "QarnCommonLog.h"

namespace qarn::sane {

LumoLogHandle layer_log();
const std::string& module_path();
const std::string& module_folder();

}  // namespace qarn::sane

#define QS_LOG(level, ...) level(::qarn::sane::layer_log(), __VA_ARGS__)
