// Upload runs against real servers on loopback: pyftpdlib (plain and implicit TLS), the
// recording HTTP script and smbd. The files must arrive byte for byte under the names the URLs
// give, the first failure ends the run, and a stop cancels a transfer under way.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <thread>

#include "QarnVersion.h"
#include "support/upload_peers.h"
#include "upload/connection_test.h"
#include "upload/upload_run.h"
#include "upload/upload_urls.h"

using namespace pages_test;

namespace {

LumoThumbItemInfo record(const QString& file) {
    LumoThumbItemInfo info;
    info.fileName = file;
    info.pageCount = 1;
    return info;
}

// The seed makes files differ from each other, and i / 251 keeps the pattern from repeating every
// 256 bytes: with seed 1, byte 0 is 1, while byte 256 is 1 + 1792 + 1, cut to 2. Swapped files and
// lost or repeated blocks therefore show up in a comparison.
QString writeBytes(const QString& path, int size, char seed) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) bytes[i] = char(seed + i * 7 + i / 251);
    writeAll(path, bytes);
    return path;
}

std::vector<LumoThumbItemInfo> records(const QStringList& files) {
    std::vector<LumoThumbItemInfo> out;
    for (const QString& f : files) out.push_back(record(f));
    return out;
}

// Runs on the calling thread and returns when the run is over. The optional vector collects the
// values passed to the progress callback, in order.
UploadOutcome runAll(UploadTarget target, const QStringList& files, const QByteArray& url,
                     std::vector<int>* progress = nullptr) {
    UploadRun run(target, records(files), url);
    return run.run([&](int done) {
        if (progress) progress->push_back(done);
    });
}

class FtpUpload : public ::testing::Test {
protected:
    // A failed assertion here makes gtest skip the test body, so no test runs against a server
    // that didn't start. The password contains a space, so each sign-in also depends on its
    // escaping in the URL.
    void SetUp() override { ASSERT_TRUE(ftp_.start("scanner", "s3cret word")); }
    QByteArray base(const QString& directory) {
        return ftpUploadUrl(
            {"127.0.0.1", QString::number(ftp_.port()), directory, "scanner", "s3cret word"});
    }
    // Members are destroyed in reverse order: the server goes first, then the files, and the
    // registry last.
    NetRegistry registry_;
    TempDir files_;
    FtpPeer ftp_;
};

