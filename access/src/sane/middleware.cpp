/*
 * Opens and closes driver devices for SANE callers and keeps the descriptors, current values and
 * dependency states of their options, read from the driver's JSON texts. An open loads the options
 * by number into the device's record; later descriptor requests are answered from there, and a
 * changed value runs through the dependency records to switch other options active or inactive.
 * The device records, the single middleware object and the event callback have separate locks.
 * Teardown takes the devices out under the lock, closes them without it, and then uninitialises
 * the driver.
 */
#include "sane/middleware.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "QarnBase.h"
#include "QarnYuYanBao.h"
#include "common/layer_log.h"
#include "common/texts.h"
#include "json/json_doc.h"
#include "sane/option_descriptor.h"

namespace qarn::sane {

// ---------------------------------------------------------------------------------------------
// Event callback pair.

namespace {

// Guards the callback and its parameter as a pair, so that an event never sees the function of one
// registration with the parameter of another.
std::mutex callback_lock;
sane_event_fn event_callback = nullptr;
uint64_t event_param = 0;

// Serialises creation, lookup and removal of the instance. The pointer is atomic as well because
// running() reads it without this lock.
std::mutex instance_lock;
std::atomic<lumo_sane_middleware*> the_instance{nullptr};

// Named when the hook is registered: a crashing process should not build paths.
char crash_folder[4096];
// The 16 extra bytes hold "crash.dmp" and its terminator (10 bytes) after the longest folder text
// of 4095 characters.
char crash_file[4096 + 16];

// A front end that crashes leaves a dump in the local configuration folder.
void on_crash(void*, void*) {
    // The folder stays empty until register_crash_hook has both paths complete.
    if (!crash_folder[0]) return;
    LumoBase_CreateDir(crash_folder);
    LumoBase_MakeCrashFile(crash_file);
}

// Failure here is silent: without a folder, or with a path too long for the buffer, no hook is
// registered and the middleware starts all the same.
void register_crash_hook() {
    char folder[sizeof crash_folder];
    if (LumoBase_GetLocalConfigPath(folder, sizeof folder) != 0) return;
    const std::string file = std::string(folder) + "crash.dmp";
    if (file.size() >= sizeof crash_file) return;
    std::memcpy(crash_folder, folder, sizeof folder);
    std::memcpy(crash_file, file.c_str(), file.size() + 1);
    // Registered last, because the hook may run from this moment on and reads both buffers.
    LumoBase_RegisterCrashFunc(on_crash, nullptr);
}

// Calls inside the layer on all threads together; the thread-local count below is this thread's
// share of it.
std::atomic<int> calls_under_way{0};
// Static TLS: the first use of a dynamic TLS variable on a thread may allocate the block of a
// library loaded at run time, and a handler's exit could come in the middle of that allocation.
__attribute__((tls_model("initial-exec"))) thread_local int calls_on_this_thread = 0;
std::atomic<bool> layer_is_open{false};

}  // namespace

layer_call::layer_call() {
    // The thread's own count goes up first and, in the destructor, down last. A signal handler
    // that interrupts between the two steps then sees a total that is too low by one, not too
    // high, and others_inside does not take this thread's own call for another thread's.
    ++calls_on_this_thread;
    ++calls_under_way;
}

layer_call::~layer_call() {
    --calls_under_way;
    --calls_on_this_thread;
}

// A caller that holds one layer_call itself passes 1, so a count of 1 gives false and a count of
// 2, a nested call, gives true.
bool layer_call::inside_here(int own) { return calls_on_this_thread > own; }

// With three calls in total and one on this thread, two belong to other threads and the answer is
// true.
bool layer_call::others_inside() { return calls_under_way.load() > calls_on_this_thread; }

// The exchange sets the flag and reads its old value in one step, so of two threads opening at
// once just one gets true.
bool layer_call::open_layer() { return !layer_is_open.exchange(true); }

void layer_call::close_layer() { layer_is_open = false; }

bool layer_call::layer_open() { return layer_is_open.load(); }

void set_event_callback(sane_event_fn callback, uint64_t param) {
    std::lock_guard<std::mutex> g(callback_lock);
    event_callback = callback;
    event_param = param;
}

bool has_event_callback() {
    std::lock_guard<std::mutex> g(callback_lock);
    return event_callback != nullptr;
}

int lumo_sane_middleware::forward_event(void* handle, unsigned int code, void* data,
                                        unsigned int* length, void*) {
    // Counted before anything else, so that the end of the layer sees the event as a call under
    // way.
    const layer_call call;
    sane_event_fn cb;
    uint64_t param;
    {
        // The pair is copied and the lock released before the callback runs, so the callback may
        // itself call set_event_callback or has_event_callback without deadlock.
        std::lock_guard<std::mutex> g(callback_lock);
        cb = event_callback;
        param = event_param;
    }
    // Code 1 is answered here and never reaches the callback: 0 when one is registered,
    // drv_device_not_support when none is. Other codes without a callback count as handled.
    if (code == 1) return cb ? 0 : drv_device_not_support;
    if (!cb) return 0;
    // The client knows the device by its SANE handle, so the driver's handle is encoded before it
    // is passed on.
    uint64_t h = encode_handle(uint64_t(reinterpret_cast<uintptr_t>(handle)));
    return cb(reinterpret_cast<void*>(uintptr_t(h)), code, data, length,
              reinterpret_cast<void*>(uintptr_t(param)));
}

// ---------------------------------------------------------------------------------------------
// Life of the middleware.

lumo_sane_middleware::lumo_sane_middleware(const void* init_block) {
    register_crash_hook();
    std::string line(73, '=');
    QS_LOG(InfoLog, "%s", line.c_str());
    QS_LOG(InfoLog, "%s", line.c_str());
    char version[64];
    std::snprintf(version, sizeof(version), "%u.%u.%u", 1u, 0u, 26140u);
    driver().set_sane_info(module_path().c_str(), version);
    // Events may arrive before the constructor returns, while the_instance is still null;
    // forward_event therefore works from the file's globals and does not look up the middleware.
    driver().initialize(forward_event, init_block);
    register_language_changed_notify(on_language_changed, true, nullptr);
}

lumo_sane_middleware::~lumo_sane_middleware() {
    free_descriptor(count_descriptor_);
    std::free(device_list_);
}

lumo_sane_middleware* lumo_sane_middleware::instance(const void* init_block) {
    std::lock_guard<std::mutex> g(instance_lock);
    // The constructor runs under the lock, so a second thread waits for a fully initialised
    // object. The parameter block of later calls is ignored.
    if (!the_instance) the_instance = new lumo_sane_middleware(init_block);
    return the_instance;
}

lumo_sane_middleware* lumo_sane_middleware::existing() {
    // Checked before the lock is taken: once the layer is closed the answer is null, even while
    // the object still exists.
    if (!layer_call::layer_open()) return nullptr;
    std::lock_guard<std::mutex> g(instance_lock);
    return the_instance;
}

lumo_sane_middleware* lumo_sane_middleware::running() { return the_instance.load(); }

void lumo_sane_middleware::destroy() {
    lumo_sane_middleware* m;
    {
        std::lock_guard<std::mutex> g(instance_lock);
        // The pointer is cleared in the same step that reads it, so a second destroy finds null
        // and returns, and new lookups no longer reach the object being torn down.
        m = the_instance.exchange(nullptr);
    }
    if (!m) return;
    // Unregistered before the devices go, as the notification reloads the options of every open
    // device.
    register_language_changed_notify(on_language_changed, false, nullptr);
    std::vector<std::unique_ptr<device_record>> devices;
    {
        std::lock_guard<std::recursive_mutex> g(m->lock_);
        devices.swap(m->devices_);
    }
    // Closing joins the driver's threads, which may be inside an event: no lock held here.
    for (auto& d : devices) {
        // The handle is copied out because the record is freed before the driver closes the
        // device.
        uint64_t h = d->driver_handle;
        d.reset();
        driver().close(h, 1);
    }
    driver().uninitialize();
    delete m;
}

// Option texts depend on the language, so each open device is read again; 0 stands for all
// devices.
void lumo_sane_middleware::on_language_changed(unsigned int, void*) {
    lumo_sane_middleware* m = existing();
    if (m) m->reload_options(0);
}

// ---------------------------------------------------------------------------------------------
// Devices.

device_record* lumo_sane_middleware::find_device(uint64_t sane_handle) {
    if (!sane_handle) return nullptr;
    // Decoding undoes the encoding because the upper half is left unchanged. Driver handle
    // 0x00007F1200345678 becomes 0x00007F120034296A (0x5678 ^ 0x7F12 = 0x296A), and the same
    // operation gives 0x5678 back.
    device_record* dev = find_by_driver(decode_handle(sane_handle));
    if (!dev) return nullptr;
    // This lookup has a side effect: a cancel left in the slots by sane_cancel is moved into the
    // record here, so the caller must hold lock_. All slots are visited, which clears the handle
    // from each one that holds it.
    for (auto& slot : cancels_asked_) {
        // Set anew for each slot, since a failed exchange overwrites it with the slot's content.
        uint64_t asked = sane_handle;
        if (slot.compare_exchange_strong(asked, 0)) {
            QS_LOG(InfoLog, "[ sane_cancel ]");
            mark_cancelled(*dev);
        }
    }
    return dev;
}

// Only looks and leaves the slot filled, so the cancel is still there for find_device to take in.
bool lumo_sane_middleware::cancel_asked(uint64_t sane_handle) const {
    for (const auto& slot : cancels_asked_)
        if (slot.load() == sane_handle) return true;
    return false;
}

device_record* lumo_sane_middleware::find_by_driver(uint64_t d) {
    if (!d) return nullptr;
    for (auto& r : devices_)
        if (r->driver_handle == d) return r.get();
    return nullptr;
}

device_record* lumo_sane_middleware::device_for_tests(uint64_t handle) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    return find_device(handle);
}

