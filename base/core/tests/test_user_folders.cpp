// The special-folder rules every library shares: which texts count as a folder, and the order
// of the variables for the local application data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "qarnbase_core/user_folders.h"

namespace {

// Sets (or, for null, clears) a variable for the scope.
class scoped_env {
public:
    scoped_env(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (old) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~scoped_env() { had_ ? setenv(name_.c_str(), old_.c_str(), 1) : unsetenv(name_.c_str()); }

private:
    std::string name_, old_;
    bool had_ = false;
};

TEST(UserFolders, OnlyAbsoluteFoldersOtherThanTheRootCount) {
    const struct {
        const char* text;
        const char* folder;  // null: unusable
    } cases[] = {
        {"/home/a", "/home/a"}, {"/home/a//", "/home/a"}, {"/x", "/x"},    {nullptr, nullptr},
        {"", nullptr},          {"/", nullptr},           {"//", nullptr}, {"relative", nullptr},
        {"./here", nullptr},    {"C:\\Users", nullptr},
    };
    for (const auto& c : cases) {
        auto folder = qarn::base::usable_folder(c.text);
        EXPECT_EQ(folder.has_value(), c.folder != nullptr) << (c.text ? c.text : "null");
        if (folder && c.folder) {
            EXPECT_EQ(*folder, c.folder);
        }
    }
}

TEST(UserFolders, LocalAppDataSkipsUnusableVariables) {
    scoped_env home("HOME", "/h");
    {
        scoped_env local("LOCALAPPDATA", "/l/");
        scoped_env data("XDG_DATA_HOME", "/d");
        EXPECT_EQ(qarn::base::local_app_data_folder(), "/l");
    }
    {
        scoped_env local("LOCALAPPDATA", "/");
        scoped_env data("XDG_DATA_HOME", "/d");
        EXPECT_EQ(qarn::base::local_app_data_folder(), "/d");
    }
    {
        scoped_env local("LOCALAPPDATA", "rel");
        scoped_env data("XDG_DATA_HOME", "");
        EXPECT_EQ(qarn::base::local_app_data_folder(), "/h/.local/share");
    }
}

}  // namespace
