// libFuzzer target: a scanner of any family whose every answer comes from the input (see
// device_replies.h for its layout): the open, the device information read back, a scan read to
// its end and the close, on the driver's manual clock so that no time-out is waited for.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "api/util/clock.h"
#include "api/util/config_files.h"
#include "device_replies.h"
#include "test_support/program_folders.h"

namespace {

std::string g_root;
std::string g_log_folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Private folders for everything the driver keeps (device locks, logs, settings), whatever
    // the caller's environment holds.
    g_root = qarn::test::make_program_folders("fuzz-device-replies");
    std::atexit([] { qarn::test::remove_tree(g_root); });
    setenv("XDG_RUNTIME_DIR", g_root.c_str(), 1);
    setenv("QARN_REGISTRY", (g_root + "/registry.ini").c_str(), 1);
    setenv("TMPDIR", g_root.c_str(), 1);
    qarn::set_clock(std::make_shared<qarn::manual_clock>());
    g_log_folder = qarn::local_data_folder() + "/log";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qarn::fuzz::reply_script script = qarn::fuzz::parse_reply_script(data, size);
    const qarn::devices::supported_device& row = *script.row;
    auto* device = new qarn::fuzz::scripted_device(std::move(script));
    qarn::fuzz::drive_scanner(row, device);
    qarn::usb::libusb_unref_device(device);
    // Device logs the runs saved would fill the disk over a long run.
    qarn::test::remove_tree(g_log_folder);
    return 0;
}
