// The USB layer over the simulator: bulk-IN throughput in 512 KiB reads through usb_io, and the
// time from a device's socket appearing to the transport's arrival event.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>
#include <usbsim/echo_device.h>
#include <usbsim/server.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "api/usb/usb_io.h"
#include "api/usb/usb_monitor.h"

using namespace qarn;
using namespace qarn::usb;

namespace {

// Times two things over a simulated device: sustained bulk reads, and the delay from plugging a
// device in to the hotplug callback. Each benchmark builds its own rig, which joins a simulator
// server to a transport context whose events are handled on a second thread. That thread updates
// the counters in events, and the benchmark thread sleeps on them until a target is reached.
// Teardown depends on order: the event thread must end before the context is freed.
constexpr int k_read_size = 512 * 1024;

// An empty TMPDIR counts as unset. mkdtemp replaces the X characters in place, so pattern holds
// the real path afterwards.
std::string make_dir() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/usbdrv-bench-XXXXXX";
    if (!mkdtemp(&pattern[0])) abort();
    setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
    return pattern;
}

// Counts arrivals and departures of one context.
struct events {
    std::mutex mutex;
    std::condition_variable cv;
    int arrived = 0;
    int left = 0;
    libusb_device* last = nullptr;

    // Runs on the rig's event thread, hence the lock. Returning 0 keeps the callback registered;
    // last follows departures as well as arrivals.
    static int callback(libusb_context*, libusb_device* device, int event, void* self) {
        auto* e = static_cast<events*>(self);
        std::lock_guard<std::mutex> lock(e->mutex);
        (event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED ? e->arrived : e->left)++;
        e->last = device;
        e->cv.notify_all();
        return 0;
    }
    // The counter is a reference so that the predicate rereads the member under the lock; a copy
    // would never change. After five seconds it returns without reporting.
    void wait(const int& counter, int target) {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, std::chrono::seconds(5), [&] { return counter >= target; });
    }
};

// A served echo device and a running transport context.
struct rig {
    // Declared before server because members are initialised in this order and server takes dir.
    std::string dir = make_dir();
    qarn::usbsim::server server{dir};
    libusb_context* ctx = nullptr;
    std::thread loop;
    events ev;

    rig() {
        setenv("QARN_USBSIM_DIR", dir.c_str(), 1);
        libusb_init(&ctx);
        // Registered before the event thread starts, with ev as user data, so that thread handles
        // no events without a listener.
        libusb_hotplug_register_callback(ctx, 3, 1, -1, -1, -1, &events::callback, &ev, nullptr);
        loop = std::thread([this] { libusb_handle_events_timeout(ctx, nullptr); });
    }
    ~rig() {
        // The join waits for the event call to return, so the context is shut down first; its
        // memory goes only after the thread using it has ended.
        libusb_exit(ctx);
        loop.join();
        delete ctx;
        server.stop();
        unsetenv("QARN_USBSIM_DIR");
        nftw(
            dir.c_str(),
            [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
};

void bulk_in_512k(benchmark::State& state) {
    rig r;
    auto dev = std::make_shared<qarn::usbsim::echo_device>("bulk");
    r.server.plug(dev);
    r.ev.wait(r.ev.arrived, 1);
    libusb_device* device = r.ev.last;
    if (!device) {
        state.SkipWithError("no arrival");
        return;
    }
    libusb_device_descriptor d;
    libusb_get_device_descriptor(device, &d);
    auto* io = new usb_io(r.ctx, device, d.bcdUSB, d.idVendor, d.idProduct,
                          libusb_get_device_address(device));
    io->open();
    if (!io->is_open()) {
        state.SkipWithError("open failed");
        io->release();
        return;
    }
    // Sixteen reads' worth, 8 MiB, so the untimed refill is needed about once in sixteen
    // iterations.
    const qarn::usbsim::bytes chunk(static_cast<size_t>(k_read_size) * 16, 0x5A);
    std::vector<uint8_t> buffer(k_read_size);
    for (auto _ : state) {
        if (dev->pending_bulk_in(0x81) < static_cast<size_t>(k_read_size)) {
            state.PauseTiming();
            dev->push_bulk_in(0x81, chunk);
            state.ResumeTiming();
        }
        int got = 0;
        while (got < k_read_size) {
            // A read may come back short: length carries the room left in and the bytes received
            // out. After 200 KiB the next call asks for 312 KiB. A zero-length read counts as
            // failure, or this loop would never end.
            int length = k_read_size - got;
            if (io->read_bulk(buffer.data() + got, &length) != 0 || length == 0) {
                state.SkipWithError("read failed");
                break;
            }
            got += length;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * k_read_size);
    io->release();
}
BENCHMARK(bulk_in_512k)->UseRealTime()->Unit(benchmark::kMicrosecond);

void socket_to_arrival(benchmark::State& state) {
    rig r;
    auto dev = std::make_shared<qarn::usbsim::echo_device>("plug");
    int round = 0;
    for (auto _ : state) {
        ++round;
        const auto start = std::chrono::steady_clock::now();
        r.server.plug(dev);
        // The counters are never reset, so the round number is the target: round 3 waits for a
        // third arrival. The departure is awaited outside the timed span, before the next plug.
        r.ev.wait(r.ev.arrived, round);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        r.server.unplug("plug");
        r.ev.wait(r.ev.left, round);
    }
}
BENCHMARK(socket_to_arrival)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
