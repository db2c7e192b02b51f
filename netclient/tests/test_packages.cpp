// Package lists from the scripted report server: the reply rule, compressed and chunked
// replies, the order kept, the device type escaped.
#include <gtest/gtest.h>

#include "QarnVersion.h"
#include "replies.h"
#include "support/peers.h"
#include "text.h"

using namespace qarn::netclient::test;

namespace {

const std::string kTwo =
    R"({"code": 1, "data": [{"v": "2.0", "desc": "second", "bug": "b", "full": "http://x/2", "size": " 1234abc", "md5": "m2"}, {"v": "1.0", "size": 77}]})";

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::vector<RecordedRequest> list_requests(const HttpPeer& peer) {
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : peer.requests())
        if (r.path == "/api/ver") out.push_back(r);
    return out;
}

class Packages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(http_.start());
        registry_.set({{"ReportHost", "127.0.0.1"}, {"ReportPort", std::to_string(http_.port())}});
        ASSERT_EQ(LumoVersion_CreateUpgradeMgr(&mgr_), 0u);
    }
    void TearDown() override { LumoVersion_DestroyUpgradeMgr(mgr_); }
    void reply(const std::string& body, const std::string& extra = "") {
        http_.set_rules(R"([{"path": "/api/ver", "body": )" + json_string(body) + extra + "}]");
    }
    Registry registry_;
    HttpPeer http_;
    LumoVersionUpgradeMgr mgr_ = nullptr;
};

TEST_F(Packages, PlainGzipAndChunkedRepliesGiveTheSameListInReplyOrder) {
    for (const char* extra :
         {"", R"(, "gzip": true)", R"(, "chunked": true)", R"(, "gzip": true, "chunked": true)"}) {
        reply(kTwo, extra);
        LumoVersionPackage* list = nullptr;
        LumoUInt count = 0;
        ASSERT_EQ(LumoVersion_GetAppPackageList(mgr_, &list, &count), 0u) << extra;
        ASSERT_EQ(count, 2u);
        EXPECT_STREQ(list[0].version, "2.0");
        EXPECT_STREQ(list[0].desc, "second");
        EXPECT_STREQ(list[0].bug, "b");
        EXPECT_STREQ(list[0].url, "http://x/2");
        EXPECT_EQ(list[0].size, 1234u);
        EXPECT_STREQ(list[0].md5, "m2");
        EXPECT_STREQ(list[1].version, "1.0");
        EXPECT_EQ(list[1].size, 0u);  // a numeric size is not read
        EXPECT_STREQ(list[1].md5, "");
        EXPECT_EQ(LumoVersion_ReleasePackageList(list, count), 0u);
    }
    const auto requests = list_requests(http_);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].query,
              "app=Scanner&oem=Tervana&cpu=" + qarn::netclient::cpu_name() + "&sys=Linux");
}

TEST_F(Packages, RefusedOrEmptyListsGiveOneAndHandNothingOut) {
    const std::string cases[] = {
        R"({"code": 1, "data": []})",
        R"({"code": 0, "data": [{"v": "1"}, {"v": "2"}]})",
        R"({"code": "1", "data": [{"v": "1"}]})",
        R"({"data": [{"v": "1"}]})",
        R"(not json)",
    };
    for (const std::string& body : cases) {
        reply(body);
        LumoVersionPackage* list = nullptr;
        LumoUInt count = 99;
        EXPECT_EQ(LumoVersion_GetFWPackageList(mgr_, "t72", &list, &count), 1u) << body;
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(count, 99u);
    }
}

TEST_F(Packages, AListPastItsBoundFailsAlsoWhenItOnlyGrowsInDecompression) {
    // Padded with blanks, the list stays valid JSON: only its size is wrong. 8 MB of blanks
    // travel gzipped as a few kilobytes.
    const struct {
        const char* extra;
        LumoUInt result;
    } cases[] = {{R"(, "pad": 1048576)", 0},
                 {R"(, "pad": 1048576, "gzip": true)", 0},
                 {R"(, "pad": 8388608)", 1},
                 {R"(, "pad": 8388608, "gzip": true)", 1},
                 {R"(, "pad": 8388608, "gzip": true, "chunked": true)", 1}};
    for (const auto& c : cases) {
        reply(kTwo, c.extra);
        LumoVersionPackage* list = nullptr;
        LumoUInt count = 0;
        ASSERT_EQ(LumoVersion_GetAppPackageList(mgr_, &list, &count), c.result) << c.extra;
        if (c.result != 0) continue;
        EXPECT_EQ(count, 2u);
        LumoVersion_ReleasePackageList(list, count);
    }
}

TEST_F(Packages, TheDeviceTypeIsEscapedIntoOneQueryValue) {
    reply(kTwo);
    LumoVersionPackage* list = nullptr;
    LumoUInt count = 0;
    ASSERT_EQ(LumoVersion_GetFWPackageList(mgr_, "t72&app=Scanner #1", &list, &count), 0u);
    LumoVersion_ReleasePackageList(list, count);
    const auto requests = list_requests(http_);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, "app=Driver&dev_type=t72%26app%3DScanner%20%231");
}

TEST_F(Packages, NullArguments) {
    LumoVersionPackage* list = nullptr;
    LumoUInt count = 0;
    EXPECT_EQ(LumoVersion_GetAppPackageList(nullptr, &list, &count), 3u);
    EXPECT_EQ(LumoVersion_GetAppPackageList(mgr_, nullptr, &count), 3u);
    EXPECT_EQ(LumoVersion_GetFWPackageList(mgr_, nullptr, &list, &count), 3u);
    EXPECT_EQ(LumoVersion_ReleasePackageList(nullptr, 1), 3u);
    LumoVersionPackage one{};
    EXPECT_EQ(LumoVersion_ReleasePackageList(&one, 0), 3u);
    EXPECT_TRUE(list_requests(http_).empty());
}

TEST(ReportReplyRule, CodeMustBeTheNumberOne) {
    struct Case {
        const char* reply;
        bool ok;
    } cases[] = {
        {R"({"code": 1})", true},
        {R"({"data": {}, "code": 1})", true},
        {R"({"code": "1"})", false},
        {R"({"code": 2})", false},
        {R"({"code": true})", false},
        {R"({})", false},
        {R"([{"code": 1}])", false},
        {R"({"code": 1)", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qarn::netclient::report_reply_ok(c.reply), c.ok) << c.reply;
}

TEST(ReportReplyRule, SwitchesTakeAnyJsonType) {
    qarn::netclient::ReportSwitches s;
    EXPECT_FALSE(qarn::netclient::read_switches(
        R"({"code": 0, "data": {"collapse_switch": true, "report_switch": 2.7, "device_info_switch": "1"}})",
        &s));
    EXPECT_EQ(s.collapse, 1);
    EXPECT_EQ(s.report, 2);
    EXPECT_EQ(s.device_info, 0);
}

}  // namespace
