// The scanner's waits for images keep the caller's window messages moving: how many passes a
// wait makes, which messages it swallows, and the error texts the data source reads after a
// scan.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "qarn_winmsg/winmsg.h"
#include "support/scanner_probe.h"

using namespace qarn::sane;
using qarn::sane::test::fake_scanner;
namespace winmsg = qarn::winmsg;

namespace {

std::atomic<int> dispatched{0};
std::vector<std::uintptr_t> dispatched_wparams;

std::intptr_t counting_proc(winmsg::window_handle, winmsg::message_id, std::uintptr_t wparam,
                            std::intptr_t) {
    ++dispatched;
    dispatched_wparams.push_back(wparam);
    return 0;
}

class ScannerWait : public ::testing::Test {
protected:
    void SetUp() override {
        dispatched = 0;
        dispatched_wparams.clear();
        window = winmsg::create_window(counting_proc);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        winmsg::message m;
        while (winmsg::peek_message(m)) {
        }
        winmsg::destroy_window(window);
    }
    fake_scanner fake;
    winmsg::window_handle window = nullptr;
};

TEST_F(ScannerWait, ZeroAnswersAtOnceWithoutTouchingTheQueue) {
    ASSERT_NE(fake.get().handle(), 0u) << "the fake device did not open";
    scanner_probe::set_scanning(fake.get(), true);
    ASSERT_TRUE(winmsg::post_message(window, winmsg::kUserMessage, 1, 0));
    EXPECT_EQ(fake.get().wait_image(0), 0);
    EXPECT_EQ(dispatched, 0);
    winmsg::message m;
    EXPECT_TRUE(winmsg::peek_message(m, nullptr, 0, 0, winmsg::peek_mode::keep));
    scanner_probe::set_scanning(fake.get(), false);
}

TEST_F(ScannerWait, AsLongAsTheScanRunsEndsAtOnceWithoutAScan) {
    ASSERT_TRUE(winmsg::post_message(window, winmsg::kUserMessage, 1, 0));
    EXPECT_EQ(fake.get().wait_image(-1), 0);
    EXPECT_FALSE(fake.get().has_image(-1));
    EXPECT_EQ(dispatched, 0);
}

TEST_F(ScannerWait, PassesCountTensOfMilliseconds) {
    // 25 ms is three passes while messages keep arriving: 25, 15, 5.
    scanner_probe::set_scanning(fake.get(), true);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(winmsg::post_message(window, winmsg::kUserMessage, 1, 0));
    EXPECT_EQ(fake.get().wait_image(25), 0);
    EXPECT_EQ(dispatched, 3);
    scanner_probe::set_scanning(fake.get(), false);
}

TEST_F(ScannerWait, FilteredMessagesAreSwallowed) {
    struct filter_case {
        std::uint32_t message, wparam;
        std::vector<std::uintptr_t> dispatched;  // of timer messages with wparam 1, then 2
    };
    const filter_case cases[] = {
        {0x113, 1, {2}},     // only the timer with wparam 1
        {0x113, 0, {}},      // every timer message
        {0, 0, {1, 2}},      // no filter
        {0x114, 0, {1, 2}},  // another message
    };
    for (const filter_case& c : cases) {
        dispatched_wparams.clear();
        scanner_probe::set_filter(fake.get(), c.message, c.wparam);
        scanner_probe::set_scanning(fake.get(), true);
        ASSERT_TRUE(winmsg::post_message(window, 0x113, 1, 0));
        ASSERT_TRUE(winmsg::post_message(window, 0x113, 2, 0));
        // Two passes take both messages.
        fake.get().wait_image(15);
        scanner_probe::set_scanning(fake.get(), false);
        EXPECT_EQ(dispatched_wparams, c.dispatched) << std::hex << c.message << " " << c.wparam;
    }
}

TEST_F(ScannerWait, AQuitMessageStaysForTheCallersLoop) {
    scanner_probe::set_scanning(fake.get(), true);
    winmsg::post_quit_message(7);
    EXPECT_EQ(fake.get().wait_image(-1), 0);
    scanner_probe::set_scanning(fake.get(), false);
    winmsg::message m;
    ASSERT_TRUE(winmsg::peek_message(m));
    EXPECT_EQ(m.id, winmsg::kQuitMessage);
    EXPECT_EQ(m.wparam, 7u);
}

TEST_F(ScannerWait, ErrorMessageLengths) {
    scanner& s = fake.get();
    scanner_probe::set_last_error(s, 0xDE0A);
    scanner_probe::set_final_message(s, "");
    // The final message defaults to the driver's text of the last error.
    const std::wstring expected = L"driver text 0xDE0A";
    std::int32_t length = 0;
    EXPECT_EQ(s.get_error_message(nullptr, &length, true), 122);
    EXPECT_EQ(length, std::int32_t(expected.size() + 1));
    std::vector<wchar_t> buffer(expected.size(), L'#');
    length = std::int32_t(buffer.size());  // no room for the terminator
    EXPECT_EQ(s.get_error_message(buffer.data(), &length, true), 122);
    EXPECT_EQ(length, std::int32_t(expected.size() + 1));
    buffer.assign(size_t(length), L'#');
    EXPECT_EQ(s.get_error_message(buffer.data(), &length, true), 0);
    EXPECT_EQ(std::wstring(buffer.data()), expected);
    EXPECT_EQ(s.get_error_message(buffer.data(), nullptr, true), 87);
    // No buffer, whatever the length says: the length needed.
    length = 100;
    EXPECT_EQ(s.get_error_message(nullptr, &length, true), 122);
    EXPECT_EQ(length, std::int32_t(expected.size() + 1));
    // The title of an error, in wide characters from UTF-8.
    std::vector<wchar_t> title(64, 0);
    length = 64;
    EXPECT_EQ(s.get_error_message(title.data(), &length, false), 0);
    EXPECT_EQ(std::wstring(title.data()), L"\u9519\u8BEF");
}

TEST_F(ScannerWait, EventQueueIsAlwaysEmpty) { EXPECT_EQ(fake.get().get_event(), 0); }

}  // namespace
