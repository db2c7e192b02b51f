// Window handles, procedures, visibility and properties on one thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qarn_winmsg/winmsg.h"
#include "support/hang_guard.h"

namespace qarn::winmsg {
namespace {

// Everything runs on the calling thread without a message loop: a test creates its windows, sends
// or dispatches to them directly, compares the answers and destroys them. The procedure that adds
// one to wparam gives an answer that the default one does not, which shows which of the two ran.
// Some handles are kept after destruction on purpose, to check that they stay refused.
std::intptr_t answer_wparam_plus_one(window_handle, message_id, std::uintptr_t wparam,
                                     std::intptr_t) {
    return static_cast<std::intptr_t>(wparam) + 1;
}

// Out of line, so that the compiler does not see the freed block's address used later.
__attribute__((noinline)) std::uintptr_t address_of_freed_block() {
    auto block = std::make_unique<int>(0);
    const auto address = reinterpret_cast<std::uintptr_t>(block.get());
    block.reset();
    return address;
}

TEST(Windows, NewWindowBelongsToTheCallingThread) {
    window_handle window = create_window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(is_window(window));
    EXPECT_NE(current_thread_id(), 0u);
    EXPECT_EQ(window_thread(window), current_thread_id());
    EXPECT_EQ(get_window_proc(window), &default_window_proc);
    // The default procedure answers 0, which arrives as a filled optional and so differs from the
    // nullopt of a failed send.
    EXPECT_EQ(send_message(window, kUserMessage, 5, 0), std::optional<std::intptr_t>(0));
    EXPECT_TRUE(destroy_window(window));
    EXPECT_FALSE(is_window(window));
}

TEST(Windows, SendOnTheOwningThreadCallsTheProcedureAtOnce) {
    window_handle window = create_window(answer_wparam_plus_one);
    // Nothing here takes messages from the queue, so a send that merely queued could never be
    // answered.
    EXPECT_EQ(send_message(window, kUserMessage, 41, 0), std::optional<std::intptr_t>(42));
    destroy_window(window);
}

// Every call that takes a window refuses a stale or made-up handle, and none of them reads
// through it: the freed heap address below would stop an ASan build at the first read.
TEST(Windows, StaleAndForgedHandlesAreRefusedByEveryCall) {
    test::hang_guard guard("StaleAndForgedHandlesAreRefusedByEveryCall");  // get_message
    window_handle destroyed = create_window(answer_wparam_plus_one);
    // Gives the window something to find: a property read through the dead handle must yield 0,
    // not this 7.
    ASSERT_TRUE(set_property(destroyed, "name", 7));
    ASSERT_TRUE(destroy_window(destroyed));
    const std::uintptr_t freed = address_of_freed_block();
    int local = 0;
    const std::vector<std::pair<std::string, window_handle>> handles = {
        {"destroyed", destroyed},
        {"small number", reinterpret_cast<window_handle>(std::uintptr_t{3})},
        {"freed heap address", reinterpret_cast<window_handle>(freed)},
        {"stack address", reinterpret_cast<window_handle>(&local)},
        {"all bits", reinterpret_cast<window_handle>(~std::uintptr_t{0})},
    };
    for (const auto& [what, handle] : handles) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(is_window(handle));
        EXPECT_EQ(window_thread(handle), 0u);
        EXPECT_FALSE(destroy_window(handle));
        EXPECT_EQ(get_window_proc(handle), nullptr);
        EXPECT_EQ(set_window_proc(handle, answer_wparam_plus_one), nullptr);
        EXPECT_FALSE(set_window_visible(handle, true));
        EXPECT_FALSE(is_window_visible(handle));
        EXPECT_FALSE(set_property(handle, "name", 1));
        EXPECT_EQ(get_property(handle, "name"), 0u);
        EXPECT_EQ(remove_property(handle, "name"), 0u);
        EXPECT_FALSE(post_message(handle, kUserMessage, 0, 0));
        EXPECT_EQ(send_message(handle, kUserMessage, 1, 0), std::nullopt);
        // With wparam 1 the destroyed window's procedure would answer 2, so 0 shows that it was
        // not called.
        EXPECT_EQ(dispatch_message(message{handle, kUserMessage, 1, 0, 0, {0, 0}}), 0);
        message out{};
        EXPECT_FALSE(peek_message(out, handle));
        // No message can arrive for such a window, so waiting would never end; the call has to
        // report failure instead.
        EXPECT_EQ(get_message(out, handle), get_result::failed);
    }
}

TEST(Windows, HandlesAreNeverHandedOutTwice) {
    std::set<window_handle> seen;
    for (int i = 0; i < 1000; ++i) {
        window_handle window = create_window();
        // The set keeps the handles of destroyed windows too. Each window is destroyed before the
        // next is made, so a handle taken from a reused address would soon come up again and make
        // insert report false.
        EXPECT_TRUE(seen.insert(window).second);
        destroy_window(window);
    }
}

TEST(Windows, ProcedureCanBeReplacedAndPassesOnToThePreviousOne) {
    // Static because a lambda turned into a window_proc cannot capture. It is filled by
    // set_window_proc before the first message is sent, so the doubling procedure knows its
    // predecessor when it runs.
    static window_proc previous = nullptr;
    window_handle window = create_window(answer_wparam_plus_one);
    window_proc doubling = [](window_handle w, message_id id, std::uintptr_t wparam,
                              std::intptr_t lparam) -> std::intptr_t {
        return 2 * call_window_proc(previous, w, id, wparam, lparam);
    };
    previous = set_window_proc(window, doubling);
    EXPECT_EQ(previous, &answer_wparam_plus_one);
    EXPECT_EQ(get_window_proc(window), doubling);
    // The old procedure makes 5 of 4 and the new one doubles it to 10; the dispatch below gives
    // the same.
    EXPECT_EQ(send_message(window, kUserMessage, 4, 0), std::optional<std::intptr_t>(10));
    EXPECT_EQ(dispatch_message(message{window, kUserMessage, 4, 0, 0, {0, 0}}), 10);

    EXPECT_EQ(set_window_proc(window, previous), doubling);
    EXPECT_EQ(send_message(window, kUserMessage, 4, 0), std::optional<std::intptr_t>(5));
    // Null stands for the default procedure; the return value is still the procedure that was
    // replaced.
    EXPECT_EQ(set_window_proc(window, nullptr), &answer_wparam_plus_one);
    EXPECT_EQ(get_window_proc(window), &default_window_proc);
    EXPECT_EQ(call_window_proc(nullptr, window, kUserMessage, 4, 0), 0);
    destroy_window(window);
}

TEST(Windows, WindowsStartHiddenUntilShown) {
    window_handle window = create_window();
    EXPECT_FALSE(is_window_visible(window));
    // True means that the call worked, not that the window was visible before: it was hidden until
    // now.
    EXPECT_TRUE(set_window_visible(window, true));
    EXPECT_TRUE(is_window_visible(window));
    EXPECT_TRUE(set_window_visible(window, false));
    EXPECT_FALSE(is_window_visible(window));
    destroy_window(window);
}

TEST(Properties, SetGetAndRemoveByName) {
    window_handle window = create_window();
    window_handle other = create_window();
    EXPECT_EQ(get_property(window, "NO-DS-EVENT-FROM-PROCESS-EVENT"), 0u);
    EXPECT_TRUE(set_property(window, "NO-DS-EVENT-FROM-PROCESS-EVENT", 1));
    EXPECT_EQ(get_property(window, "NO-DS-EVENT-FROM-PROCESS-EVENT"), 1u);
    EXPECT_EQ(get_property(window, "no-ds-event-from-process-event"), 1u) << "case is ignored";
    EXPECT_EQ(get_property(other, "NO-DS-EVENT-FROM-PROCESS-EVENT"), 0u) << "per window";

    // Only a pointer-sized number to store; nothing reads through it, and the 8 added below merely
    // makes the second value differ from the first.
    const std::uintptr_t pointer = reinterpret_cast<std::uintptr_t>(&window);
    EXPECT_TRUE(set_property(window, "owner", pointer));
    EXPECT_TRUE(set_property(window, "Owner", pointer + 8)) << "same name overwrites";
    EXPECT_EQ(get_property(window, "OWNER"), pointer + 8);

    EXPECT_EQ(remove_property(window, "owner"), pointer + 8);
    EXPECT_EQ(get_property(window, "owner"), 0u);
    // A missing name gives 0, so a stored 0 could not be told from no property at all.
    EXPECT_EQ(remove_property(window, "owner"), 0u);
    EXPECT_EQ(get_property(window, "NO-DS-EVENT-FROM-PROCESS-EVENT"), 1u) << "others stay";

    EXPECT_FALSE(set_property(window, "", 5));
    EXPECT_EQ(get_property(window, ""), 0u);
    destroy_window(window);
    destroy_window(other);
}

TEST(Properties, GoWithTheirWindow) {
    window_handle window = create_window();
    set_property(window, "kept", 9);
    destroy_window(window);
    // Made after the destruction, so properties left behind in reused storage would show up here.
    window_handle next = create_window();
    EXPECT_EQ(get_property(next, "kept"), 0u);
    EXPECT_EQ(get_property(window, "kept"), 0u);
    destroy_window(next);
}

}  // namespace
TEST(Windows, OwnerSizeClassAndTextAreKeptAndListed) {
    window_handle main_window = create_window();
    window_handle dialog = create_window();
    ASSERT_TRUE(set_window_owner(dialog, main_window));
    ASSERT_TRUE(set_window_size(main_window, 640, 480));
    ASSERT_TRUE(set_window_class_name(dialog, "#32770"));
    ASSERT_TRUE(set_window_text(dialog, "Error"));
    EXPECT_EQ(window_owner(dialog), main_window);
    EXPECT_EQ(window_owner(main_window), nullptr);
    std::int32_t w = 0, h = 0;
    ASSERT_TRUE(window_size(main_window, &w, &h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // w still holds 640 from the main window, so reading 0 shows that the call wrote the size of a
    // window never given one.
    ASSERT_TRUE(window_size(dialog, &w, &h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(window_class_name(dialog), "#32770");
    EXPECT_EQ(window_text(dialog), "Error");
    // Newest last, and only live windows.
    std::vector<window_handle> all = process_windows();
    // Searched rather than compared whole, since the list covers the process and may hold other
    // windows. Both must be found before their positions mean anything; the main window was made
    // first.
    auto at_main = std::find(all.begin(), all.end(), main_window);
    auto at_dialog = std::find(all.begin(), all.end(), dialog);
    ASSERT_NE(at_main, all.end());
    ASSERT_NE(at_dialog, all.end());
    EXPECT_LT(at_main, at_dialog);
    EXPECT_TRUE(destroy_window(dialog));
    all = process_windows();
    EXPECT_EQ(std::find(all.begin(), all.end(), dialog), all.end());
    EXPECT_FALSE(set_window_text(dialog, "gone"));
    EXPECT_EQ(window_text(dialog), "");
    EXPECT_FALSE(window_size(dialog, &w, &h));
    EXPECT_TRUE(destroy_window(main_window));
}

}  // namespace qarn::winmsg
