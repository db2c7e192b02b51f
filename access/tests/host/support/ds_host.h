// A TWAIN data source's view of the access layer: libQarnSaneXY.so loaded by its full path, its
// four exports bound by name, and the simulator and folders a test needs around it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "QarnSaneInvoker.h"
#include "support/client_support.h"

namespace qarn::sane::test {

// The four exports of the layer, bound once per process (the library stays loaded).
struct ds_library {
    ds_exports::initialize initialize = nullptr;
    ds_exports::is_scanner_online is_scanner_online = nullptr;
    ds_exports::open_scanner open_scanner = nullptr;
    ds_exports::uninitialize uninitialize = nullptr;
    std::string error;  // why loading failed
};
const ds_library& layer();
// Where layer() loads libQarnSaneXY.so from (build/lib unless set before the first layer()).
void use_layer_folder(const std::string& folder);

// The simulator's t72 as the layer asks for it: vendor id << 16 | product id.
std::uint32_t t72_device_id();

// One test's world: the simulator with the given devices, LOCALAPPDATA in a folder of its own,
// and the layer initialised over them (uninitialised at the end). A debug_cfg text is the
// layer's debug.cfg as it starts (its language, for one).
class ds_host {
public:
    explicit ds_host(const std::vector<std::string>& models, const std::string& debug_cfg = "");
    ~ds_host();
    ds_host(const ds_host&) = delete;
    ds_host& operator=(const ds_host&) = delete;
    bool ready() const { return ready_; }
    simulator& sim() { return sim_; }
    // The layer's config folder of this test (debug.cfg goes there).
    std::string config_folder() const { return local_.path() + "/TervanaScan/config/"; }
    // open_scanner, retried while the device is still being enumerated or released (0xDE00 or
    // 275, for up to a few seconds when `expect_device`).
    std::int32_t open(ISaneInvoker** invoker, bool expect_device = true);

private:
    temp_folder local_;
    simulator sim_;
    bool ready_ = false;
};

// The data source's event callback: every code in order.
struct event_record {
    std::mutex lock;
    std::vector<std::int32_t> codes;
    static void callback(std::int32_t code, void* self);
    std::vector<std::int32_t> snapshot();
    bool wait_for(std::int32_t code, int ms);
};

}  // namespace qarn::sane::test
