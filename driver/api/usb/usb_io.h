// One opened scanner device as the rest of the driver sees it: endpoints found and claimed,
// bulk, interrupt and control transfers with the object's time-out, transport results mapped
// to driver status codes, and the owner record that keeps other processes off the device.
// Callers serialise all operations on one object (the scanner's USB lock); only the reference
// count is shared freely between threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "api/usb/usb_transport.h"

namespace qarn {
namespace usb {

class shared_memory;

struct endpoint_record {
    uint8_t address = 0xFF;
    uint8_t configuration = 0xFF;
    uint8_t interface_number = 0xFF;
    uint8_t claimed = 0;
    uint16_t max_packet = 0;
};

// The device key: vendor id << 48 | product id << 32 | a 32-bit hash of the device's location
// (libusb_get_device_location), so two scanners of one model at one address on two buses, or
// in two simulator folders, are two devices.
uint64_t make_device_key(uint16_t vendor_id, uint16_t product_id, const std::string& location);

class usb_io {
public:
    enum { endpoint_slots = 10 };

    usb_io(libusb_context* ctx, libusb_device* device, uint16_t bcd_usb, uint16_t vendor_id,
           uint16_t product_id, uint8_t address);
    usb_io(const usb_io&) = delete;
    usb_io& operator=(const usb_io&) = delete;

    void add_ref();
    // The new count; at 0 the object is closed and freed.
    int release();

    uint16_t get_vid() const { return vendor_id_; }
    uint16_t get_pid() const { return product_id_; }
    int get_version() const { return version_; }
    uint32_t get_timeout() const { return timeout_; }
    // Returns the previous value.
    uint32_t set_timeout(uint32_t ms);
    int last_error() const { return last_status_; }
    const std::string& error_text() const { return error_text_; }
    uint64_t device_key() const { return key_; }
    libusb_device* device() const { return device_; }
    bool is_open() const { return handle_ != nullptr; }
    // Serial number and port of the device, for re-attaching a returning scanner to the open
    // scanner it belongs to.
    usb_device_identity identity() const;

    int control_io(uint8_t type, uint8_t request, uint16_t value, uint16_t index, void* data,
                   int* length);
    int read_bulk(void* buffer, int* length);
    // Sends the whole buffer, resuming after partial progress; `last_count` receives the bytes
    // moved by the last transfer.
    int write_bulk(void* buffer, int* length, uint64_t* last_count = nullptr);
    int read_interrupt(void* buffer, int* length);
    // Since when (driver clock, ms) the transfers have waited for the device without an
    // answer (begun and not answered, or timed out or failed with nothing moved); 0 while the
    // device answers.
    uint64_t unanswered_since_ms() const { return unanswered_since_ms_; }
    int close();
    void close_offline();
    void open();

    // The endpoint record of a transfer type (0..4) and direction.
    const endpoint_record& endpoint(int type, bool in) const { return endpoints_[type * 2 + !in]; }

protected:
    virtual ~usb_io();

private:
    bool take_owner();
    void init();
    void find_endpoints();
    void reset_endpoints();
    int claim_interfaces(bool claim);
    static bool endpoint_from_pipe(uint8_t endpoint, int pipe_type, void* self);
    endpoint_record& slot(int type, bool in) { return endpoints_[type * 2 + !in]; }
    int check_transfer(const endpoint_record& ep, const int* length) const;
    std::string address_text() const;
    // The start of a transfer, and whether the device answered it; note_answer returns
    // `status`.
    void note_begin();
    int note_answer(int status, int moved);

    std::atomic<int32_t> ref_count_{1};
    uint64_t key_;
    shared_memory* owner_ = nullptr;
    libusb_device_handle* handle_ = nullptr;
    libusb_context* ctx_;
    libusb_device* device_;
    uint16_t bcd_usb_;
    uint16_t vendor_id_;
    uint16_t product_id_;
    uint8_t address_;
    uint32_t timeout_ = 1000;
    int32_t last_status_;
    std::string error_text_;
    libusb_device* held_device_ = nullptr;
    int32_t version_ = 1;
    endpoint_record endpoints_[endpoint_slots];
    std::atomic<uint64_t> unanswered_since_ms_{0};
};

}  // namespace usb
}  // namespace qarn
