// The device table and the family factory: a t74 opens by its device-list name through the
// driver's exports and is a t74 family object.
#include <gtest/gtest.h>

#include "QarnScannerQd.h"
#include "support/t74_bench.h"

using namespace qarn;
using namespace qarn::test;

namespace {

TEST(T74Scan, TheDeviceTableAndTheFactoryOpenAT74ThroughTheExports) {
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t74_options o;
    o.sheets = 1;
    t74_bench bench(o, false);
    ASSERT_EQ(lumo_scanner_initialize(nullptr, nullptr), 0);
    ASSERT_TRUE(wait_listed("Tervana Scanner T7400"));
    scanner_handle h = nullptr;
    ASSERT_EQ(
        lumo_scanner_open(&h, "Tervana Scanner T7400", false, nullptr, nullptr, nullptr, nullptr),
        0);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(dynamic_cast<lumo_scanner_t74*>(static_cast<lumo_scanner*>(h)), nullptr);
    EXPECT_EQ(lumo_scanner_close(h, true), 0);
    lumo_scanner_uninitialize();
}

}  // namespace
