// Named pipes over Unix-domain sockets in the user's runtime folder. Every wait is a poll on the
// socket and the end's wake descriptor, which stop (and the watcher, when the peer process ends)
// make readable for good, so that no read or write goes on after it returns.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include "QarnBase.h"
#include "path_internal.h"
#include "qarnbase_core/library_thread.h"

namespace {

constexpr size_t kMaxName = 246;

struct pipe_end {
    int socket = -1;
    int wake = -1;
    uint32_t peer = 0;
    std::thread watcher;
    std::atomic<uint32_t> broken{0};
    std::atomic<uint32_t> stopped{0};

    ~pipe_end() {
        signal();
        if (watcher.joinable()) watcher.join();
        if (socket >= 0) ::close(socket);
        if (wake >= 0) ::close(wake);
    }
    void signal() const {
        if (wake >= 0) {
            uint64_t one = 1;
            (void)!::write(wake, &one, sizeof one);
        }
    }
    bool usable() const { return !broken.load() && !stopped.load(); }
};

// The user's own runtime folder: $XDG_RUNTIME_DIR when it is a folder of ours that nobody
// else may enter, else the per-user temporary folder.
bool runtime_folder(std::string* folder) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (runtime && *runtime == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::getuid() && (st.st_mode & 077) == 0) {
        *folder = std::string(runtime) + "/";
        return true;
    }
    return qarn::base::temp_folder(folder);
}

bool socket_address(const char* name, sockaddr_un* address) {
    if (std::strlen(name) == 0 || std::strlen(name) > kMaxName || std::strchr(name, '/'))
        return false;
    std::string folder;
    if (!runtime_folder(&folder)) return false;
    if (folder.empty() || folder.back() != '/') folder += '/';
    const std::string path = folder + "qarn-pipe-" + name;
    if (path.size() >= sizeof address->sun_path) return false;
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Waits until the descriptor is ready for the events or the end is woken: true when ready.
bool wait_for(const pipe_end& end, int fd, short events) {
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {end.wake, POLLIN, 0}};
        int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || fds[1].revents) return false;
        if (fds[0].revents & (events | POLLHUP | POLLERR)) return end.usable();
    }
}

