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
#include "api/util/clock.h"

namespace qarn {
namespace usb {
namespace {

constexpr char k_socket_suffix[] = ".usb";

// The suffix length leaves out the terminator, so n is 4. The strict comparison asks for at least
// one character before the suffix: "a.usb" passes, ".usb" does not.
bool has_socket_suffix(const std::string& name) {
    const size_t n = sizeof(k_socket_suffix) - 1;
    return name.size() > n && name.compare(name.size() - n, n, k_socket_suffix) == 0;
}

// The port's hub: descriptor requests to the device answering at the socket.
class usbsim_hub : public hub_port_access {
public:
    explicit usbsim_hub(usbsim::device_handle& device) : device_(device) {}

    // The port argument is ignored because a socket has a single device behind it. A failed or
    // short descriptor read still returns true and shows up as connection_status 0, so callers
    // must check that field.
    bool connection_information(uint32_t, connection& out) override {
        const usbsim::device_info& info = device_.info();
        out.device_address = info.address;
        out.speed = info.speed;
        out.open_pipes = static_cast<uint32_t>(info.pipes.size());
        size_t got = 0;
        const int r = device_.get_descriptor(usbsim::descriptor_device, 0, 0, out.device_descriptor,
                                             sizeof(out.device_descriptor), got);
        out.connection_status = r >= 0 && got == sizeof(out.device_descriptor) ? 1 : 0;
        // Byte 4 of a USB device descriptor is bDeviceClass, and 9 is the hub class; it is looked
        // at only after a complete read.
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

// The text of a string descriptor in UTF-8 (characters outside the basic plane as '?'); empty
// for a malformed descriptor.
std::string utf8_from_descriptor(const std::vector<uint8_t>& d) {
    std::u16string text;
    if (usbsim::parse_string_descriptor(d.data(), d.size(), text) != usbsim::success) return {};
    std::string out;
    for (char16_t ch : text) {
        uint32_t c = ch;
        // Each half of a surrogate pair is replaced on its own, so one character outside the basic
        // plane comes out as two question marks.
        if (c >= 0xD800 && c <= 0xDFFF) c = '?';
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Three bytes: for U+20AC the top four bits (2) give 0xE2, the middle six (0x02) give
            // 0x82 and the low six (0x2C) give 0xAC.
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

// Uses two kinds of connection: main_, held from open() to close() for transfers, and a short one
// made by read_descriptors, which works whether or not the device is open. mutex_ guards main_ and
// the cached fields but is released before calls to the simulator, so a slow transfer does not
// keep close() from running.
class usbsim_device : public backend_device {
public:
    explicit usbsim_device(usb_device_info info) : backend_device(std::move(info)) {}
    ~usbsim_device() override { reset(); }

    // Unlike close() this also forgets the descriptors, so they are read afresh when next needed.
    // The handle is swapped out under the lock and closed after it, since closing waits for calls
    // in flight and would hold up every other user of the mutex.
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
            // hub_asked_ keeps a device whose hub gave no answer from being asked on every call;
            // the made-up descriptor below then serves until another method reads the descriptors
            // or reset() clears the flag.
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
        desc->bDeviceClass = 6;
        desc->bDeviceSubClass = 6;
        desc->bMaxPacketSize0 = 0;
        desc->idVendor = static_cast<uint16_t>(i.vendor_id);
        desc->idProduct = static_cast<uint16_t>(i.product_id);
        desc->bcdDevice = 0;
        return LIBUSB_SUCCESS;
    }

    uint8_t get_device_address() override {
        bool need;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // hub_asked_ is not looked at here, so each call asks the hub again until a device
            // descriptor has been read. The address starts at 0 and outlives reset(), which does
            // not clear it.
            need = !have_device_descriptor_;
        }
        if (need) read_descriptors();
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<uint8_t>(device_address_ & 0xFF);
    }

    // Answers from the cache and never asks the hub: until a method such as open() or identity()
    // has read the descriptors, every index gives LIBUSB_ERROR_INVALID_PARAM. The caller owns the
    // copy, which stays valid after a reset.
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
        // A failed read does not stop the open; descriptors_read_ stays false, and a later open()
        // or identity() tries again.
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
                // Bit 0x80 of an endpoint address marks the direction to the host, so 0x02
                // qualifies and 0x81 does not. Only the first bulk write pipe is reset, and a
                // failure to do so is ignored.
                main->reset_pipe(p.endpoint);
                break;
            }
        std::lock_guard<std::mutex> lock(mutex_);
        // The lock was free while connecting, so another thread may have opened the device since
        // the first check. The later one gets LIBUSB_ERROR_BUSY, and main_ keeps the earlier
        // connection.
        if (main_) return LIBUSB_ERROR_BUSY;
        main_ = std::move(main);
        pipes_ = std::move(pipes);
        platform_timeout_s_ = timeout_seconds(timeout_ms_);
        return LIBUSB_SUCCESS;
    }

