#include "stall_watch.h"

#include <dirent.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qarn::smb {
namespace {

constexpr auto kLookEvery = std::chrono::milliseconds(100);

// The inode of the socket behind a descriptor, 0 when it is no socket.
ino_t socket_inode(int fd) {
    char link[64];
    char target[64] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0 || std::strncmp(target, "socket:[", 8) != 0) return 0;
    return ino_t(std::strtoull(target + 8, nullptr, 10));
}

std::vector<int> open_descriptors() {
    std::vector<int> fds;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return fds;
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = std::atoi(entry->d_name);
        if (fd != own) fds.push_back(fd);
    }
    closedir(dir);
    return fds;
}

int peer_port(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    return -1;
}

}  // namespace

StallWatch::StallWatch(uint16_t server_port, int stall_ms)
    : port_(server_port), stall_ms_(stall_ms) {
    thread_ = std::thread([this] { run(); });
}

StallWatch::~StallWatch() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void StallWatch::call_started() {
    std::lock_guard<std::mutex> hold(lock_);
    before_.clear();
    for (int fd : open_descriptors())
        if (ino_t inode = socket_inode(fd)) before_.insert(inode);
    in_call_ = true;
}

void StallWatch::call_ended() {
    // The call's errno says why it failed: the look below (a descriptor closed meanwhile, a
    // socket with no peer) must not leave its own.
    const int call_errno = errno;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // A connection the call opened and the watch has not looked at yet is still the
        // session's.
        look_for_connections();
        in_call_ = false;
    }
    errno = call_errno;
}

bool StallWatch::cut() const {
    std::lock_guard<std::mutex> hold(lock_);
    return cut_;
}

// Only while a call of the session runs: another session's call may open the next connection.
void StallWatch::look_for_connections() {
    if (!in_call_) return;
    for (int fd : open_descriptors()) {
        const ino_t inode = socket_inode(fd);
        if (!inode || before_.count(inode)) continue;
        auto known = connections_.find(fd);
        if (known != connections_.end() && known->second == inode) continue;
        if (peer_port(fd) == port_) connections_[fd] = inode;
    }
}

// Bytes the server sent or took, summed over the session's connections.
bool StallWatch::moved() {
    unsigned long long bytes = 0;
    for (const auto& [fd, inode] : connections_) {
        tcp_info info{};
        socklen_t length = sizeof info;
        if (socket_inode(fd) == inode && getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0)
            bytes += info.tcpi_bytes_received + info.tcpi_bytes_acked;
    }
    if (bytes == moved_bytes_) return false;
    moved_bytes_ = bytes;
    return true;
}

void StallWatch::end_connections() {
    // Only a descriptor that still holds the session's socket: a closed one may be another's.
    for (const auto& [fd, inode] : connections_)
        if (socket_inode(fd) == inode) shutdown(fd, SHUT_RDWR);
}

void StallWatch::run() {
    auto last_move = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> hold(lock_);
    while (!stop_) {
        wake_.wait_for(hold, kLookEvery);
        if (stop_ || cut_) continue;
        look_for_connections();
        const auto now = std::chrono::steady_clock::now();
        if (moved() || !in_call_) {
            last_move = now;
        } else if (now - last_move >= std::chrono::milliseconds(stall_ms_)) {
            end_connections();
            cut_ = true;
        }
    }
}

}  // namespace qarn::smb
