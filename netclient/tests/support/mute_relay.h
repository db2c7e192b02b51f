// A relay in front of a loopback server that falls silent once the client has sent so many
// bytes (tests/peers/mute_relay.py): the client sees a server that stops, for good or a while,
// or a slow link.
#ifndef QARN_NETCLIENT_TESTS_MUTE_RELAY_H
#define QARN_NETCLIENT_TESTS_MUTE_RELAY_H

#include <string>

#include "support/peers.h"

namespace qarn::netclient::test {

class MuteRelay {
public:
    // pause_seconds 0: silent for good. rate (bytes a second, 0: unbounded) bounds how fast the
    // relay takes what the client sends, or, buffered, how fast it sends on what it took at once.
    bool start(int server_port, long long after_bytes, double pause_seconds = 0, double rate = 0,
               bool buffered = false);
    int port() const { return port_; }

private:
    TempDir dir_;
    Child child_;
    int port_ = 0;
};

}  // namespace qarn::netclient::test

#endif