// Goes through find_device and so also takes in a waiting cancel.
uint64_t lumo_sane_middleware::driver_handle_of(uint64_t sane_handle) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    device_record* d = find_device(sane_handle);
    return d ? d->driver_handle : 0;
}

int lumo_sane_middleware::option_count(uint64_t driver_handle) {
    // Without key and buffer the driver is asked for the number of options alone. The count starts
    // at 0, so a call that writes nothing gives no options.
    unsigned int count = 0;
    driver().get_parameter(driver_handle, nullptr, nullptr, &count, nullptr);
    return int(count);
}

// Adds to devices_ without locking, so the caller must hold lock_. The handle is zeroed first and
// stays 0 on each failure.
int lumo_sane_middleware::open(const char* name, uint64_t* handle) {
    if (!handle) return SANE_STATUS_INVAL;
    *handle = 0;
    if (!name) return SANE_STATUS_INVAL;
    QS_LOG(DebugLog, "Start to lumo_scanner_open in lumo_sane_middleware::open.");
    uint64_t d = 0;
    int ret = driver().open(&d, name);
    QS_LOG(DebugLog, "Finish lumo_scanner_open in lumo_sane_middleware::open.");
    // Only the access refusal is translated; other driver codes go to the caller unchanged.
    if (ret != drv_ok) return ret == drv_access_denied ? SANE_STATUS_ACCESS_DENIED : ret;
    if (!d) return drv_device_not_found;
    auto rec = std::make_unique<device_record>();
    rec->driver_handle = d;
    rec->name = name;
    // Decided once, at the open: a callback registered later does not take the emulated options
    // away from this device. Their numbers follow the driver's, so with a count of 40 the first
    // one is 40.
    if (!has_event_callback()) {
        QS_LOG(DebugLog, "Start to lumo_scanner_get_parameter in lumo_sane_middleware::open.");
        int count = option_count(d);
        QS_LOG(DebugLog, "Finish lumo_scanner_get_parameter in lumo_sane_middleware::open.");
        rec->emulated.reset(new emulated_options(count));
    }
    devices_.push_back(std::move(rec));
    *handle = encode_handle(d);
    return SANE_STATUS_GOOD;
}

