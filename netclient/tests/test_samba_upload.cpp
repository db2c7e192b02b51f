// SMB uploads to smbd on a free high port, run by the user running the test.
#include <gtest/gtest.h>

#include <filesystem>

#include "QarnVersion.h"
#include "support/peers.h"

using namespace qarn::netclient::test;
namespace fs = std::filesystem;

namespace {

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
    ASSERT_EQ(
        LumoVersion_SambaUpload(user_url("up/big.tif").c_str(), local_.file("big.tif").c_str()),
        0u);
    EXPECT_EQ(read_file(smb_.share_folder("up") + "/big.tif"), content);
}

TEST_F(SambaUpload, WithoutAUserItSignsInAsGuest) {
    write_file(local_.file("page.jpg"), "guest page");
    ASSERT_EQ(
        LumoVersion_SambaUpload(url("", "pub/page.jpg").c_str(), local_.file("page.jpg").c_str()),
        0u);
    EXPECT_EQ(read_file(smb_.share_folder("pub") + "/page.jpg"), "guest page");
}

TEST_F(SambaUpload, AWrongPasswordGivesOne) {
    write_file(local_.file("page.jpg"), "page");
    EXPECT_EQ(LumoVersion_SambaUpload(user_url("up/page.jpg", "wrong").c_str(),
                                      local_.file("page.jpg").c_str()),
              1u);
    EXPECT_FALSE(fs::exists(smb_.share_folder("up") + "/page.jpg"));
}

TEST_F(SambaUpload, AnEmptyFileIsRefusedBeforeTheRemoteFileIsTruncated) {
    const std::string remote = smb_.share_folder("up") + "/page.jpg";
    write_file(remote, "what the share held");
    write_file(local_.file("empty.jpg"), "");
    EXPECT_EQ(
        LumoVersion_SambaUpload(user_url("up/page.jpg").c_str(), local_.file("empty.jpg").c_str()),
        1u);
    EXPECT_EQ(read_file(remote), "what the share held");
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
    for (const Case& c : cases)
        EXPECT_EQ(LumoVersion_SambaUpload(c.url, path.c_str()), c.result) << c.url;
    EXPECT_EQ(LumoVersion_SambaUpload(nullptr, path.c_str()), 3u);
    EXPECT_EQ(LumoVersion_SambaUpload("smb://h/s/f", nullptr), 3u);
    EXPECT_EQ(LumoVersion_SambaUpload("smb://h/s/f", local.file("none").c_str()), 1u);
}

}  // namespace