    // The cached descriptors stay, so a reopened device need not ask its hub again. Closing a
    // closed device does nothing.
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
        // The copied shared_ptr keeps the handle object alive through the request even if close()
        // or reset() empties main_ meanwhile.
        std::shared_ptr<usbsim::device_handle> main = main_handle();
        if (!main) return LIBUSB_ERROR_NO_DEVICE;
        // A request still pending when its time-out passes answers LIBUSB_ERROR_TIMEOUT (the
        // simulator has cancelled it before returning), never success with no bytes.
        return main->control_transfer(request_type, request, value, index, data, length,
                                      timeout_ms);
    }

    // Searches the strings cached by read_descriptors and sends no request; before a read no index
    // is found. Languages are not kept, so the first entry with the index wins.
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

    // The visitor runs on a copy with the lock released, so it may call back into the device. A
    // closed device has no pipes to visit, and stopping early still counts as success.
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
        return copy_instance_text(usbsim::device_name(info().interface_path), buffer, size);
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
        // A serial index of 0 means, in USB, that the device has no such string, and serial then
        // stays empty.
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

    // Address and type must both match a pipe listed at open: a bulk call on an interrupt endpoint
    // gets LIBUSB_ERROR_NOT_SUPPORTED, and so does any call on a closed device.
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
        // A time-out goes back to the caller without a log line. *transferred is already set, so
        // bytes moved before a time-out or failure are still counted.
        if (r < 0 && r != LIBUSB_ERROR_TIMEOUT) {
            USB_LOG_WARN("%s-Transfer of endpoint 0x%02x failed with code %s",
                         type == LIBUSB_TRANSFER_TYPE_BULK ? "Bulk" : "Int", endpoint,
                         usbsim::error_name(r));
        }
        return r < 0 ? r : LIBUSB_SUCCESS;
    }

    // The caller holds mutex_. Clearing hub_asked_ as well lets the next get_device_descriptor ask
    // the hub again.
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
            // The cache is emptied and hub_asked_ set before the slow hub requests, so a
            // get_device_descriptor on another thread answers with the made-up record instead of
            // starting a second read.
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
        const bool have_device =
            port->connection.connection_status == 1 &&
            usbsim::parse_device_descriptor(port->connection.device_descriptor,
                                            sizeof(port->connection.device_descriptor),
                                            dd) == usbsim::success;

        std::vector<std::pair<uint8_t, std::string>> strings;
        for (const auto& node : port->strings)
            strings.emplace_back(node.index, utf8_from_descriptor(node.descriptor));
        std::vector<libusb_config_descriptor> configs =
            parse_config_bytes(port->config_descriptor, i.interface_path);

