// A thin layer over Samba's client library: one context per connection, signed in with the
// credentials given, and the few file calls an upload needs. Nothing is printed: the client
// library's own messages go to the sink the caller names.
#ifndef QARN_SMB_SMB_CLIENT_H
#define QARN_SMB_SMB_CLIENT_H

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qarn::smb {

// Receives the client library's messages (level 0 is an error, higher levels are detail).
using LogSink = std::function<void(int level, const char* text)>;

struct Credentials {
    std::string domain;
    std::string user;
    std::string password;
    // A guest sign-in: when the client library refuses the empty password (its NTLM client
    // does), the session falls back to an anonymous one, which a server maps to its guest.
    bool guest = false;
};

class Connection {
public:
    // Null when the context cannot be made. Once no byte has moved for stall_ms while a call
    // waits for the server, the session ends: that call and every later one fail.
    static std::unique_ptr<Connection> create(const Credentials& credentials, uint16_t port,
                                              int stall_ms, LogSink sink);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Creates or truncates the file at smb://server/share/path (path percent-encoded as in
    // URLs). false with the reason in error().
    bool open_for_write(const std::string& server, const std::string& share,
                        const std::string& path);
    // The bytes written (at most size), or -1.
    ssize_t write(const void* data, size_t size);
    // Closes the open file: false when the server refused the close.
    bool close_file();
    const std::string& error() const { return error_; }

    struct Context;

private:
    Connection() = default;
    void fail(const char* what);
    // Whether the session has stalled (errno then says so).
    bool stalled();
    std::unique_ptr<Context> context_;
    std::string error_;
};

}  // namespace qarn::smb

#endif
