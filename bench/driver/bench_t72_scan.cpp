// A whole scan through the driver: the simulated t72 feeds 50 duplex A4 colour sheets (at its
// native 200 dpi), the t72 family reads them over USB and the pipeline finishes them at 300 dpi;
// the caller reads every finished image. Reports sheets per minute and the peak resident memory.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "api/usb/usb_manager.h"
#include "families/t72/lumo_scanner_t72.h"
#include "qarn_products/product_ids.h"
#include "scanner/options/scanner_options.h"
#include "usbsim/server.h"
#include "usbsim/t72_device.h"

using namespace qarn;

namespace {

using namespace qarn::usb;

constexpr int sheets = 50;

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

class scanner_300dpi : public lumo_scanner_t72 {
public:
    using lumo_scanner_t72::lumo_scanner_t72;
    // The threads stop before this object goes: they may call through its table.
    ~scanner_300dpi() override { shutdown_threads(); }
    // The options of the scan, set as a user sets them: A4 duplex colour at 300 dpi.
    void prepare() {
        scanner_options& o = options();
        o.set("paper", "A4");
        o.set("page", "双面");
        o.set("mode", "24位彩色");
        o.set("resolution", 300);
    }
};

struct arrival {
    std::mutex m;
    std::condition_variable cv;
    libusb_device* device = nullptr;
    static void callback(int event, libusb_device* d, int, int, int, int, bool*, void* user) {
        auto* self = static_cast<arrival*>(user);
        if (event != USB_EVENT_DEVICE_ARRIVED) return;
        std::lock_guard<std::mutex> lock(self->m);
        if (!self->device) self->device = libusb_ref_device(d);
        self->cv.notify_all();
    }
};

void BM_T72Scan50DuplexA4Colour(benchmark::State& state) {
    char pattern[] = "/tmp/bench-t72-XXXXXX";
    const std::string root = mkdtemp(pattern) ? pattern : "";
    if (root.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    setenv("LOCALAPPDATA", root.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("HOME", root.c_str(), 1);
    const std::string dir = root + "/usb";
    setenv("QARN_USBSIM_DIR", dir.c_str(), 1);
    {
        qarn::usbsim::server server(dir);
        qarn::usbsim::t72_options o;
        o.sheets = sheets;
        o.dpi = 200;    // the device's native resolution; the driver makes 300 dpi of it
        o.variety = 2;  // two different sheets, encoded once each
        auto device = std::make_shared<qarn::usbsim::t72_device>("t72", o);
        arrival a;
        usb_manager::instance()->register_hotplug(&arrival::callback, &a);
        server.plug(device);
        {
            std::unique_lock<std::mutex> lock(a.m);
            a.cv.wait_for(lock, std::chrono::seconds(10), [&] { return a.device != nullptr; });
        }
        usb_io* io = nullptr;
        if (!a.device || usb_manager::instance()->open(a.device, &io) != 0) {
            state.SkipWithError("the simulated t72 did not open");
        } else {
            double seconds = 0;
            size_t images = 0;
            for (auto _ : state) {
                device->load_sheets(sheets);
                scanner_300dpi s("t72", io, PID_T72_A);
                s.open_device();
                s.prepare();
                const auto begin = std::chrono::steady_clock::now();
                s.start();
                std::vector<uint8_t> bytes;
                for (;;) {
                    scanner_image_record record{};
                    s.get_image_info(&record, sizeof record);
                    unsigned size = 0;
                    if (s.read_image_data(nullptr, &size) != SCANNER_ERR_INSUFFICIENT_MEMORY) break;
                    bytes.resize(size);
                    unsigned got = size;
                    s.read_image_data(bytes.data(), &got);
                    uint8_t spare[16];
                    unsigned extra = sizeof spare;
                    s.read_image_data(spare, &extra);
                    ++images;
                }
                seconds +=
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            }
            if (images != size_t(2 * sheets) * state.iterations())
                state.SkipWithError("not every side came out finished");
            state.counters["sheets_per_minute"] =
                seconds > 0 ? double(sheets) * state.iterations() * 60.0 / seconds : 0;
            state.counters["images"] = double(images);
            io->release();
        }
        if (a.device) libusb_unref_device(a.device);
        usb_manager::destroy_instance();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kib"] = double(usage.ru_maxrss);
    nftw(root.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}
BENCHMARK(BM_T72Scan50DuplexA4Colour)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