int lumo_sane_middleware::open_device(const char* name, uint64_t* handle) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    QS_LOG(DebugLog, "Start to open in lumo_sane_middleware::open_device.");
    int ret = open(name, handle);
    QS_LOG(DebugLog, "Finish open in lumo_sane_middleware::open_device.");
    if (ret == SANE_STATUS_GOOD) {
        QS_LOG(DebugLog, "Start to reload_options in lumo_sane_middleware::open_device.");
        // reload_options takes lock_ again on this thread, which works because the mutex is
        // recursive.
        reload_options(decode_handle(*handle));
        QS_LOG(DebugLog, "Finish reload_options in lumo_sane_middleware::open_device.");
    }
    return ret;
}

int lumo_sane_middleware::close_device(uint64_t handle) {
    std::unique_ptr<device_record> rec;
    {
        // Only the removal from the list needs the lock. Afterwards no other call can find the
        // record, and this function owns it alone while it discards images and closes without the
        // lock.
        std::lock_guard<std::recursive_mutex> g(lock_);
        device_record* d = find_device(handle);
        // An unknown handle, such as one already closed, is answered as good.
        if (!d) return SANE_STATUS_GOOD;
        for (auto it = devices_.begin(); it != devices_.end(); ++it) {
            if (it->get() == d) {
                rec = std::move(*it);
                devices_.erase(it);
                break;
            }
        }
    }
    uint64_t h = rec->driver_handle;
    // What a cancel left unread goes with the device: what is ready is counted like a start's
    // discard. The stop the cancel asked for is not waited for here: the driver's close waits
    // for the scan while the device answers, and not for a device that never takes the stop.
    if (rec->cancelled) count_discarded(*rec, discard_images(h), "at the close");
    rec.reset();
    return driver_to_sane_status(driver().close(h, 1));
}

