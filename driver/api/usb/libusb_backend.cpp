// The transport's device side over the real libusb-1.0, for real scanners on Linux. Devices with
// a still-image (6) or vendor-specific (255) interface are listed under "usb:<bus>-<ports>"; the
// list is rescanned once a second. The calls keep libusb's own results, which the transport's
// LIBUSB_* values equal.
#include "api/usb/libusb_backend.h"

#include <libusb-1.0/libusb.h>

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "api/usb/usb_backend.h"
#include "api/usb/usb_log.h"

namespace qarn {
namespace usb {
namespace {

// Bus number, a dash, then the hub ports from the root down joined by dots: bus 1, ports 2 and 4
// give "1-2.4". Unlike a device address, this text stays the same when a device returns to the
// same port, which is why find_locked() can search by it.
std::string port_path_of(::libusb_device* dev) {
    uint8_t ports[8];
    // USB allows at most seven tiers of ports, so eight bytes are enough. A negative result is an
    // error code; the loop then does not run and the text ends at the dash.
    const int n = ::libusb_get_port_numbers(dev, ports, sizeof(ports));
    std::string text = std::to_string(::libusb_get_bus_number(dev)) + "-";
    for (int i = 0; i < n; ++i) text += (i ? "." : "") + std::to_string(ports[i]);
    return text;
}

bool has_scanner_interface(::libusb_device* dev) {
    ::libusb_config_descriptor* config = nullptr;
    // An unconfigured device has no active configuration, so its first one is read instead. Only
    // when both reads fail is there nothing to free, and the function can return early.
    if (::libusb_get_active_config_descriptor(dev, &config) != 0 &&
        ::libusb_get_config_descriptor(dev, 0, &config) != 0)
        return false;
    bool found = false;
    for (int i = 0; i < config->bNumInterfaces && !found; ++i) {
        const ::libusb_interface& intf = config->interface[i];
        if (intf.num_altsetting > 0) {
            // Only the first alternate setting is looked at. The search stops at the first match,
            // so on a composite device one interface of class 6 or 255 is enough.
            const uint8_t cls = intf.altsetting[0].bInterfaceClass;
            found = cls == 6 || cls == 255;
        }
    }
    ::libusb_free_config_descriptor(config);
    return found;
}

// One device, known by its port path rather than by a libusb pointer. The libusb device is looked
// up on first use and kept with a reference until reset(); the handle exists only between open()
// and close().
class libusb_adapter_device : public backend_device {
public:
    libusb_adapter_device(::libusb_context* ctx, usb_device_info info)
        : backend_device(std::move(info)), ctx_(ctx) {}
    ~libusb_adapter_device() override { reset(); }

    // Forgets everything tied to the present arrival, so the next call looks the port up again and
    // the next identity() reads the serial number anew.
    void reset() override {
        // close() takes mutex_ itself and the mutex is not recursive, so it has to run before the
        // lock below. It also ends the handle before the device reference is dropped.
        close();
        std::lock_guard<std::mutex> lock(mutex_);
        if (device_) ::libusb_unref_device(device_);
        device_ = nullptr;
        serial_.clear();
        serial_read_ = false;
    }

    int get_device_descriptor(libusb_device_descriptor* desc) override {
        ::libusb_device* dev = device();
        // Null means that no device is at this port now, or that the device list could not be
        // read.
        if (!dev) return LIBUSB_ERROR_NO_DEVICE;
        ::libusb_device_descriptor d;
        const int r = ::libusb_get_device_descriptor(dev, &d);
        if (r != 0) return r;
        // The transport declares its own descriptor type beside libusb's. The byte copy below is
        // right only while both have the same layout, so a difference in size stops the build.
        static_assert(sizeof(d) == sizeof(*desc) &&
                          std::is_trivially_copyable<libusb_device_descriptor>::value,
                      "descriptor layouts differ");
        memcpy(static_cast<void*>(desc), &d, sizeof(d));
        return LIBUSB_SUCCESS;
    }

    uint8_t get_device_address() override {
        ::libusb_device* dev = device();
        // 0 stands for "no device": USB gives a configured device an address from 1 to 127.
        return dev ? ::libusb_get_device_address(dev) : 0;
    }

