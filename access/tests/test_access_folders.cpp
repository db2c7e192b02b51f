// The layer's config and image folders in the user's local application data, made when missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "invoker/access_folders.h"
#include "support/layer_test_env.h"

using namespace qarn::sane;

namespace {

bool is_folder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(AccessFolders, BelowTheLocalApplicationDataFolder) {
    const std::string local = test::use_temp_local_app_data();
    const std::string data = test::make_program_temp_folder("xdg-data") + "/";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const struct {
        bool with_local;
        std::string base;
    } cases[] = {
        {true, local + "TervanaScan/"},
        // Without $LOCALAPPDATA the local application data folder is $XDG_DATA_HOME.
        {false, data + "TervanaScan/"},
    };
    for (const auto& c : cases) {
        if (c.with_local)
            setenv("LOCALAPPDATA", local.c_str(), 1);
        else
            unsetenv("LOCALAPPDATA");
        EXPECT_EQ(access_config_folder(), c.base + "config/");
        EXPECT_EQ(access_image_folder(), c.base + "imgs/");
        EXPECT_EQ(access_debug_cfg_path(), c.base + "config/debug.cfg");
        EXPECT_TRUE(is_folder(c.base + "config/"));
        EXPECT_TRUE(is_folder(c.base + "imgs/"));
    }
    setenv("LOCALAPPDATA", local.c_str(), 1);
}

}  // namespace
