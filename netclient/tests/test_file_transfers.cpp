// FTP and HTTP transfers against the loopback peers.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>

#include "QarnVersion.h"
#include "support/peers.h"

using namespace qarn::netclient::test;
namespace fs = std::filesystem;

// Every umask() call of the program is counted: setting the mask, even for a moment, changes it
// for the files every other thread creates meanwhile.
static std::atomic<int> umask_calls{0};

extern "C" __attribute__((visibility("default"))) mode_t umask(mode_t mask) {
    ++umask_calls;
    return mode_t(syscall(SYS_umask, mask));
}

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int cancel_at_once(int64_t, int64_t, void*) { return 1; }

int count_calls(int64_t, int64_t, void* user) {
    ++*static_cast<int*>(user);
    return 0;
}

class FtpTransfer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ftp_.start("scan", "p@ss:w/rd")); }
    std::string url(const std::string& path, const std::string& password = "p%40ss%3Aw%2Frd") {
        return "ftp://scan:" + password + "@127.0.0.1:" + std::to_string(ftp_.port()) + path;
    }
    Registry registry_;
    FtpPeer ftp_;
    TempDir local_;
};

TEST_F(FtpTransfer, UploadCreatesTheFoldersAndTheFileArrivesByteIdentical) {
    const std::string content = random_bytes(300000, 1);
    write_file(local_.file("page.pdf"), content);
    int calls = 0;
    EXPECT_EQ(LumoVersion_FtpUpload(url("/a/b/c/page.pdf").c_str(), local_.file("page.pdf").c_str(),
                                    count_calls, &calls),
              0u);
    EXPECT_EQ(read_file(ftp_.root() + "/a/b/c/page.pdf"), content);
    EXPECT_GT(calls, 0);
}

TEST(FtpSlowServer, AnUploadThePeerKeepsTakingIsNotCutAsStalled) {
    // 200,000 bytes a second, taken in bursts a second or two apart: the socket buffers hold
    // most of the file as soon as libcurl has handed over the last byte, and the peer takes
    // them for far longer than the stall time.
    Registry registry;
    registry.set({{"StallSeconds", "4"}});
    FtpPeer ftp;
    ASSERT_TRUE(ftp.start("scan", "pw", {}, {}, 200000));
    TempDir local;
    const std::string content = random_bytes(2000000, 7);
    write_file(local.file("big.tif"), content);
    const std::string url = "ftp://scan:pw@127.0.0.1:" + std::to_string(ftp.port()) + "/big.tif";
    EXPECT_EQ(LumoVersion_FtpUpload(url.c_str(), local.file("big.tif").c_str(), nullptr, nullptr),
              0u);
    EXPECT_TRUE(read_file(ftp.root() + "/big.tif") == content);
}

// A server that falls silent in the middle of an upload: the call fails within a few seconds of
// the stall, however much of the file libcurl still held, and whatever it waited for then.
TEST(FtpSilentServer, AnUploadEndsSoonAfterTheServerFallsSilent) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        size_t size;
        // The stall time (2 s), twice that for the confirmation, and slack for a loaded machine:
        // far below the two minutes a cut exchange took before.
        double bound;
    } cases[] = {
        {"stops reading; the socket buffers take the rest",
         {"--stop-reading-after", "500000"},
         1000000,
         10.0},
        {"stops reading; most of the file still to send",
         {"--stop-reading-after", "500000"},
         24000000,
         10.0},
        {"takes the whole file and never confirms it", {"--no-final-reply"}, 1000000, 12.0},
    };
    Registry registry;
    registry.set({{"StallSeconds", "2"}});
    TempDir local;
    for (const Case& c : cases) {
        FtpPeer ftp;
        ASSERT_TRUE(ftp.start("scan", "pw", {}, {}, 0, c.options));
        write_file(local.file("big.tif"), random_bytes(c.size, 11));
        const std::string url =
            "ftp://scan:pw@127.0.0.1:" + std::to_string(ftp.port()) + "/big.tif";
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(
            LumoVersion_FtpUpload(url.c_str(), local.file("big.tif").c_str(), nullptr, nullptr), 1u)
            << c.what;
        EXPECT_LT(seconds_since(start), c.bound) << c.what;
    }
}

