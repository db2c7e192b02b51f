// The source's log calls through the log service loaded from the driver folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "loader.h"
#include "support/test_env.h"

using namespace qarn::twain;
using namespace qarn::twain::test;

TEST(Loader, LogLinesAreCutAndNeverTakenAsFormats) {
    source_env env;
    // Before the log service is loaded nothing is written.
    ds_log_info("before %d", 1);
    ASSERT_TRUE(load_sane_util_initialize());
    ds_log_info("%s", std::string(2000, 'x').c_str());
    // If the finished line were used as a format again, %s and %d would read arguments that do not
    // exist and %n would write through one.
    ds_log_info("%s", "/home/u/100%s%d%n.bmp");
    ds_log("prefixed %d", 7);
    load_sane_util_unload();
    ds_log_info("after %d", 2);
    std::vector<std::string> log = env.log_lines();
    EXPECT_EQ(count_containing(log, "before 1"), 0);
    EXPECT_EQ(count_containing(log, "after 2"), 0);
    EXPECT_EQ(count_containing(log, "/home/u/100%s%d%n.bmp"), 1);
    // A count of 1 shows that ds_log adds the prefix with the process id and ds_log_info does not.
    EXPECT_EQ(count_containing(log, "[TWAIN]-" + std::to_string(getpid()) + "."), 1);
    EXPECT_EQ(count_containing(log, "prefixed 7"), 1);
    bool cut = false;
    for (const std::string& line : log) {
        std::size_t x = line.find('x');
        if (x != std::string::npos && line.find("xxxx") != std::string::npos) {
            // Of the 2000 characters 1023 stay, counted from the first x to the end of the line.
            EXPECT_EQ(line.size() - x, 1023u);
            cut = true;
        }
    }
    // Without this flag the test would pass when the long line is missing altogether.
    EXPECT_TRUE(cut);
}

TEST(Loader, DriverFolderFromTheRegistryStandIn) {
    source_env env;
    write_text(env.registry_file, "[Software\\TERVANAScan]\nDriverPath64=\\opt\\qarn\\lib\n");
    // Backslashes become slashes and a closing slash is added. DriverPath alone, without the 64,
    // counts as no folder.
    EXPECT_EQ(driver_dir_lookup(), "/opt/qarn/lib/");
    write_text(env.registry_file, "[Software\\TERVANAScan]\nDriverPath=/opt/32\n");
    EXPECT_EQ(driver_dir_lookup(), "");
    write_text(env.registry_file, "");
    EXPECT_EQ(driver_dir_lookup(), "");
}
