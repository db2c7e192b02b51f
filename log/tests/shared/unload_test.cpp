// Loading the log service at run time by name, as the TWAIN data source does: unloading it
// closes every handle's file, so a second load writes to the same file again.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

#include "QarnCommonLog.h"
#include "support/log_test_support.h"

namespace {

struct LoadedLog {
    explicit LoadedLog(const std::string& path) {
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        enable = reinterpret_cast<decltype(&EnableLog)>(dlsym(library, "EnableLog"));
        info = reinterpret_cast<decltype(&InfoLog)>(dlsym(library, "InfoLog"));
    }
    void* library = nullptr;
    decltype(&EnableLog) enable = nullptr;
    decltype(&InfoLog) info = nullptr;
};

// True when no open file holds the log's write lock (on its lock file beside it) any more.
bool FileIsFree(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

}  // namespace

TEST(Unload, ClosesTheFilesOfHandlesStillOpen) {
    const char* binary = std::getenv("QARN_BINARY_DIR");
    ASSERT_NE(binary, nullptr);
    std::string path = std::string(binary) + "/lib/libQarnCommonLog.so";
    qarn::commonlog::test::TempRoot root;
    std::string file = root.LogFolder("TervanaScan") + "app.log";
    std::string lock = root.LogFolder("TervanaScan") + ".app.log.lock";

    for (const char* text : {"first load", "second load"}) {
        LoadedLog log(path);
        ASSERT_NE(log.library, nullptr) << dlerror();
        ASSERT_TRUE(log.enable && log.info);
        // The handle is left open on purpose: the unload closes it.
        void* handle = log.enable(nullptr, "TervanaScan", "app");
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(log.info(handle, "%s", text), 1);
        EXPECT_FALSE(FileIsFree(lock));
        ASSERT_EQ(dlclose(log.library), 0);
        EXPECT_TRUE(FileIsFree(lock));
    }
    std::vector<std::string> lines = qarn::commonlog::test::ReadLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("first load"), std::string::npos);
    EXPECT_NE(lines[1].find("second load"), std::string::npos);
}