// A server that accepts AUTH TLS and then says nothing: the silence ends at the stall time (2 s),
// not at the 10-second connect limit of an upload.
TEST(FtpSilentServer, SilenceAfterAuthTlsEndsAtTheStallTime) {
    Registry registry;
    registry.set({{"StallSeconds", "2"}});
    FtpPeer ftp;
    ASSERT_TRUE(ftp.start("scan", "pw", {}, {}, 0, {"--silent-after-auth"}));
    TempDir local;
    write_file(local.file("page.pdf"), "page");
    const std::string url = "ftp://scan:pw@127.0.0.1:" + std::to_string(ftp.port()) + "/page.pdf";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LumoVersion_FtpUpload(url.c_str(), local.file("page.pdf").c_str(), nullptr, nullptr),
              1u);
    const double took = seconds_since(start);
    EXPECT_GT(took, 1.5);
    EXPECT_LT(took, 7.0);
    EXPECT_FALSE(fs::exists(ftp.root() + "/page.pdf"));
}

// A server that confirms every file (226) but never answers QUIT: each upload counts as sent and
// ends soon after its confirmation, with the default stall time as with a short one.
TEST(FtpSilentServer, AnUnansweredQuitHoldsNoUploadOfARun) {
    TempDir local;
    const std::string content = random_bytes(200000, 15);
    write_file(local.file("page.pdf"), content);
    for (const char* stall : {"", "5"}) {
        Registry registry;
        if (*stall) registry.set({{"StallSeconds", stall}});
        FtpPeer ftp;
        ASSERT_TRUE(ftp.start("scan", "pw", {}, {}, 0, {"--no-quit-reply"}));
        const auto start = std::chrono::steady_clock::now();
        for (const char* name : {"/a.pdf", "/b.pdf", "/c.pdf"}) {
            const std::string url = "ftp://scan:pw@127.0.0.1:" + std::to_string(ftp.port()) + name;
            EXPECT_EQ(LumoVersion_FtpUpload(url.c_str(), local.file("page.pdf").c_str(), nullptr,
                                            nullptr),
                      0u)
                << name << " stall '" << stall << "'";
            EXPECT_TRUE(read_file(ftp.root() + name) == content) << name;
        }
        // Three waits of the old ten seconds (sixty with the default) would take 30 s or more.
        EXPECT_LT(seconds_since(start), 12.0) << "stall '" << stall << "'";
    }
}

// Cancels once the whole file has been handed over and the call waits for the server's word.
struct LateCancel {
    std::chrono::steady_clock::time_point all_sent{}, cancelled{};
    static int progress(int64_t total, int64_t done, void* user) {
        auto* self = static_cast<LateCancel*>(user);
        const auto now = std::chrono::steady_clock::now();
        if (total == 0 || done < total) return 0;
        if (self->all_sent == std::chrono::steady_clock::time_point{}) self->all_sent = now;
        if (now - self->all_sent < std::chrono::seconds(1)) return 0;
        self->cancelled = now;
        return 1;
    }
};

TEST(FtpSilentServer, ACancelWhileWaitingForTheServerEndsTheUploadAtOnce) {
    // The stall time is far off: only the cancel can end the call this soon.
    Registry registry;
    registry.set({{"StallSeconds", "600"}});
    FtpPeer ftp;
    ASSERT_TRUE(ftp.start("scan", "pw", {}, {}, 0, {"--no-final-reply"}));
    TempDir local;
    write_file(local.file("page.pdf"), random_bytes(300000, 12));
    const std::string url = "ftp://scan:pw@127.0.0.1:" + std::to_string(ftp.port()) + "/page.pdf";
    LateCancel cancel;
    EXPECT_EQ(LumoVersion_FtpUpload(url.c_str(), local.file("page.pdf").c_str(),
                                    LateCancel::progress, &cancel),
              1u);
    ASSERT_NE(cancel.cancelled, std::chrono::steady_clock::time_point{});
    EXPECT_LT(seconds_since(cancel.cancelled), 1.5);
}

