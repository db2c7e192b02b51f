// Helpers of the manager's tests: the driver tests' fake family as the manager's scanner factory
// (over the device the manager opened, the simulator's echo device), private folders for the
// program, a simulator served from the test process, and a recorder of the driver's events.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "QarnScannerQd.h"
#include "qarn_products/product_ids.h"
#include "test_support/fake_family.h"
#include "test_support/program_folders.h"

namespace qarn::usbsim {
class server;
}

namespace qarn::test {

// Pages every scanner the factory makes scans (set before the manager makes them).
std::vector<std::vector<uint8_t>>& next_pages();
// The scanners made by the factory, newest last.
std::vector<fake_family*>& made_scanners();
// The manager's scanner factory in these tests.
lumo_scanner* make_fake_scanner(qarn::devices::family kind, const char* name, uint32_t code,
                                lumo_scanner::usb_io* io);

// One program-wide set of private folders (local data, config, runtime), made before main.
const std::string& test_root();
// A fresh folder below it.
std::string make_private_dir(const std::string& stem);

// The simulator, serving from this process into a fresh folder that QARN_USBSIM_DIR names.
class simulator {
public:
    simulator();
    ~simulator();
    // Plugs an echo device with the ids of a device-table row; the serial names the unit.
    void plug(const std::string& name, uint16_t pid, const std::string& serial);
    void unplug(const std::string& name);
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    std::unique_ptr<qarn::usbsim::server> server_;
};

struct recorded_event {
    scanner_handle handle;
    unsigned code;
    std::string name;  // events 4/5: the record's name; 6/7/8/12: the text
    std::string vid, pid, model;
    int reconnected = 0;
    unsigned value = 0;  // the length or status value
    scanner_image_record image{};
    std::vector<uint8_t> pixels;
};

// Records every event; answers event 1 with `async_answer` and event 10 with `image_answer`.
class event_recorder {
public:
    static event_recorder& get();
    static int callback(scanner_handle handle, unsigned code, void* data, unsigned* length,
                        void* param);
    void reset(int async_answer = 1, int image_answer = 0, int service_answer = 0);
    // Waits (real time, up to `ms`) until an event of `code` was recorded `count` times.
    bool wait_for(unsigned code, size_t count = 1, int ms = 10000);
    std::vector<recorded_event> events();
    std::vector<unsigned> codes();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<recorded_event> events_;
    int async_answer_ = 1;
    int image_answer_ = 0;
    int service_answer_ = 0;
};

// Threads of this process.
int thread_count();

}  // namespace qarn::test
