// The scanner manager: creation and destruction, enumeration, open and close, the calls handed
// to an opened scanner, event forwarding and the device arbitration's view of the list.
#include "api/manager/lumo_scanner_mgr.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>

#include "api/status/status_codes.h"
#include "api/usb/usb_io.h"
#include "api/usb/usb_manager.h"
#include "api/util/clock.h"
#include "api/util/config_files.h"
#include "api/util/debug_settings.h"
#include "api/util/driver_log.h"
#include "api/util/text_services.h"
#include "imgproc/pipeline_api.h"
#include "qarnbase_core/library_thread.h"
#include "scanner/io_control.h"
#include "scanner/lumo_scanner.h"

namespace qarn {

using qarn::current_clock;
using qarn::usb::libusb_device;
using qarn::usb::usb_io;
using qarn::usb::usb_manager;

namespace {

// Keeps one manager per process and lets callers reach opened scanners through handles that are
// looked up in its device list. open() finds an entry by name, opens the USB io, builds the
// scanner through the factory, and links it to the entry; close() undoes the link first and frees
// the scanner afterwards. The list mutex guards entries and links and is released before slow
// scanner calls made here, while ask_stop() uses atomic slots instead. A scanner whose threads
// outlive its close is parked and deleted later by reclaim_left_scanners(). Events leave through
// the single callback held in g_callback.
std::mutex g_instance_mutex;
std::atomic<lumo_scanner_mgr*> g_manager{nullptr};
std::atomic<scanner_event_callback> g_callback{nullptr};
std::atomic<scanner_factory> g_factory{&make_family_scanner};

// The maker's company name as the device list shows it (UTF-8, default language).
const char* const k_maker_name = "Tervana 影像科技有限公司";
const char* const k_device_type = "ADF Duplex";

// The opened scanners a stop may be asked of from a signal handler: found without a lock.
// A close takes its scanner out and waits for the asks under way before it frees it.
constexpr size_t k_stoppable_slots = 64;
std::atomic<lumo_scanner*> g_stoppable[k_stoppable_slots];
std::atomic<int> g_asks_under_way{0};

// Claims the first slot that holds null. The expected value is set anew for each slot because a
// failed exchange overwrites it with the pointer found there. With all slots taken the scanner
// still works, but ask_stop() cannot find it and returns SCANNER_ERR_INVALID_PARAMETER.
void add_stoppable(lumo_scanner* scanner) {
    for (auto& slot : g_stoppable) {
        lumo_scanner* empty = nullptr;
        if (slot.compare_exchange_strong(empty, scanner)) return;
    }
    driver_log(log_level::warning, "More than %u scanners open: a stop of %p waits for its call.",
               unsigned(k_stoppable_slots), static_cast<void*>(scanner));
}

// The slot is emptied before the counter is read, and ask_stop() raises the counter before it
// reads the slots. So an ask either finds the slot empty or is waited for here. Reversing either
// order could let an ask use a deleted scanner.
void forget_stoppable(lumo_scanner* scanner) {
    for (auto& slot : g_stoppable) {
        lumo_scanner* held = scanner;
        slot.compare_exchange_strong(held, nullptr);
    }
    while (g_asks_under_way != 0) std::this_thread::yield();
}

// Cuts by bytes to fit the field and always terminates it: a text of 300 bytes leaves its first
// 255 in place and the zero at index 255.
void copy_field(char (&field)[256], const std::string& text) {
    const size_t n = std::min(text.size(), sizeof field - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

}  // namespace

// Hands back the factory that was in force, so a caller can restore it later. The new one applies
// from the next make_scanner() call; with a null factory, open() ends in
// SCANNER_ERR_DEVICE_NOT_SUPPORT.
scanner_factory set_scanner_factory(scanner_factory factory) { return g_factory.exchange(factory); }

// The arbitration monitor's view of an opened scanner.
struct lumo_scanner_mgr::scanner_link : qarn::usb::arbitration_scanner {
    lumo_scanner* scanner = nullptr;  // null once the scanner is closed (under the list mutex)
    unsigned run_state() override { return scanner ? scanner->run_state() : 0; }
    void release_device() override {
        if (scanner) scanner->release_device();
    }
};

// ---------------------------------------------------------------------------------------------
// Creation and destruction

namespace {
// How long the manager's end waits for the threads of scanners it closed under a silent device.
constexpr uint32_t left_threads_limit_ms = 10000;
}  // namespace

// The first call decides the callback and the mode; while that manager exists, later calls return
// it and ignore their arguments. The pointer is tested again under the mutex because another
// thread may have built the manager between the first test and the lock.
lumo_scanner_mgr* lumo_scanner_mgr::instance(scanner_event_callback callback, bool service_mode) {
    if (lumo_scanner_mgr* m = g_manager.load()) return m;
    std::lock_guard<std::mutex> lock(g_instance_mutex);
    if (lumo_scanner_mgr* m = g_manager.load()) return m;
    g_callback = callback;
    bool async = false;
    // A return of 0 to this query switches asynchronous transfer on; any other value, or no
    // callback at all, leaves it off. The flag is later passed to each scanner that open() sets
    // up.
    if (callback) async = callback(nullptr, LUMO_EVENT_ASYNC_QUERY, nullptr, nullptr, nullptr) == 0;
    auto* m = new lumo_scanner_mgr(service_mode);
    m->async_transfer_ = async;
    reset_image_ids();
    g_manager = m;
    // Devices already attached arrive as hot-plug events, possibly on this thread: the manager
    // must be in place first.
    usb_manager::instance()->register_hotplug(&lumo_scanner_mgr::on_usb_hotplug, m);
    driver_log(log_level::debug, "async image transferring is %s", async ? "enabled" : "disabled");
    return m;
}

lumo_scanner_mgr* lumo_scanner_mgr::existing() { return g_manager.load(); }

void lumo_scanner_mgr::destroy_instance() {
    std::lock_guard<std::mutex> lock(g_instance_mutex);
    lumo_scanner_mgr* m = g_manager.load();
    if (!m) return;
    {
        // From here forward_event() finds no callback and returns 0, so events raised while the
        // manager is taken down no longer reach the application.
        std::lock_guard<std::mutex> list_lock(m->mutex_);
        g_callback = nullptr;
    }
    // A thread still inside a transfer the device does not answer uses the USB layer: the
    // manager and the layer stay for the process's end rather than be freed under it.
    if (!m->reclaim_left_scanners()) {
        driver_log(log_level::warning,
                   "A closed scanner's thread is still inside a transfer the device does not "
                   "answer: the driver is left as it is for the process's end.");
        // The manager object stays allocated. With the run flag down, its hot-plug handler ignores
        // arriving devices, and with the pointer cleared existing() returns null.
        m->run_ = false;
        g_manager = nullptr;
        return;
    }
    delete m;
    g_manager = nullptr;
}

lumo_scanner_mgr::lumo_scanner_mgr(bool service_mode)
    : service_mode_(service_mode), devs_name_(cfg_devs_name()) {
    // The pipeline converts images for the control interface, unless a conversion is set.
    const image_conversion_fn previous = set_image_conversion(&convert_image_format);
    // The setter returns what was set before. A non-null result means a conversion had been chosen
    // already, so it is put back; with null the pipeline's own stays installed.
    if (previous) set_image_conversion(previous);
}

lumo_scanner_mgr::~lumo_scanner_mgr() {
    driver_log(log_level::debug, "lumo_scanner_mgr::~lumo_scanner_mgr");
    run_ = false;
    // The USB layer goes first, so that no hot-plug event reaches a manager being destroyed.
    std::vector<std::unique_ptr<device_entry>> entries;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The swap moves the entries to a local list, so the scanners below can be stopped and
        // closed without holding the mutex, while lookups by handle or name already find nothing.
        // Clearing the links in the same locked step keeps monitors away from scanners about to be
        // deleted.
        entries.swap(list_);
        for (auto& link : links_) link->scanner = nullptr;
    }
    for (auto& e : entries) {
        if (service_mode_ && !e->arbitration_name.empty())
            qarn::usb::notify_yield(e->arbitration_name);
        if (e->scanner) {
            // Must come before the stop and the delete: once it returns, no ask_stop() can still
            // be using this scanner.
            forget_stoppable(e->scanner);
            e->scanner->stop();
            close_and_delete(e->scanner, true);
        }
        if (e->device) qarn::usb::libusb_unref_device(e->device);
    }
    entries.clear();
    // A scanner closed here and left to its threads (a device that took no stop) ends them
    // within a transfer's time-out; the USB layer is not freed under one that does not.
    if (!current_clock().poll_until([this] { return reclaim_left_scanners(); }, 5,
                                    left_threads_limit_ms)) {
        driver_log(log_level::warning,
                   "A closed scanner's thread is still inside a transfer: the USB layer is left "
                   "for the process's end.");
        usb_manager::instance()->register_hotplug(nullptr, nullptr);
    } else {
        usb_manager::destroy_instance();
    }
    // Yield monitors end once they see the run flag down; wait for them, since they use this
    // object.
    std::unique_lock<std::mutex> lock(monitors_mutex_);
    monitors_cv_.wait_for(lock, std::chrono::seconds(5), [this] { return monitors_ == 0; });
}

// ---------------------------------------------------------------------------------------------
// Enumeration

int lumo_scanner_mgr::lumo_scanner_enum(scanner_enum_record* records, unsigned* count) {
    if (!count) return SCANNER_ERR_INVALID_PARAMETER;
    const std::string maker = from_default_language(k_maker_name);
    // Copies of what the records need, taken under the mutex, so that filling them does not hold
    // up hot-plug handling or depend on entries that may be erased meanwhile.
    struct listed {
        int row;
        std::string name;
        bool online;
    };
    std::vector<listed> copy;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& e : list_) copy.push_back({e->row, e->name, e->arb.online});
    }
    const unsigned n = unsigned(copy.size());
    // The room asked for covers every listed entry, including the offline ones skipped below. With
    // three entries, one of them offline, a count of 2 fails and is set to 3; a count of 3
    // succeeds and comes back as 2. An empty list succeeds even with null records.
    if (*count < n || (n > 0 && !records)) {
        *count = n;
        return SCANNER_ERR_INSUFFICIENT_MEMORY;
    }
    *count = n;
    unsigned index = 0;
    for (const auto& l : copy) {
        if (!l.online) {
            --*count;
            continue;
        }
        const devices::supported_device& row = devices::device_table[l.row];
        scanner_enum_record& r = records[index++];
        std::memset(&r, 0, sizeof r);
        r.vendor_id = row.vendor_id;
        r.product_id = row.product_id;
        copy_field(r.name, l.name);
        copy_field(r.maker, maker);
        copy_field(r.model, row.model);
        copy_field(r.type, k_device_type);
    }
    driver_log(log_level::debug, "lumo_scanner_mgr::lumo_scanner_enum, count= %d", int(*count));
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Open and close

lumo_scanner* lumo_scanner_mgr::make_scanner(int row, const std::string& name, usb_io* io) {
    const scanner_factory factory = g_factory.load();
    if (!factory) return nullptr;
    const devices::supported_device& r = devices::device_table[row];
    return factory(r.kind, name.c_str(), r.code, io);
}

// Opens the listed device of this exact name; a null name counts as an empty one. The handle is
// set to null at once and filled only at the very end, so a failing return leaves it null. The
// list mutex is held just for the lookup, because opening the io can take seconds.
int lumo_scanner_mgr::open(scanner_handle* handle, const char* name) {
    if (!handle) return SCANNER_ERR_INVALID_PARAMETER;
    *handle = nullptr;
    libusb_device* device = nullptr;
    int row = -1;
    std::string arbitration_name;
    const std::string wanted = name ? name : "";
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& e : list_) {
            if (e->name == wanted && e->device) {
                // This extra reference keeps the device object alive after the mutex is released,
                // even if the device leaves and its entry is erased. The guard named keep drops it
                // on every way out.
                device = qarn::usb::libusb_ref_device(e->device);
                row = e->row;
                arbitration_name = e->arbitration_name;
                break;
            }
        }
    }
    if (!device) {
        driver_log(log_level::debug, "Start to open by manul.");
        driver_log(log_level::debug, "Finish open by manul.");
        return SCANNER_ERR_DEVICE_NOT_FOUND;
    }
    qarn::set_open_holder_text("");
    struct device_ref {
        libusb_device* d;
        ~device_ref() { qarn::usb::libusb_unref_device(d); }
    } keep{device};

    // In service mode a pending request to yield refuses this open and is used up by it, so the
    // next attempt is not refused by the same request.
    if (service_mode_ && take_yield_request(wanted)) return SCANNER_ERR_OPENED_BY_OTHER_PROCESS;

    const devices::supported_device& r = devices::device_table[row];
    usb_io* io = nullptr;
    std::string holder;
    driver_log(log_level::debug, "Start to open io.");
    int ret = open_io(device, &io, wanted, r.vendor_id, r.product_id, arbitration_name, &holder);
    driver_log(log_level::debug, "Finish open io.");
    if (ret != 0) {
        if (ret == SCANNER_ERR_OPENED_BY_OTHER_PROCESS) qarn::set_open_holder_text(holder.c_str());
        if (io) io->release();
        return ret;
    }

    lumo_scanner* scanner = nullptr;
    try {
        scanner = make_scanner(row, wanted, io);
        if (!scanner) {
            driver_log(log_level::error, "No device family for '%s' (%04x:%04x).", wanted.c_str(),
                       r.vendor_id, r.product_id);
            io->release();
            return SCANNER_ERR_DEVICE_NOT_SUPPORT;
        }
        scanner->open_device();
        ret = int(scanner->get_status());
        if (ret != 0) {
            current_clock().sleep_ms(10);
            // The scanner is closed while both io references exist, then this function's own
            // reference is dropped, and the scanner goes last.
            scanner->close(true);
            io->release();
            current_clock().sleep_ms(10);
            delete scanner;
            return ret;
        }
        scanner->set_event_callback(
            [](lumo_scanner* s, int code, void* data, uint32_t* length, void* param) {
                return forward_event(s, unsigned(code), data, length, param);
            },
            async_transfer_);
        scanner->set_device_name(r.model);
        scanner->set_read_eof(process_read_eof());

        if (service_mode_ && devices::supports_yield(r.vendor_id, r.product_id)) {
            driver_log(log_level::info, "Start start_monitor_as_service.");
            const uint32_t started = scanner->start_monitor_as_service();
            bool yielded = false;
            if (started == 0) {
                driver_log(log_level::info, "startup device '%s' as service OK.", wanted.c_str());
                // Asked a second time because a request may have arrived since the check before
                // the io was opened. Without it the service would keep a device that another
                // process is already waiting for.
                yielded = take_yield_request(wanted);
                if (!yielded) driver_log(log_level::info, "Finish start_monitor_as_service.");
            }
            if (started != 0 || yielded) {
                delete scanner;
                driver_log(log_level::info,
                           "startup device '%s' as service failed or notify yield.",
                           wanted.c_str());
                io->release();
                return started != 0 ? SCANNER_ERR_DEVICE_NOT_SUPPORT
                                    : SCANNER_ERR_OPENED_BY_OTHER_PROCESS;
            }
        }
        // Only now can scanner_of() and close() find the scanner, so no other thread reaches it
        // through the list while it is half set up.
        set_openning_device(wanted, scanner);
    } catch (const std::exception& e) {
        driver_log(log_level::critical, "Exception occurs when open '%s': '%s' - %s.",
                   wanted.c_str(), "setting up the scanner", e.what());
        delete scanner;
        io->release();
        return SCANNER_ERR_DATA_DAMAGED;
    }
    io->release();  // the scanner holds its own reference
    add_stoppable(scanner);
    *handle = scanner;
    return 0;
}

