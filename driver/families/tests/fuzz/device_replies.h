// What a scanner sends back, scripted: the replies of its IN pipes as one input (a byte that picks
// the model, then records of pipe, transfer result and bytes), a transport device that answers
// from such a script, one that records a real device's replies into one, and the driver's paths a
// caller takes with an opened scanner, driven over either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "api/usb/usb_transport.h"
#include "qarn_products/product_ids.h"

namespace qarn::fuzz {

enum class reply_pipe : uint8_t { bulk_in = 0, interrupt_in = 1, control_in = 2 };
constexpr int reply_pipe_count = 3;

struct device_reply {
    int result = 0;  // a LIBUSB_* result
    std::vector<uint8_t> bytes;
};

// A script: the device-table row of the model, and each pipe's replies in order.
struct reply_script {
    const devices::supported_device* row = nullptr;
    std::deque<device_reply> replies[reply_pipe_count];
};

// Input layout: byte 0 picks the device-table row (modulo its size); then records of a head
// byte (bits 0-1 the pipe, 3 meaning bulk-in too; bits 2-4 the result, an index into the
// transfer results), a 32-bit little-endian length and that many bytes (cut at the input's end).
reply_script parse_reply_script(const uint8_t* data, size_t size);
// The record of one reply, as parse_reply_script reads it (a result outside the table is
// recorded as an I/O error).
void append_reply(std::vector<uint8_t>& out, reply_pipe pipe, const device_reply& reply);
// The device-table row of a product id, and the selector byte that picks it; null and 0 when the
// table has no such row.
const devices::supported_device* device_row(uint16_t product_id, uint8_t* selector = nullptr);

// A transport device that answers every IN transfer with its pipe's next scripted reply (cut to
// the length asked) and takes every OUT transfer whole. A pipe whose replies ran out times out:
// the driver's clock moves by the transfer's time-out, so waits for a silent device pass at once.
class scripted_device : public usb::libusb_device {
public:
    explicit scripted_device(reply_script script);

    int get_device_descriptor(usb::libusb_device_descriptor* desc) override;
    uint8_t get_device_address() override { return 1; }
    int get_config_descriptor(uint8_t index, usb::libusb_config_descriptor** config) override;
    int open() override { return usb::LIBUSB_SUCCESS; }
    void close() override {}
    int bulk_transfer(uint8_t endpoint, unsigned char* data, int length, int* transferred,
                      unsigned int timeout_ms) override;
    int interrupt_transfer(uint8_t endpoint, unsigned char* data, int length, int* transferred,
                           unsigned int timeout_ms) override;
    int control_transfer(uint8_t request_type, uint8_t request, uint16_t value, uint16_t index,
                         unsigned char* data, uint16_t length, unsigned int timeout_ms) override;
    int get_string(uint8_t index, unsigned char* data, int size) override;
    int set_pipe_timeout(unsigned int) override { return usb::LIBUSB_SUCCESS; }
    int enum_pipes(usb::libusb_pipe_visitor visit, void* user_data) override;
    int get_instance_text(char* buffer, int* size) override;
    usb::usb_device_identity identity() override { return {"SCRIPTED", "scripted"}; }
    std::string location() override { return "scripted"; }

private:
    int answer(reply_pipe pipe, unsigned char* data, int length, int* transferred,
               unsigned int timeout_ms);

    std::mutex mutex_;
    reply_script script_;
};

// Forwards everything to another device and records the replies of its IN pipes.
class recording_device : public usb::libusb_device {
public:
    // Takes over the caller's reference to `real`.
    explicit recording_device(usb::libusb_device* real) : real_(real) {}
    ~recording_device() override { usb::libusb_unref_device(real_); }

    int get_device_descriptor(usb::libusb_device_descriptor* desc) override {
        return real_->get_device_descriptor(desc);
    }
    uint8_t get_device_address() override { return real_->get_device_address(); }
    int get_config_descriptor(uint8_t index, usb::libusb_config_descriptor** config) override {
        return real_->get_config_descriptor(index, config);
    }
    int open() override { return real_->open(); }
    void close() override { real_->close(); }
    int bulk_transfer(uint8_t endpoint, unsigned char* data, int length, int* transferred,
                      unsigned int timeout_ms) override;
    int interrupt_transfer(uint8_t endpoint, unsigned char* data, int length, int* transferred,
                           unsigned int timeout_ms) override;
    int control_transfer(uint8_t request_type, uint8_t request, uint16_t value, uint16_t index,
                         unsigned char* data, uint16_t length, unsigned int timeout_ms) override;
    int get_string(uint8_t index, unsigned char* data, int size) override {
        return real_->get_string(index, data, size);
    }
    int set_pipe_timeout(unsigned int ms) override { return real_->set_pipe_timeout(ms); }
    int enum_pipes(usb::libusb_pipe_visitor visit, void* user_data) override {
        return real_->enum_pipes(visit, user_data);
    }
    int get_instance_text(char* buffer, int* size) override {
        return real_->get_instance_text(buffer, size);
    }
    usb::usb_device_identity identity() override { return real_->identity(); }
    std::string location() override { return real_->location(); }
    int claim_interface(int number) override { return real_->claim_interface(number); }
    int release_interface(int number) override { return real_->release_interface(number); }

    // The script of everything recorded, for the model of this device-table selector.
    std::vector<uint8_t> script(uint8_t selector) const;

private:
    void record(reply_pipe pipe, int result, const unsigned char* data, int length);

    usb::libusb_device* real_;
    mutable std::mutex mutex_;
    std::vector<uint8_t> records_;
};

// Opens a scanner of the row's family on the device as the scanner manager does, reads its
// device information and settings back through the io-control calls a caller makes, scans and
// reads every image to the scan's end, stops and closes. Returns false when the open failed.
bool drive_scanner(const devices::supported_device& row, usb::libusb_device* device);

}  // namespace qarn::fuzz
