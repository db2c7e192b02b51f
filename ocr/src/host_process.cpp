#include "host_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "QarnBase.h"
#include "host_lines.h"
#include "library_log.h"

extern char** environ;

namespace qarn::ocr {

namespace {

using steady = std::chrono::steady_clock;

// After STOP, how long a host has before it is killed, silent or not.
constexpr std::chrono::seconds stop_grace{2};
// The caller's ANSI code page, which the host takes as its own (its languages follow from it).
constexpr const char* code_page_variable = "QARN_ANSI_CODE_PAGE";
constexpr const char* registry_variable = "QARN_REGISTRY";
constexpr int poll_ms = 10;

void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The path against the caller's working folder: the host runs in its own folder.
std::string absolute_path(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    std::error_code error;
    const std::filesystem::path made = std::filesystem::absolute(path, error);
    return error ? path : made.string();
}

bool names_variable(const char* entry, const char* name) {
    const size_t length = std::strlen(name);
    return std::strncmp(entry, name, length) == 0 && entry[length] == '=';
}

// The caller's environment with its code page added and a relative registry stand-in made
// absolute.
std::vector<std::string> host_environment() {
    std::vector<std::string> made;
    for (char** entry = environ; entry && *entry; ++entry)
        if (!names_variable(*entry, code_page_variable) &&
            !names_variable(*entry, registry_variable))
            made.emplace_back(*entry);
    LumoUInt code_page = 65001;
    LumoBase_GetAnsiCodePage(&code_page);
    made.push_back(std::string(code_page_variable) + "=" + std::to_string(code_page));
    if (const char* registry = std::getenv(registry_variable))
        made.push_back(std::string(registry_variable) + "=" + absolute_path(registry));
    return made;
}

// Writes "STOP\n" without letting a host that has gone raise SIGPIPE in the caller: the signal
// is held back on this thread and a pending one taken away again.
void send_stop(int fd) {
    if (fd < 0) return;
    sigset_t pipe_signal, saved;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &saved);
    ssize_t written;
    do {
        written = write(fd, "STOP\n", 5);
    } while (written < 0 && errno == EINTR);
    if (written < 0 && errno == EPIPE && !was_pending) {
        const timespec none{0, 0};
        while (sigtimedwait(&pipe_signal, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    if (written != 5) log_debug("RunOcrHost: STOP not delivered, the host has gone");
}

// Gives true once the host has ended, with its exit code (-1 for a signal).
bool reaped(pid_t pid, bool wait, int* code) {
    int status = 0;
    pid_t got;
    do {
        got = waitpid(pid, &status, wait ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got != pid) return false;
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

}  // namespace

OcrHostProcess StartOcrHost(const std::string& host, int mode, const std::string& list,
                            const std::string& output, const std::string& format) {
    OcrHostProcess started;
    int in[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        log_error("StartOcrHost: pipe2 fail errno=%d", errno);
        for (int fd : {in[0], in[1], err[0], err[1]})
            if (fd >= 0) close(fd);
        return started;
    }
    const std::string mode_text = std::to_string(mode);
    const std::string program = absolute_path(host);
    const std::string list_path = absolute_path(list);
    const std::string output_path = absolute_path(output);
    std::vector<const char*> argv = {program.c_str(), mode_text.c_str(), list_path.c_str()};
    if (mode == 2) {
        argv.push_back(output_path.c_str());
        argv.push_back(format.c_str());
    }
    argv.push_back(nullptr);
    const std::vector<std::string> environment = host_environment();
    std::vector<const char*> envp;
    for (const std::string& entry : environment) envp.push_back(entry.c_str());
    envp.push_back(nullptr);
    const std::string folder = folder_of(program);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // The child starts with the default SIGPIPE action whatever the caller chose.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int rc =
        posix_spawn(&pid, program.c_str(), &actions, &attributes,
                    const_cast<char* const*>(argv.data()), const_cast<char* const*>(envp.data()));
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(err[1]);
    if (rc != 0) {
        log_error("StartOcrHost: posix_spawn fail host=%s error=%d", host.c_str(), rc);
        close(in[1]);
        close(err[0]);
        return started;
    }
    fcntl(err[0], F_SETFL, fcntl(err[0], F_GETFL) | O_NONBLOCK);
    started.pid = pid;
    started.stdin_write = in[1];
    started.stderr_read = err[0];
    return started;
}

int RunOcrHost(OcrHostProcess& host, LumoOCRProgressFunc progress, void* param, std::string* result,
               int* angle, const std::atomic<int>& cancel, int idle_seconds) {
    if (result) result->clear();
    if (angle) *angle = 0;
    log_debug("      Start to OCR to file.");
    OcrHostLineReader reader(OcrHostLineTargets{progress, param, result, angle});
    std::vector<char> buffer(64 * 1024);
    const auto idle = std::chrono::seconds(idle_seconds);
    auto last_output = steady::now();
    auto stop_sent_at = steady::now();
    bool stop_sent = false;
    bool output_ended = host.stderr_read < 0;
    int code = -1;
    bool ended = false;
    while (!ended) {
        if (cancel.load() && !stop_sent) {
            send_stop(host.stdin_write);
            stop_sent = true;
            stop_sent_at = steady::now();
        }
        bool read_some = false;
        if (!output_ended) {
            pollfd watch{host.stderr_read, POLLIN, 0};
            if (poll(&watch, 1, poll_ms) > 0) {
                const ssize_t n = read(host.stderr_read, buffer.data(), buffer.size());
                if (n > 0) {
                    reader.feed(buffer.data(), size_t(n));
                    read_some = true;
                    last_output = steady::now();
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    output_ended = true;
                }
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
        }
        if (reaped(host.pid, false, &code)) break;
        const auto now = steady::now();
        // A host that goes on printing after STOP is ended all the same.
        if (stop_sent && now - stop_sent_at >= stop_grace) {
            log_error("RunOcrHost: the host did not stop, killing pid=%d", int(host.pid));
            kill(host.pid, SIGKILL);
            reaped(host.pid, true, &code);
            code = -1;
            ended = true;
            continue;
        }
        if (read_some) continue;
        if (now - last_output >= idle && !stop_sent) {
            log_error("RunOcrHost: no output for %d s, asking the host to stop", idle_seconds);
            send_stop(host.stdin_write);
            stop_sent = true;
            stop_sent_at = now;
        }
    }
    // Drain what the host wrote before it ended; a descendant still holding the pipe open is
    // not waited for.
    while (host.stderr_read >= 0 && !output_ended) {
        const ssize_t n = read(host.stderr_read, buffer.data(), buffer.size());
        if (n > 0)
            reader.feed(buffer.data(), size_t(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    reader.finish();
    host.pid = -1;
    log_debug("      Finish OCR to file.\n");
    return code;
}

void CloseOcrHost(OcrHostProcess& host) {
    close_fd(host.stdin_write);
    close_fd(host.stderr_read);
}

}  // namespace qarn::ocr