    // Rebuilds libusb's descriptor tree in the transport's types, which hold interfaces, settings
    // and endpoints in vectors instead of raw arrays. The result shares no memory with libusb, so
    // the original is freed here. The caller owns the copy and frees it with delete, as
    // enum_pipes() does. On failure *config is left untouched.
    int get_config_descriptor(uint8_t index, libusb_config_descriptor** config) override {
        ::libusb_device* dev = device();
        if (!dev) return LIBUSB_ERROR_NO_DEVICE;
        ::libusb_config_descriptor* c = nullptr;
        const int r = ::libusb_get_config_descriptor(dev, index, &c);
        if (r != 0) return r;
        auto* out = new libusb_config_descriptor;
        out->bLength = c->bLength;
        out->bDescriptorType = c->bDescriptorType;
        out->wTotalLength = c->wTotalLength;
        out->bNumInterfaces = c->bNumInterfaces;
        out->bConfigurationValue = c->bConfigurationValue;
        out->iConfiguration = c->iConfiguration;
        out->bmAttributes = c->bmAttributes;
        out->MaxPower = c->MaxPower;
        for (int i = 0; i < c->bNumInterfaces; ++i) {
            libusb_interface intf;
            for (int a = 0; a < c->interface[i].num_altsetting; ++a) {
                const ::libusb_interface_descriptor& s = c->interface[i].altsetting[a];
                libusb_interface_descriptor alt;
                alt.bLength = s.bLength;
                alt.bDescriptorType = s.bDescriptorType;
                alt.bInterfaceNumber = s.bInterfaceNumber;
                alt.bAlternateSetting = s.bAlternateSetting;
                alt.bNumEndpoints = s.bNumEndpoints;
                alt.bInterfaceClass = s.bInterfaceClass;
                alt.bInterfaceSubClass = s.bInterfaceSubClass;
                alt.bInterfaceProtocol = s.bInterfaceProtocol;
                alt.iInterface = s.iInterface;
                for (int e = 0; e < s.bNumEndpoints; ++e) {
                    libusb_endpoint_descriptor ep;
                    ep.bLength = s.endpoint[e].bLength;
                    ep.bDescriptorType = s.endpoint[e].bDescriptorType;
                    ep.bEndpointAddress = s.endpoint[e].bEndpointAddress;
                    ep.bmAttributes = s.endpoint[e].bmAttributes;
                    ep.wMaxPacketSize = s.endpoint[e].wMaxPacketSize;
                    ep.bInterval = s.endpoint[e].bInterval;
                    alt.endpoint.push_back(ep);
                }
                intf.altsetting.push_back(std::move(alt));
            }
            out->interface.push_back(std::move(intf));
        }
        ::libusb_free_config_descriptor(c);
        *config = out;
        return LIBUSB_SUCCESS;
    }

    // Opens the device once; a second open() without close() gives LIBUSB_ERROR_BUSY. Each new
    // handle has automatic kernel driver detach turned on, so that claim_interface() can take an
    // interface a kernel driver is bound to; libusb attaches the driver again on release.
    int open() override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (handle_) return LIBUSB_ERROR_BUSY;
        ::libusb_device* dev = find_locked();
        // The lookup can miss a device that the transport still counts as online. That case is
        // reported as an I/O error, and as "no device" only when the transport agrees that it is
        // gone.
        if (!dev) return online() ? LIBUSB_ERROR_IO : LIBUSB_ERROR_NO_DEVICE;
        const int r = ::libusb_open(dev, &handle_);
        if (r != 0) {
            // Keeps the object in the closed state after a failed open, so a later open() tries
            // again instead of returning LIBUSB_ERROR_BUSY.
            handle_ = nullptr;
            return r;
        }
        ::libusb_set_auto_detach_kernel_driver(handle_, 1);
        return LIBUSB_SUCCESS;
    }

    // May be called when nothing is open. The device reference and the serial number already read
    // are kept; only reset() drops them.
    void close() override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (handle_) ::libusb_close(handle_);
        handle_ = nullptr;
    }

    int bulk_transfer(uint8_t endpoint, unsigned char* data, int length, int* transferred,
                      unsigned int timeout_ms) override {
        ::libusb_device_handle* h = handle();
        // A closed device gives the same result as a missing one. handle() holds the lock only
        // while it reads the pointer, so a transfer waiting for its timeout does not hold mutex_.
        if (!h) return LIBUSB_ERROR_NO_DEVICE;
        return ::libusb_bulk_transfer(h, endpoint, data, length, transferred, timeout_ms);
    }

    int interrupt_transfer(uint8_t endpoint, unsigned char* data, int length, int* transferred,
                           unsigned int timeout_ms) override {
        ::libusb_device_handle* h = handle();
        if (!h) return LIBUSB_ERROR_NO_DEVICE;
        return ::libusb_interrupt_transfer(h, endpoint, data, length, transferred, timeout_ms);
    }

    int control_transfer(uint8_t request_type, uint8_t request, uint16_t value, uint16_t index,
                         unsigned char* data, uint16_t length, unsigned int timeout_ms) override {
        ::libusb_device_handle* h = handle();
        if (!h) return LIBUSB_ERROR_NO_DEVICE;
        // On success libusb returns the number of bytes moved, not LIBUSB_SUCCESS, so callers must
        // take a result of 0 or more as success.
        return ::libusb_control_transfer(h, request_type, request, value, index, data, length,
                                         timeout_ms);
    }