// ---------------------------------------------------------------------------------------------
// Option texts and descriptors.

bool lumo_sane_middleware::fetch_option(uint64_t driver_handle, int64_t key, std::string& name,
                                        std::string& json, unsigned int* number, char** buffer,
                                        unsigned int* size) {
    // A caller that reads many options passes the same buffer and size each time, so that one
    // allocation serves them all. The size given must be the buffer's true capacity, as it limits
    // what the driver may write.
    unsigned int cap = size && *size ? *size : 1024;
    char* buf = buffer && *buffer ? *buffer : nullptr;
    if (!buf) {
        // Rounded up to a multiple of 4 with at least 4 bytes to spare, which leaves room for the
        // terminator: a capacity of 1024 allocates 1028.
        buf = static_cast<char*>(std::calloc((size_t(cap) + 4 + 3) / 4 * 4, 1));
        if (!buf) return false;
    }
    unsigned int len = cap;
    const char* k = option_key_arg(uint64_t(key));
    int ret = driver().get_parameter(driver_handle, k, buf, &len, number);
    // The driver has put the size it needs into len. The old buffer is freed even when it came
    // from the caller, who gets the new one through the pointer, so the buffer must come from the
    // C heap.
    if (ret == drv_insufficient_memory) {
        std::free(buf);
        unsigned int needed = len;
        buf = static_cast<char*>(std::calloc((size_t(needed) + 4 + 3) / 4 * 4, 1));
        if (!buf) {
            // The caller's old buffer is already freed; null keeps it from being freed or used
            // again.
            if (buffer) *buffer = nullptr;
            if (size) *size = 0;
            return false;
        }
        // The allocation holds at least needed + 4 bytes, so a terminator at index needed + 2
        // still lies inside.
        cap = needed + 2;
        len = needed;
        ret = driver().get_parameter(driver_handle, k, buf, &len, number);
    }
    bool ok = ret == drv_ok;
    if (ok) {
        if (len > cap) len = cap;
        buf[len] = 0;
        const char* p = buf;
        while (*p == ' ' || *p == '\t') ++p;
        name.clear();
        // The text has the form "page": {...}: the quoted part becomes the name and what follows
        // the colon becomes the JSON. Without a leading quote the name stays empty and the whole
        // text is taken as JSON.
        if (*p == '"') {
            const char* end = std::strchr(p + 1, '"');
            if (end) {
                name.assign(p + 1, end);
                p = end + 1;
            }
        }
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == ':') ++p;
        while (*p == ' ' || *p == '\t') ++p;
        json = p;
    }
    // The buffer goes back to the caller even when the driver failed, and the caller frees it; it
    // is freed here only when no pointer was given.
    if (buffer) {
        *buffer = buf;
        if (size) *size = cap;
    } else {
        std::free(buf);
    }
    return ok && !json.empty();
}

