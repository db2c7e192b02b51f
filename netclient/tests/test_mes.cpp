// The MES client and its picture uploads against the scripted MES service.
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <cstring>

#include "QarnVersion.h"
#include "support/peers.h"

using namespace qarn::netclient::test;

namespace {

const std::string kBase = "/xk/raru/WsBasedyzn.asmx/";

// Makes a JSON string literal, so that a JSON answer can sit inside the rules' own JSON: {"a":1}
// becomes "{\"a\":1}". Only quotes and backslashes are escaped; a control character such as a
// newline must not be passed in.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Undoes percent encoding: "A%26B" gives "A&B". A plus sign stays a plus, so a space has to arrive
// as %20 to match.
std::string decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() + 1) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The form's fields in order, values decoded.
std::vector<std::pair<std::string, std::string>> form(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t start = 0;
    // The last field has no '&' after it, so its end is the body's size and start then passes it,
    // which ends the loop. For "a=1&b=2" (7 bytes) start goes 0, 4, 8.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        // The pair is split before it is decoded, and at the first '=' only: an encoded '&' or '='
        // cannot break a value, and base64 padding stays in it.
        const size_t eq = pair.find('=');
        out.emplace_back(pair.substr(0, eq), decode(pair.substr(eq + 1)));
        start = end + 1;
    }
    return out;
}

std::string field(const std::string& body, const std::string& name) {
    for (const auto& [k, v] : form(body))
        if (k == name) return v;
    // A marker instead of an empty string, so that a check for an empty value fails when the field
    // was not sent at all.
    return "<absent>";
}

std::vector<std::string> names_of(const std::string& body) {
    std::vector<std::string> out;
    for (const auto& f : form(body)) out.push_back(f.first);
    return out;
}

bool valid_utf8(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        // The lead byte's high bits give the character's length: 0xE7 >> 4 is 14, so three bytes.
        // A continuation byte in this place matches none of the patterns and gives 0.
        const int n = *p < 0x80         ? 1
                      : (*p >> 5) == 6  ? 2
                      : (*p >> 4) == 14 ? 3
                      : (*p >> 3) == 30 ? 4
                                        : 0;
        if (!n) return false;
        // The closing null is not a continuation byte, so a character cut short at the end fails
        // here before anything beyond the text is read.
        for (int i = 1; i < n; ++i)
            if ((p[i] & 0xC0) != 0x80) return false;
        p += n;
    }
    return true;
}

class Mes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(http_.start());
        // The peer has to be running by now, as its port is known only after start().
        registry_.set({{"MesHost", "127.0.0.1"}, {"MesPort", std::to_string(http_.port())}});
        ASSERT_EQ(LumoVersion_CreateMESMgr(&mgr_), 0u);
    }
    void TearDown() override { LumoVersion_DestroyMESMgr(mgr_); }
    // `extra` goes into the rule object right after the body, so it must begin with a comma, as in
    // , "stall": 0.2.
    void reply(const std::string& method, const std::string& json, const std::string& extra = "") {
        http_.set_rules(R"([{"path": ")" + kBase + method + R"(", "body": )" + quoted(json) +
                        extra + "}]");
    }
    std::string last_body() const {
        const auto requests = http_.requests();
        return requests.empty() ? std::string() : requests.back().body;
    }
    Registry registry_;
    HttpPeer http_;
    // Null from the start: googletest runs TearDown even when an assertion in SetUp failed before
    // the manager was created.
    LumoVersionMESMgr mgr_ = nullptr;
    TempDir local_;
};

