// The settings user interface library (libQarnTwainUI.so), loaded at run time from the access
// layer's own folder and bound by name. Without it every entry stays null and the scanner object
// uses its own fallbacks (local scheme store, no library dialogs).
#pragma once

#include <string>

#include "QarnSaneInvoker.h"

namespace qarn::sane {

// The process-wide binding: the module and its twelve entry points, null when absent.
struct ui_library {
    void* module = nullptr;
    ui_exports::choose_scanner choose_scanner = nullptr;
    ui_exports::apply_current_config apply_current_config = nullptr;
    ui_exports::show_setting_ui show_setting_ui = nullptr;
    ui_exports::show_progress_ui show_progress_ui = nullptr;
    ui_exports::show_messagebox_ui show_messagebox_ui = nullptr;
    ui_exports::close_ui close_ui = nullptr;
    ui_exports::twain_ui_free twain_ui_free = nullptr;
    ui_exports::apply_given_config apply_given_config = nullptr;
    ui_exports::get_config_content get_config_content = nullptr;
    ui_exports::pump_ui_message pump_ui_message = nullptr;
    ui_exports::abnormal_image abnormal_image = nullptr;
    ui_exports::get_ui_handle get_ui_handle = nullptr;
};

// The binding in use (all null until bind_ui_library found the library).
ui_library& ui_lib();

// The file name looked for in the layer's folder.
extern const char ui_library_file[];  // "libQarnTwainUI.so"

// Frees a library already held, then loads `folder` + ui_library_file (the layer's own folder
// when `folder` is empty) and binds the exports found; a missing library or export stays null
// and is logged.
void bind_ui_library(const std::string& folder = std::string());
// Forgets every entry point and frees the module.
void unbind_ui_library();

// Loads a library by full path so that its own dependencies are found beside it first; the
// module (null on failure) goes to *module. 0, or the loader's error code (errno-style).
int load_dll_in_own_folder(const std::string& path, void** module);

}  // namespace qarn::sane
