// The remembered source: section "twain", key "source" of the program's config.ini, shared with
// the scanning application's own settings.
#include <qarn_twain/kit.h>

#include <string>

#include "bridge.h"
#include "qarnbase/profile.h"

namespace qarn::twainbridge {
namespace {

constexpr LumoUInt kValueBytes = 512;

// The configuration folder (ending with "/"), empty when it cannot be named.
std::string config_folder() {
    char folder[4096] = {};
    if (LumoBase_GetConfigPath(folder, sizeof folder) != LUMO_OK) return {};
    return folder;
}

}  // namespace

std::string read_remembered_source() {
    const std::string folder = config_folder();
    if (folder.empty()) return {};
    char value[kValueBytes] = {};
    // A missing file or key, or a value that does not fit, leaves the empty default.
    LumoBase_GetProfileString((folder + "config.ini").c_str(), "twain", "source", "", value,
                              sizeof value);
    return qarn::twain::ansiToUtf8(value);
}

void write_remembered_source(const char* productName) {
    const std::string folder = config_folder();
    if (folder.empty()) return;
    if (LumoBase_CreateDir(folder.c_str()) != LUMO_OK) return;
    LumoBase_SetProfileString((folder + "config.ini").c_str(), "twain", "source", productName);
}

}  // namespace qarn::twainbridge