bool lumo_sane_middleware::update_current_value(device_record& dev, const std::string& name,
                                                const gb::json_doc& json) {
    // True is returned only when a value already known has changed; a value stored for the first
    // time gives false.
    std::string type, value;
    json.get_string("type", type);
    json.get_value_text("cur", value, type == "int");
    if (type == "string") value = resolve_string_id(value);
    current_value* cv = dev.find_value(name);
    if (cv) {
        bool changed = cv->value != value;
        cv->value = value;
        cv->type = type;
        return changed;
    }
    dev.values.push_back({name, type, value});
    return false;
}

const SANE_Option_Descriptor* lumo_sane_middleware::describe(device_record& dev, int64_t key,
                                                             char** buffer, unsigned int* size) {
    // A descriptor is built once and then served from the record until a reload, so repeated
    // requests return the same address.
    option_record* found = dev.find_option(uint64_t(key));
    if (found) return found->descriptor;

    std::string name, text;
    unsigned int number = 0;
    bool fetched = fetch_option(dev.driver_handle, key, name, text, &number, buffer, size);
    int n = int(number);
    // The driver does not know this key, so the emulated options are tried, by name or by number.
    // Numbers from 0x8800 upwards are not looked up among them.
    if (!fetched) {
        if (!dev.emulated) return nullptr;
        if (key_is_name(uint64_t(key)))
            return dev.emulated->find_descriptor(dev.emulated->number_of(key_name(uint64_t(key))));
        return key < 0x8800 ? dev.emulated->find_descriptor(int(key)) : nullptr;
    }
    if (name.empty() && key_is_name(uint64_t(key))) name = key_name(uint64_t(key));
    gb::json_doc json(text.c_str());
    SANE_Option_Descriptor* d =
        json.is_valid() ? build_option_descriptor(&dev, name, json) : nullptr;
    if (!d) {
        // Without a number from the driver, the requested key itself serves for the emulated
        // lookup.
        if (!key_is_name(uint64_t(key)) && key < 0x8800 && !n) n = int(key);
        return dev.emulated ? dev.emulated->find_descriptor(n) : nullptr;
    }
    option_record rec;
    rec.sane_number = n;
    rec.name = name;
    rec.descriptor = d;
    int auth = 0;
    // Buttons, groups and options that can be read but not set have no rights to give. The mask
    // covers the select and detect bits: a value of 4 is read-only, while 5 can also be set by
    // software. For the rest an "auth" above 10 clears the rights, so 11 does and 10 does not.
    if (d->type == SANE_TYPE_BUTTON || d->type == SANE_TYPE_GROUP ||
        (d->cap & 7) == SANE_CAP_SOFT_DETECT)
        rec.rights = 0;
    else if (json.get_int("auth", auth) && auth > 10)
        rec.rights = 0;
    // An explicit "fix-id" is recorded for this option number; otherwise the id is sought by the
    // option's name.
    int fixed = 0;
    if (json.get_int("fix-id", fixed)) {
        rec.fixed_id = fixed;
        dev.fixed_ids[fixed] = n;
    } else {
        option_fixed_id_by_name(name, n, &dev.fixed_ids, &rec.fixed_id);
    }
    // The record is copied into a vector that may move as it grows, so pointers to records must
    // not be kept across this call. The descriptor is a separate object and stays where it is.
    dev.options.push_back(rec);
    if (dev.emulated) dev.emulated->add_derived(n, d);
    update_current_value(dev, name, json);
    return d;
}

