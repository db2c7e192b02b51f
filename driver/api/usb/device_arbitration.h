// Which process holds a scanner, and how a service process gives one up.
//
// The owner record: the process that opens a device first holds an exclusive lock on the
// device's lock file in the per-user runtime folder for as long as the device is open, and
// writes its program name and process id into it; another open (from any process, this one
// included) finds the lock taken and reads the holder's text. A holder that dies frees the lock.
//
// The yield request: a scanner manager in service mode keeps one monitor thread per device,
// serving a Unix socket in the runtime folder; a connection from a process of the same user is
// the request. The monitor releases the device when its scanner is idle and raises the yield
// event; the asking process then retries its open.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "qarnbase/refer.h"

namespace qarn {
namespace usb {

// The per-user runtime folder: $XDG_RUNTIME_DIR when it is a private folder of this user,
// else the per-user 0700 temporary folder. No trailing separator; empty when neither can be had.
std::string runtime_folder();

// The owner record of one device, held while the device is open.
class shared_memory : public base::refer {
public:
    shared_memory(uint64_t key, uint64_t size = 1024);

    // Creates the record, or learns that another holds it.
    void create();
    bool is_owner() const { return fd_ >= 0 && first_; }
    // The holder's text ("<program>(pid: N)"); empty when there is none or it cannot be read.
    std::string holder() const;
    // "scanner_0x%08x-%08x" of the key's high and low halves.
    static std::string mapping_name(uint64_t key);

protected:
    ~shared_memory() override;

private:
    uint64_t key_;
    int fd_ = -1;
    bool first_ = false;
    uint64_t size_;
    uint64_t written_ = 0;
};

// An endpoint of a device's yield socket.
class named_pipe : public base::refer {
public:
    named_pipe() = default;
    // Serves the socket: from here on a client's connection waits in the socket's queue until it
    // is accepted, so a request made while the server is busy is not lost. 0, or the system
    // error number.
    int listen(const std::string& pipe_name);
    // Waits until one client of this user has connected to the served socket; 0, or the system
    // error number.
    int accept_client();
    // Connects to the socket; 0, or the system error number (ENOENT/ECONNREFUSED: no server).
    int connect(const std::string& pipe_name);
    // Full path of a device's socket from its arbitration name.
    static std::string pipe_path(const std::string& arbitration_name);

protected:
    ~named_pipe() override;

private:
    int fd_ = -1;
    int lock_fd_ = -1;  // holds the name while a server listens on it
    std::string path_;  // the served socket's path, removed when the server ends
};

// The yield request to whoever serves the device's socket; returns 0.
int notify_yield(const std::string& arbitration_name);

// What the monitor needs of a scanner (the scanner core's operations).
class arbitration_scanner {
public:
    virtual ~arbitration_scanner() = default;
    // Bit 0 while the USB thread runs, bit 1 while the image thread is busy; 0 = idle.
    virtual unsigned run_state() = 0;
    // Lets the USB device go (closes its usb_io, which drops the owner record).
    virtual void release_device() = 0;
};

// What the monitor needs of the scanner manager's device entry.
struct arbitration_entry {
    bool yield_requested = false;
    bool online = false;
    arbitration_scanner* scanner = nullptr;  // null when no scanner is open
};

// What the monitor needs of the scanner manager.
class arbitration_host {
public:
    virtual ~arbitration_host() = default;
    // The run flag of the monitors.
    virtual bool monitors_running() = 0;
    virtual std::mutex& device_list_mutex() = 0;
    // The entry with this arbitration name (exact), or null; called with the mutex held.
    virtual arbitration_entry* find_arbitration_entry(const std::string& name) = 0;
    // The yield event (14) for a released scanner, with its entry's online flag; called on
    // the monitor thread outside the mutex. Does nothing when no callback is registered.
    virtual void raise_yield_event(arbitration_scanner* scanner, bool online) = 0;
};

// Body of a device's yield monitor thread.
void thread_yield_mon(arbitration_host* host, std::string arbitration_name);

}  // namespace usb
}  // namespace qarn
