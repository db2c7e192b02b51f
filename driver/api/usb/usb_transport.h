// The driver's USB transport: the libusb-1.0 call shapes (names, argument orders, descriptor
// records, LIBUSB_* results), implemented by the driver itself in a namespace of its own so the
// real libusb-1.0 can be linked beside it. Two backends sit behind the calls, chosen by
// libusb_init: the USB simulator's sockets (when QARN_USBSIM_DIR is set) and the real libusb-1.0.
#pragma once

#include <usbsim/descriptors.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace qarn {
namespace usb {

enum libusb_error {
    LIBUSB_SUCCESS = 0,
    LIBUSB_ERROR_IO = -1,
    LIBUSB_ERROR_INVALID_PARAM = -2,
    LIBUSB_ERROR_ACCESS = -3,
    LIBUSB_ERROR_NO_DEVICE = -4,
    LIBUSB_ERROR_NOT_FOUND = -5,
    LIBUSB_ERROR_BUSY = -6,
    LIBUSB_ERROR_TIMEOUT = -7,
    LIBUSB_ERROR_OVERFLOW = -8,
    LIBUSB_ERROR_PIPE = -9,
    LIBUSB_ERROR_INTERRUPTED = -10,
    LIBUSB_ERROR_NO_MEM = -11,
    LIBUSB_ERROR_NOT_SUPPORTED = -12,
    LIBUSB_ERROR_OTHER = -99,
};

enum libusb_hotplug_event {
    LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED = 1,
    LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT = 2,
};

enum libusb_transfer_type {
    LIBUSB_TRANSFER_TYPE_CONTROL = 0,
    LIBUSB_TRANSFER_TYPE_ISOCHRONOUS = 1,
    LIBUSB_TRANSFER_TYPE_BULK = 2,
    LIBUSB_TRANSFER_TYPE_INTERRUPT = 3,
    LIBUSB_TRANSFER_TYPE_BULK_STREAM = 4,
};

// The descriptor records are the platform layer's, which already carry libusb's shapes and
// field names (vectors in place of libusb's arrays and counts).
using libusb_device_descriptor = usbsim::device_descriptor;
using libusb_endpoint_descriptor = usbsim::endpoint_descriptor;
using libusb_interface_descriptor = usbsim::interface_descriptor;
using libusb_interface = usbsim::interface;
using libusb_config_descriptor = usbsim::config_descriptor;

struct libusb_context;
struct libusb_device;
// The handle of an opened device is the device object itself.
using libusb_device_handle = libusb_device;
using libusb_hotplug_callback_handle = void*;
using libusb_hotplug_callback_fn = int (*)(libusb_context* ctx, libusb_device* device, int event,
                                           void* user_data);
// Visits one open pipe: endpoint address, pipe type (transfer-type numbering); false stops.
using libusb_pipe_visitor = bool (*)(uint8_t endpoint, int pipe_type, void* user_data);

// Where a device sits and what it calls itself, for telling a returning scanner from another
// of the same model: the serial-number string (empty when the device names none) and the
// port path it is attached at ("bus-port.port...", or the simulator socket's name).
struct usb_device_identity {
    std::string serial;
    std::string port;
};

// A device object of a backend. Reference counted (atomic); the last release closes and frees.
struct libusb_device {
    libusb_device() = default;
    libusb_device(const libusb_device&) = delete;
    libusb_device& operator=(const libusb_device&) = delete;
    virtual ~libusb_device() = default;

