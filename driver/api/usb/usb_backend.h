// What the transport's backends share: the description of one device interface, the device
// object base with its online flag, and the source a monitor enumerates and watches.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "api/usb/usb_transport.h"

namespace qarn {
namespace usb {

// One device interface as the platform lists it.
struct usb_device_info {
    std::string interface_path;  // the simulator socket's path, or "usb:<bus>-<port path>"
    std::string driver_key;      // the simulator's device name, or the bus-port text
    std::string description;
    std::string hub_path;
    uint32_t vendor_id = 0;
    uint32_t product_id = 0;
    uint32_t port_number = 0;
    int32_t device_address = -1;
};

// An interface path cut before its first "#{".
std::string path_key(const std::string& interface_path);
// Value of the leading hexadecimal digits of a text.
uint32_t parse_hex(const char* text);
// Vendor and product id after "vid_" and "pid_" in the lower-cased path (0 when absent).
void parse_vid_pid(const std::string& path, uint32_t& vendor_id, uint32_t& product_id);
// An instance text into a caller's buffer of *size bytes: the text with its terminator and
// *size = its length, when it fits; else *size = the room it needs and LIBUSB_ERROR_NO_MEM. An
// empty text gives *size 0.
int copy_instance_text(const std::string& text, char* buffer, int* size);
// Whole seconds the platform is given for a time-out in milliseconds: (ms + 500) / 1000.
unsigned timeout_seconds(unsigned ms);

// A device object of a backend, kept by the monitor with its online flag.
class backend_device : public libusb_device {
public:
    explicit backend_device(usb_device_info info) : info_(std::move(info)) {}

    bool online() const { return online_.load(); }
    void set_online(bool online) { online_.store(online); }
    usb_device_info info() const {
        std::lock_guard<std::mutex> lock(info_mutex_);
        return info_;
    }
    std::string location() override { return info().interface_path; }
    // A returning device: close its files, forget its descriptors, take the new information.
    virtual void refresh(const usb_device_info& info) {
        reset();
        std::lock_guard<std::mutex> lock(info_mutex_);
        info_ = info;
    }
    // Closes the files and forgets the descriptors read so far.
    virtual void reset() = 0;

protected:
    mutable std::mutex info_mutex_;
    usb_device_info info_;

private:
    std::atomic<bool> online_{true};
};

// Platform device-change event types (the values of the platform's notifications).
enum : unsigned {
    DEVICE_EVENT_ARRIVAL = 0x8000,
    DEVICE_EVENT_QUERY_REMOVE = 0x8001,
    DEVICE_EVENT_REMOVE_COMPLETE = 0x8004,
};

struct device_notification {
    unsigned event_type;
    std::string interface_path;
};

// Where a monitor's devices come from.
class device_source {
public:
    virtual ~device_source() = default;
    virtual const char* name() const = 0;
    // The device interfaces present now.
    virtual std::vector<usb_device_info> enumerate() = 0;
    // Fills the rest of `info` for a notified path; false when nothing matches.
    virtual bool complete_info(usb_device_info& info) = 0;
    // A new device object (one reference) for a listed interface.
    virtual backend_device* make_device(const usb_device_info& info) = 0;
    // Begins watching; false when notifications are unavailable (the monitor then rescans once a
    // second).
    virtual bool start_watch() = 0;
    virtual void stop_watch() = 0;
    // A descriptor that turns readable when notifications are pending (-1 without watching).
    virtual int watch_fd() const = 0;
    virtual std::vector<device_notification> read_notifications() = 0;
};

// The configuration records of configuration descriptor bytes as the hub returned them.
std::vector<libusb_config_descriptor> parse_config_bytes(const std::vector<uint8_t>& bytes,
                                                         const std::string& path);

std::unique_ptr<device_source> make_usbsim_source(const std::string& dir);
// Null when the real libusb-1.0 cannot be initialised.
std::unique_ptr<device_source> make_libusb_source();

}  // namespace usb
}  // namespace qarn