TEST(FtpsTransfer, AnUploadOverExplicitTlsArrivesByteIdentical) {
    TempDir certs;
    TestCa ca;
    ASSERT_TRUE(ca.make(certs.path()));
    Registry registry;
    registry.set({{"CaFile", ca.ca_cert}});
    // The peer refuses a login or a data connection without TLS.
    FtpPeer ftp;
    ASSERT_TRUE(ftp.start("scan", "pw", ca.server_cert, ca.server_key));
    TempDir local;
    const std::string content = random_bytes(300000, 8);
    write_file(local.file("page.pdf"), content);
    const std::string url = "ftp://scan:pw@127.0.0.1:" + std::to_string(ftp.port());
    EXPECT_EQ(LumoVersion_FtpTest((url + "/").c_str()), 0u);
    EXPECT_EQ(LumoVersion_FtpUpload((url + "/a/page.pdf").c_str(), local.file("page.pdf").c_str(),
                                    nullptr, nullptr),
              0u);
    EXPECT_TRUE(read_file(ftp.root() + "/a/page.pdf") == content);
    // Without the CA the server's certificate is not trusted: nothing is sent.
    registry.set({});
    EXPECT_EQ(LumoVersion_FtpUpload((url + "/b.pdf").c_str(), local.file("page.pdf").c_str(),
                                    nullptr, nullptr),
              1u);
    EXPECT_FALSE(fs::exists(ftp.root() + "/b.pdf"));
}

TEST_F(FtpTransfer, WrongPasswordGivesOne) {
    write_file(local_.file("page.pdf"), "x");
    EXPECT_EQ(LumoVersion_FtpTest(url("/", "wrong").c_str()), 1u);
    EXPECT_EQ(LumoVersion_FtpUpload(url("/page.pdf", "wrong").c_str(),
                                    local_.file("page.pdf").c_str(), nullptr, nullptr),
              1u);
    EXPECT_FALSE(fs::exists(ftp_.root() + "/page.pdf"));
}

TEST_F(FtpTransfer, TestSignsInWithoutMovingAFile) {
    EXPECT_EQ(LumoVersion_FtpTest(url("/").c_str()), 0u);
    EXPECT_TRUE(fs::is_empty(ftp_.root()));
}

TEST_F(FtpTransfer, MissingLocalFileOrNullArgumentsAndCancelledProgress) {
    EXPECT_EQ(
        LumoVersion_FtpUpload(url("/x").c_str(), local_.file("none").c_str(), nullptr, nullptr),
        1u);
    EXPECT_EQ(LumoVersion_FtpUpload(nullptr, "x", nullptr, nullptr), 3u);
    EXPECT_EQ(LumoVersion_FtpUpload("ftp://h/x", nullptr, nullptr, nullptr), 3u);
    EXPECT_EQ(LumoVersion_FtpTest(nullptr), 3u);
    write_file(local_.file("big"), random_bytes(4 << 20, 2));
    EXPECT_EQ(LumoVersion_FtpUpload(url("/big").c_str(), local_.file("big").c_str(), cancel_at_once,
                                    nullptr),
              1u);
}

class HttpTransfer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(http_.start()); }
    Registry registry_;
    HttpPeer http_;
    TempDir local_;
};

TEST_F(HttpTransfer, TestTakesAnyReplyAndFailsWithoutAServer) {
    EXPECT_EQ(LumoVersion_HttpTest(http_.url("/missing").c_str()), 0u);
    EXPECT_EQ(
        LumoVersion_HttpTest(("http://127.0.0.1:" + std::to_string(free_port()) + "/").c_str()),
        1u);
    EXPECT_EQ(LumoVersion_HttpTest(nullptr), 3u);
}

TEST_F(HttpTransfer, UploadSendsTheFileAndTheSubmitPart) {
    http_.set_rules(R"([{"path": "/upload", "status": 200, "body": "stored"}])");
    const std::string content = random_bytes(100000, 3);
    write_file(local_.file("scan.jpg"), content);
    ASSERT_EQ(LumoVersion_HttpUpload(http_.url("/upload").c_str(), local_.file("scan.jpg").c_str(),
                                     nullptr, nullptr),
              0u);
    const auto requests = http_.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& body = requests[0].body;
    EXPECT_NE(requests[0].header("Content-Type").find("multipart/form-data"), std::string::npos);
    const size_t file_part = body.find("name=\"filename\"; filename=\"scan.jpg\"");
    const size_t submit_part = body.find("name=\"submit\"");
    ASSERT_NE(file_part, std::string::npos);
    ASSERT_NE(submit_part, std::string::npos);
    EXPECT_LT(file_part, submit_part);
    EXPECT_NE(body.find(content), std::string::npos);
    EXPECT_NE(body.find("\r\n\r\nSubmit\r\n"), std::string::npos);
}

