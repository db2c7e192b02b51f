// The backend as a SANE front end loads it, by dlopen in a process of its own that links neither
// the driver nor OpenCV: a scan with the default options on each family maps neither OpenCV's
// image codecs (nor what they pull in) nor the OCR engine, which only some scans need.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sane/sane.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "client/support/client_support.h"

namespace {

using qarn::sane::test::simulator;

// The backend's entry points that a scan uses.
struct backend {
    void* library = nullptr;
    decltype(&sane_init) init = nullptr;
    decltype(&sane_exit) exit = nullptr;
    decltype(&sane_get_devices) get_devices = nullptr;
    decltype(&sane_open) open = nullptr;
    decltype(&sane_close) close = nullptr;
    decltype(&sane_start) start = nullptr;
    decltype(&sane_get_parameters) get_parameters = nullptr;
    decltype(&sane_read) read = nullptr;
    decltype(&sane_cancel) cancel = nullptr;

    bool load(const std::string& path) {
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) return false;
        find("sane_qarnsane_init", init);
        find("sane_qarnsane_exit", exit);
        find("sane_qarnsane_get_devices", get_devices);
        find("sane_qarnsane_open", open);
        find("sane_qarnsane_close", close);
        find("sane_qarnsane_start", start);
        find("sane_qarnsane_get_parameters", get_parameters);
        find("sane_qarnsane_read", read);
        find("sane_qarnsane_cancel", cancel);
        return init && exit && get_devices && open && close && start && get_parameters && read &&
               cancel;
    }
    template <typename F>
    void find(const char* name, F& entry) {
        entry = reinterpret_cast<F>(dlsym(library, name));
    }
};

// The names of the libraries mapped into this process that contain one of the words.
std::vector<std::string> mapped(const std::vector<std::string>& words) {
    std::vector<std::string> found;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string path = line.substr(slash);
        for (const std::string& w : words)
            if (path.find(w) != std::string::npos && (found.empty() || found.back() != path))
                found.push_back(path);
    }
    return found;
}

// Every page of the device to its end; the number of pages.
int scan_pages(const backend& b, SANE_Handle h) {
    int pages = 0;
    if (b.start(h) != SANE_STATUS_GOOD) return 0;
    SANE_Parameters p;
    std::vector<SANE_Byte> chunk(256 * 1024);
    while (pages < 10 && b.get_parameters(h, &p) == SANE_STATUS_GOOD) {
        SANE_Int got = 0;
        SANE_Status s;
        while ((s = b.read(h, chunk.data(), SANE_Int(chunk.size()), &got)) == SANE_STATUS_GOOD) {
        }
        if (s != SANE_STATUS_EOF) break;
        ++pages;
        if (b.start(h) != SANE_STATUS_GOOD) break;
    }
    b.cancel(h);
    return pages;
}

const std::vector<std::string> on_demand_libraries{"libopencv_imgcodecs", "libgdal", "libtesseract",
                                                   "libQarnImgProc", "libQarnDriverCodecs"};

TEST(BackendLibraries, AScanOnEveryFamilyMapsNeitherImageCodecsNorOcr) {
    simulator sim;
    ASSERT_TRUE(sim.start_devices(
        {"t72:t72,sheets=1", "t74:t74,sheets=1", "t81:t81,sheets=1", "t86:t86,sheets=1"}))
        << "the simulator did not start";
    setenv("QARN_USBSIM_DIR", sim.dir().c_str(), 1);
    backend b;
    ASSERT_TRUE(b.load(qarn::sane::test::binary_dir() + "/lib/libsane-qarnsane.so.1")) << dlerror();
    ASSERT_FALSE(mapped({"libQarnScannerQd"}).empty());
    EXPECT_EQ(mapped(on_demand_libraries), std::vector<std::string>{});

    SANE_Int version = 0;
    ASSERT_EQ(b.init(&version, nullptr), SANE_STATUS_GOOD);
    const SANE_Device** devices = nullptr;
    size_t listed = 0;
    for (int i = 0; i < 100 && listed < 4; ++i) {
        ASSERT_EQ(b.get_devices(&devices, SANE_FALSE), SANE_STATUS_GOOD);
        for (listed = 0; devices[listed];) ++listed;
        if (listed < 4) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(listed, 4u);
    std::vector<std::string> names;
    for (size_t i = 0; i < listed; ++i) names.push_back(devices[i]->name);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        SANE_Handle h = nullptr;
        ASSERT_EQ(b.open(name.c_str(), &h), SANE_STATUS_GOOD);
        EXPECT_GE(scan_pages(b, h), 1);
        b.close(h);
        EXPECT_EQ(mapped(on_demand_libraries), std::vector<std::string>{});
    }
    b.exit();
}

}  // namespace
