// The scanner manager: one object per process behind the driver's exports. It keeps the list of
// attached scanners (learnt from the USB layer's hot-plug events), names them, opens a device by
// creating its family object over an opened usb_io, closes it, forwards the scanners' events to
// the application's callback, answers the parameters and control codes that belong to the
// driver itself, and cooperates with other processes over the device arbitration.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "QarnScannerQd.h"
#include "api/usb/device_arbitration.h"
#include "api/usb/usb_transport.h"
#include "qarn_products/product_ids.h"

namespace cv {
class Mat;
}

namespace qarn {

class lumo_scanner;

namespace usb {
class usb_io;
}

// Makes the family object of a device (family, device name, internal product code, usb_io); null
// when the family is not available. The manager starts with make_family_scanner; tests put a
// double in.
using scanner_factory = lumo_scanner* (*)(qarn::devices::family kind, const char* name,
                                          uint32_t code, qarn::usb::usb_io* io);
// Returns the previous factory.
scanner_factory set_scanner_factory(scanner_factory factory);
// The device families' factory: one family class per family of the device table.
lumo_scanner* make_family_scanner(qarn::devices::family kind, const char* name, uint32_t code,
                                  qarn::usb::usb_io* io);

// Checks the integrity of an image (three channels) with a threshold; true when it passes. The
// image-processing steps provide it; without one "img-alg" answers 0xDE01.
using image_integrity_test = bool (*)(const cv::Mat& image, int threshold);
image_integrity_test set_image_integrity_test(image_integrity_test test);

// The maintenance login the driver's log exports require: first.cfg beside the driver library,
// section [maintenance], keys "user" and "password" (defaults "user" and the factory password).
// The password is kept as a salted hash (api/util/password_hash.h); a plain "password" value is
// hashed when it is read.
struct maintenance_credentials {
    std::string user;
    std::string password_hash;
};
maintenance_credentials read_maintenance_credentials(const std::string& first_cfg_path);
// The user compared in constant time, the password against the hash.
bool maintenance_login_matches(const maintenance_credentials& expected, const std::string& user,
                               const std::string& password);
// Compares two texts in time that depends only on their lengths, not on where they differ.
bool texts_equal_constant_time(const std::string& a, const std::string& b);

// The driver version parts answered by "drv-ver" (1.0.0.1 until initialisation).
void set_driver_version(uint16_t a, uint16_t b, uint16_t c, uint16_t d);
std::string driver_version_text();

class lumo_scanner_mgr : public qarn::usb::arbitration_host {
public:
    // The manager, created on first use with the callback and the service mode (an existing
    // manager stays as it is).
    static lumo_scanner_mgr* instance(scanner_event_callback callback = nullptr,
                                      bool service_mode = false);
    static void destroy_instance();
    // The manager when one exists, else null (no creation).
    static lumo_scanner_mgr* existing();

    int lumo_scanner_enum(scanner_enum_record* records, unsigned* count);
    int open(scanner_handle* handle, const char* name);
    int close(scanner_handle handle, bool force);
    int stop(scanner_handle handle);
    // The stop asked without waiting, safe in a signal handler (no lock, no allocation).
    static int ask_stop(scanner_handle handle);
    int start(scanner_handle handle, int sheets = -1);
    int get_status(scanner_handle handle);
    int reset(scanner_handle handle);
    int get_img_info(scanner_handle handle, void* record, unsigned size);
    int read_image_data(scanner_handle handle, void* buffer, unsigned* length);

    int get_parameter(scanner_handle handle, const char* name, void* data, unsigned* length,
                      unsigned* option_index);
    int set_parameter(scanner_handle handle, const char* name, void* data, unsigned* length);
    int control(scanner_handle handle, unsigned code, void* data, unsigned* length);
    int control_option(scanner_handle handle, const char* name, int action, void* data,
                       unsigned* flags, unsigned param);

    static int forward_event(scanner_handle handle, unsigned code, void* data, unsigned* length,
                             void* param);
    bool take_yield_request(const std::string& name);
    bool async_transfer() const { return async_transfer_; }
    bool service_mode() const { return service_mode_; }

