// The transport's device side over the USB simulator: a device is a socket in the simulator's
// folder; its descriptors come from the port's "hub" (GET_DESCRIPTOR requests on a connection of
// its own), its pipes from the device's pipe configuration, and the folder is watched with
// inotify for arrivals and removals.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <usbsim/client.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "api/usb/hub_port_query.h"
#include "api/usb/usb_backend.h"
#include "api/usb/usb_log.h"

namespace qarn {
namespace usb {
namespace {

constexpr char k_socket_suffix[] = ".usb";

bool has_socket_suffix(const std::string& name) {
    const size_t n = sizeof(k_socket_suffix) - 1;
    return name.size() > n && name.compare(name.size() - n, n, k_socket_suffix) == 0;
}

// The port's hub: descriptor requests to the device answering at the socket.
class usbsim_hub : public hub_port_access {
public:
    explicit usbsim_hub(usbsim::device_handle& device) : device_(device) {}

    bool connection_information(uint32_t, connection& out) override {
        const usbsim::device_info& info = device_.info();
        out.device_address = info.address;
        out.speed = info.speed;
        out.open_pipes = static_cast<uint32_t>(info.pipes.size());
        size_t got = 0;
        const int r = device_.get_descriptor(usbsim::descriptor_device, 0, 0, out.device_descriptor,
                                             sizeof(out.device_descriptor), got);
        out.connection_status = r >= 0 && got == sizeof(out.device_descriptor) ? 1 : 0;
        out.device_is_hub = out.connection_status == 1 && out.device_descriptor[4] == 9;
        return true;
    }

    bool get_descriptor(uint32_t, uint8_t type, uint8_t index, uint16_t language, uint8_t* data,
                        size_t length, size_t& got) override {
        got = 0;
        return device_.get_descriptor(type, index, language, data, length, got) >= 0;
    }

private:
    usbsim::device_handle& device_;
};

// Wide (UTF-16) characters of a string descriptor into UTF-8.
std::string utf8_from_descriptor(const std::vector<uint8_t>& d) {
    std::string out;
    const size_t length = d.empty() ? 0 : std::min<size_t>(d[0], d.size());
    for (size_t at = 2; at + 1 < length; at += 2) {
        uint32_t c = static_cast<uint32_t>(d[at] | (d[at + 1] << 8));
        if (c >= 0xD800 && c <= 0xDFFF) c = '?';
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

struct pipe_entry {
    uint8_t endpoint;
    int type;
};

class usbsim_device : public backend_device {
public:
    explicit usbsim_device(usb_device_info info) : backend_device(std::move(info)) {}
    ~usbsim_device() override { reset(); }

    void reset() override {
        std::shared_ptr<usbsim::device_handle> main;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            main.swap(main_);
            pipes_.clear();
            forget_descriptors_locked();
        }
        if (main) main->close();
    }

    int get_device_descriptor(libusb_device_descriptor* desc) override {
        // The hub is asked on first need, so the USB version reported with an arrival is the
        // device's own.
        bool ask;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ask = !have_device_descriptor_ && !hub_asked_;
        }
        if (ask) read_descriptors();
        std::lock_guard<std::mutex> lock(mutex_);
        if (have_device_descriptor_) {
            *desc = device_descriptor_;
            return LIBUSB_SUCCESS;
        }
        // Until the hub has been asked: one made up from the device's information.
        const usb_device_info i = info();
        *desc = libusb_device_descriptor{};
        desc->bLength = 18;
        desc->bDescriptorType = 1;
        desc->bcdUSB = 0x0200;
        desc->bDeviceClass = 6;
        desc->bDeviceSubClass = 6;
        desc->idVendor = static_cast<uint16_t>(i.vendor_id);
        desc->idProduct = static_cast<uint16_t>(i.product_id);
        desc->bNumConfigurations = 1;
        return LIBUSB_SUCCESS;
    }

    uint8_t get_device_address() override {
        bool need;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            need = !have_device_descriptor_;
        }
        if (need) read_descriptors();
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<uint8_t>(device_address_ & 0xFF);
    }