const SANE_Option_Descriptor* lumo_sane_middleware::get_option_descriptor(uint64_t handle,
                                                                          int64_t key,
                                                                          char** buffer,
                                                                          unsigned int* size) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    device_record* dev = find_device(handle);
    if (!dev || key < 0) return nullptr;
    // Number 0 is the SANE option that holds the option count. Its descriptor is the same for all
    // devices, so it is built on first use, kept in the middleware and freed in the destructor.
    if (key == 0) {
        if (!count_descriptor_) {
            SANE_Option_Descriptor* d = new_descriptor();
            d->name = copy_text("option-count");
            d->title = copy_text("");
            d->desc = copy_text("Number of options");
            d->type = SANE_TYPE_INT;
            d->unit = SANE_UNIT_NONE;
            d->size = 4;
            d->cap = SANE_CAP_SOFT_DETECT;
            d->constraint_type = SANE_CONSTRAINT_NONE;
            count_descriptor_ = d;
        }
        return count_descriptor_;
    }
    return describe(*dev, key, buffer, size);
}

void lumo_sane_middleware::reload_device(device_record& dev) {
    std::vector<option_record> aside;
    // Emptying the list makes describe ask the driver again instead of answering from the old
    // records, which wait in aside to be matched by name. The caller must hold lock_.
    aside.swap(dev.options);
    dev.values.clear();
    dev.dependencies.clear();
    dev.masters.clear();
    dev.fixed_ids.clear();
    QS_LOG(DebugLog,
           "Start to lumo_scanner_get_parameter in lumo_sane_middleware::reload_options.");
    int count = option_count(dev.driver_handle);
    QS_LOG(DebugLog, "Finish lumo_scanner_get_parameter in lumo_sane_middleware::reload_options.");
    // Emulated options keep their entries (and descriptor objects) across the reload.
    if (dev.emulated) dev.emulated->set_first_number(count);
    char* buffer = nullptr;
    unsigned int size = 0;
    // Number 0 is the count itself, so a count of 40 reads options 1 to 39.
    for (int n = 1; n < count; ++n) {
        size_t before = dev.options.size();
        describe(dev, n, &buffer, &size);
        // No record was added, either because the driver gave no usable text or because an
        // emulated option answered.
        if (dev.options.size() == before) continue;
        // Valid only until the next describe, which may move the vector.
        option_record& fresh = dev.options.back();
        for (auto it = aside.begin(); it != aside.end(); ++it) {
            if (it->name != fresh.name) continue;
            // Clients hold the old descriptor object and the texts and lists it pointed to: it
            // keeps its address with new contents, and what it pointed to stays readable.
            SANE_Option_Descriptor* keep = it->descriptor;
            refresh_descriptor(keep, fresh.descriptor, dev.retired);
            fresh.descriptor = keep;
            aside.erase(it);
            break;
        }
    }
    QS_LOG(DebugLog, "Finish get_option_descriptor in lumo_sane_middleware::reload_options.");
    // Runs after all options are read, since a condition may name a master with a higher number
    // whose value was not known earlier.
    evaluate_all(dev);
    QS_LOG(DebugLog, "Finish do depend logic operation in lumo_sane_middleware::reload_options.");
    // What is left has no counterpart in the new list. These descriptors are handed to
    // dev.retired, because a client may still hold their addresses.
    for (option_record& r : aside) retire_descriptor(r.descriptor, dev.retired);
    std::free(buffer);
}