TEST_F(HttpTransfer, UploadRefusedWithAnErrorStatusGivesOne) {
    write_file(local_.file("scan.jpg"), "data");
    for (const char* status : {"500", "404"}) {
        http_.set_rules(std::string(R"([{"path": "/upload", "status": )") + status + "}]");
        EXPECT_EQ(LumoVersion_HttpUpload(http_.url("/upload").c_str(),
                                         local_.file("scan.jpg").c_str(), nullptr, nullptr),
                  1u)
            << status;
    }
    EXPECT_EQ(LumoVersion_HttpUpload(http_.url("/upload").c_str(), local_.file("none").c_str(),
                                     nullptr, nullptr),
              1u);
}

// A redirect stores nothing: the upload is not sent on (to another host, another scheme or round
// a loop), so it fails, and the log says what the server answered.
TEST_F(HttpTransfer, AnUploadAnsweredWithARedirectFailsWithTheServersStatus) {
    HttpPeer other;
    ASSERT_TRUE(other.start());
    other.set_rules(R"([{"path": "/stored", "method": "POST", "status": 200}])");
    write_file(local_.file("scan.jpg"), "data");
    const std::string log_file =
        env_or_empty("LOCALAPPDATA") + "/TervanaScan/log/netclient_file_transfers/app.log";
    struct Case {
        const char* status;
        std::string location;
    } cases[] = {
        {"302", other.url("/stored")},
        {"302", "file:///etc/passwd"},
        {"301", "ftp://127.0.0.1:" + std::to_string(free_port()) + "/scan.jpg"},
        {"303", "dict://127.0.0.1/d:word"},
        {"307", http_.url("/upload")},
        {"308", http_.url("/upload")},
    };
    for (const Case& c : cases) {
        http_.set_rules(std::string(R"([{"path": "/upload", "status": )") + c.status +
                        R"(, "headers": {"Location": ")" + c.location + R"("}}])");
        const size_t asked_before = http_.requests().size();
        const size_t logged_before = read_file(log_file).size();
        EXPECT_EQ(LumoVersion_HttpUpload(http_.url("/upload").c_str(),
                                         local_.file("scan.jpg").c_str(), nullptr, nullptr),
                  1u)
            << c.status << " " << c.location;
        EXPECT_EQ(http_.requests().size(), asked_before + 1) << c.location;
        EXPECT_NE(read_file(log_file)
                      .substr(logged_before)
                      .find(std::string("HttpUpload: the server answered ") + c.status),
                  std::string::npos)
            << c.location;
    }
    EXPECT_TRUE(other.requests().empty());
}

TEST_F(HttpTransfer, DownloadStoresTheBodyAndAFailureKeepsTheOldFile) {
    const std::string content = random_bytes(200000, 4);
    http_.set_rules(R"([{"path": "/pkg", "body_b64": ")" + base64_of(content) +
                    R"("}, {"path": "/gone", "status": 404, "body": "error page"},
                        {"path": "/cut", "body": "0123456789abcdef", "stall_after": 4, "stall": 30}])");
    const std::string target = local_.file("pkg.bin");
    ASSERT_EQ(LumoVersion_HttpDownload(http_.url("/pkg").c_str(), target.c_str(), nullptr, nullptr),
              0u);
    EXPECT_EQ(read_file(target), content);

    EXPECT_EQ(
        LumoVersion_HttpDownload(http_.url("/gone").c_str(), target.c_str(), nullptr, nullptr), 1u);
    EXPECT_EQ(read_file(target), content);

    // A redirect is not followed, and its page is not the file.
    for (const char* status : {"301", "302", "307"}) {
        http_.set_rules(std::string(R"([{"path": "/moved", "status": )") + status +
                        R"(, "body": "redirect page"}])");
        EXPECT_EQ(
            LumoVersion_HttpDownload(http_.url("/moved").c_str(), target.c_str(), nullptr, nullptr),
            1u)
            << status;
        EXPECT_TRUE(read_file(target) == content) << status;
    }
    http_.set_rules(
        R"([{"path": "/cut", "body": "0123456789abcdef", "stall_after": 4, "stall": 30}])");

    registry_.set({{"StallSeconds", "2"}});
    EXPECT_EQ(LumoVersion_HttpDownload(http_.url("/cut").c_str(), target.c_str(), nullptr, nullptr),
              1u);
    EXPECT_EQ(read_file(target), content);
    // No temporary file is left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(local_.path()), fs::directory_iterator()), 1);
}

