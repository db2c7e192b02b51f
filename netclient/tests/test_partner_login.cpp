// The partner login over HTTPS with a CA made for the test.
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <ctime>

#include "QarnVersion.h"
#include "partner_sign.h"
#include "support/peers.h"

using namespace qarn::netclient::test;
using qarn::netclient::partner_sign;

namespace {

constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
constexpr const char* kPath = "/api/veyro/scanner/login";

// The local time, moved by some seconds, as the login's time stamps write it.
std::string local_time(long offset_seconds = 0) {
    const std::time_t at = std::time(nullptr) + offset_seconds;
    std::tm parts{};
    localtime_r(&at, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

class PartnerLogin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ca_.make(certs_.path()));
        ASSERT_TRUE(https_.start(ca_.server_cert, ca_.server_key));
        registry_.set({{"PartnerHost", "127.0.0.1:" + std::to_string(https_.port())},
                       {"PartnerKey", kKey},
                       {"CaFile", ca_.ca_cert}});
    }
    void reply(const std::string& json, const std::string& extra = "") {
        https_.set_rules(std::string(R"([{"path": ")") + kPath + R"(", "body": )" + quoted(json) +
                         extra + "}]");
    }
    // A reply signed with the key over sign_time (by default its own time), stamped by default
    // by a server whose clock runs half a minute ahead.
    static std::string signed_reply(const std::string& success, const std::string& data_extra,
                                    std::string time = {}, std::string sign_time = {}) {
        if (time.empty()) time = local_time(30);
        if (sign_time.empty()) sign_time = time;
        const std::string sign = partner_sign(std::string(kKey) + sign_time + "SN42");
        return R"({"success": )" + success + R"(, "data": {"responseTime": ")" + time +
               R"(", "sign": ")" + sign + "\"" + data_extra + "}}";
    }
    LumoUInt login(LumoVersionRxResponse** out) {
        LumoVersionRxRequest request{"SN42", "RV41", 1};
        return LumoVersion_RxGetLoginInfo(&request, out);
    }
    TempDir certs_;
    TestCa ca_;
    Registry registry_;
    HttpPeer https_;
};

