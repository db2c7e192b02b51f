// The transport context: knows which scanners are attached. It enumerates them when its loop
// starts, learns of later arrivals and removals from the platform's notifications (inotify on
// the simulator's folder), keeps one device object per device with an online flag, and calls
// the registered hot-plug callbacks with LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED or _LEFT.
// Two threads: the loop, lent by the caller of libusb_handle_events_timeout, and a worker of
// its own that turns posted notifications into events.
#pragma once

#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "api/usb/usb_backend.h"

namespace qarn {
namespace usb {

struct libusb_context {
public:
    explicit libusb_context(std::unique_ptr<device_source> source);
    ~libusb_context();
    libusb_context(const libusb_context&) = delete;
    libusb_context& operator=(const libusb_context&) = delete;

    // The loop, on the calling thread, until stop(); returns 0.
    int run();
    // Ends the loop and the worker thread and releases the device list. Repeatable.
    void stop();
    libusb_hotplug_callback_handle add_callback(libusb_hotplug_callback_fn fn, void* user_data);
    void remove_callback(libusb_hotplug_callback_handle handle);
    // One platform notification; 1 for a query-remove (removal allowed), else 0.
    int on_device_change(unsigned event_type, const std::string& interface_path);
    // Compares the present interfaces with the previous enumeration and reports the difference.
    void rescan();

    const char* source_name() const { return source_->name(); }
    // Number of devices ever reported (tests).
    size_t device_count();

private:
    struct callback_entry {
        libusb_hotplug_callback_fn fn;
        void* user_data;
    };
    struct posted_event {
        bool arrived;
        backend_device* device;
    };

    void worker_thread();
    void process_event(backend_device* device, bool arrived);
    void notify(libusb_device* device, int event);
    void wake_loop();

    std::unique_ptr<device_source> source_;
    std::mutex lock_;  // callback list and device list; held while callbacks run
    std::list<callback_entry> callbacks_;
    std::vector<backend_device*> devices_;
    std::atomic<bool> run_{true};
    std::vector<usb_device_info> last_enumeration_;
    int wake_fd_ = -1;
    std::atomic<bool> in_loop_{false};

    std::mutex post_mutex_;
    std::condition_variable post_cv_;
    std::deque<posted_event> posted_;
    bool worker_quit_ = false;
    std::thread worker_;
};

}  // namespace usb
}  // namespace qarn
