// Client side of the USB simulator: the stand-in for the platform's still-image USB driver.
//
// Every simulated device is a Unix-domain stream socket "<name>.usb" in one folder
// ($QARN_USBSIM_DIR unless a caller names another); a socket appearing is a device arriving, a
// socket vanishing is a device leaving. A `device_handle` talks to one device; every call blocks
// its thread until the device answers or the call's time-out passes (real time, poll on the
// socket). Results follow libusb: 0 or a byte count on success, a negative `usbsim::error` value
// (the same numbers as LIBUSB_ERROR_*) on failure.
//
// A handle may be used from several threads at once (one thread waiting on the interrupt pipe
// while another reads bulk data): each call in flight uses a connection of its own. Several
// handles and several processes may use one device at once, as with real USB; the simulator does
// not arbitrate.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "usbsim/descriptors.h"

namespace qarn::usbsim {

// Standard request codes the simulator understands.
constexpr uint8_t request_get_status = 0x00;
constexpr uint8_t request_clear_feature = 0x01;
constexpr uint8_t request_get_descriptor = 0x06;
constexpr uint8_t request_get_configuration = 0x08;
constexpr uint8_t request_set_configuration = 0x09;
constexpr uint8_t request_set_interface = 0x0B;

// Outcome of a transfer: `status` is 0 or a negative `error`; `transferred` may be non-zero
// with a failure (a time-out after part of the data, as with libusb).
struct transfer_result {
    int status = success;
    size_t transferred = 0;
};

// One pipe the device offers (what the still-image driver reports as its pipe configuration).
struct pipe_info {
    uint8_t endpoint = 0;  // address, direction bit included (0x81, 0x02, 0x83)
    transfer_type type = transfer_type::bulk;
    uint16_t max_packet_size = 0;
    uint8_t interval = 0;
};

// What the device's "hub" knows of it.
struct device_info {
    std::string name;      // the socket's name without ".usb"
    uint64_t session = 0;  // differs each time a device is plugged in
    uint16_t vendor_id = 0;
    uint16_t product_id = 0;
    uint8_t bus = 1;
    uint8_t port = 0;     // hub port, 1 and up
    uint8_t address = 0;  // USB device address, 1 and up
    uint8_t speed = 3;    // as libusb_speed: 1 low, 2 full, 3 high, 4 super
    std::vector<pipe_info> pipes;
};

// The folder in $QARN_USBSIM_DIR, or "" when it is not set.
std::string default_dir();
// Full paths of the device sockets ("*.usb") in `dir`, sorted by name; empty for a missing
// folder.
std::vector<std::string> list_devices(const std::string& dir);
// The device name of a socket path ("/x/echo-1.usb" -> "echo-1").
std::string device_name(const std::string& socket_path);

// A handle to one simulated device, like an opened libusb device handle.
class device_handle {
public:
    explicit device_handle(std::string socket_path);
    ~device_handle();  // close()
    device_handle(const device_handle&) = delete;
    device_handle& operator=(const device_handle&) = delete;

    const std::string& path() const { return path_; }

    // Connects and reads the device's info. 0; error_no_device when no device answers at the
    // path; error_busy when already open; error_io for a peer that does not speak the protocol.
    int open();
    // Cancels every call in flight (they return error_interrupted), waits for them to return,
    // and closes every connection. Repeatable.
    void close();
    bool is_open() const;

    // The info read by open() (the pipe list included).
    const device_info& info() const { return info_; }

    // Standard GET_DESCRIPTOR control request; `got` receives the bytes returned.
    int get_descriptor(uint8_t type, uint8_t index, uint16_t language, uint8_t* data, size_t length,
                       size_t& got, unsigned timeout_ms = 1000);
    int get_device_descriptor(device_descriptor& out);
    // The whole configuration descriptor with this index, as bytes or parsed.
    int get_raw_config_descriptor(uint8_t index, std::vector<uint8_t>& out);
    int get_config_descriptor(uint8_t index, config_descriptor& out);
    // The language ids of string descriptor 0 (error_pipe when the device has no strings).
    int get_languages(std::vector<uint16_t>& out);
    // A string descriptor's text in UTF-16 (language 0 = the device's first language).
    int get_string(uint8_t index, uint16_t language, std::u16string& out);
    // The same, as ASCII ('?' for characters beyond 0x7F), like
    // libusb_get_string_descriptor_ascii; error_invalid_param for index 0.
    int get_string_ascii(uint8_t index, std::string& out);

    // One control request. OUT requests (bit 7 clear) send `length` bytes of `data`; IN requests
    // receive up to `length` bytes into it. Returns the byte count, or a negative error.
    // timeout_ms 0 waits without limit.
    int control_transfer(uint8_t request_type, uint8_t request, uint16_t value, uint16_t index,
                         uint8_t* data, uint16_t length, unsigned timeout_ms);
    // One bulk transfer: reads when bit 7 of `endpoint` is set, else writes. `transferred`
    // (optional) receives the bytes moved, also when the result is an error.
    int bulk_transfer(uint8_t endpoint, uint8_t* data, int length, int* transferred,
                      unsigned timeout_ms);
    // One interrupt transfer (normally IN on an interrupt pipe).
    int interrupt_transfer(uint8_t endpoint, uint8_t* data, int length, int* transferred,
                           unsigned timeout_ms);
    // Clears a halted (stalled) pipe. reset_pipe also tells the device to reset the pipe.
    int clear_halt(uint8_t endpoint);
    int reset_pipe(uint8_t endpoint);
    // Aborts every call in flight on this handle; they return error_interrupted. The handle
    // stays open.
    void cancel();

    struct connection;

private:
    int transfer(uint8_t kind, uint8_t endpoint, uint8_t* data, int length, int* transferred,
                 unsigned timeout_ms);
    int halt(uint8_t endpoint, uint8_t mode);  // mode 0 clears a halt, 1 resets the pipe
    transfer_result exchange(std::vector<uint8_t>& message, uint8_t* in, size_t in_capacity,
                             unsigned timeout_ms);
    // An idle connection (one that owes `endpoint` an answer first) or a new one.
    std::shared_ptr<connection> acquire(int& status, uint8_t endpoint);
    int take_owed_answer(connection& c, int wait_ms);
    bool take_late_in(uint8_t kind, uint8_t endpoint, uint8_t* in, size_t capacity,
                      transfer_result& out);
    void give_back(const std::shared_ptr<connection>& c, bool reusable);
    void mark_gone();
    void cancel_busy_locked();  // every request in flight answers error_interrupted

    std::string path_;
    device_info info_;
    mutable std::mutex mutex_;
    std::condition_variable idle_cv_;
    bool open_ = false;
    std::atomic<bool> closing_{false};  // close() has begun: no new request may go out
    bool gone_ = false;                 // the device left: every call answers error_no_device
    uint32_t next_seq_ = 1;
    std::vector<std::shared_ptr<connection>> idle_;
    std::vector<std::shared_ptr<connection>> busy_;
    // What devices answered to reads that had given up, per IN pipe, oldest first.
    std::map<uint8_t, std::deque<std::vector<uint8_t>>> late_in_;
};

}  // namespace qarn::usbsim