        // Everything was parsed into locals and is stored in one locked step, so other threads see
        // either the emptied cache or the whole result.
        std::lock_guard<std::mutex> lock(mutex_);
        device_address_ = port->connection.device_address;
        if (have_device) {
            device_descriptor_ = dd;
            have_device_descriptor_ = true;
        }
        strings_ = std::move(strings);
        configurations_ = std::move(configs);
        // parse_config_bytes gives an empty list for malformed bytes; this then stays false even
        // if the device descriptor was good, and open() and identity() will read again.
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

// The still-image transport's view of a configuration (its bytes read by the one descriptor
// reader): every interface descriptor, alternate settings included, becomes an interface of its
// own with one alternate setting, at most bNumInterfaces of them, each with at most bNumEndpoints
// endpoints; a vendor-specific class (255) is recorded as still image (6). What goes beyond the
// counts is logged and skipped; malformed bytes give no configuration.
std::vector<libusb_config_descriptor> parse_config_bytes(const std::vector<uint8_t>& bytes,
                                                         const std::string& path) {
    usbsim::config_descriptor parsed;
    if (usbsim::parse_config_descriptor(bytes.data(), bytes.size(), parsed) != usbsim::success) {
        USB_LOG_CRITICAL("Malformed configuration descriptor of device '%s' (%d bytes)!",
                         path.c_str(), static_cast<int>(bytes.size()));
        return {};
    }
    // The copy keeps the header fields, so bNumInterfaces is still the number the device
    // announced; only the interface list is rebuilt below.
    libusb_config_descriptor config = parsed;
    config.interface.clear();
    int interfaces_seen = 0;
    for (const auto& itf : parsed.interface) {
        for (const auto& s : itf.altsetting) {
            ++interfaces_seen;
            // With bNumInterfaces 1 and one interface that has two alternate settings, the first
            // fills the only place and the second is logged as 2/1 and skipped.
            if (config.interface.size() >= config.bNumInterfaces) {
                USB_LOG_CRITICAL(
                    "Too many interfaces of device '%s': %d/%d! (0x%02x 0x%02x 0x%02x "
                    "0x%02x 0x%02x 0x%02x 0x%02x 0x%02x 0x%02x)",
                    path.c_str(), interfaces_seen, config.bNumInterfaces, s.bLength,
                    s.bDescriptorType, s.bInterfaceNumber, s.bAlternateSetting, s.bNumEndpoints,
                    s.bInterfaceClass, s.bInterfaceSubClass, s.bInterfaceProtocol, s.iInterface);
                continue;
            }
            libusb_interface_descriptor alt = s;
            if (alt.bInterfaceClass == 255) alt.bInterfaceClass = 6;
            // With bNumEndpoints 2 and three endpoints read, index 2 is logged as 3/2 and cut off.
            // Fewer endpoints than announced pass unchanged.
            if (alt.endpoint.size() > alt.bNumEndpoints) {
                for (size_t n = alt.bNumEndpoints; n < alt.endpoint.size(); ++n) {
                    const libusb_endpoint_descriptor& e = alt.endpoint[n];
                    USB_LOG_CRITICAL(
                        "Too many endpoints of device '%s + if[%d]': %d/%d! (0x%02x 0x%02x "
                        "0x%02x 0x%02x 0x%04x 0x%02x)",
                        path.c_str(), alt.bInterfaceNumber, static_cast<int>(n) + 1,
                        alt.bNumEndpoints, e.bLength, e.bDescriptorType, e.bEndpointAddress,
                        e.bmAttributes, e.wMaxPacketSize, e.bInterval);
                }
                alt.endpoint.resize(alt.bNumEndpoints);
            }
            config.interface.push_back(libusb_interface{{std::move(alt)}});
        }
    }
    return {config};
}

namespace {

// How long a socket that was just bound is given to accept, on the driver's clock: a loaded
// machine's simulator may take a while.
constexpr uint64_t accept_wait_ms = 1000;

// Fills ids, port and name of a listed socket from the device answering there. A socket that
// was just bound may not accept yet: it is asked again for a while.
bool fill_from_device(usb_device_info& info) {
    // The time limit covers all tries together. info is written only after a successful open, so a
    // false result leaves it as it came.
    const uint64_t started = current_clock().now_ms();
    for (;;) {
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
        // Checked after a failed try, so at least one try is made; with pauses of 10 ms that comes
        // to about a hundred tries at most.
        if (current_clock().now_ms() - started >= accept_wait_ms) return false;
        current_clock().sleep_ms(10);
    }
}

class usbsim_source : public device_source {
public:
    // "/tmp/sim//" becomes "/tmp/sim", since read_notifications puts its own slash before the
    // name. A lone "/" is kept.
    explicit usbsim_source(std::string dir) : dir_(std::move(dir)) {
        while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
    }
    ~usbsim_source() override { stop_watch(); }

    const char* name() const override { return "usbsim"; }

    // A socket that exists but does not accept can hold this call for about accept_wait_ms, and is
    // then left out of the list.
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

    // The new object carries a reference count of 1, which passes to the caller;
    // libusb_unref_device gives it back.
    backend_device* make_device(const usb_device_info& info) override {
        return new usbsim_device(info);
    }

    bool start_watch() override {
        stop_watch();
        // read_notifications reads until nothing is left and would hang there without IN_NONBLOCK.
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0) return false;
        // Moves count as well as creation and deletion: renaming a socket within the folder yields
        // a removal of the old name and an arrival of the new one.
        if (inotify_add_watch(fd_, dir_.c_str(),
                              IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) < 0) {
            USB_LOG_CRITICAL("Cannot watch the device folder '%s': %d", dir_.c_str(), errno);
            stop_watch();
            return false;
        }
        return true;
    }

    void stop_watch() override {
        // Setting fd_ to -1 makes a second call harmless, which start_watch and the destructor
        // rely on.
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int watch_fd() const override { return fd_; }

    std::vector<device_notification> read_notifications() override {
        std::vector<device_notification> out;
        // Events are read in place through a cast, hence the alignment. The kernel delivers whole
        // events only, and one with the longest file name fits many times over.
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t got = read(fd_, buffer, sizeof(buffer));
            if (got <= 0) break;
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                // len counts the name with its null padding: a name padded to 16 bytes after the
                // 16-byte header moves at by 32. The step comes before the skips below, so a
                // skipped event is not read again.
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->len == 0) continue;
                // Cuts off the null padding, which would otherwise make the suffix check fail.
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

// The folder is not checked here; a missing one shows when start_watch returns false.
std::unique_ptr<device_source> make_usbsim_source(const std::string& dir) {
    return std::make_unique<usbsim_source>(dir);
}

}  // namespace usb
}  // namespace qarn