TEST_F(FtpUpload, FilesArriveInACreatedSubFolder) {
    const QString a = writeBytes(files_.file("a.jpg"), 5000, 1);
    const QString b = writeBytes(files_.file("b.jpg"), 70000, 2);
    std::vector<int> progress;
    // The same file is sent twice under one name, and both transfers count, giving three successes
    // for two files on the server. The slashes at both ends of the directory do no harm.
    const UploadOutcome out = runAll(UploadTarget::Ftp, {a, b, a}, base("/scans/2024/"), &progress);
    EXPECT_EQ(out.ret, 0);
    EXPECT_EQ(out.successCount, 3);
    EXPECT_EQ(out.failedCount, 0);
    // The callback gets the number of files finished before each one starts, so three files report
    // 0, 1 and 2 and there is no final 3.
    EXPECT_EQ(progress, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(readAll(ftp_.root() + "/scans/2024/a.jpg"), readAll(a));
    EXPECT_EQ(readAll(ftp_.root() + "/scans/2024/b.jpg"), readAll(b));
}

TEST_F(FtpUpload, AChineseNameTravelsAndArrivesAsItsGbkBytes) {
    const QString name = QString::fromUtf8("报告 1.jpg");
    const QString file = writeBytes(files_.file(name), 3000, 3);
    UploadRun run(UploadTarget::Ftp, records({file}), base(""));
    // The two characters become B1 A8 and B8 E6 in GBK, each byte percent-encoded, and the space
    // becomes %20.
    EXPECT_TRUE(run.fileUrl(record(file)).endsWith("/%B1%A8%B8%E6%201.jpg"));
    EXPECT_EQ(run.run({}).ret, 0);
    // The bytes are not UTF-8, so the name is read as bytes, not as text.
    const std::string arrived =
        QFile::encodeName(ftp_.root()).toStdString() + "/\xB1\xA8\xB8\xE6 1.jpg";
    // Opened with the raw bytes through the C library, because a QString name would be encoded
    // again on the way to the file system.
    std::FILE* f = std::fopen(arrived.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The buffer is larger than the 3000 bytes sent, so surplus data at the end would show up in
    // the comparison as well.
    QByteArray content(5000, '\0');
    content.resize(int(std::fread(content.data(), 1, size_t(content.size()), f)));
    std::fclose(f);
    EXPECT_EQ(content, readAll(file));
}

TEST_F(FtpUpload, TheFirstFailureEndsTheRunAndTheRestCountAsFailed) {
    const QString a = writeBytes(files_.file("1.jpg"), 1000, 4);
    const QString c = writeBytes(files_.file("3.jpg"), 1000, 5);
    const QString d = writeBytes(files_.file("4.jpg"), 1000, 6);
    const UploadOutcome out =
        runAll(UploadTarget::Ftp, {a, files_.file("2-missing.jpg"), c, d}, base("in"));
    EXPECT_EQ(out.ret, 1);
    EXPECT_EQ(out.successCount, 1);
    // The missing file and the two after it, which are never tried, make three.
    EXPECT_EQ(out.failedCount, 3);
    EXPECT_TRUE(QFile::exists(ftp_.root() + "/in/1.jpg"));
    EXPECT_FALSE(QFile::exists(ftp_.root() + "/in/3.jpg"));
}

TEST_F(FtpUpload, AStopBeforeTheFirstFileSendsNothing) {
    const QString a = writeBytes(files_.file("a.jpg"), 1000, 7);
    UploadRun run(UploadTarget::Ftp, records({a, a}), base(""));
    // The request is remembered until run() starts.
    run.requestStop();
    const UploadOutcome out = run.run({});
    // A stop before the first file gives 1, unlike a stop during a transfer, which gives 0 in the
    // tests below.
    EXPECT_EQ(out.ret, 1);
    EXPECT_EQ(out.successCount, 0);
    EXPECT_EQ(out.failedCount, 2);
    EXPECT_FALSE(QFile::exists(ftp_.root() + "/a.jpg"));
}

TEST(FtpUploadStop, AStopCancelsTheTransferUnderWay) {
    NetRegistry registry;
    TempDir files;
    FtpPeer ftp;
    // 2 MB at 100 kB/s would take 20 s.
    ASSERT_TRUE(ftp.start("u", "p", {}, {}, 100000));
    const QString big = writeBytes(files.file("big.jpg"), 2000000, 8);
    UploadRun run(UploadTarget::Ftp, records({big, big}),
                  ftpUploadUrl({"127.0.0.1", QString::number(ftp.port()), "", "u", "p"}));
    // The run occupies this thread, so the stop has to come from another one. The thread uses run
    // by reference and must be joined before run goes out of scope; destroying a thread that is
    // still joinable would end the program.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        run.requestStop();
    });
    QElapsedTimer timer;
    timer.start();
    const UploadOutcome out = run.run({});
    stopper.join();
    // Includes the half second before the stop, and is still far below the time one file would
    // need.
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(out.ret, 0);  // ended by the user, not failed
    EXPECT_EQ(out.successCount, 0);
    // The cancelled file and the one never started.
    EXPECT_EQ(out.failedCount, 2);
}

TEST(FtpUploadStop, AStopWhileTheServerIsSilentEndsTheRunAtOnce) {
    // The server takes the file and never confirms it; the stall time is far off, so only the
    // stop can end the run this soon.
    NetRegistry registry;
    // Moves the stall limit to ten minutes, so that it can't be what ends the run.
    registry.set({"StallSeconds=600"});
    TempDir files;
    FtpPeer ftp;
    ASSERT_TRUE(ftp.start("u", "p", {}, {}, 0, {"--no-final-reply"}));
    const QString page = writeBytes(files.file("page.jpg"), 300000, 9);
    UploadRun run(UploadTarget::Ftp, records({page, page}),
                  ftpUploadUrl({"127.0.0.1", QString::number(ftp.port()), "", "u", "p"}));
    QElapsedTimer sinceStop;
    std::thread stopper([&] {
        // Leaves time for the 300000 bytes to arrive, so that the stop falls into the wait for the
        // confirmation and not into the sending.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        sinceStop.start();
        run.requestStop();
    });
    const UploadOutcome out = run.run({});
    stopper.join();
    // The timer is started in the other thread and read only after the join, so the two threads
    // never touch it at the same time.
    EXPECT_LT(sinceStop.elapsed(), 2000);
    EXPECT_EQ(out.ret, 0);  // ended by the user, not failed
    EXPECT_EQ(out.successCount, 0);
    // The data is on the server, but without the server's confirmation the file doesn't count as a
    // success.
    EXPECT_TRUE(QFile::exists(ftp.root() + "/page.jpg"));
}

