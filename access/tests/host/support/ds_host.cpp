/*
 * Loads the access layer once per process and gives each test its own environment to run it in. A
 * host prepares the folders, the environment variables and the simulated devices before it
 * initialises the layer, and readiness records whether that whole chain succeeded. Scan events
 * arrive through a callback into a locked list, which the tests poll.
 */
#include "support/ds_host.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "usbsim/t72_device.h"

namespace qarn::sane::test {

namespace {

template <typename F>
void bind(void* module, const char* name, F& entry, std::string& error) {
    // A missing name adds to the error text instead of stopping, so one load reports every absent
    // export.
    entry = reinterpret_cast<F>(dlsym(module, name));
    if (!entry) error += std::string("no export ") + name + "; ";
}

std::string& layer_folder() {
    static std::string folder;
    return folder;
}

ds_library load_layer() {
    ds_library lib;
    const std::string folder = layer_folder().empty() ? binary_dir() + "/lib" : layer_folder();
    const std::string path = folder + "/libQarnSaneXY.so";
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        lib.error = path + ": " + (why ? why : "not loaded");
        return lib;
    }
    bind(module, "initialize", lib.initialize, lib.error);
    bind(module, "is_scanner_online", lib.is_scanner_online, lib.error);
    bind(module, "open_scanner", lib.open_scanner, lib.error);
    bind(module, "uninitialize", lib.uninitialize, lib.error);
    return lib;
}

}  // namespace

std::uint32_t t72_device_id() {
    const qarn::usbsim::t72_options o;
    // The cast widens the vendor id before the shift: vendor 0x1234 and product 0x5678 give
    // 0x12345678.
    return std::uint32_t(o.vendor_id) << 16 | o.product_id;
}

void use_layer_folder(const std::string& folder) { layer_folder() = folder; }

const ds_library& layer() {
    // The first call fixes the result, failure included; a folder set afterwards changes nothing.
    static const ds_library lib = load_layer();
    return lib;
}

ds_host::ds_host(const std::vector<std::string>& models, const std::string& debug_cfg) {
    if (!layer().error.empty() || local_.path().empty()) return;
    setenv("LOCALAPPDATA", local_.path().c_str(), 1);
    // mkdir makes one level at a time, so the parent comes first.
    mkdir((local_.path() + "/TervanaScan").c_str(), 0700);
    mkdir(config_folder().c_str(), 0700);
    if (!debug_cfg.empty()) std::ofstream(config_folder() + "debug.cfg") << debug_cfg;
    if (!sim_.start_devices(models)) return;
    setenv("QARN_USBSIM_DIR", sim_.dir().c_str(), 1);
    ready_ = layer().initialize(nullptr) == 0;
}

ds_host::~ds_host() {
    // Runs before the members are destroyed, so the simulator and the folder still exist while the
    // layer shuts down.
    if (ready_) layer().uninitialize(nullptr);
}

std::int32_t ds_host::open(ISaneInvoker** invoker, bool expect_device) {
    std::int32_t status = 0;
    // Fifty tries with 100 ms pauses add about five seconds; any other status, success included,
    // ends the loop at once.
    for (int i = 0; i < (expect_device ? 50 : 1); ++i) {
        status = layer().open_scanner(t72_device_id(), invoker, false);
        // 275: the previous test's device is still being released on the driver's own thread
        // (seen on a loaded machine); it goes within moments.
        if (status != 0xDE00 && status != 275) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return status;
}

void event_record::callback(std::int32_t code, void* self) {
    auto* r = static_cast<event_record*>(self);
    std::lock_guard<std::mutex> g(r->lock);
    r->codes.push_back(code);
}

std::vector<std::int32_t> event_record::snapshot() {
    std::lock_guard<std::mutex> g(lock);
    return codes;
}

bool event_record::wait_for(std::int32_t code, int ms) {
    // Only the sleeps are counted, and a limit of 0 still checks once.
    for (int waited = 0; waited <= ms; waited += 10) {
        for (std::int32_t c : snapshot())
            if (c == code) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace qarn::sane::test
