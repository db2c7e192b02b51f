// Records the seeds of fuzz_device_replies: each family's simulated scanner, served from this
// process, goes through the same open, information reads and one-sheet scan as the fuzz target,
// and every reply of its IN pipes is written as one script per model:
//   record_device_replies FOLDER
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/usb/usb_backend.h"
#include "device_replies.h"
#include "test_support/program_folders.h"
#include "usbsim/server.h"
#include "usbsim/t72_device.h"
#include "usbsim/t74_device.h"
#include "usbsim/t81_device.h"
#include "usbsim/t86_device.h"

namespace {

using device_maker = std::function<std::shared_ptr<qarn::usbsim::device>(const std::string&)>;

// One seed to record: the script's file name, the model it stands for and how to build the
// simulated scanner that answers.
struct scenario {
    // Serves three times: as the seed's file name, as the tail of the simulator's folder and as
    // the name given to the simulated device, so it must be unique among the scenarios.
    const char* file;
    // Looked up in the device table to choose the driver family to open and the selector byte the
    // seed starts with, so it has to agree with the device that make builds.
    uint16_t product_id;
    device_maker make;
};

// One sheet, small sides: the seeds stay a few kilobytes.
template <typename Options>
void small_sheet(Options& o) {
    // Works for option types that keep their page size under layout; the t72 options hold width
    // and height directly, so that scenario sets the same three values itself.
    o.sheets = 1;
    o.layout.width = 96;
    o.layout.height = 128;
}

std::vector<scenario> scenarios() {
    return {
        {"t72-scan", qarn::PID_T72_A,
         [](const std::string& name) {
             qarn::usbsim::t72_options o;
             o.sheets = 1;
             o.width = 96;
             o.height = 128;
             return std::make_shared<qarn::usbsim::t72_device>(name, o);
         }},
        {"t74-scan", qarn::PID_T74_A,
         [](const std::string& name) {
             qarn::usbsim::t74_options o;
             small_sheet(o);
             return std::make_shared<qarn::usbsim::t74_device>(name, o);
         }},
        {"t81-scan", qarn::PID_T81_A,
         [](const std::string& name) {
             qarn::usbsim::t81_options o;
             small_sheet(o);
             return std::make_shared<qarn::usbsim::t81_device>(name, o);
         }},
        {"t86-raw-scan", qarn::PID_T86_D,
         [](const std::string& name) {
             qarn::usbsim::t86_options o;
             small_sheet(o);
             return std::make_shared<qarn::usbsim::t86_device>(name, o);
         }},
        {"t86-jpeg-scan", qarn::PID_T86_A,
         [](const std::string& name) {
             qarn::usbsim::t86_options o;
             small_sheet(o);
             o.product_id = qarn::PID_T86_A;
             o.jpeg = true;
             return std::make_shared<qarn::usbsim::t86_device>(name, o);
         }},
    };
}

// Runs one scenario and writes its seed; false when any step fails. The file is opened last, so a
// scenario that fails earlier leaves an existing seed untouched.
bool record(const scenario& s, const std::string& root, const std::string& out_folder) {
    // A folder for each scenario keeps the enumeration below from meeting another scenario's
    // device.
    const std::string dir = root + "/usb-" + s.file;
    qarn::usbsim::server server(dir);
    if (server.plug(s.make(s.file)) != 0) return false;
    auto source = qarn::usb::make_usbsim_source(dir);
    const std::vector<qarn::usb::usb_device_info> found = source->enumerate();
    uint8_t selector = 0;
    const qarn::devices::supported_device* row = qarn::fuzz::device_row(s.product_id, &selector);
    if (found.size() != 1 || !row) return false;
    // The recorder takes over the reference that make_device returns and drops it in its
    // destructor, so only the recorder is released here.
    auto* recorder = new qarn::fuzz::recording_device(source->make_device(found[0]));
    const bool opened = qarn::fuzz::drive_scanner(*row, recorder);
    // The script is copied out before the recorder is released, because the recorded replies live
    // inside it.
    const std::vector<uint8_t> script = recorder->script(selector);
    qarn::usb::libusb_unref_device(recorder);
    if (!opened) return false;
    std::ofstream out(out_folder + "/" + s.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(script.data()), std::streamsize(script.size()));
    return bool(out);
}

}  // namespace

// Exits with 0 when every seed was written, 1 when at least one failed and 2 on wrong usage.
// FOLDER must exist already, since opening an output file does not create it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string root = qarn::test::make_program_folders("record-device-replies");
    // Both variables are set before the first scenario opens a scanner and replace any inherited
    // values, which keeps the driver's state inside the temporary folder.
    setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    setenv("QARN_REGISTRY", (root + "/registry.ini").c_str(), 1);
    int failed = 0;
    // A failure is counted and the remaining scenarios still run.
    for (const scenario& s : scenarios()) {
        const bool ok = record(s, root, argv[1]);
        std::printf("%s: %s\n", s.file, ok ? "recorded" : "FAILED");
        failed += !ok;
    }
    qarn::test::remove_tree(root);
    return failed ? 1 : 0;
}