// The secure scheme typed in the host field reaches the server as TLS from the first byte, and
// the server's certificate is checked against the network client's CA file. (The test server's
// protected data connections do not work with libcurl, so the sign-in is what is checked.)
TEST(FtpsUpload, SignsInVerifiedAgainstTheConfiguredCaAndRefusesAnother) {
    NetRegistry registry;
    TempDir certs, other;
    // Two separate authorities: the server's certificate comes from the first, and the second
    // serves only as a CA file that must not match.
    TestCa ca, wrong;
    ASSERT_TRUE(ca.make(certs.path()));
    ASSERT_TRUE(wrong.make(other.path()));
    FtpPeer ftp;
    ASSERT_TRUE(ftp.start("u", "p", ca.serverCert, ca.serverKey));
    const FtpUploadFields fields{"ftps://127.0.0.1", QString::number(ftp.port()), "", "u", "p"};
    ASSERT_TRUE(ftpUploadUrl(fields).startsWith("ftps://"));
    // Kept in a variable because the calls below take a pointer into the string.
    const std::string url = ftpTestUrl(fields).toStdString();

    registry.set({"CaFile=" + ca.caCert});
    EXPECT_EQ(LumoVersion_FtpTest(url.c_str()), 0u);
    registry.set({"CaFile=" + wrong.caCert});
    EXPECT_NE(LumoVersion_FtpTest(url.c_str()), 0u);
    // The same server as plain FTP: refused, the credentials never go out in the clear.
    const std::string plain =
        ftpTestUrl({"127.0.0.1", QString::number(ftp.port()), "", "u", "p"}).toStdString();
    // The right CA is set again first, so that the refusal below can't come from the wrong
    // certificate left over from the previous check.
    registry.set({"CaFile=" + ca.caCert});
    EXPECT_NE(LumoVersion_FtpTest(plain.c_str()), 0u);
}

TEST(FtpConnectionTest, ASilentListenerEndsWithinTheLimit) {
    NetRegistry registry;
    SilentListener silent;
    ASSERT_GT(silent.port(), 0);
    const std::string url =
        ftpTestUrl({"127.0.0.1", QString::number(silent.port()), "", "", ""}).toStdString();
    QElapsedTimer timer;
    timer.start();
    // The lambda holds its own copy of the URL, so the call doesn't depend on the test's variable
    // should it still be running when the one-second limit ends the wait.
    EXPECT_NE(runConnectionTest([url] { return unsigned(LumoVersion_FtpTest(url.c_str())); }, 1000),
              0u);
    EXPECT_LT(timer.elapsed(), 3000);
}

TEST(FtpConnectionTest, SignsInWithTheFieldsCredentials) {
    NetRegistry registry;
    FtpPeer ftp;
    ASSERT_TRUE(ftp.start("u", "p w"));
    auto test = [&](const QString& password) {
        const std::string url =
            ftpTestUrl({"127.0.0.1", QString::number(ftp.port()), "", "u", password}).toStdString();
        // The limit is generous here, so the sign-in decides the result and not the time: 0 for
        // the right password, nonzero for the wrong one.
        return runConnectionTest([url] { return unsigned(LumoVersion_FtpTest(url.c_str())); },
                                 10000);
    };
    EXPECT_EQ(test("p w"), 0u);
    EXPECT_NE(test("wrong"), 0u);
}

class HttpUpload : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(http_.start()); }
    // Usable only after SetUp, since the port is known once the server has started.
    QByteArray url(const QString& path) {
        return httpUploadUrl("127.0.0.1", QString::number(http_.port()), path);
    }
    NetRegistry registry_;
    TempDir files_;
    HttpPeer http_;
};