TEST_F(Mes, LoginNeedsFyonYesAsTheFirstMember) {
    struct Case {
        const char* reply;
        LumoUInt result;
    } cases[] = {
        {R"({"Fyon": "YES"})", 0},
        {R"({"Fyon": "NO"})", 1},
        {R"({"other": 1, "Fyon": "YES"})", 1},
        {R"([{"Fyon": "YES"}])", 1},
        {R"(<html>)", 1},
    };
    for (const Case& c : cases) {
        reply("Lumogeticmoinfo", c.reply);
        EXPECT_EQ(LumoVersion_LoginMESServer(mgr_, "Li Lei & co", "工位7"), c.result) << c.reply;
    }
    const auto requests = http_.requests();
    ASSERT_FALSE(requests.empty());
    // The peer keeps the requests of all five cases; the first stands for them, since every case
    // sends the same form.
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].body, "fusername=Li%20Lei%20%26%20co&fgwh=%E5%B7%A5%E4%BD%8D7");

    // A form far longer than any fixed buffer goes out whole.
    const std::string long_name(5000, 'n');
    reply("Lumogeticmoinfo", R"({"Fyon": "YES"})");
    EXPECT_EQ(LumoVersion_LoginMESServer(mgr_, long_name.c_str(), "w"), 0u);
    EXPECT_EQ(last_body(), "fusername=" + long_name + "&fgwh=w");
}

TEST_F(Mes, DefectNamesAndFirmwareRecords) {
    reply("BLMX", R"([{"Fblmx": "A"}, {"other": "B"}, {}, 3, {"Fblmx": "C"}])");
    LumoVersionDefectiveDetails* details = nullptr;
    ASSERT_EQ(LumoVersion_GetDefectiveDetails(mgr_, "W1", &details), 0u);
    // Entries without the wanted member, and the bare number, are skipped without leaving gaps:
    // "C", fifth in the reply, is names[1].
    ASSERT_EQ(details->count, 2u);
    EXPECT_STREQ(details->names[0], "A");
    EXPECT_STREQ(details->names[1], "C");
    EXPECT_EQ(LumoVersion_ReleaseDefectiveDetails(details), 0u);
    EXPECT_EQ(last_body(), "FDQGWH=W1");

    reply("BLMX", "[]");
    // A non-null value that is never followed: the null found afterwards can only have been
    // written by the failing call.
    details = reinterpret_cast<LumoVersionDefectiveDetails*>(1);
    EXPECT_EQ(LumoVersion_GetDefectiveDetails(mgr_, "W1", &details), 1u);
    EXPECT_EQ(details, nullptr);

    reply("Lumotgbb", R"([{"FGJBB": "1.2"}])");
    LumoVersionDeviceFWInfo* fw = nullptr;
    ASSERT_EQ(LumoVersion_GetDeviceFWInfo(mgr_, "SN1", &fw), 0u);
    EXPECT_STREQ(fw->fwVersion, "1.2");
    EXPECT_EQ(fw->fcxlj, nullptr);
    EXPECT_EQ(LumoVersion_ReleaseDeviceFWInfo(fw), 0u);
    // The same record outside an array is refused, the reverse of the login reply, which must not
    // be in one.
    reply("Lumotgbb", R"({"FGJBB": "1.2"})");
    EXPECT_EQ(LumoVersion_GetDeviceFWInfo(mgr_, "SN1", &fw), 1u);
    EXPECT_EQ(fw, nullptr);
}

