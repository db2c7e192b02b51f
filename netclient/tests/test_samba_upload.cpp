// SMB uploads to smbd on a free high port, run by the user running the test. The uploads run in
// the shared library, as programs get it, which loads the SMB plug-in from its own folder.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "QarnVersion.h"
#include "support/mute_relay.h"
#include "support/peers.h"

using namespace qarn::netclient::test;
namespace fs = std::filesystem;

namespace {

// LumoVersion_SambaUpload of the shared library at the path.
class SharedLibrary {
public:
    explicit SharedLibrary(const std::string& path)
        : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (handle_)
            upload_ =
                reinterpret_cast<decltype(upload_)>(dlsym(handle_, "LumoVersion_SambaUpload"));
    }
    ~SharedLibrary() {
        if (handle_) dlclose(handle_);
    }
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    LumoUInt upload(const char* url, const char* path) const {
        return upload_ ? upload_(url, path) : 99u;
    }

private:
    void* handle_;
    LumoUInt (*upload_)(const char*, const char*) = nullptr;
};

std::string built_library() { return env_or_empty("QARN_BINARY_DIR") + "/lib/libQarnVersion.so"; }

LumoUInt samba_upload(const char* url, const char* path) {
    static const SharedLibrary library(built_library());
    return library.upload(url, path);
}

// The password holds characters that must be percent-encoded in a URL.
constexpr const char* kPassword = "s3cr@t:/%pw";
constexpr const char* kEncodedPassword = "s3cr%40t%3A%2F%25pw";

class SambaUpload : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(smb_.start(kPassword)) << smb_.failure(); }
    std::string url(const std::string& userinfo, const std::string& share_path) const {
        return "smb://" + userinfo + "127.0.0.1:" + std::to_string(smb_.port()) + "/" + share_path;
    }
    std::string user_url(const std::string& share_path,
                         const std::string& password = kEncodedPassword) const {
        return url(smb_.user() + ":" + password + "@", share_path);
    }
    SmbPeer smb_;
    TempDir local_;
};

TEST_F(SambaUpload, ALargeFileArrivesIntactWithAPercentEncodedPassword) {
    // 20 MB: more than the largest single write a server takes.
    const std::string content = random_bytes(20 << 20, 7);
    write_file(local_.file("big.tif"), content);
    ASSERT_EQ(samba_upload(user_url("up/big.tif").c_str(), local_.file("big.tif").c_str()), 0u);
    EXPECT_EQ(read_file(smb_.share_folder("up") + "/big.tif"), content);
}

TEST_F(SambaUpload, WithoutAUserItSignsInAsGuest) {
    write_file(local_.file("page.jpg"), "guest page");
    ASSERT_EQ(samba_upload(url("", "pub/page.jpg").c_str(), local_.file("page.jpg").c_str()), 0u);
    EXPECT_EQ(read_file(smb_.share_folder("pub") + "/page.jpg"), "guest page");
}

TEST_F(SambaUpload, AWrongPasswordGivesOne) {
    write_file(local_.file("page.jpg"), "page");
    EXPECT_EQ(
        samba_upload(user_url("up/page.jpg", "wrong").c_str(), local_.file("page.jpg").c_str()),
        1u);
    EXPECT_FALSE(fs::exists(smb_.share_folder("up") + "/page.jpg"));
}

TEST_F(SambaUpload, AnEmptyFileIsRefusedBeforeTheRemoteFileIsTruncated) {
    const std::string remote = smb_.share_folder("up") + "/page.jpg";
    write_file(remote, "what the share held");
    write_file(local_.file("empty.jpg"), "");
    EXPECT_EQ(samba_upload(user_url("up/page.jpg").c_str(), local_.file("empty.jpg").c_str()), 1u);
    EXPECT_EQ(read_file(remote), "what the share held");
}

