/*
 * Runs the relay script as a child process and learns its port from a file the script writes into
 * a temporary folder. The port is valid only after start() has returned true. Waiting ends after
 * about ten seconds, or sooner when the child is seen to have ended.
 */
#include "support/mute_relay.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace qarn::netclient::test {

bool MuteRelay::start(int server_port, long long after_bytes, double pause_seconds, double rate,
                      bool buffered) {
    std::vector<std::string> argv({env_or_empty("NETCLIENT_PYTHON"),
                                   env_or_empty("NETCLIENT_TEST_DIR") + "/peers/mute_relay.py",
                                   "--dir", dir_.path(), "--to", std::to_string(server_port),
                                   "--after", std::to_string(after_bytes), "--pause",
                                   std::to_string(pause_seconds), "--rate", std::to_string(rate)});
    if (buffered) argv.push_back("--buffered");
    if (!child_.start(argv)) return false;
    // Until the relay has written its port (it writes it whole, under its final name).
    for (int waited = 0; waited < 10000 && child_.running(); waited += 20) {
        const std::string text = read_file(dir_.file("port"));
        if (!text.empty()) {
            port_ = std::atoi(text.c_str());
            // atoi gives 0 for text that is not a number, so such a port file counts as a failed
            // start.
            return port_ > 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace qarn::netclient::test
