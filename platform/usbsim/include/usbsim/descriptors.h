// USB results and descriptors: the result numbers and names (libusb's), the descriptor records
// (libusb's shapes and field names) and the one reader and writer of their bytes. The
// simulator's client reads descriptors, the simulated devices serve them, and the driver's
// transport hands them out as its libusb records; so they sit here, below all three.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qarn::usbsim {

// Results, numbered as LIBUSB_ERROR_*.
enum error : int {
    success = 0,
    error_io = -1,
    error_invalid_param = -2,
    error_access = -3,
    error_no_device = -4,
    error_not_found = -5,
    error_busy = -6,
    error_timeout = -7,
    error_overflow = -8,
    error_pipe = -9,
    error_interrupted = -10,
    error_no_mem = -11,
    error_not_supported = -12,
    error_other = -99,
};

// "LIBUSB_SUCCESS", "LIBUSB_ERROR_IO", ... ; "Unknown error" for any other value.
const char* error_name(int code);

// Transfer types, numbered as in an endpoint's bmAttributes (bits 0-1) and in pipe lists.
enum class transfer_type : uint8_t { control = 0, isochronous = 1, bulk = 2, interrupt = 3 };

// Standard descriptor types.
constexpr uint8_t descriptor_device = 1;
constexpr uint8_t descriptor_config = 2;
constexpr uint8_t descriptor_string = 3;
constexpr uint8_t descriptor_interface = 4;
constexpr uint8_t descriptor_endpoint = 5;
constexpr uint8_t descriptor_other_speed_config = 7;
constexpr uint8_t descriptor_interface_association = 11;

// Records: their defaults are those of a simple high-speed device.

// The 18-byte standard device descriptor.
struct device_descriptor {
    uint8_t bLength = 18;
    uint8_t bDescriptorType = descriptor_device;
    uint16_t bcdUSB = 0x0200;
    uint8_t bDeviceClass = 0;
    uint8_t bDeviceSubClass = 0;
    uint8_t bDeviceProtocol = 0;
    uint8_t bMaxPacketSize0 = 64;
    uint16_t idVendor = 0;
    uint16_t idProduct = 0;
    uint16_t bcdDevice = 0x0100;
    uint8_t iManufacturer = 0;
    uint8_t iProduct = 0;
    uint8_t iSerialNumber = 0;
    uint8_t bNumConfigurations = 1;
};

struct endpoint_descriptor {
    uint8_t bLength = 7;
    uint8_t bDescriptorType = descriptor_endpoint;
    uint8_t bEndpointAddress = 0;
    uint8_t bmAttributes = 0;
    uint16_t wMaxPacketSize = 0;
    uint8_t bInterval = 0;

    transfer_type type() const { return static_cast<transfer_type>(bmAttributes & 3); }
};

// One alternate setting of an interface.
struct interface_descriptor {
    uint8_t bLength = 9;
    uint8_t bDescriptorType = descriptor_interface;
    uint8_t bInterfaceNumber = 0;
    uint8_t bAlternateSetting = 0;
    uint8_t bNumEndpoints = 0;
    uint8_t bInterfaceClass = 0;
    uint8_t bInterfaceSubClass = 0;
    uint8_t bInterfaceProtocol = 0;
    uint8_t iInterface = 0;
    std::vector<endpoint_descriptor> endpoint;
};

// One interface: its alternate settings in descriptor order.
struct interface {
    std::vector<interface_descriptor> altsetting;
};

struct config_descriptor {
    uint8_t bLength = 9;
    uint8_t bDescriptorType = descriptor_config;
    uint16_t wTotalLength = 0;
    uint8_t bNumInterfaces = 0;
    uint8_t bConfigurationValue = 1;
    uint8_t iConfiguration = 0;
    uint8_t bmAttributes = 0xC0;
    uint8_t MaxPower = 50;  // in 2 mA units
    std::vector<usbsim::interface> interface;
};

// Reading descriptor bytes (as GET_DESCRIPTOR returns them). Every reader checks the lengths
// the bytes claim before it trusts them: a descriptor whose bLength is too short for its type
// or runs past the bytes, and a configuration whose wTotalLength is shorter than its header or
// longer than the bytes, are refused with error_io and leave `out` untouched. Bytes past a
// descriptor's own length are never read.

// A device descriptor: type 1, bLength at least 18.
int parse_device_descriptor(const uint8_t* data, size_t size, device_descriptor& out);
// A string descriptor: type 3, an even bLength of at least 2; its UTF-16 characters (for
// descriptor 0, the language ids).
int parse_string_descriptor(const uint8_t* data, size_t size, std::u16string& out);
// Visits the descriptors of a configuration descriptor in order, the configuration header first:
// `visit` gets each one's type, bytes and bLength and answers false to stop. All lengths are
// checked before the first visit, so malformed bytes are refused without a visit.
int walk_config_descriptor(
    const uint8_t* data, size_t size,
    const std::function<bool(uint8_t type, const uint8_t* descriptor, size_t length)>& visit);
// A whole configuration descriptor. Alternate settings with the same bInterfaceNumber are grouped
// into one interface, and each endpoint descriptor joins the alternate setting before it.
// Descriptors of other types (class-specific, associations) are skipped, and so are endpoint
// descriptors before the first interface. An interface descriptor shorter than 9 bytes, an
// endpoint descriptor shorter than 7, or a second configuration header is malformed.
int parse_config_descriptor(const uint8_t* data, size_t size, config_descriptor& out);

// Writing descriptor bytes (what a device answers to GET_DESCRIPTOR). Lengths and counts are
// worked out from the record: bLength of each descriptor, wTotalLength, bNumInterfaces (the
// interfaces of the record) and bNumEndpoints (the endpoints of each alternate setting).
std::vector<uint8_t> build_device_descriptor(const device_descriptor& d);
std::vector<uint8_t> build_config_descriptor(const config_descriptor& c);
// At most 126 characters (bLength is one byte); longer texts are cut.
std::vector<uint8_t> build_string_descriptor(const std::u16string& text);

}  // namespace qarn::usbsim