TEST_F(Mes, RepairEntryCopiesTheMessageWithinTheNamedSize) {
    // The call takes no count; the null pointer ends the list.
    const char* defects[] = {"划痕", "A&B", nullptr};
    reply("Lumojrwxz", R"({"Fts": "设备维修记录成功，谢谢"})");
    char message[LUMOVERSION_MES_MESSAGE_SIZE];
    ASSERT_EQ(LumoVersion_EnterServingStation(mgr_, "R", "SN1", "E7", defects, message), 0u);
    EXPECT_STREQ(message, "设备维修记录成功，谢谢");
    const std::string body = last_body();
    EXPECT_EQ(names_of(body), (std::vector<std::string>{"xlh", "fyg", "XB", "FBLMXS"}));
    cJSON* list = cJSON_Parse(field(body, "FBLMXS").c_str());
    // Two entries show that the closing null was not sent as a defect. An unparsable field counts
    // as 0 here, which stops the test before the items are dereferenced.
    ASSERT_EQ(cJSON_GetArraySize(list), 2);
    EXPECT_STREQ(cJSON_GetArrayItem(list, 1)->child->valuestring, "A&B");
    cJSON_Delete(list);

    // A server message longer than the buffer is cut on a character boundary.
    std::string long_text;
    while (long_text.size() < 3000) long_text += "维修";
    reply("Lumojrwxz", R"({"Fts": ")" + long_text + R"("})");
    // The 16 extra bytes hold a known character, so a write just past the named size shows up in
    // the check of the first of them.
    std::vector<char> guarded(LUMOVERSION_MES_MESSAGE_SIZE + 16, '#');
    EXPECT_EQ(LumoVersion_EnterServingStation(mgr_, "R", "SN1", "E7", defects, guarded.data()), 1u);
    const size_t length = std::strlen(guarded.data());
    EXPECT_LT(length, size_t(LUMOVERSION_MES_MESSAGE_SIZE));
    // Each character here takes three bytes, so a cut on a boundary gives up at most two of the
    // size - 1 usable bytes. With a size of 1002, 1001 bytes hold 333 characters, 999 bytes, which
    // is size - 3.
    EXPECT_GT(length, size_t(LUMOVERSION_MES_MESSAGE_SIZE) - 4);
    EXPECT_TRUE(valid_utf8(guarded.data()));
    EXPECT_EQ(guarded[LUMOVERSION_MES_MESSAGE_SIZE], '#');

    reply("Lumojrwxz", R"([{"Fts": "维修记录成功"}])");
    // A reply of the wrong shape must leave the buffer alone, unlike the long message above, which
    // was copied although the call returned 1.
    std::strcpy(message, "untouched");
    EXPECT_EQ(LumoVersion_EnterServingStation(mgr_, "R", "SN1", "E7", defects, message), 1u);
    EXPECT_STREQ(message, "untouched");
    EXPECT_EQ(LumoVersion_EnterServingStation(mgr_, "R", "SN1", "E7", nullptr, message), 3u);
}

TEST_F(Mes, WorkReportForm) {
    const char* defects[] = {nullptr};
    const char* files[] = {"/data/a/front.jpg", "C:\\shots\\back.jpg"};
    const LumoVersionTestItem items[] = {{"light", files, 2, 5.9, 1},
                                         {"noise", nullptr, 0, -2.5, 0}};
    reply("Lumosjfh", R"([{"Fts": "本次记录成功"}])");
    char message[LUMOVERSION_MES_MESSAGE_SIZE];
    ASSERT_EQ(LumoVersion_ReportForWork(mgr_, "QC", "SN1", "E7", defects, "assembly", 12.9, -3.7, 0,
                                        items, 2, message),
              0u);
    const std::string body = last_body();
    EXPECT_EQ(names_of(body),
              (std::vector<std::string>{"xlh", "fyg", "fgx", "fsfcg", "fnote", "fdate", "csys",
                                        "base64String", "fzsc", "XB", "FBLMXS"}));
    EXPECT_EQ(field(body, "fsfcg"), "false");
    EXPECT_EQ(field(body, "fnote"), "");
    // Numbers are cut towards zero, not rounded: 12.9 gives 12 and -3.7 gives -3, where rounding
    // would give 13 and -4.
    EXPECT_EQ(field(body, "fzsc"), "12");
    EXPECT_EQ(field(body, "csys"), "-3");
    // The value changes from run to run, so only its length is checked.
    EXPECT_EQ(field(body, "fdate").size(), 19u);
    cJSON* list = cJSON_Parse(field(body, "base64String").c_str());
    // One entry for each file of "light", and one with an empty filename for "noise", which has no
    // files. The name sent is the item's name, an underscore and the part after the last slash or
    // backslash.
    ASSERT_EQ(cJSON_GetArraySize(list), 3);
    const char* expected_names[] = {"light_front.jpg", "light_back.jpg", ""};
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(cJSON_GetObjectItem(cJSON_GetArrayItem(list, i), "filename")->valuestring,
                     expected_names[i]);
    EXPECT_STREQ(cJSON_GetObjectItem(cJSON_GetArrayItem(list, 0), "fxmcshs")->valuestring, "5");
    EXPECT_STREQ(cJSON_GetObjectItem(cJSON_GetArrayItem(list, 0), "sftg")->valuestring, "true");
    EXPECT_STREQ(cJSON_GetObjectItem(cJSON_GetArrayItem(list, 2), "fxmcshs")->valuestring, "-2");
    cJSON_Delete(list);
    EXPECT_EQ(field(body, "FBLMXS"), "[]");

    ASSERT_EQ(LumoVersion_ReportForWork(mgr_, "QC", "SN1", "E7", defects, "assembly", 0, 0, 1,
                                        nullptr, 0, nullptr),
              0u);
    // Without items the field is an empty string, while an empty defect list is sent as "[]".
    EXPECT_EQ(field(last_body(), "base64String"), "");
    EXPECT_EQ(field(last_body(), "fsfcg"), "true");
}

