/*
 * Runs scans for the manager's tests over an echo device, so that each scripted page really
 * crosses the USB layer before it becomes a packet. A test fills pages(), start_scan() clears the
 * stop flag and triggers the USB event, and usb_read_loop() then writes each page, reads it back
 * and passes it to on_usb_packet(). Folders for the program are prepared before main, and the
 * simulator serves its devices from one of them. What the driver reports lands in a single
 * recorder shared by the whole process, which tests query from their own thread.
 */
#include "test_family.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <usbsim/echo_device.h>
#include <usbsim/server.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "api/usb/usb_io.h"
#include "api/util/tiny_buffer.h"
#include "scanner/passthrough_pipeline.h"

// ---------------------------------------------------------------------------------------------
// Folders

namespace {

std::string make_root() {
    const char* tmp = getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp() replaces the six X characters in
    // place, hence the writable, null-terminated copy below.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/manager-test-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const char* made = mkdtemp(name.data());
    const std::string root = made ? made : "/tmp";
    setenv("LOCALAPPDATA", root.c_str(), 1);
    // The data and config folders are only named here, not created; the runtime folder is created
    // below.
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("HOME", root.c_str(), 1);
    const std::string runtime = root + "/run";
    ::mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    return root;
}

const std::string& root_folder() {
    static const std::string root = make_root();
    return root;
}

// Forces make_root() to run during static initialisation, so code started from main already sees
// the redirected environment.
const bool folders_ready = !root_folder().empty();

}  // namespace

const std::string& test_root() {
    (void)folders_ready;
    return root_folder();
}

// Returns an empty string when the folder cannot be made.
std::string make_private_dir(const std::string& stem) {
    std::string pattern = test_root() + "/" + stem + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const char* made = mkdtemp(name.data());
    return made ? made : std::string();
}

// Deletes depth first, since rmdir() only removes empty folders. lstat() does not follow symbolic
// links, so a link to a folder is unlinked and its target left alone. Failures are ignored, and a
// missing path does nothing.
void remove_tree(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (d) {
        while (dirent* e = readdir(d)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            const std::string child = path + "/" + e->d_name;
            struct stat st;
            if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                remove_tree(child);
            else
                ::unlink(child.c_str());
        }
        closedir(d);
    }
    ::rmdir(path.c_str());
}

// The maximum of 255 in the header means one byte per pixel. A 4 by 2 image has an 11-byte header
// and 8 pixels, 19 bytes in all; resize() gives `value` only to the bytes it adds after the
// header.
std::vector<uint8_t> grey_pgm(int width, int height, uint8_t value) {
    const std::string head =
        "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<uint8_t> bytes(head.begin(), head.end());
    bytes.resize(head.size() + size_t(width) * size_t(height), value);
    return bytes;
}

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
// The family

test_family::test_family(const char* name, uint32_t code, usb_io* io)
    : lumo_scanner(0, name, io, code) {
    set_pipeline_calls(passthrough_pipeline::calls());
    image_prc_param_ = settings_word::set(0, settings_word::mode, settings_word::color_mode_gray);
}

// Called here because the base destructor runs only after mutex_, stop_requested_ and the
// usb_read_loop() override are gone, and the USB thread uses all three.
test_family::~test_family() { shutdown_threads(); }

std::vector<std::vector<uint8_t>>& test_family::pages() {
    static std::vector<std::vector<uint8_t>> p;
    return p;
}

std::vector<test_family*>& test_family::made() {
    static std::vector<test_family*> m;
    return m;
}

lumo_scanner* test_family::make(qarn::devices::family, const char* name, uint32_t code,
                                usb_io* io) {
    auto* f = new test_family(name, code, io);
    made().push_back(f);
    return f;
}

uint32_t test_family::start_scan() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared before the trigger; otherwise a stop left from the previous scan would cancel
        // this one at its first page.
        stop_requested_ = false;
    }
    usb_event_.trigger();
    return 0;
}

// Only raises the flag and does not wait. The read loop looks at it between pages, so a page
// already under way is still delivered.
uint32_t test_family::stop_scan() {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_requested_ = true;
    cv_.notify_all();
    return 0;
}