void lumo_sane_middleware::reload_options(uint64_t driver_handle) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    for (auto& d : devices_)
        if (!driver_handle || d->driver_handle == driver_handle) reload_device(*d);
}

// ---------------------------------------------------------------------------------------------
// Dependencies.

namespace {

// Gives the dependency evaluation its view of one device. It keeps a reference only, so it must
// not outlive the record, and its callers hold lock_.
class device_context : public dependency_context {
public:
    explicit device_context(device_record& dev) : dev_(dev) {}
    const std::string* current_value(const std::string& name) override {
        qarn::sane::current_value* v = dev_.find_value(name);
        // Points into the record's value list, so it is good only until that list changes.
        return v ? &v->value : nullptr;
    }
    bool is_inactive(const std::string& name) override {
        option_record* r = dev_.find_by_name(name);
        // An option without a record or descriptor counts as not inactive.
        return r && r->descriptor && (r->descriptor->cap & SANE_CAP_INACTIVE);
    }
    bool default_leaf_value(const std::string& option) override {
        int value = 0;
        int ret =
            driver().control_option(dev_.driver_handle, option.c_str(), 105, &value, nullptr, 0);
        // When the driver cannot answer, the condition is taken as met.
        return ret == drv_ok ? value != 0 : true;
    }
    std::string to_default_language(const std::string& text) override { return to_default(text); }
    void warn_missing_value(const std::string& name) override {
        QS_LOG(WarnLog,
               "option %s's current value is not found, other options depend it maybe in wrong "
               "status.",
               name.c_str());
    }

private:
    device_record& dev_;
};

void apply_state(SANE_Option_Descriptor* d, bool active) {
    if (!d) return;
    if (active)
        d->cap &= ~SANE_CAP_INACTIVE;
    else
        d->cap |= SANE_CAP_INACTIVE;
}

}  // namespace

void lumo_sane_middleware::evaluate_all(device_record& dev) {
    device_context ctx(dev);
    for (dependency_record& r : dev.dependencies) {
        // An option without conditions keeps the state its descriptor already has.
        if (r.conditions.empty()) continue;
        r.active = evaluate_dependency(r, ctx);
        option_record* o = dev.find_by_name(r.option);
        if (o) apply_state(o->descriptor, r.active);
    }
}

bool lumo_sane_middleware::set_option_active(uint64_t driver_handle, int64_t key, bool active,
                                             int* size) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    // The argument is a driver handle, so it is looked up without decoding and no waiting cancel
    // is taken in.
    device_record* dev = find_by_driver(driver_handle);
    if (!dev) return false;
    option_record* o = dev->find_option(uint64_t(key));
    if (!o || !o->descriptor) return false;
    if (size) *size = o->descriptor->size;
    // Only the descriptor's bit changes. The dependency record keeps its last evaluated state, and
    // on_value_changed goes on comparing with that.
    apply_state(o->descriptor, active);
    return true;
}

