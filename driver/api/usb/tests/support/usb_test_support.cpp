/*
 * Sets up one private runtime folder while the program's static objects are initialised, before
 * main, and publishes it in two environment variables. A process that finds USBTEST_RUNTIME_DIR
 * already set uses that folder; otherwise it makes one, and a gtest environment removes it after
 * the last test. The remaining helpers build USB descriptors in memory for scripted devices.
 */
#include "support/usb_test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "test_support/program_folders.h"

namespace qarn::usb::test {
namespace {

std::string make_runtime_dir() {
    const std::string dir = qarn::test::make_temp_folder(qarn::test::temp_parent(), "usbdrv-test");
    if (dir.empty()) abort();
    return dir;
}

// Every process of a test program (the test itself and the holder processes it starts) shares
// one private runtime folder: the first process makes it, its children inherit the variable.
class runtime_environment : public ::testing::Environment {
public:
    void TearDown() override {
        if (owner_) remove_tree(runtime_dir());
    }
    // True only in the process that made the folder, so a child that ends early does not delete it
    // under its parent.
    bool owner_ = false;
};

runtime_environment* g_env = nullptr;

// The first call decides on the folder; later calls return the same string.
const std::string& init_runtime_dir() {
    static std::string dir;
    if (dir.empty()) {
        const char* inherited = getenv("USBTEST_RUNTIME_DIR");
        dir = inherited ? inherited : make_runtime_dir();
        setenv("USBTEST_RUNTIME_DIR", dir.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        if (!inherited && !g_env) {
            // gtest takes ownership of a registered environment, so it is not deleted here.
            g_env = new runtime_environment;
            g_env->owner_ = true;
            ::testing::AddGlobalTestEnvironment(g_env);
        }
    }
    return dir;
}

// Forces the set-up during static initialisation, so the environment is registered before the
// tests run.
const bool g_initialised = (init_runtime_dir(), true);

}  // namespace

const std::string& runtime_dir() { return init_runtime_dir(); }

std::string make_temp_dir(const std::string& stem) {
    return qarn::test::make_temp_folder(runtime_dir(), stem);
}

// The pair {0x81, 2}, for example, makes a bulk endpoint 1 towards the host. The lengths and type
// numbers are those of the USB standard.
libusb_interface make_interface(uint8_t cls, const std::vector<std::pair<uint8_t, uint8_t>>& eps,
                                uint16_t max_packet) {
    libusb_interface intf;
    libusb_interface_descriptor alt;
    alt.bLength = 9;
    alt.bDescriptorType = 4;
    alt.bInterfaceClass = cls;
    alt.bNumEndpoints = static_cast<uint8_t>(eps.size());
    for (auto& e : eps) {
        libusb_endpoint_descriptor ep;
        ep.bLength = 7;
        ep.bDescriptorType = 5;
        ep.bEndpointAddress = e.first;
        ep.bmAttributes = e.second;
        ep.wMaxPacketSize = max_packet;
        alt.endpoint.push_back(ep);
    }
    intf.altsetting.push_back(alt);
    return intf;
}

libusb_config_descriptor make_config(std::vector<libusb_interface> interfaces) {
    libusb_config_descriptor c;
    c.bLength = 9;
    c.bDescriptorType = 2;
    c.bConfigurationValue = 1;
    c.bNumInterfaces = static_cast<uint8_t>(interfaces.size());
    // Numbers the interfaces by position, replacing any earlier number. Each needs at least one
    // alternate setting, as make_interface() gives.
    for (size_t i = 0; i < interfaces.size(); ++i)
        interfaces[i].altsetting[0].bInterfaceNumber = static_cast<uint8_t>(i);
    c.interface = std::move(interfaces);
    return c;
}

}  // namespace qarn::usb::test
