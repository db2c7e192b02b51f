// Registered message ids: one id per name for the whole process.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "qarn_winmsg/winmsg.h"

namespace qarn::winmsg {
namespace {

TEST(MessageIds, SameNameGivesSameIdAndOthersDiffer) {
    const message_id first = register_window_message("qarn.twain.source-event");
    EXPECT_GE(first, kFirstRegisteredMessage);
    EXPECT_LE(first, kLastRegisteredMessage);
    EXPECT_EQ(register_window_message("qarn.twain.source-event"), first);
    EXPECT_EQ(register_window_message("QARN.Twain.Source-Event"), first) << "case is ignored";
    const message_id second = register_window_message("qarn.twain.other");
    EXPECT_NE(second, first);
    EXPECT_GE(second, kFirstRegisteredMessage);
    EXPECT_EQ(register_window_message(""), 0u);
}

// Runs last in this program: it uses up the range.
TEST(MessageIds, WhenTheRangeIsUsedUpNewNamesGetZeroAndKnownNamesKeepTheirIds) {
    const message_id known = register_window_message("qarn.twain.source-event");
    std::set<message_id> ids{known, register_window_message("qarn.twain.other")};
    int fresh = 0;
    for (int i = 0; i <= static_cast<int>(kLastRegisteredMessage - kFirstRegisteredMessage); ++i) {
        const message_id id = register_window_message("name-" + std::to_string(i));
        if (id == 0) {
            break;
        }
        EXPECT_TRUE(ids.insert(id).second) << "id " << id << " handed out twice";
        ++fresh;
    }
    EXPECT_EQ(ids.size(), kLastRegisteredMessage - kFirstRegisteredMessage + 1u);
    EXPECT_GT(fresh, 0);
    EXPECT_EQ(register_window_message("one-more"), 0u);
    EXPECT_EQ(register_window_message("qarn.twain.source-event"), known);
}

}  // namespace
}  // namespace qarn::winmsg