TEST_F(HttpUpload, EachFileIsPostedAsThePartFilenameWithSubmit) {
    http_.setRules(R"([{"path": "/up.php", "status": 200, "body": "ok"}])");
    const QString a = writeBytes(files_.file("a.jpg"), 3000, 10);
    const QString b = writeBytes(files_.file("b.jpg"), 4000, 11);
    // The path is given without a leading slash and must arrive as /up.php, the path the rule
    // answers.
    const UploadOutcome out = runAll(UploadTarget::Http, {a, b}, url("up.php"));
    EXPECT_EQ(out.ret, 0);
    EXPECT_EQ(out.successCount, 2);
    const auto requests = http_.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(requests[i].method, "POST");
        EXPECT_EQ(requests[i].path, "/up.php");
        const QByteArray& body = requests[i].body;
        // The form field itself is called filename, and the file's own name, without its folder,
        // follows as the part's file name. The requests are expected in the order of the files.
        EXPECT_TRUE(body.contains("name=\"filename\"; filename=\"" +
                                  QByteArray(i == 0 ? "a.jpg" : "b.jpg") + "\""));
        EXPECT_TRUE(body.contains(readAll(i == 0 ? a : b)));
        // The blank line ends the part's headers, so this checks the value of the submit field as
        // well as its name.
        EXPECT_TRUE(body.contains("name=\"submit\"\r\n\r\nSubmit"));
    }
}

TEST_F(HttpUpload, AnErrorStatusEndsTheRunAsAFailedFile) {
    const QString a = writeBytes(files_.file("a.jpg"), 1000, 12);
    for (const char* status : {"404", "500"}) {
        // The rule is put together in pieces to insert the status; the closing brackets come last.
        // The new rules take the place of those from the previous round.
        http_.setRules(QByteArray(R"([{"path": "/upload.php", "status": )") + status + "}]");
        const UploadOutcome out = runAll(UploadTarget::Http, {a, a}, url("/upload.php"));
        EXPECT_EQ(out.ret, 1) << status;
        EXPECT_EQ(out.successCount, 0) << status;
        // Two files in the list: the first is refused, and the second counts as failed without
        // being sent.
        EXPECT_EQ(out.failedCount, 2) << status;
    }
}

class SambaUpload : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(smb_.start("Sm8-pass")) << smb_.failure().toStdString(); }
    // Without user and password the URL is for a share open to guests, as pub is used below. The
    // port travels in the host text.
    QByteArray base(const QString& directory, const QString& user = {},
                    const QString& password = {}) {
        return sambaUploadUrl(
            {"127.0.0.1:" + QString::number(smb_.port()), directory, user, password});
    }
    NetRegistry registry_;
    TempDir files_;
    SmbPeer smb_;
};

TEST_F(SambaUpload, FilesArriveByteIdenticalAlsoUnderNamesThatChangeAUrl) {
    QStringList sent;
    int seed = 20;
    // In a URL, # starts the fragment, @ ends the user part, ; can start parameters and a space
    // isn't allowed. Each name arrives whole only if these are escaped.
    for (const char* name : {"plain.jpg", "a#b.jpg", "c@d.jpg", "e;f.jpg", "g h.jpg"}) {
        // Size and content both change with the seed, from 20020 bytes up to 20024, so a file
        // stored under another's name wouldn't compare equal.
        sent << writeBytes(files_.file(name), 20000 + seed, char(seed));
        ++seed;
    }
    const UploadOutcome out = runAll(UploadTarget::Samba, sent, base("pub"));
    EXPECT_EQ(out.ret, 0);
    EXPECT_EQ(out.successCount, 5);
    for (const QString& f : sent) {
        const QString arrived = smb_.shareFolder("pub") + "/" + QFileInfo(f).fileName();
        EXPECT_EQ(readAll(arrived), readAll(f)) << arrived.toStdString();
    }
}

TEST_F(SambaUpload, TheUsersShareTakesItsPasswordAndRefusesAWrongOne) {
    const QString a = writeBytes(files_.file("u.jpg"), 5000, 30);
    EXPECT_EQ(runAll(UploadTarget::Samba, {a}, base("up", smb_.user(), "Sm8-pass")).ret, 0);
    EXPECT_EQ(readAll(smb_.shareFolder("up") + "/u.jpg"), readAll(a));
    // Removes the first upload, so that the last check shows whether the run with the wrong
    // password wrote anything.
    QFile::remove(smb_.shareFolder("up") + "/u.jpg");
    const UploadOutcome out = runAll(UploadTarget::Samba, {a}, base("up", smb_.user(), "wrong"));
    EXPECT_NE(out.ret, 0);
    EXPECT_EQ(out.failedCount, 1);
    EXPECT_FALSE(QFile::exists(smb_.shareFolder("up") + "/u.jpg"));
}

}  // namespace