    int get_string(uint8_t index, unsigned char* data, int size) override {
        ::libusb_device_handle* h = handle();
        if (!h) return LIBUSB_ERROR_NO_DEVICE;
        unsigned char text[256];
        const int n = ::libusb_get_string_descriptor_ascii(h, index, text, sizeof(text));
        // A device stalls the request for a string it does not have, which libusb reports as a
        // pipe error. It becomes "not found"; other errors pass through unchanged.
        if (n < 0) return n == ::LIBUSB_ERROR_PIPE ? LIBUSB_ERROR_NOT_FOUND : n;
        if (n >= size) {
            memcpy(data, text, static_cast<size_t>(size));
        } else {
            // n does not count a terminator, so one is added: a 5-character string in a buffer of
            // 6 or more writes 6 bytes.
            memcpy(data, text, static_cast<size_t>(n));
            data[n] = 0;
        }
        return LIBUSB_SUCCESS;
    }

    // Accepted without effect, since each transfer call here carries its own timeout.
    int set_pipe_timeout(unsigned int) override { return LIBUSB_SUCCESS; }

    // Visits the endpoints of the first configuration, over all interfaces and alternate settings,
    // until the visitor returns false. The device need not be open. If the configuration cannot be
    // read, the result is still success, with no visits.
    int enum_pipes(libusb_pipe_visitor visit, void* user_data) override {
        libusb_config_descriptor* config = nullptr;
        if (get_config_descriptor(0, &config) != LIBUSB_SUCCESS) return LIBUSB_SUCCESS;
        bool go = true;
        // After the visitor returns false the loops run on without calling it, so the delete below
        // is reached on every normal path. The low two bits of bmAttributes are the transfer type:
        // 2 is bulk, 3 is interrupt.
        for (const auto& intf : config->interface)
            for (const auto& alt : intf.altsetting)
                for (const auto& ep : alt.endpoint)
                    if (go) go = visit(ep.bEndpointAddress, ep.bmAttributes & 3, user_data);
        delete config;
        return LIBUSB_SUCCESS;
    }

    int get_instance_text(char* buffer, int* size) override {
        return copy_instance_text(info().driver_key, buffer, size);
    }

    // The serial number is read once per arrival (the device is opened for the read when no
    // one has it open), so a returning scanner can be told from another unit of its model.
    usb_device_identity identity() override {
        usb_device_identity id;
        id.port = info().driver_key;
        std::lock_guard<std::mutex> lock(mutex_);
        if (!serial_read_) {
            ::libusb_device* dev = find_locked();
            // The device is not there: only the port is returned, and serial_read_ stays false so
            // that a later call tries again.
            if (!dev) return id;
            // handle_ is null while the device is closed, and the read then opens a handle of its
            // own. mutex_ is held throughout, so open() and close() cannot change handle_
            // meanwhile.
            serial_ = read_serial_number(dev, handle_);
            // Set even when the result is empty: a device without a readable serial number is not
            // asked again until reset().
            serial_read_ = true;
        }
        id.serial = serial_;
        return id;
    }

    int claim_interface(int number) override {
        ::libusb_device_handle* h = handle();
        return h ? ::libusb_claim_interface(h, number) : LIBUSB_ERROR_NO_DEVICE;
    }

    int release_interface(int number) override {
        ::libusb_device_handle* h = handle();
        return h ? ::libusb_release_interface(h, number) : LIBUSB_ERROR_NO_DEVICE;
    }

private:
    ::libusb_device* device() {
        // find_locked() changes device_, so even a plain lookup needs the lock.
        std::lock_guard<std::mutex> lock(mutex_);
        return find_locked();
    }
    ::libusb_device_handle* handle() {
        std::lock_guard<std::mutex> lock(mutex_);
        return handle_;
    }
    // The live libusb device at this device's port (looked up again after a return).
    ::libusb_device* find_locked() {
        // The kept pointer is returned without checking that the device is still attached. After a
        // return to the port, reset() has to run before the new device can be found.
        if (device_) return device_;
        ::libusb_device** list = nullptr;
        const ssize_t n = ::libusb_get_device_list(ctx_, &list);
        const std::string port = info().driver_key;
        for (ssize_t i = 0; i < n; ++i)
            if (port_path_of(list[i]) == port) {
                // Freeing the list below drops its reference to each device, so one is taken here
                // first; reset() gives it back.
                device_ = ::libusb_ref_device(list[i]);
                break;
            }
        if (list) ::libusb_free_device_list(list, 1);
        return device_;
    }

