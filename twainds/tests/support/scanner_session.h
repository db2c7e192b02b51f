// The fixture of the tests that drive the real source object on a fake scanner through
// DS_Entry, with a manager that records the notifications.
#ifndef QARN_TWAINDS_TESTS_SCANNER_SESSION_H
#define QARN_TWAINDS_TESTS_SCANNER_SESSION_H

#include <gtest/gtest.h>

#include <memory>

#include "scanner_source.h"
#include "scripted_source.h"

namespace qarn::twain::test {

// A field of a TWAIN record by value: the records are packed on 2 bytes, and gtest's checks
// would bind a reference to a misaligned member.
template <class T>
constexpr T field(T value) {
    return value;
}

class ScannerSession : public ::testing::Test {
protected:
    void SetUp() override {
        reset_entry();
        clear_notices();
        scanner = new fake_scanner();
        made = std::make_unique<scanner_instances>(scanner);
        ASSERT_EQ(give_recording_entry_points(), TWRC_SUCCESS);
        ASSERT_EQ(app.call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &app.source), TWRC_SUCCESS);
        ds = made->last();
    }
    void TearDown() override {
        if (ds && ds->state() > 3) {
            ds->set_state(4);
            EXPECT_EQ(app.close(), TWRC_SUCCESS);
        }
        ds.reset();
        made.reset();
        scanner->release();
        EXPECT_EQ(fake_image::live.load(), 0);
    }
    TW_UINT16 call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return app.call(dg, dat, msg, data);
    }
    TW_UINT16 condition() { return app.status().ConditionCode; }
    // An image of width x height (channels 1 or 3) laid out as the access layer holds it.
    fake_image* queue_image(int width, int height, int channels) {
        auto* image =
            new fake_image(make_bmp(width, height, channels), width, height, channels,
                           channels == 1 ? 54 + 1024 : 54, (width * channels + 3) / 4 * 4);
        scanner->queue(image);
        return image;
    }
    // MSG_ENABLEDS without the dialog: the scan starts and the source is ready to transfer.
    void enable_without_ui() {
        TW_USERINTERFACE ui{};
        ASSERT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
        ASSERT_EQ(ds->state(), 6);
    }
    TW_UINT16 end_transfer(TW_UINT16* count) {
        TW_PENDINGXFERS pending{};
        TW_UINT16 rc = call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        *count = pending.Count;
        return rc;
    }

    fake_scanner* scanner = nullptr;
    std::unique_ptr<scanner_instances> made;
    ds_app app{1};
    std::shared_ptr<scanner_ds> ds;
};

}  // namespace qarn::twain::test

#endif
