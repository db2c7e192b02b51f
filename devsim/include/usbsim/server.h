// Serves simulated devices over Unix-domain sockets: one listening socket "<dir>/<name>.usb"
// per plugged device, threads of the caller's process answering every connection. Plugging
// makes the socket appear; unplugging removes it and closes every connection to the device, so
// transfers in flight end with error_no_device on the client's side.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "usbsim/device.h"

namespace qarn::usbsim {

class server {
public:
    // Serves into `dir`, which is created (mode 0700) when missing.
    explicit server(std::string dir);
    ~server();  // stop()
    server(const server&) = delete;
    server& operator=(const server&) = delete;

    const std::string& dir() const { return dir_; }
    std::string socket_path(const std::string& name) const;

    // Plugs a device in. 0; error_invalid_param for a name that is not [A-Za-z0-9._-] (not
    // starting with '.', at most 64 characters) or too long a path; error_busy when a device of
    // that name is plugged here or another live server answers at the path; error_io when the
    // socket cannot be made. `why` receives the reason of a failure.
    int plug(const std::shared_ptr<device>& d, std::string* why = nullptr);
    // Unplugs the device of this name; false when none is plugged. May be called from a
    // device's own handler thread.
    bool unplug(const std::string& name);
    std::shared_ptr<device> find(const std::string& name) const;
    std::vector<std::string> plugged_names() const;
    // Unplugs everything and joins every thread.
    void stop();

    struct connection;
    struct slot;

private:
    void accept_loop(slot* s);
    void sweep_locked();

    std::string dir_;
    mutable std::mutex mutex_;
    std::map<std::string, std::unique_ptr<slot>> slots_;
    std::vector<std::unique_ptr<slot>> retired_;
    uint8_t next_address_ = 1;
    uint64_t session_seed_;
    std::atomic<uint64_t> session_counter_{0};
};

}  // namespace qarn::usbsim
