// Feeder faults as a TWAIN application meets them on each of the five sources, on its simulated
// scanner, enabled without the user interface and with a Qt platform present, so that the
// indicators really show: the enable answers at once, with a condition that says what is wrong,
// and announces no transfer for an image that will not come.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "support/twain_app.h"

using namespace qarn::twain::products;

namespace {

class ProductFaults : public ::testing::TestWithParam<product> {
protected:
    static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
    void SetUp() override {
        const char* named = std::getenv("QARN_TEST_TWAIN_DSM");
        if (named && *named && access(named, R_OK) != 0)
            GTEST_SKIP() << "the reference TWAIN manager was not built (no ../shared/peers): "
                         << named;
        app = std::make_unique<twain_app>(GetParam());
        ASSERT_TRUE(app->open()) << app->failure();
        ASSERT_TRUE(app->failure().empty()) << app->failure();
    }
    void TearDown() override { app.reset(); }
    void load(int sheets) {
        ASSERT_TRUE(simulator_command(std::string("send ") + GetParam().device + " load " +
                                      std::to_string(sheets)));
    }
    std::unique_ptr<twain_app> app;
};

// An empty feeder, and one that a MSG_RESET left empty, with the indicators on (the default) and
// off: a Failure whose condition is NoMedia, which the source's status reports as an operation
// error with NoMedia as its data (a condition past the standard's first ones), the same on every
// product; no MSG_XFERREADY.
TEST_P(ProductFaults, AnEmptyFeederFailsTheEnable) {
    const struct {
        const char* name;
        bool indicators;
        bool emptied_by_reset;
    } cases[] = {
        {"empty feeder", true, false},
        {"empty feeder, no indicators", false, false},
        {"feeder emptied by a reset", true, true},
        {"feeder emptied by a reset, no indicators", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(app->set_one(CAP_INDICATORS, TWTY_BOOL, c.indicators ? 1 : 0).rc, TWRC_SUCCESS);
        if (c.emptied_by_reset) {
            // The only sheet: its first image taken, the rest dropped by MSG_RESET.
            load(1);
            ASSERT_EQ(app->scan(TWSX_NATIVE, 1).size(), 1u);
        } else {
            load(0);
        }
        const enable_answer a = app->enable_only();
        EXPECT_EQ(a.rc, TWRC_FAILURE);
        EXPECT_FALSE(a.xfer_ready) << "a transfer announced for an image that will not come";
        EXPECT_EQ(a.status.ConditionCode, TWCC_OPERATIONERROR);
        EXPECT_EQ(a.status.Data, TWCC_NOMEDIA);
    }
}

INSTANTIATE_TEST_SUITE_P(Products, ProductFaults, ::testing::ValuesIn(all_products()),
                         [](const ::testing::TestParamInfo<product>& info) {
                             return product_label(info.param);
                         });

}  // namespace
