// The triplet log: its file, its lines, the folding of repeats and its other sink.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "loader.h"
#include "support/scripted_source.h"
#include "support/test_env.h"
#include "triple_log.h"

using namespace qarn::twain;
using namespace qarn::twain::test;

namespace {

class TripleLog : public ::testing::Test {
protected:
    void SetUp() override { reset_entry(); }
    void TearDown() override {
        triple_log_exit();
        reset_entry();
    }
    std::string log_folder() const { return env_.root + "/local/TervanaScan/log/" + host_name(); }
    std::string first_file() const { return log_folder() + "/triples_QarnTwainT5516_1.log"; }
    source_env env_;
    scripted_instances made_;
};

}  // namespace

TEST_F(TripleLog, OffUnlessSwitchedOn) {
    triple_log_setup();
    EXPECT_EQ(test::triple_log_file(), "");
    env_.debug_cfg("log-all-triple=0\n");
    triple_log_setup();
    EXPECT_EQ(test::triple_log_file(), "");
}

TEST_F(TripleLog, TenRepeatsFoldIntoOneLineAndACount) {
    env_.debug_cfg("log-all-triple=1\nlog-triple-method=0\n");
    triple_log_setup();
    EXPECT_EQ(test::triple_log_file(), first_file());
    ds_app app(3);
    ASSERT_EQ(app.open(), TWRC_SUCCESS);
    find_instance(3)->set_state(5);
    for (int i = 0; i < 10; ++i) {
        TW_EVENT event{};
        app.call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    }
    TW_CAPABILITY cap{};
    cap.Cap = 0x9999;
    made_.last()->answer = Result::failure(static_cast<ConditionCode>(40));
    app.call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
    TW_USERINTERFACE ui{};
    ui.ShowUI = 1;
    ui.hParent = reinterpret_cast<TW_HANDLE>(0x1234abcdef0);
    app.call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    triple_log_exit();

    std::vector<std::string> lines = read_lines(first_file());
    ASSERT_GE(lines.size(), 5u);
    EXPECT_NE(lines[0].find("Pid: " + std::to_string(getpid()) + " loading"), std::string::npos);
    EXPECT_EQ(count_containing(lines, "Event, ProcessEvent"), 1);
    EXPECT_EQ(count_containing(lines, " (* 10 times)"), 1);
    for (const std::string& line : lines) {
        if (line.find("ProcessEvent") != std::string::npos) {
            EXPECT_NE(line.find("(0x"), std::string::npos);
            EXPECT_NE(line.find("  Enabled): Entry(Control, Event, ProcessEvent, 0x"),
                      std::string::npos)
                << line;
            EXPECT_NE(line.find("= {Success, Success} (* 10 times)"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(count_containing(lines, "Entry(Control, Capability, Get, cap.9999) = {Failure, 40}"),
              1);
    EXPECT_EQ(count_containing(lines, "(showUi: 1, ModalUi: 0, Parent: 0x1234abcdef0)) = "), 1);
    EXPECT_EQ(count_containing(lines, "Exit("), 1);
    EXPECT_NE(lines.back().find("Pid: " + std::to_string(getpid()) + " unloaded"),
              std::string::npos);
}

TEST_F(TripleLog, RepeatKeyCoversThreadStateTagAndTriplet) {
    EXPECT_EQ(triple_repeat_key("[t] (0x1f-  Enabled): Entry(Control, Event, ProcessEvent, 0x0) "
                                "= {Success, Success}"),
              "(0x1f-  Enabled): Entry(Control, Event, ProcessEvent");
    EXPECT_EQ(triple_repeat_key("no parenthesis, a, b, c"), "");
    EXPECT_EQ(triple_repeat_key("(a, b) = c"), "");
}

TEST_F(TripleLog, AFileIsContinuedBelowItsSizeLimitAndOtherwiseWithoutSeparator) {
    env_.debug_cfg("log-all-triple=1\n");
    // A small file goes on after three blank lines.
    write_text(first_file(), "old line\n");
    triple_log_setup();
    triple_log_exit();
    std::string text = read_text(first_file());
    EXPECT_EQ(text.rfind("old line\n\n\n\n=====", 0), 0u) << text.substr(0, 40);

    // A file over 4 MiB with no second file is still the file, without the blank lines.
    std::string big(5 * 1024 * 1024, 'o');
    big.back() = '\n';
    write_text(first_file(), big);
    triple_log_setup();
    triple_log_exit();
    text = read_text(first_file());
    EXPECT_EQ(text.compare(big.size(), 6, "======"), 0);
}

TEST_F(TripleLog, TheLogServiceSinkWritesNoFileAndCountsOnALineOfItsOwn) {
    env_.debug_cfg("log-all-triple=1\nlog-triple-method=2\n");
    triple_log_setup();
    EXPECT_EQ(test::triple_log_file(), "");
    ASSERT_TRUE(load_sane_util_initialize());
    ds_app app(4);
    for (int i = 0; i < 3; ++i) {
        TW_STATUS status{};
        app.call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    }
    app.call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);
    load_sane_util_unload();
    struct stat st {};
    EXPECT_NE(stat(first_file().c_str(), &st), 0);
    std::vector<std::string> log = env_.log_lines();
    EXPECT_EQ(count_containing(log, "Entry(Control, Status, Get"), 1);
    bool own_line = false;
    for (const std::string& line : log)
        if (line.find("]  (* 3 times)") != std::string::npos &&
            line.find("Status") == std::string::npos)
            own_line = true;
    EXPECT_TRUE(own_line);
}
