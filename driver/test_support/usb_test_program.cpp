/*
 * Runs the USB manager inside a gtest program and turns its hotplug callbacks into a blocking wait
 * by serial number. A function-local static makes the folder, points XDG_RUNTIME_DIR at it and
 * registers the teardown, so it has to be requested before the tests run. A second singleton
 * collects arrivals under a mutex, and each successful wait takes one out again. Watching has to
 * start before a wait can find anything.
 */
#include "test_support/usb_test_program.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "api/usb/usb_manager.h"
#include "test_support/program_folders.h"
#include "test_support/test_clock.h"

namespace qarn::test {

using namespace qarn::usb;

namespace {

class usb_layer_ending : public ::testing::Environment {
public:
    void TearDown() override { usb_manager::destroy_instance(); }
};

struct program_folder {
    std::string root;
    explicit program_folder(const char* stem) {
        root = make_program_folders(stem);
        setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
        ::testing::AddGlobalTestEnvironment(new usb_layer_ending);
        // Requested before this constructor returns: static objects finished earlier are destroyed
        // later, so the clock can outlive the USB layer that the destructor ends.
        test_clock::instance();
    }
    ~program_folder() {
        // Comes before remove_tree, so the layer has ended when its folder disappears.
        usb_manager::destroy_instance();
        remove_tree(root);
    }
};

// Arrivals reported by the USB layer, by serial number.
class arrivals {
public:
    static arrivals& instance() {
        static arrivals a;
        return a;
    }
    void watch() {
        // A second registration would record each arrival twice.
        std::call_once(registered_, [this] {
            usb_manager::instance()->register_hotplug(&arrivals::callback, this);
        });
    }
    libusb_device* wait_for(const std::string& serial) {
        std::unique_lock<std::mutex> lock(mutex_);
        libusb_device* found = nullptr;
        cv_.wait_for(lock, std::chrono::seconds(10), [&] {
            for (auto it = devices_.begin(); it != devices_.end(); ++it) {
                if (it->first == serial) {
                    found = it->second;
                    // Erasing the entry passes its reference to the caller; another wait for the
                    // same serial then needs another arrival.
                    devices_.erase(it);
                    return true;
                }
            }
            return false;
        });
        return found;
    }

private:
    static void callback(int event, libusb_device* device, int, int, int, int, bool*, void* user) {
        if (event != USB_EVENT_DEVICE_ARRIVED) return;
        auto* self = static_cast<arrivals*>(user);
        const std::string serial = usb_manager::device_identity(device).serial;
        std::lock_guard<std::mutex> lock(self->mutex_);
        // The reference keeps the device valid after the callback returns.
        self->devices_.emplace_back(serial, libusb_ref_device(device));
        self->cv_.notify_all();
    }
    std::once_flag registered_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::pair<std::string, libusb_device*>> devices_;
};

}  // namespace

const std::string& usb_program_folder(const char* stem) {
    static program_folder folder(stem);
    return folder.root;
}

void watch_usb_arrivals() { arrivals::instance().watch(); }

libusb_device* wait_for_usb_arrival(const std::string& serial) {
    return arrivals::instance().wait_for(serial);
}

}  // namespace qarn::test
