// A source's notifications reach the application: through the registered callback on the
// source's own thread, or, with none registered, as the answer to the next MSG_PROCESSEVENT.
#include <gtest/gtest.h>
#include <qarn_twain/memory.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "support/dsm_app.h"

namespace qarn::twain {
namespace {

using test::DsmApp;
using test::kFakeA;

// One notification as the callback got it. The Ids are copied out because the identity pointers
// need not stay valid after the callback returns.
struct Seen {
    TW_UINT32 origin;
    TW_UINT32 dest;
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
    std::thread::id thread;
};

// Filled on the sending thread and read on the test's, hence the mutex. The tests read seen
// without it after wait_for, which is only sound while no further notification is on its way.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Seen> seen;

    // The condition is checked before sleeping, so notifications that came earlier count. After 10
    // seconds it returns false, and a lost message fails the test instead of hanging it.
    bool wait_for(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10),
                                [&] { return seen.size() >= count; });
    }
};

// The callback the tests register; it runs on whichever thread the notification is sent from and
// finds its Recorder through refcon.
TW_UINT16 record(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                 TW_MEMREF refcon) {
    auto* recorder = static_cast<Recorder*>(refcon);
    std::lock_guard<std::mutex> lock(recorder->mutex);
    recorder->seen.push_back(
        {origin ? origin->Id : 0, dest ? dest->Id : 0, dg, dat, msg, std::this_thread::get_id()});
    recorder->changed.notify_all();
    return TWRC_SUCCESS;
}

// Registers `recorder` through DAT_CALLBACK (32-bit RefCon) or DAT_CALLBACK2.
TW_UINT16 register_callback(DsmApp& app, TW_UINT16 dat, Recorder* recorder) {
    if (dat == DAT_CALLBACK2) {
        TW_CALLBACK2 callback{};
        callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&record);
        callback.RefCon = reinterpret_cast<TW_UINTPTR>(recorder);
        return app.source_control(DAT_CALLBACK2, MSG_REGISTER_CALLBACK, &callback);
    }
    // TW_CALLBACK's RefCon holds 32 bits: the recorder is found through a table instead.
    static Recorder* table[4];
    static std::atomic<unsigned> next{0};
    // Slots are handed out in turn and used again: the fifth registration gets 4 % 4 = 0, so no
    // more than four may be in use at a time.
    unsigned slot = next++ % 4;
    // Filled before the registration, since a notification may arrive as soon as that succeeds.
    table[slot] = recorder;
    TW_CALLBACK callback{};
    // The lambda captures nothing, so the plus turns it into a plain function pointer; the static
    // table is reachable without a capture. Its refcon is the slot number and not an address.
    callback.CallBackProc =
        reinterpret_cast<TW_MEMREF>(+[](pTW_IDENTITY o, pTW_IDENTITY d, TW_UINT32 dg, TW_UINT16 dat,
                                        TW_UINT16 msg, TW_MEMREF refcon) {
            return record(o, d, dg, dat, msg, table[reinterpret_cast<TW_UINTPTR>(refcon)]);
        });
    callback.RefCon = slot;
    return app.source_control(DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback);
}

class Notifications : public ::testing::Test {
protected:
    void SetUp() override { test::use_fake_sources("delay-ms=5"); }
};

TEST_F(Notifications, EveryNotificationReachesTheCallbackOnTheSourcesThread) {
    // Both ways to register must behave alike, so each gets a round with an application and a
    // recorder of its own.
    for (TW_UINT16 dat : {DAT_CALLBACK, DAT_CALLBACK2}) {
        DsmApp app;
        ASSERT_TRUE(app.open(kFakeA));
        Recorder recorder;
        ASSERT_EQ(register_callback(app, dat, &recorder), TWRC_SUCCESS);
        const TW_UINT16 messages[] = {MSG_XFERREADY, MSG_CLOSEDSREQ, MSG_CLOSEDSOK,
                                      MSG_DEVICEEVENT};
        for (size_t i = 0; i < 4; ++i) {
            ASSERT_EQ(app.fake_notify(messages[i], true), TWRC_SUCCESS);
            // Waiting after each message fixes the order: sent together from other threads they
            // could arrive in any, and the comparison by index below would fail by chance.
            ASSERT_TRUE(recorder.wait_for(i + 1)) << "message " << messages[i];
        }
        for (size_t i = 0; i < 4; ++i) {
            const Seen& s = recorder.seen[i];
            EXPECT_EQ(s.msg, messages[i]);
            EXPECT_EQ(s.origin, app.source.Id);
            EXPECT_EQ(s.dest, app.identity.Id);
            EXPECT_EQ(s.dg, static_cast<TW_UINT32>(DG_CONTROL));
            EXPECT_EQ(s.dat, DAT_NULL);
            EXPECT_NE(s.thread, std::this_thread::get_id());
        }
        // Sent on the application's own thread, it is delivered there, at once.
        ASSERT_EQ(app.fake_notify(MSG_DEVICEEVENT, false), TWRC_SUCCESS);
        // There is no wait here: the callback must have run before fake_notify returned.
        ASSERT_EQ(recorder.seen.size(), 5u);
        EXPECT_EQ(recorder.seen[4].thread, std::this_thread::get_id());
    }
}

