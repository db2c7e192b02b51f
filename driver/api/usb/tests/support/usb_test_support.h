// Helpers of the USB layer's tests: a private runtime folder for the whole program, a scripted
// transport device, and a simulator served from the test's own process.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/usb/usb_transport.h"
#include "test_support/program_folders.h"

namespace qarn::usb::test {

using namespace qarn::usb;

// The folder XDG_RUNTIME_DIR points at for this test program (made with mkdtemp).
const std::string& runtime_dir();
// A fresh private folder under the runtime folder.
std::string make_temp_dir(const std::string& stem);
using qarn::test::remove_tree;

// A transport device whose descriptors, strings and transfers a test scripts.
class fake_device : public libusb_device {
public:
    using transfer_fn = std::function<int(uint8_t ep, unsigned char* data, int length,
                                          int* transferred, unsigned timeout)>;
    using control_fn =
        std::function<int(uint8_t type, uint8_t request, uint16_t value, uint16_t index,
                          unsigned char* data, uint16_t length, unsigned timeout)>;

    // In field order: 18 bytes long, type 1, USB 2.0, no device class, 64-byte control packets,
    // vendor 0x1234, product 0x5678, device release 1.00, no string indexes and one configuration.
    libusb_device_descriptor descriptor{18,     1,      0x0200, 0, 0, 0, 64,
                                        0x1234, 0x5678, 0x0100, 0, 0, 0, 1};
    // Empty at first, so get_config_descriptor() fails until a test adds a configuration, although
    // the descriptor above announces one.
    std::vector<libusb_config_descriptor> configs;
    // String index and text; for a repeated index the first entry is used.
    std::vector<std::pair<uint8_t, std::string>> strings;
    // Endpoint address and transfer type, passed to the enum_pipes() visitor in this order. They
    // are not derived from configs, so a test sets both when it needs them to agree.
    std::vector<std::pair<uint8_t, int>> pipes;
    uint8_t address = 3;
    bool is_open = false;
    // The result of the next open(). With an error code here the device stays closed.
    int open_result = LIBUSB_SUCCESS;
    unsigned pipe_timeout = 0;
    // The three transfer hooks may stay empty; each transfer call then returns a fixed error.
    transfer_fn bulk;
    transfer_fn interrupt;
    control_fn control;
    // Interface numbers in call order, repeats included, for a test to compare. Claims and
    // releases are not matched against each other.
    std::vector<int> claimed;
    std::vector<int> released;

    int get_device_descriptor(libusb_device_descriptor* d) override {
        *d = descriptor;
        return LIBUSB_SUCCESS;
    }
    uint8_t get_device_address() override { return address; }
    // Hands out a new copy that the caller must delete, as the libusb adapter does, so a test can
    // change configs afterwards without touching it.
    int get_config_descriptor(uint8_t index, libusb_config_descriptor** c) override {
        if (index >= configs.size()) return LIBUSB_ERROR_INVALID_PARAM;
        *c = new libusb_config_descriptor(configs[index]);
        return LIBUSB_SUCCESS;
    }
    int open() override {
        // Checked before open_result, so a second open is busy whatever result is scripted.
        if (is_open) return LIBUSB_ERROR_BUSY;
        if (open_result == LIBUSB_SUCCESS) is_open = true;
        return open_result;
    }
    void close() override { is_open = false; }
    int bulk_transfer(uint8_t ep, unsigned char* data, int length, int* transferred,
                      unsigned timeout) override {
        // Whether the device is open is not checked; a test that cares does so in its hook.
        return bulk ? bulk(ep, data, length, transferred, timeout) : LIBUSB_ERROR_NOT_SUPPORTED;
    }
    int interrupt_transfer(uint8_t ep, unsigned char* data, int length, int* transferred,
                           unsigned timeout) override {
        return interrupt ? interrupt(ep, data, length, transferred, timeout)
                         : LIBUSB_ERROR_NOT_SUPPORTED;
    }
    int control_transfer(uint8_t type, uint8_t request, uint16_t value, uint16_t index,
                         unsigned char* data, uint16_t length, unsigned timeout) override {
        // A pipe error is how a real device refuses a control request it does not support.
        return control ? control(type, request, value, index, data, length, timeout)
                       : LIBUSB_ERROR_PIPE;
    }
    int get_string(uint8_t index, unsigned char* data, int size) override {
        for (auto& s : strings)
            if (s.first == index) {
                // A string that fits is copied with its terminating zero: "abc" needs a buffer of
                // at least 4 bytes.
                if (s.second.size() >= static_cast<size_t>(size))
                    memcpy(data, s.second.data(), static_cast<size_t>(size));
                else
                    memcpy(data, s.second.c_str(), s.second.size() + 1);
                return LIBUSB_SUCCESS;
            }
        return LIBUSB_ERROR_NOT_FOUND;
    }
    int set_pipe_timeout(unsigned ms) override {
        pipe_timeout = ms;
        return LIBUSB_SUCCESS;
    }
    int enum_pipes(libusb_pipe_visitor visit, void* user) override {
        // Stops at the first pipe for which the visitor returns false; the result is success
        // either way.
        for (auto& p : pipes)
            if (!visit(p.first, p.second, user)) break;
        return LIBUSB_SUCCESS;
    }
    // Reports an empty text and leaves the buffer untouched.
    int get_instance_text(char* buffer, int* size) override {
        *size = 0;
        return LIBUSB_SUCCESS;
    }
    // The same for every fake device, so two of them cannot be told apart by identity.
    usb_device_identity identity() override { return {"SERIAL", "1-1"}; }
    int claim_interface(int number) override {
        claimed.push_back(number);
        return LIBUSB_SUCCESS;
    }
    int release_interface(int number) override {
        released.push_back(number);
        return LIBUSB_SUCCESS;
    }
};

// An interface of one alternate setting with these endpoints (address, attributes).
libusb_interface make_interface(uint8_t cls, const std::vector<std::pair<uint8_t, uint8_t>>& eps,
                                uint16_t max_packet = 512);
// Makes a configuration with value 1 and numbers the given interfaces 0, 1, 2 and so on in their
// order.
libusb_config_descriptor make_config(std::vector<libusb_interface> interfaces);

}  // namespace qarn::usb::test