    int get_config_descriptor(uint8_t index, libusb_config_descriptor** config) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (index >= configurations_.size()) return LIBUSB_ERROR_INVALID_PARAM;
        *config = new libusb_config_descriptor(configurations_[index]);
        return LIBUSB_SUCCESS;
    }

    int open() override {
        bool read;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (main_) return LIBUSB_ERROR_BUSY;
            read = descriptors_read_;
        }
        if (!read) read_descriptors();
        const usb_device_info i = info();
        auto main = std::make_shared<usbsim::device_handle>(i.interface_path);
        if (main->open() != usbsim::success)
            return online() ? LIBUSB_ERROR_IO : LIBUSB_ERROR_NO_DEVICE;
        USB_LOG_INFO("Open usb %s for %s.", i.driver_key.c_str(), i.interface_path.c_str());
        std::vector<pipe_entry> pipes;
        for (const auto& p : main->info().pipes)
            pipes.push_back({p.endpoint, static_cast<int>(p.type)});
        // Reset the write pipe, as the platform's driver does on open.
        for (const auto& p : pipes)
            if (p.type == LIBUSB_TRANSFER_TYPE_BULK && !(p.endpoint & 0x80)) {
                main->reset_pipe(p.endpoint);
                break;
            }
        std::lock_guard<std::mutex> lock(mutex_);
        if (main_) return LIBUSB_ERROR_BUSY;
        main_ = std::move(main);
        pipes_ = std::move(pipes);
        platform_timeout_s_ = timeout_seconds(timeout_ms_);
        return LIBUSB_SUCCESS;
    }

    void close() override {
        std::shared_ptr<usbsim::device_handle> main;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            main.swap(main_);
            pipes_.clear();
        }
        if (main) main->close();  // cancels the calls in flight and waits for them
    }

    int bulk_transfer(uint8_t endpoint, unsigned char* data, int length, int* transferred,
                      unsigned int timeout_ms) override {
        return pipe_transfer(LIBUSB_TRANSFER_TYPE_BULK, endpoint, data, length, transferred,
                             timeout_ms);
    }

    int interrupt_transfer(uint8_t endpoint, unsigned char* data, int length, int* transferred,
                           unsigned int timeout_ms) override {
        return pipe_transfer(LIBUSB_TRANSFER_TYPE_INTERRUPT, endpoint, data, length, transferred,
                             timeout_ms);
    }

    int control_transfer(uint8_t request_type, uint8_t request, uint16_t value, uint16_t index,
                         unsigned char* data, uint16_t length, unsigned int timeout_ms) override {
        std::shared_ptr<usbsim::device_handle> main = main_handle();
        if (!main) return LIBUSB_ERROR_NO_DEVICE;
        // A request still pending when its time-out passes answers LIBUSB_ERROR_TIMEOUT (the
        // simulator has cancelled it before returning), never success with no bytes.
        return main->control_transfer(request_type, request, value, index, data, length,
                                      timeout_ms);
    }

    int get_string(uint8_t index, unsigned char* data, int size) override {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& s : strings_) {
            if (s.first != index) continue;
            const std::string& text = s.second;
            if (text.size() >= static_cast<size_t>(size)) {
                memcpy(data, text.data(), static_cast<size_t>(size));
            } else {
                memcpy(data, text.c_str(), text.size() + 1);
            }
            return LIBUSB_SUCCESS;
        }
        return LIBUSB_ERROR_NOT_FOUND;
    }

    int set_pipe_timeout(unsigned int ms) override {
        std::lock_guard<std::mutex> lock(mutex_);
        timeout_ms_ = ms;
        platform_timeout_s_ = timeout_seconds(ms);
        return LIBUSB_SUCCESS;
    }

    int enum_pipes(libusb_pipe_visitor visit, void* user_data) override {
        std::vector<pipe_entry> pipes;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pipes = pipes_;
        }
        for (const auto& p : pipes)
            if (!visit(p.endpoint, p.type, user_data)) break;
        return LIBUSB_SUCCESS;
    }

    // The simulator's paths carry no instance field: the device's own name stands in for it.
    int get_instance_text(char* buffer, int* size) override {
        const std::string text = usbsim::device_name(info().interface_path);
        if (text.empty()) {
            *size = 0;
            return LIBUSB_SUCCESS;
        }
        if (buffer && static_cast<int>(text.size()) < *size) {
            memcpy(buffer, text.c_str(), text.size() + 1);
            *size = static_cast<int>(text.size());
            return LIBUSB_SUCCESS;
        }
        *size = static_cast<int>(text.size()) + 1;
        return LIBUSB_ERROR_NO_MEM;
    }

    usb_device_identity identity() override {
        bool need;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            need = !descriptors_read_;
        }
        if (need) read_descriptors();
        usb_device_identity id;
        const usb_device_info i = info();
        id.port = i.driver_key;
        std::lock_guard<std::mutex> lock(mutex_);
        if (have_device_descriptor_ && device_descriptor_.iSerialNumber) {
            for (const auto& s : strings_)
                if (s.first == device_descriptor_.iSerialNumber) {
                    id.serial = s.second;
                    break;
                }
        }
        return id;
    }