    ::libusb_context* ctx_;
    // Guards device_, handle_, serial_ and serial_read_. Methods that hold it must call
    // find_locked() and not device(), which would lock it a second time.
    std::mutex mutex_;
    ::libusb_device* device_ = nullptr;
    ::libusb_device_handle* handle_ = nullptr;
    std::string serial_;
    bool serial_read_ = false;
};

// Lists candidate devices and makes their adapters, all on one libusb context that this object
// owns.
class libusb_source : public device_source {
public:
    explicit libusb_source(::libusb_context* ctx) : ctx_(ctx) {}
    // The adapters made here use the same context through a plain pointer, so they must be
    // destroyed before the source.
    ~libusb_source() override { ::libusb_exit(ctx_); }

    const char* name() const override { return "libusb"; }

    std::vector<usb_device_info> enumerate() override {
        std::vector<usb_device_info> out;
        ::libusb_device** list = nullptr;
        // A negative count means failure; the loop is then skipped and the result is an empty
        // list.
        const ssize_t n = ::libusb_get_device_list(ctx_, &list);
        for (ssize_t i = 0; i < n; ++i) {
            ::libusb_device_descriptor d;
            // Class 9 is a hub. The checks run from cheap to costly, so configuration descriptors
            // are not read for hubs.
            if (::libusb_get_device_descriptor(list[i], &d) != 0 || d.bDeviceClass == 9 ||
                !has_scanner_interface(list[i]))
                continue;
            usb_device_info info;
            // The adapter finds its device again by this key, so it must come from the same
            // port_path_of(). For "1-2.4" the interface path is "usb:1-2.4".
            info.driver_key = port_path_of(list[i]);
            info.interface_path = "usb:" + info.driver_key;
            info.vendor_id = d.idVendor;
            info.product_id = d.idProduct;
            info.port_number = ::libusb_get_port_number(list[i]);
            info.device_address = ::libusb_get_device_address(list[i]);
            info.description = "libusb";
            out.push_back(info);
        }
        if (list) ::libusb_free_device_list(list, 1);
        return out;
    }

    // Takes a fresh scan and replaces the whole entry with the one of the same interface path.
    // When the device is gone, info stays as it was.
    bool complete_info(usb_device_info& info) override {
        for (const auto& i : enumerate())
            if (i.interface_path == info.interface_path) {
                info = i;
                return true;
            }
        return false;
    }

    // The caller owns the new adapter. No libusb call is made yet; the device is looked up when
    // first needed.
    backend_device* make_device(const usb_device_info& info) override {
        return new libusb_adapter_device(ctx_, info);
    }

    // Change notifications are not watched: the monitor rescans once a second.
    bool start_watch() override { return false; }
    void stop_watch() override {}
    int watch_fd() const override { return -1; }
    std::vector<device_notification> read_notifications() override { return {}; }

private:
    ::libusb_context* ctx_;
};

}  // namespace

const libusb_serial_calls& libusb_calls() {
    // A table of function pointers lets a caller of read_serial_number() put its own functions in
    // place of libusb's.
    static const libusb_serial_calls calls{::libusb_get_device_descriptor, ::libusb_open,
                                           ::libusb_close, ::libusb_get_string_descriptor_ascii};
    return calls;
}

std::string read_serial_number(::libusb_device* device, ::libusb_device_handle* open_handle,
                               const libusb_serial_calls& calls) {
    ::libusb_device_descriptor d;
    // In a USB device descriptor, string index 0 means that there is no such string, so the device
    // is not opened for it.
    if (!device || calls.get_device_descriptor(device, &d) != 0 || d.iSerialNumber == 0) return {};
    ::libusb_device_handle* h = open_handle;
    if (!h && calls.open(device, &h) != 0) return {};
    unsigned char text[256];
    const int n = calls.get_string_ascii(h, d.iSerialNumber, text, sizeof(text));
    // Closes only a handle opened here; the caller's handle stays open. This comes before the
    // length check, so a failed read does not leave the handle open.
    if (h != open_handle) calls.close(h);
    if (n <= 0) return {};
    return std::string(reinterpret_cast<char*>(text), static_cast<size_t>(n));
}

std::unique_ptr<device_source> make_libusb_source() {
    ::libusb_context* ctx = nullptr;
    // On success the context passes to the source, which ends it in its destructor. On failure the
    // caller gets null and nothing needs to be undone.
    const int r = ::libusb_init(&ctx);
    if (r != 0) {
        USB_LOG_CRITICAL("libusb_init of libusb-1.0 failed: %s", ::libusb_error_name(r));
        return nullptr;
    }
    return std::make_unique<libusb_source>(ctx);
}

}  // namespace usb
}  // namespace qarn