void lumo_sane_middleware::send_state_record(device_record& dev, const dependency_record& r) {
    struct master_value {
        std::string name;
        std::vector<char> bytes;
    };
    std::vector<master_value> masters;
    // Each master is listed once even when several conditions name it, and one without a known
    // value is left out, so the count sent can be smaller than the number of conditions.
    for (const condition& c : r.conditions) {
        bool seen = false;
        for (const master_value& m : masters) seen = seen || m.name == c.master;
        if (seen) continue;
        current_value* v = dev.find_value(c.master);
        if (!v) continue;
        master_value m{c.master, {}};
        if (v->type == "bool") {
            m.bytes.push_back(v->value == "true" ? 1 : 0);
        } else if (v->type == "int") {
            // The stored text is turned back into the binary form of its type: 1 byte for a bool,
            // 4 for an int, 8 for a float, and terminated text for the rest.
            int32_t i = int32_t(std::atol(v->value.c_str()));
            m.bytes.assign(reinterpret_cast<char*>(&i), reinterpret_cast<char*>(&i) + 4);
        } else if (v->type == "float") {
            double x = std::atof(v->value.c_str());
            m.bytes.assign(reinterpret_cast<char*>(&x), reinterpret_cast<char*>(&x) + 8);
        } else {
            m.bytes.assign(v->value.begin(), v->value.end());
            m.bytes.push_back(0);
        }
        masters.push_back(std::move(m));
    }
    // The head is 72 bytes: the name in 64, the state at 64 and the count at 68. Each master adds
    // 72 more, a name in 64 and a pointer to its value, so two masters make 216 bytes.
    std::vector<unsigned char> record(72 + 72 * masters.size(), 0);
    // At most 63 characters are copied into the zeroed field, so a longer name is cut but still
    // terminated.
    std::strncpy(reinterpret_cast<char*>(record.data()), r.option.c_str(), 63);
    uint32_t state = r.active ? 1 : 0;
    int32_t count = int32_t(masters.size());
    std::memcpy(&record[64], &state, 4);
    std::memcpy(&record[68], &count, 4);
    for (size_t k = 0; k < masters.size(); ++k) {
        std::strncpy(reinterpret_cast<char*>(&record[72 + 72 * k]), masters[k].name.c_str(), 63);
        const void* p = masters[k].bytes.data();
        // The pointer leads into masters, which must stay unchanged until the control call
        // returns.
        std::memcpy(&record[136 + 72 * k], &p, 8);
    }
    driver().control(dev.driver_handle, io_dependency_state, record.data(), nullptr);
}

int lumo_sane_middleware::on_value_changed(device_record& dev, const std::string& name,
                                           const std::string& value) {
    current_value* cv = dev.find_value(name);
    if (cv)
        cv->value = value;
    else
        dev.values.push_back({name, "", value});
    // No option depends on this one, so storing the value is enough.
    if (!dev.is_master(name)) return 0;
    device_context ctx(dev);
    // Changes spread breadth first: an option whose state flips joins the queue, and its own
    // dependents are examined in turn. The second list keeps each name from being queued twice, so
    // dependencies that form a circle still come to an end.
    std::deque<std::string> queue{name};
    std::vector<std::string> queued{name};
    for (size_t i = 0; i < queue.size(); ++i) {
        const std::string master = queue[i];
        for (dependency_record& r : dev.dependencies) {
            if (r.option == master) continue;
            bool depends = false;
            for (const condition& c : r.conditions) depends = depends || c.master == master;
            if (!depends) continue;
            bool state = evaluate_dependency(r, ctx);
            // An unchanged state is neither sent to the driver nor followed further.
            if (state == r.active) continue;
            r.active = state;
            option_record* o = dev.find_by_name(r.option);
            // The driver is told only about options that have a descriptor, though the change
            // spreads to dependents either way.
            if (o && o->descriptor) {
                apply_state(o->descriptor, state);
                send_state_record(dev, r);
            }
            bool already = false;
            for (const std::string& q : queued) already = already || q == r.option;
            if (!already) {
                queue.push_back(r.option);
                queued.push_back(r.option);
            }
        }
    }
    // The queue starts with the changed option itself, so a size above 1 means that at least one
    // other option flipped and the client must read the descriptors again.
    return queue.size() > 1 ? SANE_INFO_RELOAD_OPTIONS : 0;
}

}  // namespace qarn::sane