// Sets or clears both views of the scanner together: the entry's own pointer and the link the
// monitor sees. The caller holds the list mutex. Clearing goes through the link first, since the
// monitor may have kept the link's address from before.
void lumo_scanner_mgr::link_scanner(device_entry& entry, lumo_scanner* scanner) {
    entry.scanner = scanner;
    if (!scanner) {
        if (entry.arb.scanner) static_cast<scanner_link*>(entry.arb.scanner)->scanner = nullptr;
        entry.arb.scanner = nullptr;
        return;
    }
    links_.push_back(std::make_unique<scanner_link>());
    links_.back()->scanner = scanner;
    entry.arb.scanner = links_.back().get();
}

// Looks the entry up by name again, since the mutex was free while the device was being opened and
// an entry pointer from before might no longer be valid.
void lumo_scanner_mgr::set_openning_device(const std::string& name, lumo_scanner* scanner) {
    driver_log(log_level::debug, "Start to set_openning_device.");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& e : list_) {
            if (e->name == name) {
                link_scanner(*e, scanner);
                break;
            }
        }
    }
    driver_log(log_level::debug, "Finish set_openning_device.");
}

// A process outside service mode that finds the device held by another asks the holder to yield
// and then retries. Other results are returned at once. The hot-plug handler calls this with the
// list mutex held, so nothing in here may lock that mutex.
int lumo_scanner_mgr::open_io(libusb_device* device, usb_io** io, const std::string& name,
                              uint16_t vid, uint16_t pid, const std::string& arbitration_name,
                              std::string* holder) {
    std::string message;
    int r = usb_manager::instance()->open(device, io, &message);
    if (holder) *holder = message;
    if (r != SCANNER_ERR_OPENED_BY_OTHER_PROCESS || service_mode_ ||
        !devices::supports_yield(vid, pid))
        return r;
    driver_log(log_level::info, "Device '%s' has openned by service, notify it(%s) quit.",
               name.c_str(), arbitration_name.c_str());
    if (qarn::usb::notify_yield(arbitration_name) != 0) return r;
    // Up to six tries, one second apart, ending early on success or on a different error. Success
    // on the second try logs 4, the tries left; a device still held after the sixth logs -1.
    int left = 6;
    while (left > 0) {
        current_clock().sleep_ms(1000);
        --left;
        r = usb_manager::instance()->open(device, io, &message);
        if (holder) *holder = message;
        if (r != SCANNER_ERR_OPENED_BY_OTHER_PROCESS) break;
    }
    driver_log(log_level::info, "Reopen device (%d) '%s' result: %s.",
               r == SCANNER_ERR_OPENED_BY_OTHER_PROCESS ? -1 : left, name.c_str(), message.c_str());
    return r;
}