TEST_F(HttpTransfer, DownloadGetsTheMaskedModeWithoutSettingTheMask) {
    http_.set_rules(R"([{"path": "/pkg", "body": "package"}])");
    const mode_t saved = mode_t(syscall(SYS_umask, 027));
    umask_calls = 0;
    const std::string target = local_.file("pkg.bin");
    EXPECT_EQ(LumoVersion_HttpDownload(http_.url("/pkg").c_str(), target.c_str(), nullptr, nullptr),
              0u);
    EXPECT_EQ(umask_calls.load(), 0);
    syscall(SYS_umask, saved);
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Runs fn with the process's standard error going to a file; what was written there.
template <typename Fn>
std::string captured_stderr(Fn fn) {
    TempDir dir;
    fflush(stderr);
    const int saved = dup(2);
    const int file = open(dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    close(file);
    fn();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return read_file(dir.file("stderr"));
}

TEST_F(HttpTransfer, UploadFailuresAreLoggedNotPrinted) {
    http_.set_rules(R"([{"path": "/upload", "status": 500}])");
    write_file(local_.file("scan.jpg"), "data");
    const std::string dead = "127.0.0.1:" + std::to_string(free_port());
    const std::string log_file =
        env_or_empty("LOCALAPPDATA") + "/TervanaScan/log/netclient_file_transfers/app.log";
    const size_t logged_before = read_file(log_file).size();
    const std::string printed = captured_stderr([&] {
        EXPECT_EQ(LumoVersion_HttpUpload(http_.url("/upload").c_str(),
                                         local_.file("scan.jpg").c_str(), nullptr, nullptr),
                  1u);
        EXPECT_EQ(LumoVersion_HttpUpload(("http://" + dead + "/upload").c_str(),
                                         local_.file("scan.jpg").c_str(), nullptr, nullptr),
                  1u);
        EXPECT_EQ(LumoVersion_FtpUpload(("ftp://u:secret@" + dead + "/x.jpg").c_str(),
                                        local_.file("scan.jpg").c_str(), nullptr, nullptr),
                  1u);
    });
    EXPECT_EQ(printed, "");
    // The failures went to the log, without the URL's password.
    const std::string log = read_file(log_file).substr(logged_before);
    EXPECT_NE(log.find("curl_easy_perform() failed"), std::string::npos);
    EXPECT_EQ(log.find("secret"), std::string::npos);
}

TEST_F(HttpTransfer, DownloadIntoAFolderThatCannotHoldTheFileGivesFour) {
    EXPECT_EQ(
        LumoVersion_HttpDownload(http_.url("/pkg").c_str(),
                                 local_.file("no/such/folder/pkg.bin").c_str(), nullptr, nullptr),
        4u);
}

TEST_F(HttpTransfer, ASilentServerFailsWithinTheStallTime) {
    registry_.set({{"StallSeconds", "2"}});
    http_.set_rules(R"([{"path": "/upload", "stall": 60}])");
    write_file(local_.file("scan.jpg"), "data");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LumoVersion_HttpUpload(http_.url("/upload").c_str(), local_.file("scan.jpg").c_str(),
                                     nullptr, nullptr),
              1u);
    EXPECT_LT(seconds_since(start), 6.0);
}

// Replies nobody reads, from servers that never stop talking: a fast one is cut at the reply's
// byte bound (also with the default stall time), a slow one by time once the request is out.
// The server has answered by then: the call's result is its status.
TEST_F(HttpTransfer, AReplyNobodyReadsEndsWithinItsBounds) {
    write_file(local_.file("scan.jpg"), random_bytes(100000, 13));
    const auto test = [&] { return LumoVersion_HttpTest(http_.url("/talk").c_str()); };
    const auto upload = [&] {
        return LumoVersion_HttpUpload(http_.url("/talk").c_str(), local_.file("scan.jpg").c_str(),
                                      nullptr, nullptr);
    };
    struct Case {
        const char* what;
        std::function<LumoUInt()> call;
        const char* stall_seconds;  // empty: the default
        int rate;                   // bytes a second, 0: as fast as they are taken
        int status;
        LumoUInt result;
        double bound;
    } cases[] = {
        {"test, fast talk, default stall", test, "", 0, 200, 0, 8.0},
        {"upload, fast talk, default stall", upload, "", 0, 200, 0, 8.0},
        {"upload refused, fast talk, default stall", upload, "", 0, 500, 1, 8.0},
        {"test, slow talk", test, "2", 2000, 200, 0, 10.0},
        {"upload, slow talk", upload, "2", 2000, 200, 0, 12.0},
        {"upload refused, slow talk", upload, "2", 2000, 503, 1, 12.0},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> settings;
        if (*c.stall_seconds) settings["StallSeconds"] = c.stall_seconds;
        registry_.set(settings);
        http_.set_rules(R"([{"path": "/talk", "endless": true, "rate": )" + std::to_string(c.rate) +
                        R"(, "status": )" + std::to_string(c.status) + "}]");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(c.call(), c.result) << c.what;
        EXPECT_LT(seconds_since(start), c.bound) << c.what;
    }
}

// A long answer page, an echo of the upload for one: the server took the whole file and said
// so, whatever the length of the page that says it.
TEST_F(HttpTransfer, ALongReplyPageFailsNoTransferTheServerAccepted) {
    const std::string content = random_bytes(300000, 14);
    write_file(local_.file("scan.jpg"), content);
    for (const long size : {1048576L, 1048577L, 2000000L}) {
        http_.set_rules(R"([{"path": "/upload", "pad": )" + std::to_string(size - 2) +
                        R"(, "body": "ok"}, {"path": "/refused", "status": 500, "pad": )" +
                        std::to_string(size - 2) + R"(, "body": "no"}])");
        EXPECT_EQ(LumoVersion_HttpUpload(http_.url("/upload").c_str(),
                                         local_.file("scan.jpg").c_str(), nullptr, nullptr),
                  0u)
            << size;
        EXPECT_EQ(LumoVersion_HttpTest(http_.url("/upload").c_str()), 0u) << size;
        EXPECT_EQ(LumoVersion_HttpUpload(http_.url("/refused").c_str(),
                                         local_.file("scan.jpg").c_str(), nullptr, nullptr),
                  1u)
            << size;
    }
    const auto requests = http_.requests();
    ASSERT_EQ(requests.size(), 9u);
    EXPECT_NE(requests[0].body.find(content), std::string::npos);
}

TEST_F(HttpTransfer, ADownloadLongerThanItsBoundFailsAndKeepsTheOldFile) {
    registry_.set({{"DownloadLimitMB", "1"}});
    const std::string target = local_.file("pkg.bin");
    write_file(target, "old");
    const std::string mib(1024 * 1024, 'x');
    http_.set_rules(R"([{"path": "/talk", "endless": true},
                        {"path": "/full", "body": ")" +
                    mib + R"("},
                        {"path": "/over", "body": ")" +
                    mib + R"(x"}])");
    for (const char* path : {"/talk", "/over"}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(
            LumoVersion_HttpDownload(http_.url(path).c_str(), target.c_str(), nullptr, nullptr), 1u)
            << path;
        EXPECT_LT(seconds_since(start), 3.0) << path;
        EXPECT_EQ(read_file(target), "old") << path;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(local_.path()), fs::directory_iterator()), 1);
    EXPECT_EQ(
        LumoVersion_HttpDownload(http_.url("/full").c_str(), target.c_str(), nullptr, nullptr), 0u);
    EXPECT_TRUE(read_file(target) == mib);
}

