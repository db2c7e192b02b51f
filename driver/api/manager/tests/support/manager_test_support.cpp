/*
 * Gives the manager's tests private folders, a fake scanner factory, a simulated USB bus and a log
 * of driver events. The folder tree is built during static initialisation, so its environment
 * variables are set before main runs. Pages in next_pages() are handed to a scanner while the
 * factory builds it, so they must be queued first. Driver events reach one process-wide recorder,
 * whose mutex guards the events and the configured answers alike, and tests block on it through
 * wait_for().
 */
#include "support/manager_test_support.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <usbsim/echo_device.h>
#include <usbsim/server.h>

#include <chrono>

namespace qarn::test {

// ---------------------------------------------------------------------------------------------
// Folders

namespace {

std::string make_root() {
    const std::string root = make_program_folders("manager-test");
    const std::string runtime = root + "/run";
    ::mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    return root;
}

const std::string& root_folder() {
    static const std::string root = make_root();
    return root;
}

// Initialising this constant is what runs make_root() before main. An initialiser in another
// source file that calls test_root() even earlier still gets the finished path, because the
// function-local static is built on first use.
const bool folders_ready = !root_folder().empty();

}  // namespace

const std::string& test_root() {
    (void)folders_ready;
    return root_folder();
}

std::string make_private_dir(const std::string& stem) {
    return make_temp_folder(test_root(), stem);
}

// Linux keeps one directory per thread under /proc/self/task, so a process with its main thread
// and two workers gives 3. Returns -1 when the folder cannot be opened.
int thread_count() {
    int n = 0;
    DIR* d = opendir("/proc/self/task");
    if (!d) return -1;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++n;
    closedir(d);
    return n;
}

// ---------------------------------------------------------------------------------------------
// The scanner factory

std::vector<std::vector<uint8_t>>& next_pages() {
    static std::vector<std::vector<uint8_t>> pages;
    return pages;
}

std::vector<fake_family*>& made_scanners() {
    static std::vector<fake_family*> made;
    return made;
}

lumo_scanner* make_fake_scanner(qarn::devices::family, const char* name, uint32_t code,
                                lumo_scanner::usb_io* io) {
    auto* scanner = new fake_family(over_device, name, code, io);
    // The queue is read once, here; pages added afterwards do not reach this scanner.
    for (const auto& page : next_pages()) scanner->packets.push_back({page});
    made_scanners().push_back(scanner);
    return scanner;
}

// ---------------------------------------------------------------------------------------------
// The simulator

simulator::simulator() : dir_(make_private_dir("usbsim")) {
    setenv("QARN_USBSIM_DIR", dir_.c_str(), 1);
    server_ = std::make_unique<qarn::usbsim::server>(dir_);
}

simulator::~simulator() {
    // The server goes before its folder, so nothing is still serving from the tree that
    // remove_tree() deletes.
    server_.reset();
    unsetenv("QARN_USBSIM_DIR");
    remove_tree(dir_);
}

void simulator::plug(const std::string& name, uint16_t pid, const std::string& serial) {
    qarn::usbsim::echo_options o;
    o.vendor_id = qarn::devices::vendor_id;
    o.product_id = pid;
    o.serial = serial;
    server_->plug(std::make_shared<qarn::usbsim::echo_device>(name, o));
}

void simulator::unplug(const std::string& name) { server_->unplug(name); }

// ---------------------------------------------------------------------------------------------
// Events

event_recorder& event_recorder::get() {
    static event_recorder r;
    return r;
}

void event_recorder::reset(int async_answer, int image_answer, int service_answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
    async_answer_ = async_answer;
    image_answer_ = image_answer;
    service_answer_ = service_answer;
}

int event_recorder::callback(scanner_handle handle, unsigned code, void* data, unsigned* length,
                             void*) {
    event_recorder& r = get();
    recorded_event e;
    e.handle = handle;
    e.code = code;
    if (length) e.value = *length;
    if ((code == LUMO_EVENT_DEVICE_ARRIVED || code == LUMO_EVENT_DEVICE_LEFT) && data) {
        const auto* p = static_cast<const scanner_pnp_record*>(data);
        e.name = p->name;
        e.vid = p->vendor_id;
        e.pid = p->product_id;
        e.model = p->model;
        e.reconnected = p->reconnected;
    } else if (code == LUMO_EVENT_IMAGE && data) {
        e.image = *static_cast<const scanner_image_record*>(data);
        // The pixels are copied out so that a test can read them later without relying on
        // image.data, which still points at the caller's memory.
        if (e.image.data) e.pixels.assign(e.image.data, e.image.data + e.image.bytes);
    } else if (data && (code == 6 || code == 7 || code == 8 || code == 12)) {
        e.name = static_cast<const char*>(data);
    }
    // Taken only once the event is complete, so copying a large image does not hold up other
    // threads. The answers below are read under the same lock that reset() holds while changing
    // them.
    std::lock_guard<std::mutex> lock(r.mutex_);
    r.events_.push_back(e);
    r.cv_.notify_all();
    if (code == LUMO_EVENT_ASYNC_QUERY) return r.async_answer_;
    if (code == LUMO_EVENT_IMAGE) return r.image_answer_;
    if (code == LUMO_EVENT_SERVICE_QUERY) return r.service_answer_;
    return 0;
}

bool event_recorder::wait_for(unsigned code, size_t count, int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Counts from the last reset(), not from this call: with count 2 and one matching event
    // already stored, one more ends the wait. Returns false if the time runs out first.
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        size_t n = 0;
        for (auto& e : events_) n += e.code == code;
        return n >= count;
    });
}

std::vector<recorded_event> event_recorder::events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

std::vector<unsigned> event_recorder::codes() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<unsigned> c;
    for (auto& e : events_) c.push_back(e.code);
    return c;
}

}  // namespace qarn::test
