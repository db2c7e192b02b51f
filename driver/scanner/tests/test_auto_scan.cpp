// The automatic rescan while waiting for paper, on the manual clock.
#include <gtest/gtest.h>

#include <memory>

#include "QarnScannerQd.h"
#include "api/util/clock.h"
#include "support/scanner_test_support.h"

using namespace qarn;

namespace {

using namespace qarn::test;

class AutoScan : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = std::make_shared<qarn::manual_clock>();
        previous_ = qarn::set_clock(clock_);
    }
    void TearDown() override { qarn::set_clock(previous_); }

    std::shared_ptr<qarn::manual_clock> clock_;
    std::shared_ptr<qarn::driver_clock> previous_;
};

TEST_F(AutoScan, PollsEverySecondUntilTheWaitEnds) {
    write_debug_cfg("[func]\nwait-paper-freq=300\n");  // below 500: the default 1000 ms
    fake_family s;
    s.set_wait_scan(true);
    unsigned status = SCANNER_ERR_DEVICE_NO_PAPER;
    EXPECT_FALSE(lumo_scanner::AutoScan(&s, status));
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(s.paper_polls(), 60);  // the default 60 s wait, one poll a second
    EXPECT_EQ(s.starts(), 0);
}

TEST_F(AutoScan, PaperSeenTwiceStartsTheNextBatch) {
    write_debug_cfg("");
    fake_family s;
    s.set_wait_scan(true);
    s.paper_answers = {false, true, true};
    unsigned status = 0;
    EXPECT_TRUE(lumo_scanner::AutoScan(&s, status));
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(s.starts(), 1);
    EXPECT_EQ(s.paper_polls(), 3);
}

TEST_F(AutoScan, OffWithoutWaitingForPaperOrAfterAnError) {
    write_debug_cfg("");
    fake_family s;
    unsigned status = 0;
    EXPECT_FALSE(lumo_scanner::AutoScan(&s, status));
    s.set_wait_scan(true);
    status = SCANNER_ERR_DEVICE_PAPER_JAMMED;
    EXPECT_FALSE(lumo_scanner::AutoScan(&s, status));
    EXPECT_EQ(status, uint32_t(SCANNER_ERR_DEVICE_PAPER_JAMMED));
    EXPECT_EQ(s.paper_polls(), 0);
}

TEST_F(AutoScan, AFailingImageCountEndsIt) {
    write_debug_cfg("[test]\npackets-err=1\n");
    fake_family s;
    s.set_wait_scan(true);
    unsigned status = 0;
    EXPECT_FALSE(lumo_scanner::AutoScan(&s, status));
    EXPECT_EQ(status, uint32_t(SCANNER_ERR_CHECK_IMAGE_COUNT));
}

}  // namespace