    // Hot-plug: event 1 arrived, 2 left.
    static void on_usb_hotplug(int event, qarn::usb::libusb_device* device, int vid, int pid,
                               int usb_ver_h, int usb_ver_l, bool* retry, void* user);
    void on_lumoscanner_pnp(int event, qarn::usb::libusb_device* device, int vid, int pid);
    void on_language_changed();

    // arbitration_host
    bool monitors_running() override { return run_; }
    std::mutex& device_list_mutex() override { return mutex_; }
    qarn::usb::arbitration_entry* find_arbitration_entry(const std::string& name) override;
    void raise_yield_event(qarn::usb::arbitration_scanner* scanner, bool online) override;

private:
    struct scanner_link;
    struct device_entry {
        qarn::usb::libusb_device* device = nullptr;  // one reference held
        int row = -1;
        lumo_scanner* scanner = nullptr;
        std::string name;
        std::string arbitration_name;
        qarn::usb::usb_device_identity identity;  // serial and port, for re-attaching
        qarn::usb::arbitration_entry arb;         // yield-requested and online flags
    };

    lumo_scanner_mgr(bool service_mode);
    ~lumo_scanner_mgr() override;

    int open_io(qarn::usb::libusb_device* device, qarn::usb::usb_io** io, const std::string& name,
                uint16_t vid, uint16_t pid, const std::string& arbitration_name,
                std::string* holder);
    lumo_scanner* make_scanner(int row, const std::string& name, qarn::usb::usb_io* io);
    void set_openning_device(const std::string& name, lumo_scanner* scanner);
    bool is_open_handle(scanner_handle handle);
    lumo_scanner* scanner_of(scanner_handle handle);
    int find_row(uint16_t vid, uint16_t pid) const;
    device_entry* reusable_entry(qarn::usb::libusb_device* device, int row);
    void hand_device_to(device_entry* entry, qarn::usb::libusb_device* device);
    std::string new_entry_name(int row);
    static qarn::usb::usb_device_identity usb_manager_identity(qarn::usb::libusb_device* device);
    void start_yield_monitor(const std::string& arbitration_name);
    void raise_pnp_event(scanner_handle handle, int code, const std::string& name, uint16_t vid,
                         uint16_t pid, const std::string& model, int reconnected, unsigned length);
    void erase_entry(device_entry* entry);
    void link_scanner(device_entry& entry, lumo_scanner* scanner);
    // Closes a scanner and deletes it, or keeps it among the scanners left to their threads
    // when its close could not wait for a silent device.
    void close_and_delete(lumo_scanner* scanner, bool force);
    // Deletes the scanners left to their threads whose threads have ended; true when none is
    // left.
    bool reclaim_left_scanners();

    // Parameters; the handlers of the names the manager answers itself.
    struct parameter_handlers;
    bool maintenance_login(scanner_handle handle);
    void set_login(scanner_handle handle, const scanner_login_record* record);
    void clear_login(scanner_handle handle);
    int login_with_scanner(scanner_handle handle, const char* name, void* data);
    int read_unknown_name(lumo_scanner* scanner, const char* name, void* data, unsigned* length,
                          unsigned* option_index);
    int read_device_log(lumo_scanner* scanner, scanner_handle handle, void* data, unsigned* length);

    std::vector<std::unique_ptr<device_entry>> list_;
    std::mutex mutex_;
    uint32_t name_counter_ = 1;
    std::atomic<bool> run_{true};
    bool service_mode_ = false;
    bool async_transfer_ = false;
    // Handles whose maintenance login succeeded (null: calls without a scanner).
    std::map<scanner_handle, bool> logins_;
    std::string devs_name_;
    // The arbitration views of scanners; kept until the manager goes, since a monitor may still
    // hold one after the scanner was closed.
    std::vector<std::unique_ptr<scanner_link>> links_;
    // Closed scanners whose threads were still inside a transfer the device did not answer.
    std::vector<lumo_scanner*> left_;
    std::mutex left_mutex_;
    // Yield monitors still running.
    std::mutex monitors_mutex_;
    std::condition_variable monitors_cv_;
    int monitors_ = 0;
};

}  // namespace qarn