// A server that stops, for good or for a while: the upload ends within the stall time of the
// stop (2 s here, where three fixed waits took 15 s), and waits out a pause shorter than it.
TEST_F(SambaUpload, AServerThatStopsIsWaitedForTheStallTime) {
    struct Case {
        const char* what;
        const char* stall_seconds;  // empty: the default
        long long after;            // bytes the client sends before the server stops
        double pause;               // 0: for good
        LumoUInt result;
        double at_least, at_most;  // seconds from the start of the upload
    } cases[] = {
        {"stops in the middle of the file, for good", "2", 2 << 20, 0, 1, 1.5, 7.0},
        {"stops while signing in, for good", "2", 1200, 0, 1, 1.5, 7.0},
        {"pauses seven seconds, within the default stall time", "", 2 << 20, 7, 0, 6.5, 11.5},
    };
    const std::string content = random_bytes(8 << 20, 16);
    write_file(local_.file("big.tif"), content);
    for (const Case& c : cases) {
        Registry registry;
        if (*c.stall_seconds) registry.set({{"StallSeconds", c.stall_seconds}});
        MuteRelay relay;
        ASSERT_TRUE(relay.start(smb_.port(), c.after, c.pause)) << c.what;
        const std::string url = "smb://" + smb_.user() + ":" + kEncodedPassword +
                                "@127.0.0.1:" + std::to_string(relay.port()) + "/up/big.tif";
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(samba_upload(url.c_str(), local_.file("big.tif").c_str()), c.result) << c.what;
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GT(took, c.at_least) << c.what;
        EXPECT_LT(took, c.at_most) << c.what;
        if (c.result == 0) {
            EXPECT_TRUE(read_file(smb_.share_folder("up") + "/big.tif") == content) << c.what;
        }
    }
}

// A slow link is no stall: its bytes keep moving, however long the whole file takes and however
// long the server takes to answer what the client sent. Each case's file takes several times the
// stall time; a buffer on the way takes the client's bytes at once and hands them on at the rate.
TEST_F(SambaUpload, ASlowLinkIsNoStall) {
    struct Case {
        const char* what;
        const char* stall_seconds;  // empty: the default
        double rate;                // bytes a second
        bool buffered;
        size_t size;
        double at_least;  // seconds the file takes at the rate
    } cases[] = {
        {"400 KB/s, a stall time of 2 s", "2", 400 * 1024, false, 3 << 20, 6.0},
        {"100 KB/s, a stall time of 5 s", "5", 100 * 1024, false, 2 << 20, 15.0},
        {"400 KB/s behind a deep buffer, a stall time of 2 s", "2", 400 * 1024, true, 3 << 20, 6.0},
        {"30 KB/s behind a deep buffer, the default stall time", "", 30 * 1024, true, 1 << 20,
         30.0},
    };
    for (const Case& c : cases) {
        Registry registry;
        if (*c.stall_seconds) registry.set({{"StallSeconds", c.stall_seconds}});
        const std::string content = random_bytes(c.size, 21);
        write_file(local_.file("big.tif"), content);
        MuteRelay relay;
        ASSERT_TRUE(relay.start(smb_.port(), 1LL << 40, 0, c.rate, c.buffered)) << c.what;
        const std::string url = "smb://" + smb_.user() + ":" + kEncodedPassword +
                                "@127.0.0.1:" + std::to_string(relay.port()) + "/up/big.tif";
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(samba_upload(url.c_str(), local_.file("big.tif").c_str()), 0u) << c.what;
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GT(took, c.at_least) << c.what << ": the link was not slow";
        EXPECT_TRUE(read_file(smb_.share_folder("up") + "/big.tif") == content) << c.what;
    }
}

// Two uploads at once from two threads of one process both arrive whole.
TEST_F(SambaUpload, TwoUploadsFromTwoThreadsBothArrive) {
    const std::string first = random_bytes(20 << 20, 31);
    const std::string second = random_bytes(20 << 20, 32);
    write_file(local_.file("first.tif"), first);
    write_file(local_.file("second.tif"), second);
    LumoUInt results[2] = {99u, 99u};
    std::thread other([&] {
        results[1] =
            samba_upload(user_url("up/second.tif").c_str(), local_.file("second.tif").c_str());
    });
    results[0] = samba_upload(user_url("up/first.tif").c_str(), local_.file("first.tif").c_str());
    other.join();
    EXPECT_EQ(results[0], 0u);
    EXPECT_EQ(results[1], 0u);
    EXPECT_TRUE(read_file(smb_.share_folder("up") + "/first.tif") == first);
    EXPECT_TRUE(read_file(smb_.share_folder("up") + "/second.tif") == second);
}

