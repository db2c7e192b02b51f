#include "invoker/access_folders.h"

#include "QarnBase.h"
#include "common/layer_log.h"
#include "qarnbase_core/user_folders.h"

namespace qarn::sane {

namespace {

const char product_folder[] = "TervanaScan/";

// The folder that holds the layer's config and image folders, ending with "/". Worked out at
// each call: tests and hosts may point $LOCALAPPDATA elsewhere before a scanner opens.
std::string base_folder() {
    if (std::optional<std::string> local = base::local_app_data_folder())
        return *local + "/" + product_folder;
    return module_folder();
}

std::string made_folder(const char* name) {
    std::string folder = base_folder() + name + "/";
    if (LumoBase_CreateDir(folder.c_str()) != LUMO_OK)
        QS_LOG(ErrorLog, "cannot create the folder '%s'", folder.c_str());
    return folder;
}

}  // namespace

std::string access_config_folder() { return made_folder("config"); }
std::string access_image_folder() { return made_folder("imgs"); }
std::string access_debug_cfg_path() { return access_config_folder() + "debug.cfg"; }

}  // namespace qarn::sane