private:
    std::shared_ptr<usbsim::device_handle> main_handle() {
        std::lock_guard<std::mutex> lock(mutex_);
        return main_;
    }

    int pipe_transfer(int type, uint8_t endpoint, unsigned char* data, int length, int* transferred,
                      unsigned int timeout_ms) {
        *transferred = 0;
        std::shared_ptr<usbsim::device_handle> main;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto p = std::find_if(pipes_.begin(), pipes_.end(), [&](const pipe_entry& e) {
                return e.endpoint == endpoint && e.type == type;
            });
            if (p == pipes_.end() || !main_) return LIBUSB_ERROR_NOT_SUPPORTED;
            main = main_;
        }
        int moved = 0;
        const int r = type == LIBUSB_TRANSFER_TYPE_BULK
                          ? main->bulk_transfer(endpoint, data, length, &moved, timeout_ms)
                          : main->interrupt_transfer(endpoint, data, length, &moved, timeout_ms);
        *transferred = std::max(0, std::min(moved, length));
        if (r < 0 && r != LIBUSB_ERROR_TIMEOUT) {
            USB_LOG_WARN("%s-Transfer of endpoint 0x%02x failed with code %s",
                         type == LIBUSB_TRANSFER_TYPE_BULK ? "Bulk" : "Int", endpoint,
                         usbsim::error_name(r));
        }
        return r < 0 ? r : LIBUSB_SUCCESS;
    }

    void forget_descriptors_locked() {
        strings_.clear();
        configurations_.clear();
        have_device_descriptor_ = false;
        descriptors_read_ = false;
        hub_asked_ = false;
    }

    // Asks the device's hub for its descriptors and strings (an open device stays open); true
    // when a configuration was read.
    bool read_descriptors() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            forget_descriptors_locked();
            hub_asked_ = true;
        }
        const usb_device_info i = info();
        USB_LOG_INFO("Device '%s' at hub '%s + %d'", i.interface_path.c_str(),
                     i.interface_path.c_str(), static_cast<int>(i.port_number));
        usbsim::device_handle hub_file(i.interface_path);
        if (hub_file.open() != usbsim::success) return false;
        usbsim_hub hub(hub_file);
        std::unique_ptr<hub_port_info> port = query_hub_port(hub, i.port_number);
        hub_file.close();
        if (!port) return false;

        libusb_device_descriptor dd;
        const uint8_t* d = port->connection.device_descriptor;
        dd.bLength = d[0];
        dd.bDescriptorType = d[1];
        dd.bcdUSB = static_cast<uint16_t>(d[2] | (d[3] << 8));
        dd.bDeviceClass = d[4];
        dd.bDeviceSubClass = d[5];
        dd.bDeviceProtocol = d[6];
        dd.bMaxPacketSize0 = d[7];
        dd.idVendor = static_cast<uint16_t>(d[8] | (d[9] << 8));
        dd.idProduct = static_cast<uint16_t>(d[10] | (d[11] << 8));
        dd.bcdDevice = static_cast<uint16_t>(d[12] | (d[13] << 8));
        dd.iManufacturer = d[14];
        dd.iProduct = d[15];
        dd.iSerialNumber = d[16];
        dd.bNumConfigurations = d[17];

        std::vector<std::pair<uint8_t, std::string>> strings;
        for (const auto& node : port->strings)
            strings.emplace_back(node.index, utf8_from_descriptor(node.descriptor));
        std::vector<libusb_config_descriptor> configs =
            parse_config_bytes(port->config_descriptor, i.interface_path);

        std::lock_guard<std::mutex> lock(mutex_);
        device_address_ = port->connection.device_address;
        if (port->connection.connection_status == 1) {
            device_descriptor_ = dd;
            have_device_descriptor_ = true;
        }
        strings_ = std::move(strings);
        configurations_ = std::move(configs);
        descriptors_read_ = !configurations_.empty();
        return descriptors_read_;
    }

    std::shared_ptr<usbsim::device_handle> main_;
    std::mutex mutex_;
    std::vector<pipe_entry> pipes_;
    std::vector<std::pair<uint8_t, std::string>> strings_;
    std::vector<libusb_config_descriptor> configurations_;
    libusb_device_descriptor device_descriptor_{};
    bool have_device_descriptor_ = false;
    bool descriptors_read_ = false;
    bool hub_asked_ = false;
    int device_address_ = 0;
    unsigned timeout_ms_ = 1000;
    unsigned platform_timeout_s_ = 1;
};

}  // namespace