// The library without its plug-in beside it (a copy elsewhere) fails an upload cleanly.
TEST_F(SambaUpload, WithoutThePluginAnUploadFailsAsSmbNotAvailable) {
    TempDir folder;
    const std::string copy = folder.file("libQarnVersion.so");
    fs::copy_file(built_library(), copy);
    write_file(local_.file("page.jpg"), "page");
    const std::string log_file =
        env_or_empty("LOCALAPPDATA") + "/TervanaScan/log/netclient_samba_upload/app.log";
    const size_t logged_before = read_file(log_file).size();
    {
        const SharedLibrary alone(copy);
        EXPECT_EQ(alone.upload(user_url("up/page.jpg").c_str(), local_.file("page.jpg").c_str()),
                  1u);
    }
    EXPECT_FALSE(fs::exists(smb_.share_folder("up") + "/page.jpg"));
    EXPECT_NE(read_file(log_file).substr(logged_before).find("SMB not available"),
              std::string::npos);
    // Beside its plug-in the same upload goes through.
    EXPECT_EQ(samba_upload(user_url("up/page.jpg").c_str(), local_.file("page.jpg").c_str()), 0u);
}

// A plug-in beside the library that others may change is refused before any of it runs: the
// upload fails, and the refusal is in the default log once.
TEST_F(SambaUpload, APluginOthersMayChangeIsRefusedAndLoggedOnce) {
    TempDir folder;
    fs::copy_file(built_library(), folder.file("libQarnVersion.so"));
    const std::string plugin = folder.file("libQarnSmb.so");
    fs::copy_file(env_or_empty("QARN_BINARY_DIR") + "/lib/libQarnSmb.so", plugin);
    fs::permissions(plugin, fs::perms(0666));
    write_file(local_.file("page.jpg"), "page");
    const std::string log_file =
        env_or_empty("LOCALAPPDATA") + "/TervanaScan/log/netclient_samba_upload/app.log";
    const size_t logged_before = read_file(log_file).size();
    {
        const SharedLibrary beside(folder.file("libQarnVersion.so"));
        EXPECT_EQ(beside.upload(user_url("up/page.jpg").c_str(), local_.file("page.jpg").c_str()),
                  1u);
    }
    EXPECT_FALSE(fs::exists(smb_.share_folder("up") + "/page.jpg"));
    const std::string logged = read_file(log_file).substr(logged_before);
    const std::string refusal = plugin + " not loaded: writable by others";
    const size_t first = logged.find(refusal);
    EXPECT_NE(first, std::string::npos) << logged;
    EXPECT_EQ(logged.find(refusal, first + 1), std::string::npos) << logged;
}

TEST(SambaUploadOffline, BadArgumentsFailWithoutTheNetwork) {
    TempDir local;
    write_file(local.file("page.jpg"), "page");
    const std::string path = local.file("page.jpg");
    struct Case {
        const char* url;
        LumoUInt result;
    } cases[] = {
        {"//127.0.0.1/up/page.jpg", 1},         // no scheme
        {"http://127.0.0.1/up/page.jpg", 1},    // another scheme
        {"smb://127.0.0.1/up", 1},              // no file path
        {"smb://127.0.0.1:99999/up/x.jpg", 1},  // no such port
        {"smb://u:%zz@127.0.0.1/up/x.jpg", 1},  // broken escape
    };
    for (const Case& c : cases) EXPECT_EQ(samba_upload(c.url, path.c_str()), c.result) << c.url;
    EXPECT_EQ(samba_upload(nullptr, path.c_str()), 3u);
    EXPECT_EQ(samba_upload("smb://h/s/f", nullptr), 3u);
    EXPECT_EQ(samba_upload("smb://h/s/f", local.file("none").c_str()), 1u);
}

}  // namespace
