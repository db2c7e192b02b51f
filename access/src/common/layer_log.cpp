#include "common/layer_log.h"

#include <climits>
#include <cstdlib>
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
        // Installed, SANE's dll loader opens the library through a link in its backends folder:
        // the sister libraries are beside the file itself.
        char real[PATH_MAX];
        if (!path.empty() && realpath(path.c_str(), real)) path = real;
        char dir[4096] = {};
        if (!path.empty() && LumoBase_GetFilePath(path.c_str(), dir, sizeof(dir)) == 0)
            folder = dir;
    }
};

layer_state& state() {
    static layer_state s;
    return s;
}

}  // namespace

LumoLogHandle layer_log() { return state().log; }
const std::string& module_path() { return state().path; }
const std::string& module_folder() { return state().folder; }

}  // namespace qarn::sane
