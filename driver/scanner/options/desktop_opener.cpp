// Opening a document on the desktop (the "help" option): the opener program by absolute path
// from first.cfg, started without a shell.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "api/util/config_files.h"
#include "api/util/driver_log.h"
#include "api/util/driver_utils.h"
#include "qarnbase_core/library_thread.h"
#include "qarnbase_core/registry.h"
#include "scanner/options/option_host.h"

extern char** environ;

namespace qarn {

namespace {

const char k_default_opener[] = "/usr/bin/xdg-open";

}  // namespace

bool option_host::open_document(const std::string& path) { return open_with_desktop(path); }

// The opener first.cfg names runs as this user: the file, and the program with its folder,
// count only when nobody but their owner (root or this user) may change them. A first.cfg
// others may change is not read.
std::string desktop_opener_program(const std::string& first_cfg_path) {
    if (std::string why;
        base::judge_path(first_cfg_path, nullptr, nullptr, &why) == base::path_verdict::refused) {
        driver_log(log_level::error, "'%s' is not read for the desktop opener: %s.",
                   first_cfg_path.c_str(), why.c_str());
        return k_default_opener;
    }
    const std::string program = read_settings_value(first_cfg_path, "programs", "open");
    if (program.empty()) return k_default_opener;
    if (program[0] != '/') {
        driver_log(log_level::error,
                   "The desktop opener '%s' ([programs] open) is not an absolute path.",
                   program.c_str());
        return std::string();
    }
    if (std::string why;
        base::judge_path(program, nullptr, nullptr, &why) == base::path_verdict::refused) {
        driver_log(log_level::error, "The desktop opener '%s' ([programs] open) is refused: %s.",
                   program.c_str(), why.c_str());
        return std::string();
    }
    return program;
}

bool open_with_program(const std::string& program, const std::string& path) {
    if (program.empty() || program[0] != '/') return false;
    // A relative path that starts with '-' would read as an option of the opener.
    const std::string arg = !path.empty() && path[0] == '-' ? "./" + path : path;
    std::vector<char> name(program.begin(), program.end());
    name.push_back('\0');
    std::vector<char> target(arg.begin(), arg.end());
    target.push_back('\0');
    char* argv[] = {name.data(), target.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        driver_log(log_level::error, "The desktop opener '%s' could not be started (error %d).",
                   program.c_str(), error);
        return false;
    }
    // The opener returns at once or lives on as the viewer; reap it whenever it ends.
    qarn::base::library_thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

bool open_with_desktop(const std::string& path) {
    return open_with_program(desktop_opener_program(driver_folder() + "first.cfg"), path);
}

}  // namespace qarn
