// The SMB session's stall watch against loopback connections of the test's own.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "stall_watch.h"

using qarn::smb::StallWatch;

namespace {

// A descriptor closed when the object goes.
struct Socket {
    int fd = -1;
    explicit Socket(int d = -1) : fd(d) {}
    ~Socket() {
        if (fd >= 0) close(fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
};

// A listening socket on a free loopback port.
class Listener {
public:
    Listener() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(socket_.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(socket_.fd, 4) == 0 &&
            getsockname(socket_.fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    uint16_t port() const { return port_; }
    // A connection to the port: the client's end, and the server's in `accepted`.
    int connect_one(Socket& accepted) const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port_);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return -1;
        }
        accepted.fd = accept(socket_.fd, nullptr, nullptr);
        return fd;
    }

private:
    Socket socket_;
    uint16_t port_ = 0;
};

// Whether the peer of the server's end has ended the connection (its reads then see the end).
bool ended_by_client(int accepted) {
    char byte;
    return recv(accepted, &byte, 1, MSG_DONTWAIT) == 0;
}

// Waits for the watch to end the session, for at most `seconds`.
bool wait_for_cut(const StallWatch& watch, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!watch.cut() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return watch.cut();
}

// Only connections that appear while one of the session's calls runs are the session's: one
// another session opens between them (all sessions' calls take turns) is left alone when this
// session stalls and its own connections are ended.
TEST(StallWatch, OnlyConnectionsMadeDuringTheSessionsCallsAreEnded) {
    Listener server;
    ASSERT_NE(server.port(), 0);
    StallWatch watch(server.port(), 500);

    Socket own_accepted;
    watch.call_started();
    Socket own(server.connect_one(own_accepted));
    ASSERT_GE(own.fd, 0);
    watch.call_ended();

    // Another session's connection, made between this session's calls, while the watch looks
    // on (it looks every tenth of a second).
    Socket other_accepted;
    Socket other(server.connect_one(other_accepted));
    ASSERT_GE(other.fd, 0);
    std::this_thread::sleep_for(std::chrono::seconds(1));

    // The next call waits for a server that sends nothing.
    watch.call_started();
    ASSERT_TRUE(wait_for_cut(watch, 30));
    watch.call_ended();

    EXPECT_TRUE(ended_by_client(own_accepted.fd)) << "the session's own connection goes on";
    EXPECT_FALSE(ended_by_client(other_accepted.fd)) << "another session's connection was ended";
    EXPECT_EQ(send(other.fd, "x", 1, MSG_NOSIGNAL), 1);
}

// A call that failed leaves its errno: the watch's look at the process's descriptors as the
// call ends (here at a socket with no peer, which the call made) does not replace it.
TEST(StallWatch, TheCallsErrnoOutlivesItsEnd) {
    Listener server;
    ASSERT_NE(server.port(), 0);
    StallWatch watch(server.port(), 5000);
    for (const int call_errno : {ENOENT, EACCES, ETIMEDOUT, 0}) {
        watch.call_started();
        Socket unconnected(::socket(AF_INET, SOCK_STREAM, 0));
        ASSERT_GE(unconnected.fd, 0);
        errno = call_errno;
        watch.call_ended();
        EXPECT_EQ(errno, call_errno);
    }
}

}  // namespace