    virtual int get_device_descriptor(libusb_device_descriptor* desc) = 0;
    virtual uint8_t get_device_address() = 0;
    virtual int get_config_descriptor(uint8_t index, libusb_config_descriptor** config) = 0;
    virtual int open() = 0;
    virtual void close() = 0;
    virtual int bulk_transfer(uint8_t endpoint, unsigned char* data, int length, int* transferred,
                              unsigned int timeout_ms) = 0;
    virtual int interrupt_transfer(uint8_t endpoint, unsigned char* data, int length,
                                   int* transferred, unsigned int timeout_ms) = 0;
    virtual int control_transfer(uint8_t request_type, uint8_t request, uint16_t value,
                                 uint16_t index, unsigned char* data, uint16_t length,
                                 unsigned int timeout_ms) = 0;
    virtual int get_string(uint8_t index, unsigned char* data, int size) = 0;
    virtual int set_pipe_timeout(unsigned int ms) = 0;
    virtual int enum_pipes(libusb_pipe_visitor visit, void* user_data) = 0;
    virtual int get_instance_text(char* buffer, int* size) = 0;
    virtual usb_device_identity identity() = 0;
    // Where the device is attached, unique among the devices present: a backend's interface
    // path (bus and port path, or the simulator socket with its folder).
    virtual std::string location() { return "address " + std::to_string(get_device_address()); }
    virtual int claim_interface(int number) { return LIBUSB_SUCCESS; }
    virtual int release_interface(int number) { return LIBUSB_SUCCESS; }

    std::atomic<int> ref_count{1};
};

int libusb_init(libusb_context** ctx);
void libusb_exit(libusb_context* ctx);
int libusb_handle_events_timeout(libusb_context* ctx, void* tv);
int libusb_hotplug_register_callback(libusb_context* ctx, int events, int flags, int vendor_id,
                                     int product_id, int dev_class,
                                     libusb_hotplug_callback_fn cb_fn, void* user_data,
                                     libusb_hotplug_callback_handle* handle);
void libusb_hotplug_deregister_callback(libusb_context* ctx, libusb_hotplug_callback_handle handle);
// Hands a platform device-change notification to the context's monitor (see usb_monitor).
int libusb_on_device_change(libusb_context* ctx, unsigned int event_type, const char* path);

libusb_device* libusb_ref_device(libusb_device* dev);
void libusb_unref_device(libusb_device* dev);
int libusb_get_device_descriptor(libusb_device* dev, libusb_device_descriptor* desc);
uint8_t libusb_get_device_address(libusb_device* dev);
int libusb_get_config_descriptor(libusb_device* dev, uint8_t config_index,
                                 libusb_config_descriptor** config);
void libusb_free_config_descriptor(libusb_config_descriptor* config);
int libusb_get_device_identity(libusb_device* dev, usb_device_identity* identity);
// The device's location (libusb_device::location); empty for no device.
std::string libusb_get_device_location(libusb_device* dev);

int libusb_open(libusb_device* dev, libusb_device_handle** handle);
void libusb_close(libusb_device_handle* handle);
int libusb_claim_interface(libusb_device_handle* handle, int interface_number);
int libusb_release_interface(libusb_device_handle* handle, int interface_number);
int libusb_clear_halt(libusb_device_handle* handle, unsigned char endpoint);
int libusb_set_configuration(libusb_device_handle* handle, int configuration);
int libusb_kernel_driver_active(libusb_device_handle* handle, int interface_number);
int libusb_detach_kernel_driver(libusb_device_handle* handle, int interface_number);
int libusb_bulk_transfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data,
                         int length, int* transferred, unsigned int timeout);
int libusb_interrupt_transfer(libusb_device_handle* handle, unsigned char endpoint,
                              unsigned char* data, int length, int* transferred,
                              unsigned int timeout);
int libusb_control_transfer(libusb_device_handle* handle, uint8_t request_type, uint8_t request,
                            uint16_t value, uint16_t index, unsigned char* data, uint16_t length,
                            unsigned int timeout);
int libusb_get_string_descriptor_ascii(libusb_device_handle* handle, uint8_t desc_index,
                                       unsigned char* data, int length);
int libusb_set_pipe_timeout(libusb_device_handle* handle, unsigned int ms);
int libusb_enum_pipes(libusb_device_handle* handle, libusb_pipe_visitor visit, void* user_data);
int libusb_get_instance_text(libusb_device* dev, char* buffer, int* size);
const char* libusb_error_name(int error_code);

}  // namespace usb
}  // namespace qarn
