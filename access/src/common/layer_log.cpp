#include "common/layer_log.h"

#include <mutex>

#include "QarnBase.h"

namespace qarn::sane {

namespace {

struct layer_state {
    LumoLogHandle log = nullptr;
    std::string path, folder;
    layer_state() {
        log = EnableLog(nullptr, "TervanaScan", "driver");
        char buf[4096] = {};
        static int anchor;
        if (LumoBase_GetModuleName(&anchor, buf, sizeof(buf)) == 0) path = buf;
        char dir[4096] = {};
        if (!path.empty() && LumoBase_GetFilePath(path.c_str(), dir, sizeof(dir)) == 0)
            folder = dir;
    }
};

// Never destroyed: the driver's threads log through it until the layer's unload has stopped
// them, and the unload logs too.
layer_state& state() {
    static layer_state* s = new layer_state;
    return *s;
}

}  // namespace

LumoLogHandle layer_log() { return state().log; }
const std::string& module_path() { return state().path; }
const std::string& module_folder() { return state().folder; }

}  // namespace qarn::sane
