// The access layer's folders in the user's local application data: the configuration folder
// (scheme files and debug.cfg) and the folder of file-backed images.
#pragma once

#include <string>

namespace qarn::sane {

// <local application data>/TervanaScan/config/, ending with "/", created when missing. Without a
// usable local application data folder, the layer's own folder is the base instead.
std::string access_config_folder();
// <local application data>/TervanaScan/imgs/, the same way.
std::string access_image_folder();
// The config folder's debug.cfg.
std::string access_debug_cfg_path();

}  // namespace qarn::sane