TEST_F(Notifications, WithoutACallbackTheyWaitForProcessEvent) {
    DsmApp app;
    ASSERT_TRUE(app.open(kFakeA));
    TW_USERINTERFACE ui{};
    ASSERT_EQ(app.source_control(DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    // The fake's thread sends MSG_XFERREADY; it waits in the manager until asked for.
    TW_EVENT event{};
    TW_UINT16 rc = TWRC_NOTDSEVENT;
    // Up to 2000 tries with 5 ms between them give the fake's thread about 10 seconds; after that
    // the assertion below reports the failure.
    for (int i = 0; i < 2000 && rc != TWRC_DSEVENT; ++i) {
        // Cleared each time, so the message checked after the loop must come from the last call.
        event.TWMessage = MSG_NULL;
        rc = app.source_control(DAT_EVENT, MSG_PROCESSEVENT, &event);
        if (rc != TWRC_DSEVENT) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(rc, TWRC_DSEVENT);
    EXPECT_EQ(event.TWMessage, MSG_XFERREADY);
    // Taken once: the next one goes to the source, which has nothing.
    EXPECT_EQ(app.source_control(DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
    // Several wait in order.
    ASSERT_EQ(app.fake_notify(MSG_DEVICEEVENT, false), TWRC_SUCCESS);
    ASSERT_EQ(app.fake_notify(MSG_CLOSEDSREQ, false), TWRC_SUCCESS);
    ASSERT_EQ(app.source_control(DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_DSEVENT);
    EXPECT_EQ(event.TWMessage, MSG_DEVICEEVENT);
    ASSERT_EQ(app.source_control(DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_DSEVENT);
    EXPECT_EQ(event.TWMessage, MSG_CLOSEDSREQ);
    // Anything but the four notifications is refused.
    EXPECT_EQ(app.fake_notify(MSG_GET, false), TWRC_FAILURE);
    // The refused message must not have been queued either.
    EXPECT_EQ(app.source_control(DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
}

TEST_F(Notifications, HeldOnesAreBounded) {
    DsmApp app;
    ASSERT_TRUE(app.open(kFakeA));
    // With no callback and nobody asking, the notifications pile up in the manager: 64 are held,
    // and the 65th fails so that its sender learns of it.
    for (size_t i = 0; i < 64; ++i)
        ASSERT_EQ(app.fake_notify(MSG_DEVICEEVENT, false), TWRC_SUCCESS);
    EXPECT_EQ(app.fake_notify(MSG_DEVICEEVENT, false), TWRC_FAILURE);
}

TEST_F(Notifications, ASourceNotifiesWhileTheApplicationCallsIn) {
    // The source's threads send while the application's thread is inside the same source: no
    // lock of the manager is held across either call.
    DsmApp app;
    ASSERT_TRUE(app.open(kFakeA));
    Recorder recorder;
    ASSERT_EQ(register_callback(app, DAT_CALLBACK2, &recorder), TWRC_SUCCESS);
    constexpr size_t kCount = 50;
    for (size_t i = 0; i < kCount; ++i) {
        // Returns without waiting for the delivery, so the capability request below can meet the
        // source's thread while it is still sending.
        ASSERT_EQ(app.fake_notify(MSG_DEVICEEVENT, true), TWRC_SUCCESS);
        TW_CAPABILITY cap{CAP_XFERCOUNT, TWON_DONTCARE16, nullptr};
        ASSERT_EQ(app.source_control(DAT_CAPABILITY, MSG_GETCURRENT, &cap), TWRC_SUCCESS);
        QarnTwain_MemFree(cap.hContainer);
    }
    // Only the number is checked, since the order between the sending threads is not fixed.
    ASSERT_TRUE(recorder.wait_for(kCount));
    EXPECT_TRUE(app.close());
}

TEST_F(Notifications, AWholeScanThroughTheManager) {
    test::use_fake_sources("images=3;sizes=20x10;delay-ms=5");
    const long live_before = test::live_handles();
    {
        // The inner block ends the application before the handles are counted; this fixture has no
        // check of its own in TearDown.
        DsmApp app;
        ASSERT_TRUE(app.open(kFakeA));
        Recorder recorder;
        ASSERT_EQ(register_callback(app, DAT_CALLBACK2, &recorder), TWRC_SUCCESS);
        TW_USERINTERFACE ui{};
        ASSERT_EQ(app.source_control(DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
        ASSERT_TRUE(recorder.wait_for(1));
        EXPECT_EQ(recorder.seen[0].msg, MSG_XFERREADY);
        EXPECT_NE(recorder.seen[0].thread, std::this_thread::get_id());
        TW_PENDINGXFERS pending{};
        int images = 0;
        // One MSG_XFERREADY covers all the images. The loop goes on by the Count that MSG_ENDXFER
        // returns, which is not 0 after the first two images and 0 after the third.
        do {
            TW_HANDLE dib = nullptr;
            ASSERT_EQ(app.call(&app.source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib),
                      TWRC_XFERDONE);
            ASSERT_NE(dib, nullptr);
            const auto* header = static_cast<const uint8_t*>(QarnTwain_MemLock(dib));
            // Looks at the lowest byte of a little-endian 32-bit size, which is enough for 40.
            EXPECT_EQ(header[0], 40);  // biSize: the block starts with the BITMAPINFOHEADER
            QarnTwain_MemUnlock(dib);
            // A native transfer hands its block over to the application, which has to free it.
            QarnTwain_MemFree(dib);
            ++images;
            ASSERT_EQ(app.source_control(DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
        } while (pending.Count != 0);
        EXPECT_EQ(images, 3);
        // The destructor would disable the source too, but it ignores the result; here the call
        // must succeed once the last transfer has ended.
        EXPECT_EQ(app.source_control(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    }
    EXPECT_EQ(test::live_handles(), live_before);
}

}  // namespace
}  // namespace qarn::twain