// Unlinking under the mutex gives the scanner to exactly one caller: a second close of the same
// handle finds nothing and returns 0, as does a null handle.
int lumo_scanner_mgr::close(scanner_handle handle, bool force) {
    lumo_scanner* scanner = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& e : list_) {
            if (handle && e->scanner == handle) {
                scanner = e->scanner;
                link_scanner(*e, nullptr);
                // The hot-plug handler keeps the entry of a departed device while a scanner is
                // open on it. With the scanner gone nothing else would remove that entry, so it is
                // erased here.
                if (!e->arb.online) erase_entry(e.get());
                break;
            }
        }
        logins_.erase(handle);
    }
    if (!scanner) {
        driver_log(log_level::debug, "Close: scanner %p is not found! no free work to do.", handle);
        return 0;
    }
    forget_stoppable(scanner);
    close_and_delete(scanner, force);
    // Takes the chance to delete scanners parked by earlier closes; the result does not matter
    // here.
    reclaim_left_scanners();
    return 0;
}

// Takes over ownership of the scanner. If its threads were left running and have not ended,
// deleting it would free memory they still use, so it is parked in left_ for
// reclaim_left_scanners().
void lumo_scanner_mgr::close_and_delete(lumo_scanner* scanner, bool force) {
    scanner->close(force);
    if (scanner->left_to_its_threads() && !scanner->threads_ended()) {
        std::lock_guard<std::mutex> lock(left_mutex_);
        left_.push_back(scanner);
        return;
    }
    delete scanner;
}

