// What the adapter over the real libusb-1.0 shares with its tests: how it reads a device's
// serial number, through the libusb calls it is given.
#pragma once

#include <libusb-1.0/libusb.h>

#include <cstdint>
#include <string>

namespace qarn {
namespace usb {

// The libusb-1.0 calls the serial-number read uses.
struct libusb_serial_calls {
    int (*get_device_descriptor)(::libusb_device* device, ::libusb_device_descriptor* out);
    int (*open)(::libusb_device* device, ::libusb_device_handle** handle);
    void (*close)(::libusb_device_handle* handle);
    int (*get_string_ascii)(::libusb_device_handle* handle, uint8_t index, unsigned char* data,
                            int length);
};
// The real ones.
const libusb_serial_calls& libusb_calls();

// The device's serial-number string, read through `open_handle` while the device is open, and
// through a handle opened for the read otherwise (when it arrives no one has it open yet).
// Empty when the device names no serial number or it cannot be read.
std::string read_serial_number(::libusb_device* device, ::libusb_device_handle* open_handle,
                               const libusb_serial_calls& calls = libusb_calls());

}  // namespace usb
}  // namespace qarn