TEST_F(Mes, PicturesArriveInTheOrderQueued) {
    const std::string names[] = {"one.jpg", "二.jpg", "three.jpg"};
    // The index is the seed, so the expected content can be generated again below instead of being
    // kept.
    for (int i = 0; i < 3; ++i) write_file(local_.file(names[i]), random_bytes(5000, unsigned(i)));
    reply("Lumouploadpictures", R"([{"Fts": "上传成功"}])", R"(, "stall": 0.2)");
    LumoVersionMESUploadMgr uploads = nullptr;
    ASSERT_EQ(LumoVersion_CreateMESUploadMgr(mgr_, &uploads), 0u);
    for (const std::string& name : names)
        ASSERT_EQ(
            LumoVersion_MESUploadFile(uploads, "SN1", "P", "light", local_.file(name).c_str()), 0u);
    // A missing file is accepted into the queue and still produces a request, the fourth, with
    // empty filedata.
    ASSERT_EQ(
        LumoVersion_MESUploadFile(uploads, "SN1", "P", "light", local_.file("gone.jpg").c_str()),
        0u);
    // The requests are counted right after this call, so it has to return only when the queue has
    // been worked off.
    EXPECT_EQ(LumoVersion_DestroyMESUploadMgr(uploads), 0u);
    const auto requests = http_.requests();
    ASSERT_EQ(requests.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        const std::string& body = requests[size_t(i)].body;
        EXPECT_EQ(names_of(body),
                  (std::vector<std::string>{"xlh", "fgx", "filename", "filedata", "fcsxm"}));
        EXPECT_EQ(field(body, "filename"), "light_" + names[i]);
        EXPECT_EQ(field(body, "filedata"), base64_of(random_bytes(5000, unsigned(i))));
    }
    EXPECT_EQ(field(requests[3].body, "filedata"), "");
}

TEST_F(Mes, WithoutAHostNothingIsSent) {
    // The host is dropped after the manager was created, so the result below also depends on the
    // settings being looked up at the call.
    registry_.set({{"MesPort", std::to_string(http_.port())}});
    reply("Lumogeticmoinfo", R"({"Fyon": "YES"})");
    EXPECT_EQ(LumoVersion_LoginMESServer(mgr_, "u", "w"), 1u);
    EXPECT_TRUE(http_.requests().empty());
    // The host is still missing, yet the result is 3 and not 1: the null argument takes
    // precedence.
    EXPECT_EQ(LumoVersion_LoginMESServer(mgr_, nullptr, "w"), 3u);
    EXPECT_EQ(LumoVersion_CreateMESUploadMgr(nullptr, nullptr), 3u);
    EXPECT_EQ(LumoVersion_MESUploadFile(nullptr, "a", "b", "c", "d"), 3u);
    EXPECT_EQ(LumoVersion_DestroyMESUploadMgr(nullptr), 3u);
}

}  // namespace
