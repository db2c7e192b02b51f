// Enabling with and without the settings dialog, the pending transfers with the error of a scan
// that ended badly, the configuration as custom data and the device event.
#include <qarn_twain/memory.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "support/scanner_session.h"

using namespace qarn::twain;
using namespace qarn::twain::test;

namespace {

using Enable = ScannerSession;

// Waits for something that another thread does. The condition is checked before the clock, so it
// is tried at least once even with a limit of 0, and a failure is reported only after the limit
// has passed.
bool eventually(const std::function<bool()>& done, int limit_ms = 2000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace

TEST_F(Enable, WithoutUiScansAtOnceAndIsReadyToTransfer) {
    // The image is queued first because the enable itself starts the scan.
    queue_image(8, 4, 3);
    enable_without_ui();
    EXPECT_EQ(scanner->call_count("start"), 1);
    EXPECT_EQ(scanner->call_count("ui_show_progress 1"), 1);  // indicators are on by default
    EXPECT_EQ(scanner->call_count("mechanism 0"), 1);
    EXPECT_EQ(ds->last_hit_message.load(), static_cast<std::uint32_t>(MSG_XFERREADY));
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices()[0].message, MSG_XFERREADY);
}

TEST_F(Enable, AFailedStartAnswersTheMappedConditionAndStaysOpen) {
    // Without a dialog the start runs inside the enable call, so its status 6 can be answered
    // there, as PaperJam.
    scanner->start_result.store(6);  // jammed
    TW_USERINTERFACE ui{};
    EXPECT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_PAPERJAM);
    EXPECT_EQ(ds->state(), 4);
    EXPECT_TRUE(notices().empty());
}

TEST_F(Enable, WithUiShowsTheDialogOnTheSourcesThreadAndClearsModal) {
    TW_USERINTERFACE ui{};
    ui.ShowUI = 1;
    ui.ModalUI = 1;
    ASSERT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    // The source writes into the caller's structure: 0 tells the application that the dialog is
    // not modal.
    EXPECT_EQ(field(ui.ModalUI), 0);
    EXPECT_EQ(ds->state(), 5);
    // The dialog is opened on another thread, possibly after the enable has returned, hence the
    // polling. No scan may have started by then, since that is left to the user.
    EXPECT_TRUE(eventually([&] { return scanner->call_count("ui_show_setting scan") == 1; }));
    EXPECT_EQ(scanner->call_count("start"), 0);

    ASSERT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(scanner->call_count("ui_hide"), 1);
    ASSERT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &ui), TWRC_SUCCESS);
    // The dialog for settings alone is recorded without the word "scan" that MSG_ENABLEDS adds.
    EXPECT_TRUE(eventually([&] { return scanner->call_count("ui_show_setting") == 1; }));
}

TEST_F(Enable, WithUiAndNoSettingsDialogScansAtOnceAndAsksToCloseAfterTheLastImage) {
    scanner->has_settings_dialog.store(false);
    queue_image(8, 4, 3);
    TW_USERINTERFACE ui{};
    ui.ShowUI = 1;
    ASSERT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    ASSERT_TRUE(wait_notices(1, 2000));
    EXPECT_EQ(field(notices()[0].message), MSG_XFERREADY);
    EXPECT_EQ(ds->state(), 6);
    EXPECT_EQ(scanner->call_count("ui_show_progress 1"), 1);
    EXPECT_EQ(scanner->call_count("start"), 1);

    // No image is really transferred here; the state is set by hand to 7, from which the end of a
    // transfer is reported.
    ds->set_state(7);
    scanner->end_scan();
    // Preset to a value that the call would not answer, so that the 0 below must have been written
    // by it.
    TW_UINT16 count = 9;
    ASSERT_EQ(end_transfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(count, 0);
    // With no dialog to return to, the source asks to be closed once nothing is pending.
    ASSERT_TRUE(wait_notices(2, 2000));
    EXPECT_EQ(field(notices()[1].message), MSG_CLOSEDSREQ);
}

TEST_F(Enable, NoSettingsDialogAsksToCloseWhenThereIsNothingToScan) {
    scanner->has_settings_dialog.store(false);
    TW_USERINTERFACE ui{};
    ui.ShowUI = 1;
    // A start that fails, and a dialog without scan button (UI-only).
    scanner->start_result.store(6);
    // The enable succeeds although the start fails, unlike the enable without user interface. The
    // application learns of it from the close request, and the source stays in state 5 until it is
    // disabled.
    ASSERT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    ASSERT_TRUE(wait_notices(1, 2000));
    EXPECT_EQ(field(notices()[0].message), MSG_CLOSEDSREQ);
    EXPECT_EQ(ds->state(), 5);

    ASSERT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    ASSERT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &ui), TWRC_SUCCESS);
    ASSERT_TRUE(wait_notices(2, 2000));
    EXPECT_EQ(field(notices()[1].message), MSG_CLOSEDSREQ);
    // Still the one start of the first enable: the UI-only request must not try to scan.
    EXPECT_EQ(scanner->call_count("start"), 1);
}

