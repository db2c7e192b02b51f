// Watches the connections of one SMB session for bytes that move. The client library bounds
// each request on its own, and after one has timed out it still says goodbye on the same
// connection, each farewell waiting as long again (three or four waits for a server that stops
// while a session signs in). The watch ends the session's connections once no byte has moved
// for the stall time while a call runs: everything after that fails at once.
#ifndef QARN_SMB_STALL_WATCH_H
#define QARN_SMB_STALL_WATCH_H

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace qarn::smb {

class StallWatch {
public:
    // Connections to the server's port that appear while the session's calls run are the
    // session's. The calls of all sessions take turns (the client library holds one lock), so a
    // connection that appears during a call is that call's.
    StallWatch(uint16_t server_port, int stall_ms);
    ~StallWatch();
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;

    // A call into the client library starts or ends, in its turn; only a running call can stall.
    // call_ended leaves errno as the call left it.
    void call_started();
    void call_ended();
    // Whether the watch has ended the session's connections.
    bool cut() const;

private:
    void run();
    void look_for_connections();
    bool moved();
    void end_connections();

    const uint16_t port_;
    const int stall_ms_;
    std::set<ino_t> before_;            // sockets of the process before the running call
    std::map<int, ino_t> connections_;  // the session's: descriptor, socket inode
    unsigned long long moved_bytes_ = 0;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool in_call_ = false;
    bool cut_ = false;
    std::thread thread_;
};

}  // namespace qarn::smb

#endif
