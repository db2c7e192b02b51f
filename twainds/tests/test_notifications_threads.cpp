// The scanner's events as the application's notifications: through the manager from a notify
// thread 150 ms after they were queued, or through MSG_PROCESSEVENT, never twice; and none
// once the source is closing.
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "support/scanner_session.h"

using namespace qarn::twain;
using namespace qarn::twain::test;

namespace {

class Notifications : public ScannerSession {
protected:
    // MSG_ENABLEDS with the settings dialog (it shows nothing here).
    void enable_with_ui() {
        TW_USERINTERFACE ui{};
        ui.ShowUI = 1;
        ASSERT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
        ASSERT_EQ(ds->state(), 5);
    }
};

}  // namespace

TEST_F(Notifications, ScanFromTheDialogReachesTheApplicationFromAnotherThread) {
    enable_with_ui();
    queue_image(8, 4, 3);
    scanner->raise(0x1002);
    EXPECT_EQ(scanner->call_count("start"), 1);
    ASSERT_TRUE(wait_notices(1, 2000));
    EXPECT_EQ(notices()[0].message, MSG_XFERREADY);
    EXPECT_NE(notices()[0].thread, std::this_thread::get_id());
    EXPECT_EQ(ds->state(), 6);
}

TEST_F(Notifications, AFailedScanFromTheDialogNotifiesNothing) {
    enable_with_ui();
    scanner->start_result.store(0xDE07);  // no paper
    scanner->raise(0x1002);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_TRUE(notices().empty());
    EXPECT_EQ(ds->state(), 5);
    EXPECT_FALSE(ds->scanning.load());
}

TEST_F(Notifications, TheDialogsCloseIsAskedOnce) {
    const struct {
        std::int32_t event;
        TW_UINT16 message;
    } cases[] = {{0x1005, MSG_CLOSEDSREQ}, {0x1003, MSG_CLOSEDSOK}};
    for (const auto& c : cases) {
        clear_notices();
        enable_with_ui();
        scanner->raise(c.event);
        scanner->raise(c.event);
        ASSERT_TRUE(wait_notices(1, 2000));
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        ASSERT_EQ(notices().size(), 1u) << c.event;
        EXPECT_EQ(notices()[0].message, c.message);
        EXPECT_EQ(ds->state(), 5);
        TW_USERINTERFACE ui{};
        ASSERT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    }
}

TEST_F(Notifications, ClosingTheDialogAfterEndedImagesQueuesNothing) {
    enable_with_ui();
    ds->scanning.store(true);
    ds->images_ended.store(1);
    scanner->raise(0x1003);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_TRUE(notices().empty());
    EXPECT_EQ(ds->queued_notifications(), 0u);
}

TEST_F(Notifications, ProcessEventTakesANotificationBeforeTheNotifyThread) {
    enable_with_ui();
    ds->process_event_only.store(true);
    queue_image(8, 4, 3);
    scanner->raise(0x1002);
    TW_EVENT event{};
    ASSERT_EQ(call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_DSEVENT);
    EXPECT_EQ(field(event.TWMessage), MSG_XFERREADY);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // Sent once, from the application's own thread; the notify thread found nothing.
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices()[0].thread, std::this_thread::get_id());
}

TEST_F(Notifications, TheLastHitIsHandedOutOnceOnTheEnablingThread) {
    const struct {
        bool no_last_hit;
        TW_UINT16 first;
    } cases[] = {{false, TWRC_DSEVENT}, {true, TWRC_NOTDSEVENT}};
    for (const auto& c : cases) {
        queue_image(8, 4, 3);
        enable_without_ui();
        ds->no_last_hit.store(c.no_last_hit);
        TW_EVENT event{};
        EXPECT_EQ(call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), c.first);
        EXPECT_EQ(field(event.TWMessage), c.first == TWRC_DSEVENT ? MSG_XFERREADY : MSG_NULL);
        EXPECT_EQ(call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
        TW_PENDINGXFERS pending{};
        ASSERT_EQ(call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
        EXPECT_EQ(scanner->wait_image(0), 0);
        TW_USERINTERFACE ui{};
        ASSERT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    }
}

TEST_F(Notifications, ProcessEventOutsideTheEnabledStatesIsASequenceError) {
    TW_EVENT event{};
    EXPECT_EQ(call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_SEQERROR);
    EXPECT_EQ(call(DG_CONTROL, DAT_EVENT, MSG_GET, &event), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_BADPROTOCOL);
}

TEST_F(Notifications, EventsDuringTheCloseStartNothing) {
    enable_with_ui();
    TW_USERINTERFACE ui{};
    ASSERT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    std::atomic<bool> stop{false};
    // The access layer's threads go on raising scan commands while the application closes.
    std::thread raiser([&] {
        while (!stop.load()) {
            scanner->raise(0x1002);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::shared_ptr<scanner_ds> closed = ds;
    ASSERT_EQ(app.close(), TWRC_SUCCESS);
    std::size_t at_close = notices().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop.store(true);
    raiser.join();
    EXPECT_FALSE(closed->running.load());
    EXPECT_EQ(closed->threads.running(), 0);
    EXPECT_EQ(notices().size(), at_close);
    EXPECT_GT(scanner->dropped_events.load(), 0);
}

// The thread a test raises its held event on.
thread_local bool t_raiser = false;

// An instance an application left open ends at unload (as at exit, with the scan running) while
// one of the scanner's threads is inside its event handling: the end waits for that thread to
// leave the instance, and no event reaches the instance after.
TEST_F(Notifications, AnInstanceLeftOpenEndsAfterTheEventUnderWay) {
    enable_with_ui();
    std::atomic<bool> entered{false}, go_on{false}, left{false};
    // The user's stop from the progress dialog: the source stops the scan on the event's thread.
    scanner->while_stopping = [&] {
        if (!t_raiser) return;
        entered.store(true);
        while (!go_on.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        left.store(true);
    };
    std::thread raiser([&] {
        t_raiser = true;
        scanner->raise(0x1000);
    });
    for (int i = 0; i < 2000 && !entered.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(entered.load());
    auto ended = std::async(std::launch::async, [&] {
        ds.reset();
        made.reset();  // the last holder: the instance ends as at unload
        return left.load();
    });
    EXPECT_EQ(ended.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    go_on.store(true);
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(ended.get()) << "the instance ended while an event was still inside it";
    raiser.join();
    const int dropped = scanner->dropped_events.load();
    scanner->raise(0x1002);
    EXPECT_EQ(scanner->dropped_events.load(), dropped + 1);
}

TEST_F(Notifications, AProcessEventWaitingForANotificationReturnsWhenTheSourceCloses) {
    enable_with_ui();
    ASSERT_FALSE(ds->same_thread.load());  // the dialog's thread is not the caller's: it waits
    std::atomic<bool> closed_down{false};
    std::atomic<bool> returned{false};
    // The application's loop asks again after every answer, so it is soon waiting for one.
    std::thread waiter([&] {
        while (!closed_down.load()) {
            TW_EVENT event{};
            call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
        }
        returned.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::shared_ptr<scanner_ds> closed = ds;
    TW_USERINTERFACE ui{};
    EXPECT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(app.close(), TWRC_SUCCESS);
    closed_down.store(true);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!returned.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(returned.load()) << "MSG_PROCESSEVENT still waits after the close";
    if (!returned.load()) closed->push_message(MSG_CLOSEDSREQ, 0, "test");  // free the waiter
    waiter.join();
}