TEST_F(HttpTransfer, AnUploadThePeerKeepsTakingIsNotCutAsStalled) {
    // Socket buffers take the whole form at once; the peer reads it for some seconds more.
    registry_.set({{"StallSeconds", "2"}});
    http_.set_rules(R"([{"path": "/upload", "read_rate": 200000, "body": "ok"}])");
    const std::string content = random_bytes(1000000, 9);
    write_file(local_.file("big.tif"), content);
    EXPECT_EQ(LumoVersion_HttpUpload(http_.url("/upload").c_str(), local_.file("big.tif").c_str(),
                                     nullptr, nullptr),
              0u);
    const auto requests = http_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].body.find(content), std::string::npos);
}

TEST_F(HttpTransfer, AThrottledTwentySecondUploadSucceeds) {
    // The server reads 100,000 bytes a second: the 2,000,000-byte upload takes about 20 seconds,
    // twice the whole-transfer limit this replaces, yet never stalls for the default stall time.
    http_.set_rules(R"([{"path": "/upload", "read_rate": 100000, "body": "ok"}])");
    const std::string content = random_bytes(2000000, 5);
    write_file(local_.file("big.tif"), content);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LumoVersion_HttpUpload(http_.url("/upload").c_str(), local_.file("big.tif").c_str(),
                                     nullptr, nullptr),
              0u);
    EXPECT_GT(seconds_since(start), 12.0);
    const auto requests = http_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].body.find(content), std::string::npos);
}

}  // namespace
