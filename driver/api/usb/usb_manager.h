// The USB layer's upper level: one object per process that starts the transport, registers for
// hot-plug events, hands arrivals and departures to the scanner manager on a thread of its own,
// and turns a reported device into an opened usb_io.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "api/usb/usb_io.h"
#include "api/usb/usb_transport.h"
#include "api/util/platform_event.h"

namespace qarn {
namespace usb {

enum usb_event_code { USB_EVENT_DEVICE_ARRIVED = 1, USB_EVENT_DEVICE_LEFT = 2 };

// The scanner manager's hot-plug function: event code, device, vendor id, product id, USB major
// and minor version, retry flag (false on entry: set it to see the event again later), user data.
using usb_event_callback = void (*)(int event, libusb_device* device, int vid, int pid,
                                    int usb_ver_h, int usb_ver_l, bool* retry, void* user);

struct usb_event {
    libusb_context* ctx = nullptr;
    libusb_device* device = nullptr;  // one reference held by the record
    int32_t code = 0;
    uint64_t time_stamp = 0;  // 100-nanosecond ticks of the driver's clock
};

class usb_manager {
public:
    // The manager, created on first use (the flag is 0 everywhere).
    static usb_manager* instance(int flag = 0);
    static void destroy_instance();

    int register_hotplug(usb_event_callback callback, void* user);
    // Opens the device: 0 with the usb_io (its one reference) handed over; otherwise the
    // usb_io's status (275 when another process holds the device) and its text as message.
    int open(libusb_device* device, usb_io** out, std::string* message = nullptr,
             uint64_t* key = nullptr);
    // Forwards a platform device-change notification to the transport's monitor.
    void on_device_change(unsigned event_type, const char* interface_path);

    int status() const { return status_; }
    libusb_context* context() const { return ctx_; }
    // Serial number and port of a reported device.
    static usb_device_identity device_identity(libusb_device* device);

private:
    usb_manager();
    ~usb_manager();

    static int hotplug_trampoline(libusb_context* ctx, libusb_device* device, int event,
                                  void* self);
    void on_hotplug(libusb_context* ctx, libusb_device* device, int event);
    void handle_event(usb_event& e, bool* retry);
    void event_thread();
    void hotplug_thread();
    void put_event(const usb_event& e);
    bool take_event(usb_event& e);
    size_t queued_events();
    void quit_queue();

    static void do_nothing(int, libusb_device*, int, int, int, int, bool*, void*) {}

    std::atomic<bool> run_{true};
    usb_event_callback callback_ = &usb_manager::do_nothing;
    libusb_context* ctx_ = nullptr;
    int status_ = 0;
    void* user_ = nullptr;
    std::thread event_thread_;
    std::thread hotplug_thread_;
    libusb_hotplug_callback_handle hotplug_handle_ = nullptr;
    uint64_t created_ms_ = 0;

    // The event queue: each event counts 32 bytes in the byte total.
    std::mutex queue_mutex_;
    std::condition_variable queue_cv_;
    std::deque<usb_event> queue_;
    uint64_t queue_bytes_ = 0;
    bool queue_quit_ = false;

    platform_event wait_pnp_;
};

}  // namespace usb
}  // namespace qarn