TEST_F(Enable, WithUiWhileTheScannerIsOfflineIsNoDs) {
    scanner->online.store(false);
    TW_USERINTERFACE ui{};
    ui.ShowUI = 1;
    // An offline scanner is refused before the state changes, so the source is still in state 4
    // and can be enabled again later.
    EXPECT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_NODS);
    EXPECT_EQ(ds->state(), 4);
    EXPECT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &ui), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_NODS);
}

TEST_F(Enable, TheLastEndOfTransferAsksToCloseAfterTheScanError) {
    queue_image(8, 4, 3);
    enable_without_ui();
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(field(pending.Count), 1);
    ds->set_state(7);
    // The scan ends with status 6 after its one good image. That error counts as one more pending
    // transfer, so the application comes back for it and gets to see the failure; only the second
    // end of transfer brings the count to 0 and the state to 5.
    scanner->end_scan(6);
    scanner->raise(12);  // the scan finished with a jam
    TW_UINT16 count = 0;
    ASSERT_EQ(end_transfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(count, 1);  // the failed image to come
    EXPECT_EQ(ds->state(), 6);
    ASSERT_EQ(call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(field(pending.Count), 1) << "the pending count agrees with the end of transfer";
    ASSERT_EQ(end_transfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ds->state(), 5);
    auto ended = std::chrono::steady_clock::now();
    ASSERT_TRUE(wait_notices(2, 2000));
    // The close request is held back for a while after the last end of transfer. The clock is read
    // after that call returned, so the measured time can be a little shorter than the real delay.
    EXPECT_GE(std::chrono::steady_clock::now() - ended, std::chrono::milliseconds(140));
    std::vector<notice> got = notices();
    EXPECT_EQ(field(got[1].message), MSG_CLOSEDSREQ);
    // The notice has to come from a thread of the source, not from inside the application's own
    // call.
    EXPECT_NE(field(got[1].thread), std::this_thread::get_id());
}

// The application answers the last end of transfer by disabling before the close request's
// delay ran out: the request, due while the source stops the scan, is never sent. Sent then it
// would reach an application that has closed the enable already, or its next enable.
TEST_F(Enable, TheDisableDropsTheCloseRequestStillQueued) {
    queue_image(8, 4, 3);
    enable_without_ui();
    ds->set_state(7);
    scanner->end_scan();
    TW_UINT16 count = 9;
    ASSERT_EQ(end_transfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(count, 0);
    std::size_t sent_while_disabling = 0;
    // The notify thread's delay ends in the middle of the disable.
    scanner->while_stopping = [&] {
        const std::size_t before = notices().size();
        ds->pop_notification(false, nullptr);
        sent_while_disabling = notices().size() - before;
    };
    TW_USERINTERFACE ui{};
    ASSERT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    // The hook refers to locals of this test and must not outlive them.
    scanner->while_stopping = nullptr;
    EXPECT_EQ(sent_while_disabling, 0u);
    EXPECT_EQ(ds->state(), 4);
}

TEST_F(Enable, WithTheDialogShownTheLastEndOfTransferAsksNothing) {
    TW_USERINTERFACE ui{};
    ui.ShowUI = 1;
    ASSERT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    ds->set_state(7);
    scanner->end_scan();
    TW_UINT16 count = 9;
    ASSERT_EQ(end_transfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(count, 0);
    // That nothing is sent can only be shown by waiting, here well past the 140 ms at which the
    // close request of a scan without dialog is checked. The list is empty altogether, since state
    // 7 was set by hand and no image was announced.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_TRUE(notices().empty());
}

TEST_F(Enable, ResetDropsEveryQueuedImage) {
    queue_image(8, 4, 3);
    queue_image(8, 4, 3);
    enable_without_ui();
    scanner->end_scan();
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(field(pending.Count), 0);
    EXPECT_EQ(ds->state(), 5);
    // A wait of 0 finds no image, so the reset emptied the scanner's queue as well as the count,
    // and it stopped the scan once.
    EXPECT_EQ(scanner->wait_image(0), 0);
    EXPECT_EQ(scanner->call_count("stop"), 1);
}

TEST_F(Enable, CustomDataCarriesTheConfiguration) {
    scanner->config = "{\"mode\":\"gray\"}";
    TW_CUSTOMDSDATA data{};
    ASSERT_EQ(call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_GET, &data), TWRC_SUCCESS);
    ASSERT_NE(field(data.hData), nullptr);
    // The configuration has 15 characters, so the length is 19. The text must end in a NUL, since
    // it is compared as a C string below.
    EXPECT_EQ(field(data.InfoLength), scanner->config.size() + 4);
    EXPECT_STREQ(static_cast<char*>(QarnTwain_MemLock(data.hData)), scanner->config.c_str());
    QarnTwain_MemUnlock(data.hData);

    // Cleared so that the text applied below can only come from the handle.
    scanner->config.clear();
    ASSERT_EQ(call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &data), TWRC_SUCCESS);
    // Only the first 15 characters are compared, because the handle holds more bytes than the
    // text.
    EXPECT_EQ(scanner->applied.substr(0, 15), "{\"mode\":\"gray\"}");
    QarnTwain_MemFree(data.hData);
}

TEST_F(Enable, CustomDataSetReadsNoFurtherThanTheHandle) {
    TW_CUSTOMDSDATA data{};
    data.hData = QarnTwain_MemAllocate(8);
    // The eight bytes have no NUL among them, so only the size of the handle can end the read.
    std::memcpy(QarnTwain_MemLock(data.hData), "12345678", 8);
    QarnTwain_MemUnlock(data.hData);
    // Claims 1048576 bytes for a handle of 8. The set still succeeds, with just the eight bytes
    // that exist.
    data.InfoLength = 1u << 20;
    ASSERT_EQ(call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &data), TWRC_SUCCESS);
    EXPECT_EQ(scanner->applied, "12345678");
    QarnTwain_MemFree(data.hData);

    data.hData = nullptr;
    data.InfoLength = 8;
    EXPECT_EQ(call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &data), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_BADVALUE);
}

