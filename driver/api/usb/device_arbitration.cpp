/*
 * Lets one open at a time own a scanner and lets a serving process give it up on request. Both
 * halves live in runtime_folder(): shared_memory locks a file named after the device key and
 * writes its owner's text there, which holder() reads for an open that came second. named_pipe is
 * a Unix socket with a lock file of its own; notify_yield connects to it, and thread_yield_mon
 * accepts, releases an idle scanner under the host's list mutex and raises the event after
 * unlocking. Without a runtime folder, neither a record nor a socket is made.
 */
#include "api/usb/device_arbitration.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "api/usb/usb_log.h"
#include "api/util/clock.h"
#include "api/util/text_services.h"

namespace qarn {
namespace usb {
namespace {

// lstat does not follow a symbolic link, so a link to a folder fails S_ISDIR. The mask 077 covers
// all group and other bits: mode 0700 passes, 0750 does not.
bool is_private_folder(const char* path) {
    struct stat st;
    return path && *path && lstat(path, &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

std::string program_file_name() {
    const std::string path = executable_path();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// False for a path that does not fit, and for none at all (no private runtime folder).
bool fill_socket_address(const std::string& path, sockaddr_un& addr) {
    if (path.empty()) return false;
    memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    // The terminating zero must fit too: with Linux's 108-byte sun_path, the longest path accepted
    // has 107 characters.
    if (path.size() >= sizeof(addr.sun_path)) return false;
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

std::string runtime_folder() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = is_private_folder(xdg) ? std::string(xdg) : temp_folder_name();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// ---------------------------------------------------------------------------------------------
// Owner record

shared_memory::shared_memory(uint64_t key, uint64_t size) : key_(key), size_(size) {
    USB_LOG_DEBUG("shared memory key = 0x%x%08x", static_cast<unsigned>(key >> 32),
                  static_cast<unsigned>(key & 0xffffffffu));
    create();
}

shared_memory::~shared_memory() {
    if (fd_ >= 0) ::close(fd_);  // drops the lock: other processes may take the device now
}

std::string shared_memory::mapping_name(uint64_t key) {
    char name[64];
    // Key 0x1234567800000001 gives "scanner_0x12345678-00000001".
    snprintf(name, sizeof(name), "scanner_0x%08x-%08x", static_cast<unsigned>(key >> 32),
             static_cast<unsigned>(key & 0xffffffffu));
    return name;
}

void shared_memory::create() {
    const std::string folder = runtime_folder();
    if (folder.empty()) {  // never a lock file at the file-system root
        USB_LOG_CRITICAL("Create owner record failed: no private runtime folder");
        return;
    }
    const std::string path = folder + "/" + mapping_name(key_) + ".lock";
    // O_CLOEXEC keeps a program started by this process from inheriting the descriptor and with it
    // the lock. O_NOFOLLOW makes the open fail if the name is a symbolic link.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        USB_LOG_CRITICAL("Create owner record '%s' failed: %d", path.c_str(), errno);
        return;
    }
    fd_ = fd;
    // An flock belongs to the open file, not to the process, so a second open in this process is
    // refused as well. The refused one keeps fd_, because holder() reads through it.
    first_ = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!first_) return;

    char pid[32];
    snprintf(pid, sizeof(pid), "(pid: %u)", static_cast<unsigned>(getpid()));
    const std::string text = program_file_name() + pid;
    // The record is a four-byte length, the text, then zeros up to size_: "scan(pid: 42)" stores
    // 13 and uses 17 bytes. The zeros overwrite what a longer earlier text left. A text that does
    // not fit is not written, but the lock stays held.
    if (4 + text.size() > size_) return;
    std::vector<char> record(static_cast<size_t>(size_), 0);
    const uint32_t length = static_cast<uint32_t>(text.size());
    memcpy(record.data(), &length, 4);
    memcpy(record.data() + 4, text.data(), text.size());
    if (pwrite(fd, record.data(), record.size(), 0) == static_cast<ssize_t>(record.size()))
        written_ = text.size();
}

std::string shared_memory::holder() const {
    if (fd_ < 0) return {};
    // The holder writes its record right after taking the lock: give it a moment (on the
    // driver's clock; a loaded machine's holder may be slow to write it).
    const uint64_t started = current_clock().now_ms();
    for (;;) {
        uint32_t length = 0;
        if (pread(fd_, &length, 4, 0) == 4 && length > 0) {
            // 1020 is the default record of 1024 bytes less its length field; the cap bounds the
            // allocation whatever the file holds.
            length = std::min<uint32_t>(length, 1020);
            std::string text(length, '\0');
            const ssize_t got = pread(fd_, &text[0], length, 4);
            if (got > 0) {
                text.resize(static_cast<size_t>(got));
                return text;
            }
        }
        if (current_clock().now_ms() - started >= 500) return {};
        current_clock().sleep_ms(5);
    }
}

// ---------------------------------------------------------------------------------------------
// Yield socket

std::string named_pipe::pipe_path(const std::string& arbitration_name) {
    const std::string folder = runtime_folder();
    return folder.empty() ? std::string() : folder + "/pipe" + arbitration_name;
}

// The socket file goes while the name is still locked. With the lock dropped first, a new server
// could bind its socket in between and have it unlinked here.
named_pipe::~named_pipe() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
    if (lock_fd_ >= 0) ::close(lock_fd_);
}

int named_pipe::listen(const std::string& pipe_name) {
    const std::string path = pipe_path(pipe_name);
    sockaddr_un addr;
    if (!fill_socket_address(path, addr)) return ENAMETOOLONG;
    // One server per name: the lock file keeps a second server off a live one's socket.
    const std::string lock_path = path + ".lock";
    lock_fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_fd_ < 0) return errno;
    // path_ is still empty here, so the destructor of a refused server leaves the live server's
    // socket file alone.
    if (flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) return EADDRINUSE;
    ::unlink(path.c_str());  // left behind by a server that died
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return errno;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) return errno;
    path_ = path;
    return ::listen(fd_, 8) == 0 ? 0 : errno;
}

int named_pipe::accept_client() {
    for (;;) {
        const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return errno;
        }
        ucred peer{};
        socklen_t size = sizeof(peer);
        // If the credentials cannot be read, the client counts as another user. A refused client
        // does not end the wait.
        const bool same_user =
            getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
        ::close(client);
        if (same_user) return 0;
        USB_LOG_WARN("Yield request on '%s' from user %u refused.", path_.c_str(),
                     static_cast<unsigned>(peer.uid));
    }
}

int named_pipe::connect(const std::string& pipe_name) {
    sockaddr_un addr;
    if (!fill_socket_address(pipe_path(pipe_name), addr)) return ENAMETOOLONG;
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return errno;
    int r;
    do {
        r = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    } while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

int notify_yield(const std::string& arbitration_name) {
    auto* pipe = new named_pipe();
    // The result is ignored, so the caller gets 0 even when nobody serves the socket. No data is
    // sent, and the connection can be closed at once because it stays queued for the server's
    // accept.
    pipe->connect(arbitration_name);  // the connection is the request
    pipe->release();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Monitor

void thread_yield_mon(arbitration_host* host, std::string name) {
    USB_LOG_DEBUG("thread_yield_mon(%s) entering ...", name.c_str());
    const uint64_t started = current_clock().now_ms();
    bool online = false;
    int failures = 0;
    // The socket stays served while the monitor runs: a request (the manager's own one to end
    // the monitor among them) made while an earlier one is handled waits in its queue.
    named_pipe* pipe = nullptr;
    while (host->monitors_running()) {
        int error = 0;
        if (!pipe) {
            pipe = new named_pipe();
            error = pipe->listen(name);
        }
        if (error == 0) error = pipe->accept_client();
        if (error != 0) {
            USB_LOG_ERROR("Create pipe(%s) failed: %d", name.c_str(), error);
            pipe->release();
            pipe = nullptr;
            // Ten failures in a row are retried with a fresh pipe, the eleventh ends the monitor.
            // An accepted request sets the count back to zero.
            if (++failures > 10) break;
            current_clock().sleep_ms(5);
            continue;
        }
        failures = 0;
        // The accept above may have been woken just to end the monitor. The run flag must be
        // cleared before that connection is made, or it is handled as a yield request and may
        // release the device.
        if (!host->monitors_running()) break;

        arbitration_scanner* released = nullptr;
        unsigned status = 0;
        bool found = false;
        {
            // Lookup, idle check and release happen under one lock, so the entry cannot change
            // between them for code that takes the same mutex. The event is raised only after the
            // lock is gone.
            std::lock_guard<std::mutex> lock(host->device_list_mutex());
            arbitration_entry* entry = host->find_arbitration_entry(name);
            if (entry) {
                found = true;
                // Stays set when the scanner is busy or none is open; it is cleared here only
                // after a release.
                entry->yield_requested = true;
                online = entry->online;
                if (entry->scanner) {
                    status = entry->scanner->run_state();
                    if (status == 0) {
                        entry->scanner->release_device();
                        entry->yield_requested = false;
                        released = entry->scanner;
                    }
                }
            }
        }
        USB_LOG_INFO("yield contorl of device '%s', device status: %x.", name.c_str(), status);
        if (released) {
            // Counted from the monitor's start, not from the request, so the extra wait applies
            // only to a release in the thread's first 50 milliseconds.
            const uint64_t elapsed = current_clock().now_ms() - started;
            if (elapsed < 50) {
                USB_LOG_INFO("yield contorl of device '%s' in %u milliseconds (less than 50ms).",
                             name.c_str(), static_cast<unsigned>(elapsed));
                current_clock().sleep_ms(50);
            }
            host->raise_yield_event(released, online);
        } else {
            USB_LOG_INFO("yield contorl of device '%s', normal exit without callback trigger.",
                         name.c_str());
        }
        if (!found || !online) break;
    }
    if (pipe) pipe->release();
    USB_LOG_DEBUG("thread_yield_mon(%s) exited(online: %s, run: %s)", name.c_str(),
                  online ? "true" : "false", host->monitors_running() ? "true" : "false");
}

}  // namespace usb
}  // namespace qarn