uint32_t test_family::get_device_log(std::string& path) {
    if (device_log_path.empty()) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    // A path supplied by the caller is kept; only an empty one is filled in.
    if (path.empty()) path = device_log_path;
    return 0;
}

// Each page goes out to the echo device and comes back; what comes back is the packet.
uint32_t test_family::usb_read_loop() {
    // Works on its own copy, so the running scan keeps the list of pages it started with.
    const std::vector<std::vector<uint8_t>> script = pages();
    for (const auto& page : script) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_requested_) return SCANNER_ERR_USER_CANCELED;
        }
        std::vector<uint8_t> back(page.size());
        {
            // Held across the write and all reads of a page, so no other holder of this lock can
            // slip a transfer in between and mix up the echo. It is released before the packet is
            // passed on.
            std::lock_guard<std::mutex> lock(io_lock_);
            if (!io_) return SCANNER_ERR_DEVICE_NOT_FOUND;
            std::vector<uint8_t> out = page;
            int length = int(out.size());
            int r = io_->write_bulk(out.data(), &length);
            if (r != 0) return uint32_t(r);
            size_t got = 0;
            // The echo may arrive in pieces: for a 1000-byte page, a first read of 512 leaves the
            // next one asking for 488. A read that succeeds with no bytes ends the scan with an
            // I/O error instead of looping forever.
            while (got < back.size()) {
                int n = int(back.size() - got);
                r = io_->read_bulk(back.data() + got, &n);
                if (r != 0) return uint32_t(r);
                if (n <= 0) return SCANNER_ERR_IO;
                got += size_t(n);
            }
        }
        std::shared_ptr<tiny_buffer> buffer;
        const uint32_t ret = create_buffer(buffer, uint32_t(back.size()), true, false, false);
        if (ret != 0) return ret;
        uint64_t length = back.size();
        uint8_t* to = buffer->data(0, &length);
        // The page is copied in one go, so a buffer that offers less than the full length is
        // refused.
        if (!to || length != back.size()) return SCANNER_ERR_INSUFFICIENT_MEMORY;
        std::memcpy(to, back.data(), back.size());
        on_usb_packet(buffer);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The simulator

simulator::simulator() : dir_(make_private_dir("usbsim")) {
    setenv("QARN_USBSIM_DIR", dir_.c_str(), 1);
    server_ = std::make_unique<usbsim::server>(dir_);
}

simulator::~simulator() {
    // Stops serving before the folder is removed underneath.
    server_.reset();
    unsetenv("QARN_USBSIM_DIR");
    remove_tree(dir_);
}

void simulator::plug(const std::string& name, uint16_t pid, const std::string& serial) {
    usbsim::echo_options o;
    o.vendor_id = qarn::devices::vendor_id;
    o.product_id = pid;
    o.serial = serial;
    server_->plug(std::make_shared<usbsim::echo_device>(name, o));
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
        // Keeps the pixels themselves, since the copied record holds only a pointer to them.
        if (e.image.data) e.pixels.assign(e.image.data, e.image.data + e.image.bytes);
    } else if (data && (code == 6 || code == 7 || code == 8 || code == 12)) {
        e.name = static_cast<const char*>(data);
    }
    std::lock_guard<std::mutex> lock(r.mutex_);
    // The event is stored before the answer is returned, so a test sees a query even when the
    // answer is 0.
    r.events_.push_back(e);
    r.cv_.notify_all();
    if (code == LUMO_EVENT_ASYNC_QUERY) return r.async_answer_;
    if (code == LUMO_EVENT_IMAGE) return r.image_answer_;
    if (code == LUMO_EVENT_SERVICE_QUERY) return r.service_answer_;
    return 0;
}

bool event_recorder::wait_for(unsigned code, size_t count, int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is checked before sleeping, so events recorded earlier count too, and again
    // after each wakeup. The result is false on timeout.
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

// OpenCV's image decoders initialise the GDAL library on first use, whose own two global
// mutexes are taken in both orders there; that is GDAL's affair, not the driver's.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
    // ThreadSanitizer looks this function up by name, which is why it has C linkage and default
    // visibility. The entry mutes lock-order reports that involve libgdal.so; those from other
    // code still appear.
    return "deadlock:libgdal.so\n";
}
