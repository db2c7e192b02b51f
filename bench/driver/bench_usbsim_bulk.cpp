// Bulk-IN throughput through the USB simulator's sockets, in 512 KiB reads (bytes/s reported
// by Google Benchmark), for a device that always has data ready and for the echo device.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "usbsim/client.h"
#include "usbsim/echo_device.h"
#include "usbsim/server.h"

namespace {

// Times 512 KiB transfers made directly on the simulator's client handle. A served object holds
// the temporary folder, the server and an opened handle for one device. One benchmark reads data
// that stream_device makes up on request; the other writes a block to an echo device and reads it
// back.
constexpr int read_size = 512 * 1024;

// A device whose bulk-IN endpoint answers every read in full at once.
class stream_device : public qarn::usbsim::echo_device {
public:
    explicit stream_device(std::string name) : echo_device(std::move(name)) {}

protected:
    // Fills exactly the requested length without any earlier write, which is why bulk_in_stream
    // treats a short read as an error.
    qarn::usbsim::transfer_result on_bulk_in(qarn::usbsim::transfer_context&, uint8_t,
                                             size_t length, qarn::usbsim::bytes& out) override {
        out.assign(length, 0x5A);
        return {qarn::usbsim::success, length};
    }
};

struct served {
    std::string dir;
    std::unique_ptr<qarn::usbsim::server> srv;
    std::unique_ptr<qarn::usbsim::device_handle> handle;

    explicit served(std::shared_ptr<qarn::usbsim::device> dev) {
        char tmpl[] = "/tmp/usbsim-bench-XXXXXX";
        if (mkdtemp(tmpl)) dir = tmpl;
        srv = std::make_unique<qarn::usbsim::server>(dir);
        // The device is plugged in before the handle opens the socket path derived from its name.
        srv->plug(dev);
        handle = std::make_unique<qarn::usbsim::device_handle>(srv->socket_path(dev->name()));
        handle->open();
    }
    ~served() {
        // The client closes first, then the server stops and is destroyed. The folder comes last
        // because rmdir removes only an empty one.
        handle.reset();
        srv->stop();
        srv.reset();
        rmdir(dir.c_str());
    }
};

void bulk_in_stream(benchmark::State& state) {
    served s(std::make_shared<stream_device>("stream"));
    std::vector<uint8_t> buf(read_size);
    for (auto _ : state) {
        int n = 0;
        if (s.handle->bulk_transfer(0x81, buf.data(), read_size, &n, 5000) !=
                qarn::usbsim::success ||
            n != read_size) {
            state.SkipWithError("bulk read failed");
            break;
        }
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * read_size);
}
BENCHMARK(bulk_in_stream)->UseRealTime();

// A 512 KiB write echoed back and read again: both directions through the device's queue.
void bulk_echo_round_trip(benchmark::State& state) {
    served s(std::make_shared<qarn::usbsim::echo_device>("echo"));
    std::vector<uint8_t> out(read_size, 0xA5), in(read_size);
    for (auto _ : state) {
        int n = 0;
        if (s.handle->bulk_transfer(0x02, out.data(), read_size, &n, 5000) !=
            qarn::usbsim::success) {
            state.SkipWithError("bulk write failed");
            break;
        }
        int got = 0;
        // The echo may arrive in pieces, so each call asks only for what is missing and stores it
        // after the bytes already received.
        while (got < read_size) {
            if (s.handle->bulk_transfer(0x81, in.data() + got, read_size - got, &n, 5000) !=
                qarn::usbsim::success) {
                state.SkipWithError("bulk read failed");
                // A break here would leave only the inner loop, so the function returns.
                return;
            }
            got += n;
        }
    }
    // Each block counts once although it travels both ways: an iteration adds 512 KiB, not 1 MiB.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * read_size);
}
BENCHMARK(bulk_echo_round_trip)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
