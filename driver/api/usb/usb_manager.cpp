#include "api/usb/usb_manager.h"

#include "api/usb/usb_log.h"
#include "api/usb/usb_monitor.h"
#include "api/usb/usb_status.h"
#include "api/util/clock.h"
#include "qarnbase_core/library_thread.h"

namespace qarn {
namespace usb {
namespace {

usb_manager* g_instance = nullptr;

constexpr uint64_t k_direct_window_ms = 1000;
constexpr uint64_t k_settle_ms = 50;
constexpr uint64_t k_retry_limit_ms = 5000;
constexpr uint64_t k_event_bytes = 32;
constexpr uint64_t k_ticks_per_ms = 10000;

uint64_t now_ticks() { return current_clock().now_ms() * k_ticks_per_ms; }

}  // namespace

usb_manager* usb_manager::instance(int) {
    if (!g_instance) g_instance = new usb_manager();
    return g_instance;
}

void usb_manager::destroy_instance() {
    usb_manager* m = g_instance;
    g_instance = nullptr;
    delete m;
}

usb_manager::usb_manager() {
    created_ms_ = current_clock().now_ms();
    wait_pnp_.set_name("Waiting PNP");
    const int r = libusb_init(&ctx_);
    USB_LOG_INFO("Init libusb, result is: %s, address is: %s", libusb_error_name(r),
                 hex_pointer_string(ctx_).c_str());
    if (r != LIBUSB_SUCCESS) status_ = USB_STATUS_USB_INIT_FAILED;
    event_thread_ = qarn::base::library_thread([this] { event_thread(); });
}

usb_manager::~usb_manager() {
    run_ = false;
    wait_pnp_.trigger();
    libusb_exit(ctx_);
    if (hotplug_handle_) libusb_hotplug_deregister_callback(ctx_, hotplug_handle_);
    if (hotplug_thread_.joinable()) hotplug_thread_.join();
    if (event_thread_.joinable()) event_thread_.join();
    USB_LOG_INFO("Destory and free libusb(%s), address is: %s", hex_pointer_string(ctx_).c_str(),
                 hex_pointer_string(this).c_str());
    quit_queue();
    delete ctx_;
    ctx_ = nullptr;
}

int usb_manager::register_hotplug(usb_event_callback callback, void* user) {
    callback_ = callback ? callback : &usb_manager::do_nothing;
    user_ = user;
    const int r =
        ctx_ ? libusb_hotplug_register_callback(
                   ctx_, 3, 1, -1, -1, -1, &usb_manager::hotplug_trampoline, this, &hotplug_handle_)
             : LIBUSB_ERROR_INVALID_PARAM;
    if (r != LIBUSB_SUCCESS) {
        USB_LOG_CRITICAL("regist usbhotplug callback error msg: %s", libusb_error_name(r));
        hotplug_handle_ = nullptr;
        status_ = USB_STATUS_REGISTER_PNP_FAILED;
    } else {
        status_ = USB_STATUS_OK;
    }
    if (!hotplug_thread_.joinable() && ctx_)
        hotplug_thread_ = qarn::base::library_thread([this] { hotplug_thread(); });
    return 0;
}

int usb_manager::hotplug_trampoline(libusb_context* ctx, libusb_device* device, int event,
                                    void* self) {
    static_cast<usb_manager*>(self)->on_hotplug(ctx, device, event);
    return 0;
}

void usb_manager::on_hotplug(libusb_context* ctx, libusb_device* device, int event) {
    usb_event e;
    e.ctx = ctx;
    e.device = libusb_ref_device(device);
    e.code = event;
    e.time_stamp = now_ticks();
    if (current_clock().now_ms() - created_ms_ <= k_direct_window_ms) {
        // Devices attached at start-up: handled at once, on the monitor's thread.
        libusb_ref_device(e.device);
        bool retry = false;
        handle_event(e, &retry);
        if (retry) {
            put_event(e);
            wait_pnp_.trigger();
        } else {
            libusb_unref_device(e.device);
        }
        return;
    }
    put_event(e);
    wait_pnp_.trigger();
}

void usb_manager::handle_event(usb_event& e, bool* retry) {
    libusb_device_descriptor desc{};
    libusb_get_device_descriptor(e.device, &desc);
    char name[32];
    const char* event_name = name;
    if (e.code == USB_EVENT_DEVICE_ARRIVED)
        event_name = "USB_EVENT_DEVICE_ARRIVED";
    else if (e.code == USB_EVENT_DEVICE_LEFT)
        event_name = "USB_EVENT_DEVICE_LEFT";
    else
        snprintf(name, sizeof(name), "0x%x", static_cast<unsigned>(e.code));
    const int major = desc.bcdUSB >> 8;
    const int minor = (desc.bcdUSB >> 4) & 0xF;
    USB_LOG_INFO("USB%u.%x of pid:vid(%x:%x) event(%s) received.", static_cast<unsigned>(major),
                 static_cast<unsigned>(minor), desc.idProduct, desc.idVendor, event_name);
    if (e.code == USB_EVENT_DEVICE_ARRIVED || e.code == USB_EVENT_DEVICE_LEFT)
        callback_(e.code, e.device, desc.idVendor, desc.idProduct, major, minor, retry, user_);
    libusb_unref_device(e.device);
}

void usb_manager::event_thread() {
    while (run_) {
        wait_pnp_.wait(platform_event::infinite);
        if (!run_) break;
        usb_event e;
        while (run_ && take_event(e)) {
            const uint64_t now = now_ticks();
            if (e.code == USB_EVENT_DEVICE_ARRIVED &&
                now - e.time_stamp < k_settle_ms * k_ticks_per_ms)
                current_clock().sleep_ms(k_settle_ms);  // the device settles
            libusb_ref_device(e.device);
            bool retry = false;
            handle_event(e, &retry);
            if (!retry) {
                libusb_unref_device(e.device);
                continue;
            }
            if (now_ticks() - e.time_stamp < k_retry_limit_ms * k_ticks_per_ms)
                put_event(e);
            else
                libusb_unref_device(e.device);
            current_clock().sleep_ms(queued_events() == 1 ? 1000 : 50);
        }
    }
}

void usb_manager::hotplug_thread() {
    while (run_) {
        const int r = libusb_handle_events_timeout(ctx_, nullptr);
        if (r < 0) USB_LOG_CRITICAL("libusb_handle_events_timeout error: %s", libusb_error_name(r));
        if (!run_) break;
        current_clock().sleep_ms(10);
    }
}

int usb_manager::open(libusb_device* device, usb_io** out, std::string* message, uint64_t* key) {
    if (!out) return USB_STATUS_INVALID_PARAMETER;
    *out = nullptr;
    libusb_device_descriptor desc{};
    if (!device || libusb_get_device_descriptor(device, &desc) != LIBUSB_SUCCESS)
        return USB_STATUS_DEVICE_NOT_FOUND;
    auto* io = new usb_io(ctx_, device, desc.bcdUSB, desc.idVendor, desc.idProduct,
                          libusb_get_device_address(device));
    io->open();
    if (key) *key = io->device_key();
    if (io->is_open()) {
        if (message) *message = "Ok";
        *out = io;
        return USB_STATUS_OK;
    }
    if (message) *message = io->error_text();
    const int status = io->last_error();
    io->release();
    USB_LOG_INFO("Open device(vid and pid: %04x:%04x) failed, the result is: %s", desc.idVendor,
                 desc.idProduct, usb_status_name(status));
    return status;
}

void usb_manager::on_device_change(unsigned event_type, const char* interface_path) {
    if (ctx_) libusb_on_device_change(ctx_, event_type, interface_path);
}

usb_device_identity usb_manager::device_identity(libusb_device* device) {
    usb_device_identity id;
    libusb_get_device_identity(device, &id);
    return id;
}

// ---------------------------------------------------------------------------------------------
// Event queue

void usb_manager::put_event(const usb_event& e) {
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        if (queue_quit_) {
            libusb_unref_device(e.device);
            return;
        }
        queue_.push_back(e);
        queue_bytes_ += k_event_bytes;
    }
    queue_cv_.notify_all();
}

bool usb_manager::take_event(usb_event& e) {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    // The event thread only takes after a wake-up: an empty queue ends its round.
    if (queue_quit_ || queue_.empty()) return false;
    e = queue_.front();
    queue_.pop_front();
    queue_bytes_ -= k_event_bytes;
    return true;
}

size_t usb_manager::queued_events() {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    return queue_.size();
}

void usb_manager::quit_queue() {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    queue_quit_ = true;
    for (auto& e : queue_) libusb_unref_device(e.device);
    queue_.clear();
    queue_bytes_ = 0;
    queue_cv_.notify_all();
}

}  // namespace usb
}  // namespace qarn
