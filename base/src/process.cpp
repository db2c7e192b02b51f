// Starting processes (directly, never through a shell) and finding running programs.
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "library_log.h"
#include "path_internal.h"
#include "process_command_line.h"
#include "qarnbase/path.h"
#include "qarnbase_core/library_thread.h"

extern char** environ;

namespace {

constexpr size_t kMaxCommandLine = 1023;
constexpr size_t kMaxProgramPath = 1024;

// The caller does not wait for the process; a detached thread collects its exit so that no
// zombie stays behind.
void reap_in_background(pid_t pid) {
    try {
        qarn::base::library_thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the child is collected by whoever waits for the process's children.
    }
}

// Starts the program with exactly these arguments: no inherited descriptors beyond the standard
// three, the caller's environment and folder, an empty signal mask.
bool spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_init(&attributes);
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigmask(&attributes, &empty);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    // A program named without a folder is looked for along PATH, as the system's search does.
    const std::string& program = arguments.front();
    pid_t pid = 0;
    int error =
        program.find('/') != std::string::npos
            ? posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ)
            : posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return false;
    reap_in_background(pid);
    return true;
}

bool equal_ignoring_ascii_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool is_process_folder(const char* name) {
    if (!*name) return false;
    for (const char* p = name; *p; ++p)
        if (!isdigit(static_cast<unsigned char>(*p))) return false;
    return true;
}

// The program path of a process; empty (and logged when access was refused) when unknown.
std::string process_program(const char* pid) {
    std::string link = std::string("/proc/") + pid + "/exe";
    std::vector<char> buffer(kMaxProgramPath);
    ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
    if (length < 0) {
        // Kernel threads and processes that ended meanwhile have no program; only a refusal is
        // news.
        if (errno == EACCES || errno == EPERM)
            qarn::base::log_error("OpenProcess Fail, err=%u", static_cast<unsigned>(errno));
        return std::string();
    }
    if (static_cast<size_t>(length) >= buffer.size()) return std::string();
    return std::string(buffer.data(), static_cast<size_t>(length));
}

}  // namespace

LumoUInt LumoBase_RunProcess(const char* commandLine) {
    if (!commandLine || !*commandLine) return LUMO_ERR_INVALID_ARG;
    if (std::strlen(commandLine) > kMaxCommandLine) return LUMO_ERR_INVALID_ARG;
    std::vector<std::string> arguments = qarn::base::split_command_line(commandLine);
    if (arguments.empty() || arguments.front().empty()) return LUMO_ERR_FAIL;
    arguments.front() = qarn::base::system_path(arguments.front().c_str());
    return spawn(arguments) ? LUMO_OK : LUMO_ERR_FAIL;
}

LumoUInt LumoBase_GetProcessIsRun(const char* programPath, int* isRunning) {
    if (!programPath || !*programPath || !isRunning) return LUMO_ERR_INVALID_ARG;
    *isRunning = 0;
    const std::string wanted = qarn::base::system_path(programPath);
    // The system names a process's program by its resolved path; a path given through a link is
    // compared in its resolved form too.
    char resolvedBuffer[PATH_MAX];
    const std::string resolved = realpath(wanted.c_str(), resolvedBuffer) ? resolvedBuffer : wanted;
    DIR* processes = opendir("/proc");
    if (!processes) {
        qarn::base::log_error("CreateToolhelp32Snapshot Fail, err=%u",
                              static_cast<unsigned>(errno));
        return LUMO_OK;
    }
    while (struct dirent* entry = readdir(processes)) {
        if (!is_process_folder(entry->d_name)) continue;
        const std::string program = process_program(entry->d_name);
        if (program.empty()) continue;
        if (equal_ignoring_ascii_case(program, wanted) ||
            equal_ignoring_ascii_case(program, resolved)) {
            *isRunning = 1;
            break;
        }
    }
    closedir(processes);
    return LUMO_OK;
}