bool transfer_all(pipe_end& end, void* data, size_t size, bool reading) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        if (!wait_for(end, end.socket, reading ? POLLIN : POLLOUT)) return false;
        ssize_t n =
            reading ? ::recv(end.socket, p, size, 0) : ::send(end.socket, p, size, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// The peer must run as this user, and the id it sends must be its own.
bool same_user(int fd, pid_t* pid) {
    ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
    *pid = cred.pid;
    return cred.uid == ::getuid();
}

void watch(pipe_end* end) {
    int process = int(::syscall(SYS_pidfd_open, pid_t(end->peer), 0));
    if (process < 0) return;
    pollfd fds[2] = {{process, POLLIN, 0}, {end->wake, POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
    if (fds[0].revents && !fds[1].revents) {
        end->broken.store(1);
        end->signal();
    }
    ::close(process);
}

LumoUInt read_some(pipe_end& end, void* buffer, LumoUInt size, LumoUInt* count) {
    if (!end.usable() || !wait_for(end, end.socket, POLLIN)) return LUMO_ERR_FAIL;
    ssize_t n;
    do {
        n = ::recv(end.socket, buffer, size, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return LUMO_ERR_FAIL;
    if (count) *count = LumoUInt(n);
    return LUMO_OK;
}

LumoUInt write_all(pipe_end& end, const void* buffer, LumoUInt size, LumoUInt* count) {
    if (!end.usable()) return LUMO_ERR_FAIL;
    if (!transfer_all(end, const_cast<void*>(buffer), size, false)) return LUMO_ERR_FAIL;
    if (count) *count = size;
    return LUMO_OK;
}

}  // namespace

struct LumoNamedPipeServerRecord : pipe_end {
    int listener = -1;
    std::string path;
    ~LumoNamedPipeServerRecord() {
        if (listener >= 0) ::close(listener);
        if (!path.empty()) ::unlink(path.c_str());
    }
};

struct LumoNamedPipeClientRecord : pipe_end {};

namespace {

// Takes the next connection that sends anything: one that closes at once (a server probing
// whether the name is served) is dropped.
int accept_client(LumoNamedPipeServer s) {
    for (;;) {
        if (!wait_for(*s, s->listener, POLLIN)) return -1;
        int fd = ::accept4(s->listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return -1;
        char first;
        s->socket = fd;
        bool waiting = wait_for(*s, fd, POLLIN);
        s->socket = -1;
        if (waiting && ::recv(fd, &first, 1, MSG_PEEK) == 1) return fd;
        ::close(fd);
        if (!waiting) return -1;
    }
}

// Accepts the client, takes its process id and answers with ours; the watcher starts.
bool server_handshake(LumoNamedPipeServer s) {
    int fd = accept_client(s);
    if (fd < 0) return false;
    pid_t credited = 0;
    uint32_t pid = 0;
    s->socket = fd;
    const uint32_t own = uint32_t(::getpid());
    if (!same_user(fd, &credited) || !transfer_all(*s, &pid, 4, true) || pid == 0 ||
        pid != uint32_t(credited) || !transfer_all(*s, const_cast<uint32_t*>(&own), 4, false)) {
        ::close(fd);
        s->socket = -1;
        return false;
    }
    s->peer = pid;
    s->watcher = qarn::base::library_thread(watch, s);
    return true;
}

}  // namespace

LumoUInt LumoBase_OpenNamedPipeServer(const char* name, LumoNamedPipeServer* server) {
    if (!name || !server) return LUMO_ERR_INVALID_ARG;
    sockaddr_un address;
    if (!socket_address(name, &address)) return LUMO_ERR_FAIL;
    auto* s = new (std::nothrow) LumoNamedPipeServerRecord;
    if (!s) return LUMO_ERR_NO_MEMORY;
    s->wake = ::eventfd(0, EFD_CLOEXEC);
    s->listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool bound = s->wake >= 0 && s->listener >= 0 &&
                 ::bind(s->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (!bound && s->listener >= 0 && errno == EADDRINUSE) {
        // A socket nobody listens on is left from an ended server; one that answers is served.
        int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool served = probe >= 0 &&
                      ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (probe >= 0) ::close(probe);
        if (!served && ::unlink(address.sun_path) == 0)
            bound = ::bind(s->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    if (!bound || ::chmod(address.sun_path, 0600) != 0 || ::listen(s->listener, 1) != 0) {
        if (bound) ::unlink(address.sun_path);
        delete s;
        return LUMO_ERR_FAIL;
    }
    s->path = address.sun_path;
    *server = s;
    return LUMO_OK;
}

LumoUInt LumoBase_NamedPipeServerRead(LumoNamedPipeServer server, void* buffer, LumoUInt size,
                                      LumoUInt* count) {
    if (!server || !buffer || !size) return LUMO_ERR_INVALID_ARG;
    if (!server->watcher.joinable() && !server_handshake(server)) return LUMO_ERR_FAIL;
    return read_some(*server, buffer, size, count);
}

LumoUInt LumoBase_NamedPipeServerWrite(LumoNamedPipeServer server, const void* buffer,
                                       LumoUInt size, LumoUInt* count) {
    if (!server || !buffer || !size) return LUMO_ERR_INVALID_ARG;
    if (!server->watcher.joinable()) return LUMO_ERR_FAIL;
    return write_all(*server, buffer, size, count);
}

LumoUInt LumoBase_NamedPipeServerStop(LumoNamedPipeServer server) {
    if (!server) return LUMO_ERR_INVALID_ARG;
    server->stopped.store(1);
    server->signal();
    return LUMO_OK;
}

LumoUInt LumoBase_CloseNamedPipeServer(LumoNamedPipeServer server) {
    if (!server) return LUMO_ERR_INVALID_ARG;
    delete server;
    return LUMO_OK;
}

LumoUInt LumoBase_OpenNamedPipeClient(const char* name, LumoNamedPipeClient* client) {
    if (!name || !client) return LUMO_ERR_INVALID_ARG;
    sockaddr_un address;
    if (!socket_address(name, &address)) return LUMO_ERR_FAIL;
    auto* c = new (std::nothrow) LumoNamedPipeClientRecord;
    if (!c) return LUMO_ERR_NO_MEMORY;
    c->wake = ::eventfd(0, EFD_CLOEXEC);
    c->socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    pid_t credited = 0;
    uint32_t own = uint32_t(::getpid()), pid = 0;
    if (c->wake < 0 || c->socket < 0 ||
        ::connect(c->socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        !same_user(c->socket, &credited) || !transfer_all(*c, &own, 4, false) ||
        !transfer_all(*c, &pid, 4, true) || pid == 0 || pid != uint32_t(credited)) {
        delete c;
        return LUMO_ERR_FAIL;
    }
    c->peer = pid;
    c->watcher = qarn::base::library_thread(watch, c);
    *client = c;
    return LUMO_OK;
}

LumoUInt LumoBase_NamedPipeClientRead(LumoNamedPipeClient client, void* buffer, LumoUInt size,
                                      LumoUInt* count) {
    if (!client || !buffer || !size) return LUMO_ERR_INVALID_ARG;
    return read_some(*client, buffer, size, count);
}

LumoUInt LumoBase_NamedPipeClientWrite(LumoNamedPipeClient client, const void* buffer,
                                       LumoUInt size, LumoUInt* count) {
    if (!client || !buffer || !size) return LUMO_ERR_INVALID_ARG;
    return write_all(*client, buffer, size, count);
}

LumoUInt LumoBase_NamedPipeClientStop(LumoNamedPipeClient client) {
    if (!client) return LUMO_ERR_INVALID_ARG;
    client->stopped.store(1);
    client->signal();
    return LUMO_OK;
}

LumoUInt LumoBase_CloseNamedPipeClient(LumoNamedPipeClient client) {
    if (!client) return LUMO_ERR_INVALID_ARG;
    delete client;
    return LUMO_OK;
}
