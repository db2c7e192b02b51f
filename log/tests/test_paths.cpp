// Root folder, names and paths of the log files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "../src/log_paths.h"
#include "support/log_test_support.h"

using namespace qarn::commonlog;

namespace {

// Sets or clears an environment variable for the scope.
class EnvOverride {
public:
    // The old value is copied because the pointer from getenv may not survive the setenv below.
    // had_ keeps a variable that was unset apart from one that was empty. A null value clears the
    // variable.
    EnvOverride(const char* name, const char* value) : name_(name) {
        const char* old = getenv(name);
        had_ = old != nullptr;
        if (old) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Overrides of the same name may be nested: they are destroyed in reverse order, so the
    // outermost one puts back the original value last.
    ~EnvOverride() {
        if (had_) {
            setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

}  // namespace

TEST(RootFolder, IsNormalised) {
    // Backslashes become slashes, runs collapse and one slash ends the path: /a\/\b turns into
    // /a///b and then /a/b/. A relative root from the caller is kept.
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/logs//x", "/logs/x/"},          {"/logs/x/", "/logs/x/"}, {"C:/logs//x", "C:/logs/x/"},
        {"C:\\logs\\\\x\\", "C:/logs/x/"}, {"/a\\/\\b", "/a/b/"},    {"rel", "rel/"},
    };
    for (const auto& c : cases) EXPECT_EQ(LogGetRootDir(c.in), c.out) << c.in;
}

TEST(RootFolder, DefaultsToTheLocalApplicationDataFolder) {
    {
        // Each block ends its overrides before the next begins. The order tried is LOCALAPPDATA,
        // XDG_DATA_HOME, then .local/share under HOME.
        EnvOverride local("LOCALAPPDATA", "/tmp/local//here");
        EXPECT_EQ(LogGetRootDir(nullptr), "/tmp/local/here/");
        EXPECT_EQ(LogGetRootDir(""), "/tmp/local/here/");
    }
    {
        EnvOverride local("LOCALAPPDATA", nullptr);
        EnvOverride data("XDG_DATA_HOME", "/tmp/xdg");
        EXPECT_EQ(LogGetRootDir(nullptr), "/tmp/xdg/");
    }
    {
        // Set but empty counts as not set, so the search moves on.
        EnvOverride local("LOCALAPPDATA", "");
        EnvOverride data("XDG_DATA_HOME", nullptr);
        EnvOverride home("HOME", "/tmp/home");
        EXPECT_EQ(LogGetRootDir(nullptr), "/tmp/home/.local/share/");
    }
}

TEST(RootFolder, NeverTheFileSystemRootOrARelativeFolder) {
    EnvOverride home("HOME", "/tmp/home");
    // Both variables get the same unusable value, which leaves HOME as the one source that can
    // supply the result.
    for (const char* unusable : {"", "/", "//", "relative", "./here"}) {
        EnvOverride local("LOCALAPPDATA", unusable);
        EnvOverride data("XDG_DATA_HOME", unusable);
        EXPECT_EQ(LogGetRootDir(nullptr), "/tmp/home/.local/share/") << "'" << unusable << "'";
        // A caller's root of the file-system root counts as none given.
        EXPECT_EQ(LogGetRootDir("/"), "/tmp/home/.local/share/") << "'" << unusable << "'";
    }
    // This hides the usable HOME set above, so none of the three variables offers a folder.
    EnvOverride unusableHome("HOME", "/");
    EnvOverride local("LOCALAPPDATA", "/");
    EnvOverride data("XDG_DATA_HOME", nullptr);
    const std::string root = LogGetRootDir(nullptr);
    EXPECT_NE(root, "/");
    // Either no root or an absolute one is accepted; rfind with position 0 tests just the start of
    // the string.
    EXPECT_TRUE(root.empty() || root.rfind("/", 0) == 0) << root;
}

TEST(Names, FollowTheNameRule) {
    EXPECT_EQ(LogAppName(nullptr), "VeyroScan");
    EXPECT_EQ(LogAppName(""), "VeyroScan");
    EXPECT_EQ(LogAppName("TervanaScan"), "TervanaScan");
    // A bad application name gives an empty string, not the default, which is kept for null and
    // empty. Module names have no default.
    EXPECT_EQ(LogAppName("Tervana Scan"), "");
    EXPECT_EQ(LogAppName("Tervana_Scan"), "");
    EXPECT_EQ(LogModuleName("app"), "app");
    EXPECT_EQ(LogModuleName("Driver2"), "Driver2");
    EXPECT_EQ(LogModuleName(nullptr), "");
    EXPECT_EQ(LogModuleName(""), "");
    EXPECT_EQ(LogModuleName("my_app"), "");
    EXPECT_EQ(LogModuleName("a.b"), "");
    // Bytes outside ASCII are refused, even where they encode a letter.
    EXPECT_EQ(LogModuleName("\xc3\xa4"), "");
}

TEST(Paths, NameTheProgramsFolderAndFiles) {
    std::string program = qarn::commonlog::test::ProgramName();
    ASSERT_EQ(LogGetProcessName(), program);
    // The expected name is fixed here, so renaming the test program means changing this line.
    EXPECT_EQ(program, "log_paths");
    std::string root = LogGetRootDir("/logs//x");
    EXPECT_EQ(LogFolderPath(root, "TervanaScan"), "/logs/x/TervanaScan/log/" + program + "/");
    EXPECT_EQ(LogCurrentFilePath(root, "TervanaScan", "app"),
              "/logs/x/TervanaScan/log/" + program + "/app.log");
    EXPECT_EQ(LogBackupFilePath(root, "TervanaScan", "app"),
              "/logs/x/TervanaScan/log/" + program + "/app.1.log");
    // The settings path has no program folder, so programs of one application share the same
    // log.ini.
    EXPECT_EQ(LogSettingsFilePath(root, "TervanaScan"), "/logs/x/TervanaScan/config/log.ini");
    // Case is ignored in the name and in the extension.
    EXPECT_TRUE(LogPathsEqual("/a/App.log", "/a/app.LOG"));
    EXPECT_FALSE(LogPathsEqual("/a/app.log", "/a/app1.log"));
}
