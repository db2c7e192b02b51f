// The manager library a setting names, under another local user who exchanges a folder of his
// on the way to it again and again while the bridge loads it. Not a thread test: the swapper is
// a forked child.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "name_swapper.h"
#include "program_log.h"
#include "support/bridge_session.h"

using namespace qarn::twainbridge::test;
namespace wm = qarn::winmsg;

namespace {

// Root's folder holding a library that says "ours" when loaded sits inside his folder, and he
// exchanges it with his folder holding his library, saying "his", under the same name. His is
// never loaded: the named path is refused and the bridge opens the manager it falls back to.
TEST(ManagerSwap, ASwapOnTheWayNeverLoadsAnotherUsersManager) {
    if (geteuid() != 0) GTEST_SKIP() << "another user can be played only by root here";
    namespace fs = std::filesystem;
    using qarn::test::other_user;
    const std::string t = make_program_temp_folder("bridge");
    ASSERT_EQ(chmod(t.c_str(), 0755), 0);
    const std::string his = t + "/his";
    const std::string marker = t + "/ran.txt";
    const auto folder = [](const std::string& path, uid_t owner) {
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
        ASSERT_EQ(chown(path.c_str(), owner, owner), 0) << path;
    };
    const auto plant = [](const std::string& built, const std::string& to, uid_t owner) {
        fs::copy_file(built, to);
        ASSERT_EQ(chmod(to.c_str(), 0755), 0) << to;
        ASSERT_EQ(chown(to.c_str(), owner, owner), 0) << to;
    };
    folder(his, other_user);
    folder(his + "/inner", 0);
    folder(his + "/other", other_user);
    plant(env_or_fail("QARN_PLANTED_OURS"), his + "/inner/libtwaindsm.so", 0);
    plant(env_or_fail("QARN_PLANTED_HIS"), his + "/other/libtwaindsm.so", other_user);
    // No sources: each fallback manager opens quickly.
    use_manager(his + "/inner/libtwaindsm.so", make_program_temp_folder("bridge"));
    setenv("QARN_PLANTED_MARKER", marker.c_str(), 1);
    const auto ran = [&marker] {
        std::ifstream in(marker);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    wm::window_handle window = wm::create_window();
    int runs = 0, opened = 0;
    {
        qarn::test::name_swapper swapper(his, "inner", "other");
        ASSERT_TRUE(swapper.started());
        for (; runs < 300 && ran().find("his") == std::string::npos; ++runs) {
            LumoTwainDSM* dsm = nullptr;
            if (LumoTwain_CreateDSM(window, &dsm) == 0) {
                ++opened;
                EXPECT_EQ(LumoTwain_DestroyDSM(dsm), 0u);
            }
        }
    }
    wm::destroy_window(window);
    unsetenv("QARN_PLANTED_MARKER");
    EXPECT_EQ(ran().find("his"), std::string::npos) << "his manager library was loaded";
    EXPECT_EQ(opened, runs) << "the refused setting left the bridge without a manager";
}

std::size_t times_in_log(const std::string& text, std::size_t from) {
    return qarn::test::times_in_program_log("app.log", text, from);
}

// A manager library the setting names that others may change is refused, and the refusal is in
// the default log once: the bridge opens the manager it falls back to, and the log is where the
// user learns why.
TEST(ManagerSwap, ARefusedManagerIsInTheDefaultLogOnce) {
    namespace fs = std::filesystem;
    const std::string t = make_program_temp_folder("bridge");
    ASSERT_EQ(chmod(t.c_str(), 0755), 0);
    const std::string marker = t + "/ran.txt";
    const struct {
        std::string folder;
        mode_t folder_mode, file_mode;
        std::string reason;
    } cases[] = {
        {t + "/open-file", 0755, 0666, "writable by others"},
        {t + "/open-folder", 0777, 0755, "folder writable by others"},
    };
    setenv("QARN_PLANTED_MARKER", marker.c_str(), 1);
    wm::window_handle window = wm::create_window();
    for (const auto& c : cases) {
        const std::string manager = c.folder + "/libtwaindsm.so";
        ASSERT_EQ(mkdir(c.folder.c_str(), 0755), 0);
        fs::copy_file(env_or_fail("QARN_PLANTED_OURS"), manager);
        ASSERT_EQ(chmod(manager.c_str(), c.file_mode), 0);
        ASSERT_EQ(chmod(c.folder.c_str(), c.folder_mode), 0);
        use_manager(manager, make_program_temp_folder("bridge"));
        const std::size_t before = times_in_log("", std::string::npos);
        LumoTwainDSM* dsm = nullptr;
        EXPECT_EQ(LumoTwain_CreateDSM(window, &dsm), 0u) << manager;
        if (dsm) {
            EXPECT_EQ(LumoTwain_DestroyDSM(dsm), 0u);
        }
        EXPECT_FALSE(fs::exists(marker)) << manager << " was loaded";
        EXPECT_EQ(times_in_log("ManagerLibrary " + manager + " not loaded: " + c.reason, before),
                  1u)
            << manager;
    }
    wm::destroy_window(window);
    unsetenv("QARN_PLANTED_MARKER");
}

}  // namespace
