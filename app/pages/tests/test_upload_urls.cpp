// The upload dialogs' URLs from their fields, and the encoders of their parts.
#include <gtest/gtest.h>

#include "upload/upload_urls.h"

namespace {

TEST(PercentEncodeGbk, KeepsSafeAsciiAndEncodesEveryOtherGbkByte) {
    const struct {
        QString in;
        const char* out;
    } cases[] = {
        {"scan 1(a).jpg", "scan%201%28a%29.jpg"},
        {QString::fromUtf8("报告 1.jpg"), "%B1%A8%B8%E6%201.jpg"},
        {QString::fromUtf8("扫描 a"), "%C9%A8%C3%E8%20a"},
        {"a-b_c/d.e", "a-b_c/d.e"},
        {"x\\y#z", "x%5Cy%23z"},
    };
    for (const auto& c : cases) EXPECT_EQ(percentEncodeGbk(c.in), QByteArray(c.out)) << c.out;
}

TEST(UploadFileNamePart, TakesTheTextAfterTheLastSeparator) {
    EXPECT_EQ(uploadFileNamePart("/tmp/cache/a b.jpg"), "a b.jpg");
    EXPECT_EQ(uploadFileNamePart("C:\\scans/x\\p.jpg"), "p.jpg");
    EXPECT_EQ(uploadFileNamePart("plain.jpg"), "plain.jpg");
}

TEST(FtpUploadUrl, FollowsTheFieldTable) {
    const struct {
        FtpUploadFields f;
        const char* url;
        const char* test;
    } cases[] = {
        {{"FTP://1.1.1.1//", "", "", "", ""}, "ftp://1.1.1.1:21/", "ftp://1.1.1.1:21"},
        {{" 1.1.1.1 ", " 2121 ", "", "", ""}, "ftp://1.1.1.1:2121/", "ftp://1.1.1.1:2121"},
        // The secure scheme stays: the network client runs it over verified TLS.
        {{"ftps://1.1.1.1", "990", "", "", ""}, "ftps://1.1.1.1:990/", "ftps://1.1.1.1:990"},
        {{"FTPS://1.1.1.1/", "", "", "", ""}, "ftps://1.1.1.1:990/", "ftps://1.1.1.1:990"},
        {{"1.1.1.1", "", "", "a@b c", ""},
         "ftp://a%40b%20c@1.1.1.1:21/",
         "ftp://a%40b%20c@1.1.1.1:21"},
        {{"1.1.1.1", "", "", "u", "p:w@"},
         "ftp://u:p%3Aw%40@1.1.1.1:21/",
         "ftp://u:p%3Aw%40@1.1.1.1:21"},
        {{"1.1.1.1", "", "", "", "pw"}, "ftp://:pw@1.1.1.1:21/", "ftp://:pw@1.1.1.1:21"},
        {{"1.1.1.1", "", "/scans/2024//", "", ""},
         "ftp://1.1.1.1:21/scans/2024/",
         "ftp://1.1.1.1:21"},
        {{"1.1.1.1", "", "///", "", ""}, "ftp://1.1.1.1:21/", "ftp://1.1.1.1:21"},
        {{"1.1.1.1", "", QString::fromUtf8("扫描 a"), "", ""},
         "ftp://1.1.1.1:21/%C9%A8%C3%E8%20a/",
         "ftp://1.1.1.1:21"},
        {{"1.1.1.1", "", "a\\b", "", ""}, "ftp://1.1.1.1:21/a%5Cb/", "ftp://1.1.1.1:21"},
        {{"", "", "", "", ""}, "ftp://:21/", "ftp://:21"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ftpUploadUrl(c.f), QByteArray(c.url)) << c.url;
        EXPECT_EQ(ftpTestUrl(c.f), QByteArray(c.test)) << c.test;
    }
}

TEST(HttpUploadUrl, FollowsTheFieldTable) {
    const struct {
        QString host, port, path;
        const char* url;
    } cases[] = {
        {"1.1.1.1", "8080", "/upload.php", "http://1.1.1.1:8080/upload.php"},
        {"HTTPS://1.1.1.1", "443", "/upload.php", "HTTPS://1.1.1.1:443/upload.php"},
        {"1.1.1.1:8080/in", "80", "/upload.php", "http://1.1.1.1:8080/in"},
        {"1.1.1.1", "", "/upload.php", "http://1.1.1.1"},
        {"1.1.1.1", "0", "/upload.php", "http://1.1.1.1"},
        {"1.1.1.1", "70000", "/upload.php", "http://1.1.1.1"},
        {"1.1.1.1", "abc", "/upload.php", "http://1.1.1.1"},
        // A path typed without its "/" still names a path on the server.
        {"1.1.1.1", "80", "up.php", "http://1.1.1.1:80/up.php"},
        {" 1.1.1.1 ", " 80 ", "/a", "http://1.1.1.1:80/a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(httpUploadUrl(c.host, c.port, c.path), QByteArray(c.url)) << c.url;
}

TEST(HttpTestUrl, JoinsHostAndPortAsTyped) {
    EXPECT_EQ(httpTestUrl("https://1.1.1.1", "443"), "https://1.1.1.1:443");
    EXPECT_EQ(httpTestUrl("1.1.1.1", ""), "http://1.1.1.1:");
    EXPECT_EQ(httpTestUrl("1.1.1.1 ", "80"), "http://1.1.1.1 :80");
}

TEST(SambaUploadUrl, FollowsTheFieldTable) {
    const struct {
        SambaUploadFields f;
        const char* url;
    } cases[] = {
        {{"1.1.1.1", "\\share\\\\scans\\", "", ""}, "smb://1.1.1.1/share/scans/"},
        {{"1.1.1.1", "share//a///b/", "", ""}, "smb://1.1.1.1/share/a/b/"},
        {{"1.1.1.1", "///", "", ""}, "smb://1.1.1.1/"},
        {{"1.1.1.1", "s", "user", ""}, "smb://user:@1.1.1.1/s/"},
        {{"1.1.1.1", "s", "DOM\\me", "p@ss"}, "smb://DOM%5Cme:p%40ss@1.1.1.1/s/"},
        {{"1.1.1.1/", "s", "", ""}, "smb://1.1.1.1/s/"},
        {{"127.0.0.1:4455", "s", "", ""}, "smb://127.0.0.1:4455/s/"},
        // Folder names that would change the URL's meaning are encoded.
        {{"h", "s/a#b/c@d;e?f g", "", ""}, "smb://h/s/a%23b/c%40d%3Be%3Ff%20g/"},
    };
    for (const auto& c : cases) EXPECT_EQ(sambaUploadUrl(c.f), QByteArray(c.url)) << c.url;
}

TEST(SambaShareName, IsTheFirstNameOfTheDirectory) {
    EXPECT_EQ(sambaShareName("\\share\\x"), "share");
    EXPECT_EQ(sambaShareName(" //pub/ "), "pub");
    EXPECT_EQ(sambaShareName("///"), "");
    EXPECT_EQ(sambaShareName(""), "");
}

}  // namespace