TEST_F(Enable, TheDeviceEventNamesTheLastError) {
    TW_DEVICEEVENT event{};
    // Before any error there is no event to report, which is a sequence error.
    EXPECT_EQ(call(DG_CONTROL, DAT_DEVICEEVENT, MSG_GET, &event), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_SEQERROR);
    // Errors without an event of their own follow the rule of the condition codes: 300 is 0x12C
    // and moves to 0x812C, while 0xDE06 is kept as it is. The named ones can differ from the
    // conditions: 258 is an image deleted here but LowMemory there.
    const struct {
        std::int32_t error;
        TW_UINT32 event;
    } cases[] = {{6, TWDE_PAPERJAM},
                 {0xDE0A, TWDE_PAPERJAM},
                 {258, TWDE_IMAGEDELETED},
                 {0xDE00, TWDE_DEVICEOFFLINE},
                 {0xDE09, TWDE_PAPERDOUBLEFEED},
                 {300, 0x812C},
                 {0xDE06, 0xDE06}};
    for (const auto& c : cases) {
        // Each pass replaces the last error, so the event must name the newest one.
        scanner->end_scan(c.error);
        ASSERT_EQ(call(DG_CONTROL, DAT_DEVICEEVENT, MSG_GET, &event), TWRC_SUCCESS);
        EXPECT_EQ(field(event.Event), c.event) << c.error;
        EXPECT_STREQ(event.DeviceName, "VEYRA");
    }
}
