#include "api/usb/usb_monitor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "api/usb/usb_log.h"
#include "qarnbase_core/library_thread.h"

namespace qarn {
namespace usb {
namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string device_key_of(const backend_device* device) {
    return lower(path_key(device->info().interface_path));
}

}  // namespace

libusb_context::libusb_context(std::unique_ptr<device_source> source) : source_(std::move(source)) {
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    worker_ = qarn::base::library_thread([this] { worker_thread(); });
}

libusb_context::~libusb_context() {
    stop();
    // A loop that was still finishing a rescan when stop() ran may have listed more devices.
    std::lock_guard<std::mutex> lock(lock_);
    for (auto* d : devices_) libusb_unref_device(d);
    devices_.clear();
    if (wake_fd_ >= 0) close(wake_fd_);
}

void libusb_context::wake_loop() {
    if (wake_fd_ >= 0) {
        uint64_t one = 1;
        ssize_t ignored = write(wake_fd_, &one, sizeof(one));
        (void)ignored;
    }
}

int libusb_context::run() {
    if (!run_) return 0;
    // Watch first, then enumerate: a device arriving in between is reported by both, and the
    // second report is dropped as a duplicate instead of the device being missed.
    const bool watching = source_->start_watch();
    rescan();
    const int watch_fd = watching ? source_->watch_fd() : -1;
    while (run_) {
        pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {watch_fd, POLLIN, 0}};
        const int count = poll(fds, watch_fd >= 0 ? 2 : 1, watch_fd >= 0 ? -1 : 1000);
        if (count < 0) {
            if (errno == EINTR) continue;
            USB_LOG_CRITICAL("USB monitor poll failed: %d", errno);
            break;
        }
        if (!run_) break;
        if (count == 0) {  // no notifications: the once-a-second rescan
            rescan();
            continue;
        }
        if (fds[0].revents & POLLIN) {
            uint64_t value;
            ssize_t ignored = read(wake_fd_, &value, sizeof(value));
            (void)ignored;
        }
        if (watch_fd >= 0 && (fds[1].revents & POLLIN)) {
            for (const auto& n : source_->read_notifications())
                on_device_change(n.event_type, n.interface_path);
        }
    }
    source_->stop_watch();
    return 0;
}

void libusb_context::stop() {
    run_ = false;
    wake_loop();
    {
        std::lock_guard<std::mutex> lock(post_mutex_);
        worker_quit_ = true;
    }
    post_cv_.notify_all();
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
    std::lock_guard<std::mutex> lock(lock_);
    for (auto* d : devices_) libusb_unref_device(d);
    devices_.clear();
}

libusb_hotplug_callback_handle libusb_context::add_callback(libusb_hotplug_callback_fn fn,
                                                            void* user_data) {
    std::lock_guard<std::mutex> lock(lock_);
    callbacks_.push_back({fn, user_data});
    return &callbacks_.back();
}

void libusb_context::remove_callback(libusb_hotplug_callback_handle handle) {
    std::lock_guard<std::mutex> lock(lock_);
    callbacks_.remove_if([handle](const callback_entry& e) { return &e == handle; });
}

size_t libusb_context::device_count() {
    std::lock_guard<std::mutex> lock(lock_);
    return devices_.size();
}

void libusb_context::rescan() {
    std::vector<usb_device_info> previous;
    previous.swap(last_enumeration_);
    last_enumeration_ = source_->enumerate();
    for (const auto& info : last_enumeration_) {
        auto same = std::find_if(previous.begin(), previous.end(), [&](const usb_device_info& p) {
            return p.interface_path == info.interface_path;
        });
        if (same != previous.end()) {
            previous.erase(same);
            continue;
        }
        backend_device* device = source_->make_device(info);
        process_event(device, true);
        libusb_unref_device(device);
    }
    for (const auto& info : previous) {  // gone while no notification arrived
        backend_device* device = source_->make_device(info);
        process_event(device, false);
        libusb_unref_device(device);
    }
}

int libusb_context::on_device_change(unsigned event_type, const std::string& interface_path) {
    if (interface_path.empty()) return 0;
    if (event_type == DEVICE_EVENT_QUERY_REMOVE) return 1;
    USB_LOG_DEBUG("Usb pnp event %08x of device %s", event_type, interface_path.c_str());
    usb_device_info info;
    info.interface_path = interface_path;
    parse_vid_pid(interface_path, info.vendor_id, info.product_id);
    const bool arrived = event_type == DEVICE_EVENT_ARRIVAL;
    if (!source_->complete_info(info) && arrived)
        USB_LOG_CRITICAL("Failed: device '%s' does not answer as a still-image device!",
                         interface_path.c_str());
    backend_device* device = source_->make_device(info);
    {
        std::lock_guard<std::mutex> lock(post_mutex_);
        if (!worker_quit_) {
            posted_.push_back({arrived, device});
            device = nullptr;
        }
    }
    if (device)
        libusb_unref_device(device);
    else
        post_cv_.notify_one();
    return 0;
}

void libusb_context::worker_thread() {
    std::unique_lock<std::mutex> lock(post_mutex_);
    for (;;) {
        post_cv_.wait(lock, [this] { return worker_quit_ || !posted_.empty(); });
        if (worker_quit_) break;
        posted_event e = posted_.front();
        posted_.pop_front();
        lock.unlock();
        process_event(e.device, e.arrived);
        libusb_unref_device(e.device);
        lock.lock();
    }
    for (auto& e : posted_) libusb_unref_device(e.device);
    posted_.clear();
}

void libusb_context::process_event(backend_device* device, bool arrived) {
    std::lock_guard<std::mutex> lock(lock_);
    if (!run_) return;
    const std::string key = device_key_of(device);
    auto listed_it = std::find_if(devices_.begin(), devices_.end(),
                                  [&](backend_device* d) { return device_key_of(d) == key; });
    backend_device* listed = listed_it == devices_.end() ? nullptr : *listed_it;
    const std::string path = device->info().interface_path;
    if (arrived) {
        if (!listed) {
            libusb_ref_device(device);
            devices_.push_back(device);
            notify(device, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
        } else if (!listed->online()) {
            listed->refresh(device->info());
            listed->set_online(true);
            notify(listed, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
        } else {
            USB_LOG_DEBUG(
                "%s is already in device queue and received ARRIVE again, discard this "
                "event.",
                path.c_str());
        }
        return;
    }
    if (!listed) {
        device->set_online(false);
        notify(device, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT);
    } else if (listed->online()) {
        listed->set_online(false);
        notify(listed, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT);
    } else {
        USB_LOG_DEBUG("%s is already offline and received LEAVE again, discard this event.",
                      path.c_str());
    }
}

void libusb_context::notify(libusb_device* device, int event) {
    for (auto& cb : callbacks_) cb.fn(this, device, event, cb.user_data);
}

}  // namespace usb
}  // namespace qarn