// Returns true when no parked scanner remains. Ended ones are collected under the lock and deleted
// after it, so their destructors do not run with left_mutex_ held.
bool lumo_scanner_mgr::reclaim_left_scanners() {
    std::vector<lumo_scanner*> ended;
    bool none_left = true;
    {
        std::lock_guard<std::mutex> lock(left_mutex_);
        for (auto it = left_.begin(); it != left_.end();) {
            if ((*it)->threads_ended()) {
                ended.push_back(*it);
                it = left_.erase(it);
            } else {
                none_left = false;
                ++it;
            }
        }
    }
    for (lumo_scanner* s : ended) delete s;
    return none_left;
}

// The caller holds the list mutex. The device reference owned by the entry is dropped first, and
// the entry pointer is invalid afterwards.
void lumo_scanner_mgr::erase_entry(device_entry* entry) {
    for (auto it = list_.begin(); it != list_.end(); ++it) {
        if (it->get() == entry) {
            if (entry->device) qarn::usb::libusb_unref_device(entry->device);
            list_.erase(it);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Calls handed to an opened scanner

lumo_scanner* lumo_scanner_mgr::scanner_of(scanner_handle handle) {
    if (!handle) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& e : list_)
        if (e->scanner == handle) return e->scanner;
    return nullptr;
}

int lumo_scanner_mgr::stop(scanner_handle handle) {
    lumo_scanner* s = scanner_of(handle);
    if (!s) return SCANNER_ERR_INVALID_PARAMETER;
    // This result is what the caller gets, even if the wait below gives up on a scanner that is
    // still busy.
    const int ret = int(s->stop());
    // The scanner's own stop waits with a limit; a thread that never gets idle is reported
    // rather than waited for here without end.
    const uint64_t started = current_clock().now_ms();
    while (s->run_state() != 0) {
        if (current_clock().now_ms() - started > lumo_scanner::idle_wait_limit_ms) {
            driver_log(log_level::error, "Stop: scanner %p is still busy, state %u.", handle,
                       s->run_state());
            break;
        }
        current_clock().sleep_ms(3);
    }
    return ret;
}

// Takes no mutex, so it works even while another call holds the list. The counter covers the whole
// search and the call on the scanner, which is what forget_stoppable() waits on.
int lumo_scanner_mgr::ask_stop(scanner_handle handle) {
    if (!handle) return SCANNER_ERR_INVALID_PARAMETER;
    ++g_asks_under_way;
    int ret = SCANNER_ERR_INVALID_PARAMETER;
    for (auto& slot : g_stoppable) {
        lumo_scanner* s = slot.load();
        if (s && s == handle) {
            s->ask_stop();
            ret = 0;
            break;
        }
    }
    --g_asks_under_way;
    return ret;
}

int lumo_scanner_mgr::start(scanner_handle handle, int sheets) {
    lumo_scanner* s = scanner_of(handle);
    return s ? int(s->start(sheets)) : SCANNER_ERR_INVALID_PARAMETER;
}

int lumo_scanner_mgr::get_status(scanner_handle handle) {
    lumo_scanner* s = scanner_of(handle);
    return s ? int(s->get_status()) : SCANNER_ERR_INVALID_PARAMETER;
}

int lumo_scanner_mgr::reset(scanner_handle handle) {
    lumo_scanner* s = scanner_of(handle);
    return s ? int(s->reset()) : SCANNER_ERR_INVALID_PARAMETER;
}

int lumo_scanner_mgr::get_img_info(scanner_handle handle, void* record, unsigned size) {
    lumo_scanner* s = scanner_of(handle);
    if (!s) return SCANNER_ERR_INVALID_PARAMETER;
    // Two record sizes are accepted, the leading part alone or the full record; any other size is
    // refused before the scanner could write past the caller's buffer.
    if (!record || (size != image_parameter_part_size && size != sizeof(scanner_image_record)))
        return SCANNER_ERR_INVALID_PARAMETER;
    return int(s->get_image_info(record, int(size)));
}

int lumo_scanner_mgr::read_image_data(scanner_handle handle, void* buffer, unsigned* length) {
    lumo_scanner* s = scanner_of(handle);
    if (!s || !length) return SCANNER_ERR_INVALID_PARAMETER;
    // Works on a copy so that the log can show the length produced beside the one asked for. The
    // caller's length is updated on failure too.
    unsigned produced = *length;
    const int ret = int(s->read_image_data(buffer, &produced));
    if (ret != 0)
        driver_log(log_level::debug, "read image data(%p, %d/%d) = (%d)%s", buffer, int(produced),
                   int(*length), ret, lumo_scanner_err_description(ret));
    *length = produced;
    return ret;
}

// ---------------------------------------------------------------------------------------------
// Events

int lumo_scanner_mgr::forward_event(scanner_handle handle, unsigned code, void* data,
                                    unsigned* length, void* param) {
    // Loaded once: destroy_instance() may clear the callback between the test and the call, and a
    // second load could then yield null.
    const scanner_event_callback callback = g_callback.load();
    return callback ? callback(handle, code, data, length, param) : 0;
}

// Reads and clears the request in one locked step, so each request is seen by one caller only. An
// unknown name counts as no request.
bool lumo_scanner_mgr::take_yield_request(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& e : list_) {
        if (e->name == name) {
            const bool requested = e->arb.yield_requested;
            e->arb.yield_requested = false;
            return requested;
        }
    }
    return false;
}

// Takes no lock of its own, and the result points into a list entry. It is valid only as long as
// that entry is not erased, so the list mutex has to be held around its use.
qarn::usb::arbitration_entry* lumo_scanner_mgr::find_arbitration_entry(const std::string& name) {
    for (auto& e : list_)
        if (e->arbitration_name == name) return &e->arb;
    return nullptr;
}

// The handle is read under the mutex, but the callback runs after it is released, so the
// application may call back into the manager without deadlocking. If the scanner was closed
// meanwhile, the event carries a null handle.
void lumo_scanner_mgr::raise_yield_event(qarn::usb::arbitration_scanner* scanner, bool online) {
    lumo_scanner* handle = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handle = static_cast<scanner_link*>(scanner)->scanner;
    }
    uint8_t flag = online ? 1 : 0;
    forward_event(handle, LUMO_EVENT_DEVICE_YIELDED, &flag, nullptr, nullptr);
}

void lumo_scanner_mgr::start_yield_monitor(const std::string& arbitration_name) {
    {
        std::lock_guard<std::mutex> lock(monitors_mutex_);
        // Counted before the thread exists, so the destructor cannot see zero while a monitor is
        // still starting up.
        ++monitors_;
    }
    qarn::base::library_thread([this, arbitration_name] {
        qarn::usb::thread_yield_mon(this, arbitration_name);
        // The lock is held across the notification, so a destructor woken by it cannot go on to
        // destroy the condition variable before notify_all() has returned.
        std::lock_guard<std::mutex> lock(monitors_mutex_);
        --monitors_;
        monitors_cv_.notify_all();
    }).detach();
}

}  // namespace qarn