// Walks the configuration descriptor bytes descriptor by descriptor. Every interface
// descriptor, alternate settings included, becomes an interface of its own with one alternate
// setting; a vendor-specific class (255) is recorded as still image (6).
std::vector<libusb_config_descriptor> parse_config_bytes(const std::vector<uint8_t>& bytes,
                                                         const std::string& path) {
    std::vector<libusb_config_descriptor> list;
    libusb_config_descriptor current;
    bool have_config = false;
    libusb_interface_descriptor* interface = nullptr;
    int interfaces_seen = 0;
    size_t at = 0;
    while (at + 2 <= bytes.size()) {
        const uint8_t length = bytes[at];
        const uint8_t type = bytes[at + 1];
        if (length == 0 || at + length > bytes.size()) break;
        const uint8_t* d = &bytes[at];
        if (type == 2 && length >= 9) {
            if (have_config) list.push_back(current);
            current = libusb_config_descriptor{};
            current.bLength = d[0];
            current.bDescriptorType = d[1];
            current.wTotalLength = static_cast<uint16_t>(d[2] | (d[3] << 8));
            current.bNumInterfaces = d[4];
            current.bConfigurationValue = d[5];
            current.iConfiguration = d[6];
            current.bmAttributes = d[7];
            current.MaxPower = d[8];
            have_config = true;
            interface = nullptr;
            interfaces_seen = 0;
        } else if (type == 4 && length >= 9) {
            if (!have_config) {
                USB_LOG_CRITICAL(
                    "No USB_CONFIGURATION_DESCRIPTOR_TYPE data found while "
                    "USB_INTERFACE_DESCRIPTOR_TYPE is meet!");
            } else if (current.interface.size() >= current.bNumInterfaces) {
                ++interfaces_seen;
                USB_LOG_CRITICAL(
                    "Too many interfaces of device '%s': %d/%d! (0x%02x 0x%02x 0x%02x "
                    "0x%02x 0x%02x 0x%02x 0x%02x 0x%02x 0x%02x)",
                    path.c_str(), interfaces_seen, current.bNumInterfaces, d[0], d[1], d[2], d[3],
                    d[4], d[5], d[6], d[7], d[8]);
                interface = nullptr;
            } else {
                ++interfaces_seen;
                libusb_interface one;
                libusb_interface_descriptor alt;
                alt.bLength = d[0];
                alt.bDescriptorType = d[1];
                alt.bInterfaceNumber = d[2];
                alt.bAlternateSetting = d[3];
                alt.bNumEndpoints = d[4];
                alt.bInterfaceClass = d[5] == 255 ? 6 : d[5];
                alt.bInterfaceSubClass = d[6];
                alt.bInterfaceProtocol = d[7];
                alt.iInterface = d[8];
                one.altsetting.push_back(alt);
                one.num_altsetting = 1;
                current.interface.push_back(std::move(one));
                interface = &current.interface.back().altsetting.back();
            }
        } else if (type == 5 && length >= 7) {
            if (!interface) {
                USB_LOG_CRITICAL(
                    "No USB_INTERFACE_DESCRIPTOR_TYPE data found while "
                    "USB_ENDPOINT_DESCRIPTOR_TYPE is meet!");
            } else if (interface->endpoint.size() >= interface->bNumEndpoints) {
                USB_LOG_CRITICAL(
                    "Too many endpoints of device '%s + if[%d]': %d/%d! (0x%02x 0x%02x "
                    "0x%02x 0x%02x 0x%04x 0x%02x)",
                    path.c_str(), interface->bInterfaceNumber,
                    static_cast<int>(interface->endpoint.size()) + 1, interface->bNumEndpoints,
                    d[0], d[1], d[2], d[3], d[4] | (d[5] << 8), d[6]);
            } else {
                libusb_endpoint_descriptor ep;
                ep.bLength = d[0];
                ep.bDescriptorType = d[1];
                ep.bEndpointAddress = d[2];
                ep.bmAttributes = d[3];
                ep.wMaxPacketSize = static_cast<uint16_t>(d[4] | (d[5] << 8));
                ep.bInterval = d[6];
                interface->endpoint.push_back(ep);
            }
        }
        at += length;
    }
    if (have_config) list.push_back(current);
    return list;
}

