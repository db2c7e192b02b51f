// The transport calls: argument checks, then the context or the device object of the backend.
#include "api/usb/usb_transport.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "api/usb/usb_backend.h"
#include "api/usb/usb_log.h"
#include "api/usb/usb_monitor.h"

namespace qarn {
namespace usb {

// Cuts the path at the first "#{", so paths that differ only from there on share one key:
// "a#b#{c}" gives "a#b". Without the mark find returns npos and the whole path is kept.
std::string path_key(const std::string& interface_path) {
    return interface_path.substr(0, interface_path.find("#{"));
}

// Stops at the first character that is no hex digit; null text or no digit gives 0. For "1f0&"
// value goes 1, 1*16+15 = 31, 31*16+0 = 496.
uint32_t parse_hex(const char* text) {
    uint32_t value = 0;
    for (; text && std::isxdigit(static_cast<unsigned char>(*text)); ++text) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
        value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return value;
}

// Works on a lower-case copy, so marks and digits match in either case. A missing mark gives 0 for
// that id; the offset 4 steps over the mark.
void parse_vid_pid(const std::string& path, uint32_t& vendor_id, uint32_t& product_id) {
    std::string low(path);
    for (auto& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t v = low.find("vid_");
    const size_t p = low.find("pid_");
    vendor_id = v == std::string::npos ? 0 : parse_hex(low.c_str() + v + 4);
    product_id = p == std::string::npos ? 0 : parse_hex(low.c_str() + p + 4);
}

// size goes in as the buffer's capacity and comes out as the text length or, with
// LIBUSB_ERROR_NO_MEM, as the capacity needed with the terminator. For "abc", capacity 3 fails and
// asks for 4; capacity 4 copies four bytes and reports 3.
int copy_instance_text(const std::string& text, char* buffer, int* size) {
    if (text.empty()) {
        *size = 0;
        return LIBUSB_SUCCESS;
    }
    // A null buffer falls through to the size answer, so a caller can ask for the needed capacity
    // first.
    if (buffer && static_cast<int>(text.size()) < *size) {
        memcpy(buffer, text.c_str(), text.size() + 1);
        *size = static_cast<int>(text.size());
        return LIBUSB_SUCCESS;
    }
    *size = static_cast<int>(text.size()) + 1;
    return LIBUSB_ERROR_NO_MEM;
}

// Rounds to the nearest second: 499 gives 0, 500 and 1499 give 1. The sum is made in 64 bits so
// that a value near the unsigned maximum cannot wrap.
unsigned timeout_seconds(unsigned ms) {
    return static_cast<unsigned>((static_cast<uint64_t>(ms) + 500) / 1000);
}

int libusb_init(libusb_context** ctx) {
    if (!ctx) return LIBUSB_ERROR_INVALID_PARAM;
    *ctx = nullptr;
    // Read on each call, so the backend is settled per context; *ctx stays null when no source
    // could be made.
    const char* dir = std::getenv("QARN_USBSIM_DIR");
    std::unique_ptr<device_source> source = dir ? make_usbsim_source(dir) : make_libusb_source();
    if (!source) return LIBUSB_ERROR_OTHER;
    *ctx = new libusb_context(std::move(source));
    return LIBUSB_SUCCESS;
}

void libusb_exit(libusb_context* ctx) {
    if (ctx) ctx->stop();
}

// The second argument is ignored: unlike libusb's call, this one keeps the calling thread until
// stop() ends the loop.
int libusb_handle_events_timeout(libusb_context* ctx, void*) {
    if (!ctx) return LIBUSB_ERROR_INVALID_PARAM;
    return ctx->run();
}

// The event, flag, id and class filters are ignored, so the callback has to check event and device
// itself.
int libusb_hotplug_register_callback(libusb_context* ctx, int, int, int, int, int,
                                     libusb_hotplug_callback_fn cb_fn, void* user_data,
                                     libusb_hotplug_callback_handle* handle) {
    if (!ctx || !cb_fn) return LIBUSB_ERROR_INVALID_PARAM;
    libusb_hotplug_callback_handle h = ctx->add_callback(cb_fn, user_data);
    if (handle) *handle = h;
    return LIBUSB_SUCCESS;
}

void libusb_hotplug_deregister_callback(libusb_context* ctx,
                                        libusb_hotplug_callback_handle handle) {
    if (ctx) ctx->remove_callback(handle);
}

// A null path becomes an empty one, because std::string cannot be built from a null pointer.
int libusb_on_device_change(libusb_context* ctx, unsigned int event_type, const char* path) {
    if (!ctx) return 0;
    return ctx->on_device_change(event_type, path ? path : "");
}

libusb_device* libusb_ref_device(libusb_device* dev) {
    if (dev) dev->ref_count.fetch_add(1);
    return dev;
}

// fetch_sub returns the count before the subtraction, so 1 means this call dropped the last
// reference. Only that caller closes and deletes, and the close comes first, while the derived
// object is still whole.
void libusb_unref_device(libusb_device* dev) {
    if (dev && dev->ref_count.fetch_sub(1) == 1) {
        dev->close();
        delete dev;
    }
}

int libusb_get_device_descriptor(libusb_device* dev, libusb_device_descriptor* desc) {
    if (!dev || !desc) return LIBUSB_ERROR_INVALID_PARAM;
    return dev->get_device_descriptor(desc);
}

uint8_t libusb_get_device_address(libusb_device* dev) {
    return dev ? dev->get_device_address() : 0;
}

// On success the caller owns the record and gives it back through libusb_free_config_descriptor.
int libusb_get_config_descriptor(libusb_device* dev, uint8_t config_index,
                                 libusb_config_descriptor** config) {
    if (!dev || !config) return LIBUSB_ERROR_INVALID_PARAM;
    *config = nullptr;
    return dev->get_config_descriptor(config_index, config);
}

void libusb_free_config_descriptor(libusb_config_descriptor* config) { delete config; }

int libusb_get_device_identity(libusb_device* dev, usb_device_identity* identity) {
    if (!dev || !identity) return LIBUSB_ERROR_INVALID_PARAM;
    *identity = dev->identity();
    return LIBUSB_SUCCESS;
}

std::string libusb_get_device_location(libusb_device* dev) {
    return dev ? dev->location() : std::string();
}

// The handle is the same pointer and takes no reference of its own, so the caller must keep its
// device reference for as long as it uses the handle. On failure *handle is left as it was.
int libusb_open(libusb_device* dev, libusb_device_handle** handle) {
    if (!dev || !handle) return LIBUSB_ERROR_INVALID_PARAM;
    const int result = dev->open();
    if (result == LIBUSB_SUCCESS) *handle = dev;
    return result;
}

void libusb_close(libusb_device_handle* handle) {
    if (handle) handle->close();
}

int libusb_claim_interface(libusb_device_handle* handle, int interface_number) {
    if (!handle) return LIBUSB_ERROR_INVALID_PARAM;
    return handle->claim_interface(interface_number);
}

int libusb_release_interface(libusb_device_handle* handle, int interface_number) {
    if (!handle) return LIBUSB_ERROR_INVALID_PARAM;
    return handle->release_interface(interface_number);
}

// These four calls do nothing. For libusb_kernel_driver_active the 0 reads as no driver attached,
// so a caller has no need to detach one.
int libusb_clear_halt(libusb_device_handle*, unsigned char) { return LIBUSB_SUCCESS; }
int libusb_set_configuration(libusb_device_handle*, int) { return LIBUSB_SUCCESS; }
int libusb_kernel_driver_active(libusb_device_handle*, int) { return LIBUSB_SUCCESS; }
int libusb_detach_kernel_driver(libusb_device_handle*, int) { return LIBUSB_SUCCESS; }

// The count goes through a local, so backends get a valid pointer, the caller may pass null, and
// bytes moved before a failure are still reported. Null data passes only with length 0.
int libusb_bulk_transfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data,
                         int length, int* transferred, unsigned int timeout) {
    int moved = 0;
    const int result = handle && (data || length == 0) && length >= 0
                           ? handle->bulk_transfer(endpoint, data, length, &moved, timeout)
                           : LIBUSB_ERROR_INVALID_PARAM;
    if (transferred) *transferred = moved;
    return result;
}

int libusb_interrupt_transfer(libusb_device_handle* handle, unsigned char endpoint,
                              unsigned char* data, int length, int* transferred,
                              unsigned int timeout) {
    int moved = 0;
    const int result = handle && (data || length == 0) && length >= 0
                           ? handle->interrupt_transfer(endpoint, data, length, &moved, timeout)
                           : LIBUSB_ERROR_INVALID_PARAM;
    if (transferred) *transferred = moved;
    return result;
}

int libusb_control_transfer(libusb_device_handle* handle, uint8_t request_type, uint8_t request,
                            uint16_t value, uint16_t index, unsigned char* data, uint16_t length,
                            unsigned int timeout) {
    if (!handle || (!data && length)) return LIBUSB_ERROR_INVALID_PARAM;
    return handle->control_transfer(request_type, request, value, index, data, length, timeout);
}

int libusb_get_string_descriptor_ascii(libusb_device_handle* handle, uint8_t desc_index,
                                       unsigned char* data, int length) {
    if (!handle || !data || length <= 0) return LIBUSB_ERROR_INVALID_PARAM;
    return handle->get_string(desc_index, data, length);
}

int libusb_set_pipe_timeout(libusb_device_handle* handle, unsigned int ms) {
    if (!handle) return LIBUSB_ERROR_INVALID_PARAM;
    return handle->set_pipe_timeout(ms);
}

int libusb_enum_pipes(libusb_device_handle* handle, libusb_pipe_visitor visit, void* user_data) {
    if (!handle || !visit) return LIBUSB_ERROR_INVALID_PARAM;
    return handle->enum_pipes(visit, user_data);
}

int libusb_get_instance_text(libusb_device* dev, char* buffer, int* size) {
    if (!dev || !size) return LIBUSB_ERROR_INVALID_PARAM;
    return dev->get_instance_text(buffer, size);
}

// The platform layer numbers and names results as libusb does.
static_assert(int(LIBUSB_ERROR_IO) == int(usbsim::error_io) &&
                  int(LIBUSB_ERROR_NOT_SUPPORTED) == int(usbsim::error_not_supported) &&
                  int(LIBUSB_ERROR_OTHER) == int(usbsim::error_other),
              "result numbers differ");
const char* libusb_error_name(int error_code) { return usbsim::error_name(error_code); }

}  // namespace usb
}  // namespace qarn