TEST_F(PartnerLogin, SignedRepliesAreAcceptedAndReadAsTheTableSays) {
    struct Case {
        std::string reply;
        LumoUInt result;
        LumoInt encryption, force, fresh;
        const char *text, *url;
    } cases[] = {
        {signed_reply("true", ""), 0, 1, 0, 0, "", ""},
        {signed_reply("true", R"(, "encryption": false)"), 0, 0, 0, 0, "", ""},
        {signed_reply(
             "true",
             R"(, "encryption": true, "versionInfo": {"forceUpdate": true, "newVersion": true, "updateText": "new", "url": "https://x/p"})"),
         0, 1, 1, 1, "new", "https://x/p"},
        {signed_reply("false", ""), 1, 0, 0, 0, "", ""},
        {signed_reply("true", "", local_time(30), local_time(31)), 1, 0, 0, 0, "", ""},
        {signed_reply("true", "", local_time(-120)), 0, 1, 0, 0, "", ""},
        {R"({"success": true, "data": {"responseTime": "t"}})", 1, 0, 0, 0, "", ""},
        {R"([1, 2])", 1, 0, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        reply(c.reply);
        LumoVersionRxResponse* out = reinterpret_cast<LumoVersionRxResponse*>(1);
        ASSERT_EQ(login(&out), c.result) << c.reply;
        if (c.result != 0) {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->encryption, c.encryption) << c.reply;
        EXPECT_EQ(out->forceUpdate, c.force);
        EXPECT_EQ(out->newVersion, c.fresh);
        EXPECT_STREQ(out->updateText, c.text);
        EXPECT_STREQ(out->url, c.url);
        EXPECT_EQ(LumoVersion_RxReleaseResponseParam(out), 0u);
    }
}

TEST_F(PartnerLogin, AServerWithTheClientsClockAnsweringInTheSameSecondIsAccepted) {
    // The server signs with the key over the request's own time, as it does when its clock
    // agrees with the client's and it answers within the second.
    https_.set_rules(
        std::string(R"([{"path": ")") + kPath + R"(", "template": true, "sign_with": ")" + kKey +
        R"(", "body": )" +
        quoted(R"({"success": true, "data": {"responseTime": "${requestTime}",)"
               R"( "sign": "${reply_sign}", "versionInfo": {"url": "https://x/p"}}})") +
        "}]");
    LumoVersionRxResponse* out = nullptr;
    ASSERT_EQ(login(&out), 0u);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out->url, "https://x/p");
    LumoVersion_RxReleaseResponseParam(out);
    ASSERT_EQ(https_.requests().size(), 1u);
}

TEST_F(PartnerLogin, AReplayedReplyOrAHugeReplyIsRefused) {
    LumoVersionRxResponse* out = nullptr;
    // Genuine replies recorded long ago, or stamped far ahead, are not good now.
    for (long offset : {-600L, 600L, -86400L * 400}) {
        reply(signed_reply("true", "", local_time(offset)));
        EXPECT_EQ(login(&out), 1u) << offset;
    }
    reply(signed_reply("true", "", "2026-13-02 03:04:05"));
    EXPECT_EQ(login(&out), 1u) << "no such time";
    // A signed reply padded far past what a login answer can be.
    reply(signed_reply("true", ""), R"(, "pad": 1048576)");
    EXPECT_EQ(login(&out), 1u);
    reply(signed_reply("true", ""), R"(, "pad": 1000)");
    ASSERT_EQ(login(&out), 0u);
    LumoVersion_RxReleaseResponseParam(out);
}

TEST_F(PartnerLogin, TheRequestIsSignedAndNeverCarriesTheKey) {
    reply(signed_reply("true", ""));
    LumoVersionRxResponse* out = nullptr;
    ASSERT_EQ(login(&out), 0u);
    LumoVersion_RxReleaseResponseParam(out);
    const auto requests = https_.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& body = requests[0].body;
    EXPECT_EQ(body.find(kKey), std::string::npos);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    cJSON* root = cJSON_Parse(body.c_str());
    ASSERT_NE(root, nullptr);
    std::vector<std::string> names;
    for (const cJSON* m = root->child; m; m = m->next) names.push_back(m->string);
    EXPECT_EQ(names,
              (std::vector<std::string>{"driverVersion", "encryption", "modelName", "requestTime",
                                        "serialNo", "source", "appName", "sign"}));
    const std::string time = cJSON_GetObjectItem(root, "requestTime")->valuestring;
    EXPECT_STREQ(cJSON_GetObjectItem(root, "sign")->valuestring,
                 partner_sign(std::string(kKey) + time + "SN42").c_str());
    EXPECT_TRUE(cJSON_IsTrue(cJSON_GetObjectItem(root, "encryption")));
    EXPECT_STREQ(cJSON_GetObjectItem(root, "appName")->valuestring, "netclient_partner_login");
    cJSON_Delete(root);
}

TEST_F(PartnerLogin, AnUntrustedCertificateFailsBeforeAnythingIsSent) {
    registry_.set(
        {{"PartnerHost", "127.0.0.1:" + std::to_string(https_.port())}, {"PartnerKey", kKey}});
    reply(signed_reply("true", ""));
    LumoVersionRxResponse* out = nullptr;
    EXPECT_EQ(login(&out), 1u);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(https_.requests().empty());
}

TEST_F(PartnerLogin, WithoutAHostOrKeyTheCallIsOffline) {
    reply(signed_reply("true", ""));
    LumoVersionRxResponse* out = nullptr;
    registry_.set({{"PartnerKey", kKey}, {"CaFile", ca_.ca_cert}});
    EXPECT_EQ(login(&out), 1u);
    registry_.set(
        {{"PartnerHost", "127.0.0.1:" + std::to_string(https_.port())}, {"CaFile", ca_.ca_cert}});
    EXPECT_EQ(login(&out), 1u);
    EXPECT_TRUE(https_.requests().empty());
    LumoVersionRxRequest no_serial{nullptr, "RV41", 0};
    EXPECT_EQ(LumoVersion_RxGetLoginInfo(&no_serial, &out), 3u);
    EXPECT_EQ(LumoVersion_RxGetLoginInfo(nullptr, &out), 3u);
    EXPECT_EQ(LumoVersion_RxReleaseResponseParam(nullptr), 3u);
}

TEST(PartnerSign, EmptyTextGivesEmptySignatureElseThirtyTwoHexDigits) {
    EXPECT_EQ(partner_sign(""), "");
    // MD5 of "YWJj", the Base64 of "abc".
    EXPECT_EQ(partner_sign("abc"), qarn::netclient::md5_hex("YWJj"));
    EXPECT_EQ(partner_sign("abc").size(), 32u);
}

}  // namespace