namespace {

// Fills ids, port and name of a listed socket from the device answering there. A socket that
// was just bound may not accept yet: a few short tries.
bool fill_from_device(usb_device_info& info) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        usbsim::device_handle probe(info.interface_path);
        const int r = probe.open();
        if (r == usbsim::success) {
            const usbsim::device_info& d = probe.info();
            info.vendor_id = d.vendor_id;
            info.product_id = d.product_id;
            info.port_number = d.port;
            info.driver_key = d.name;
            info.description = "usbsim";
            info.device_address = -1;
            return true;
        }
        struct stat st;
        if (r != usbsim::error_no_device || lstat(info.interface_path.c_str(), &st) != 0)
            return false;  // gone, or not a device: no point in waiting
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class usbsim_source : public device_source {
public:
    explicit usbsim_source(std::string dir) : dir_(std::move(dir)) {
        while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
    }
    ~usbsim_source() override { stop_watch(); }

    const char* name() const override { return "usbsim"; }

    std::vector<usb_device_info> enumerate() override {
        std::vector<usb_device_info> list;
        for (const auto& path : usbsim::list_devices(dir_)) {
            usb_device_info info;
            info.interface_path = path;
            if (fill_from_device(info)) list.push_back(info);  // present interfaces only
        }
        return list;
    }

    bool complete_info(usb_device_info& info) override { return fill_from_device(info); }

    backend_device* make_device(const usb_device_info& info) override {
        return new usbsim_device(info);
    }

    bool start_watch() override {
        stop_watch();
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0) return false;
        if (inotify_add_watch(fd_, dir_.c_str(),
                              IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) < 0) {
            USB_LOG_CRITICAL("Cannot watch the device folder '%s': %d", dir_.c_str(), errno);
            stop_watch();
            return false;
        }
        return true;
    }

    void stop_watch() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int watch_fd() const override { return fd_; }

    std::vector<device_notification> read_notifications() override {
        std::vector<device_notification> out;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t got = read(fd_, buffer, sizeof(buffer));
            if (got <= 0) break;
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->len == 0) continue;
                const std::string name(e->name, strnlen(e->name, e->len));
                if (!has_socket_suffix(name)) continue;
                const bool arrived = (e->mask & (IN_CREATE | IN_MOVED_TO)) != 0;
                out.push_back({arrived ? DEVICE_EVENT_ARRIVAL : DEVICE_EVENT_REMOVE_COMPLETE,
                               dir_ + "/" + name});
            }
        }
        return out;
    }

private:
    std::string dir_;
    int fd_ = -1;
};

}  // namespace

std::unique_ptr<device_source> make_usbsim_source(const std::string& dir) {
    return std::make_unique<usbsim_source>(dir);
}

}  // namespace usb
}  // namespace qarn
