// The report manager against the scripted report server.
#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "QarnVersion.h"
#include "machine_id.h"
#include "support/peers.h"
#include "text.h"

using namespace qarn::netclient::test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kAllSwitches =
    R"({"path": "/api/ver/setting", "body": "{\"code\": 1, \"data\": {\"collapse_switch\": 1, \"report_switch\": true, \"device_info_switch\": 1}}"})";
constexpr const char* kAccept = R"({"path": "/api/bhs", "body": "{\"code\": 1}"},
    {"path": "/api/behaviors", "body": "{\"code\": 1}"},
    {"path": "/api/recode", "body": "{\"code\": 1}"})";

// The members of a JSON body in the order they were printed, each as name=value.
std::vector<std::string> members(const std::string& body) {
    std::vector<std::string> out;
    cJSON* root = cJSON_Parse(body.c_str());
    for (const cJSON* m = root ? root->child : nullptr; m; m = m->next)
        out.push_back(std::string(m->string) + "=" +
                      (cJSON_IsString(m) ? std::string(m->valuestring)
                                         : std::to_string(static_cast<long long>(m->valuedouble))));
    cJSON_Delete(root);
    return out;
}

std::string member(const std::string& body, const std::string& name) {
    for (const std::string& m : members(body))
        if (m.compare(0, name.size() + 1, name + "=") == 0) return m.substr(name.size() + 1);
    return {};
}

std::vector<RecordedRequest> on_path(const HttpPeer& peer, const std::string& path) {
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : peer.requests())
        if (r.path == path) out.push_back(r);
    return out;
}

// A physical adapter has a device link; lo and a bridge do not.
void add_adapter(const std::string& root, const std::string& name, const std::string& address,
                 bool physical) {
    const std::string dir = root + "/class/net/" + name;
    fs::create_directories(dir);
    write_file(dir + "/address", address + "\n");
    if (physical) {
        fs::create_directories(root + "/devices/" + name);
        fs::create_directory_symlink(root + "/devices/" + name, dir + "/device");
    }
}

class Reports : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(http_.start());
        add_adapter(sysfs_.path(), "eth0", "0C:11:22:33:44:55", true);
        add_adapter(sysfs_.path(), "wlan0", "aa:bb:cc:dd:ee:01", true);
        add_adapter(sysfs_.path(), "lo", "00:00:00:00:00:00", false);
        add_adapter(sysfs_.path(), "br0", "fe:00:00:00:00:01", false);
        configure();
    }
    void configure(std::map<std::string, std::string> extra = {}) {
        extra["ReportHost"] = "127.0.0.1";
        extra["ReportPort"] = std::to_string(http_.port());
        extra["SysfsRoot"] = sysfs_.path();
        registry_.set(extra);
    }
    // Posts a roller count until the switches have arrived and the post is queued.
    void post_when_switched_on(LumoVersionUpgradeMgr mgr, LumoInt count) {
        for (int i = 0; i < 500; ++i) {
            if (LumoVersion_PostDeviceRollerCountInfo(mgr, "RV41", "SN1", "t72", "1.0", count) == 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "the switches never arrived";
    }
    Registry registry_;
    HttpPeer http_;
    TempDir sysfs_;
    TempDir local_;
};

TEST_F(Reports, DeviceAndUserBodiesFollowTheTables) {
    http_.set_rules(std::string("[") + kAllSwitches + "," + kAccept + "]");
    LumoVersionUpgradeMgr mgr = nullptr;
    ASSERT_EQ(LumoVersion_CreateUpgradeMgr(&mgr), 0u);
    post_when_switched_on(mgr, 42);
    EXPECT_EQ(LumoVersion_PostUserLoginInfo(mgr), 0u);
    EXPECT_EQ(LumoVersion_DestroyUpgradeMgr(mgr), 0u);

    const auto device = on_path(http_, "/api/bhs");
    ASSERT_EQ(device.size(), 1u);
    EXPECT_EQ(device[0].header("Content-Type"), "application/json;charset=UTF-8");
    EXPECT_EQ(
        members(device[0].body),
        (std::vector<std::string>{"name=RV41", "sn=SN1", "type=t72", "fw=1.0", "start=0", "close=0",
                                  "scan=0", "clean=0", "count=42", "pages=-1", "stuck=0"}));
    const auto user = on_path(http_, "/api/behaviors");
    ASSERT_EQ(user.size(), 1u);
    const std::string mac = "aa-bb-cc-dd-ee-01";
    EXPECT_EQ(
        members(user[0].body),
        (std::vector<std::string>{
            "mac=" + mac, "localid=" + qarn::netclient::md5_hex(mac + "0c-11-22-33-44-55"),
            "v=4.61.20100.26140", "sys=Linux", "cpu=" + qarn::netclient::cpu_name(), "oem=Tervana",
            "app_name=Scanner", "power_on=0", "power_off=0", "login=1", "logout=0"}));
    const auto setting = on_path(http_, "/api/ver/setting");
    ASSERT_EQ(setting.size(), 1u);
    EXPECT_EQ(setting[0].header("Accept-Encoding"), "gzip, deflate, sdch");
    EXPECT_EQ(setting[0].header("Accept-Language"), "zh-CN,zh;q=0.8");
    EXPECT_EQ(setting[0].header("Connection"), "keep-alive");
}

TEST_F(Reports, RecordsGoOutWithoutSwitchesAndFollowTheTable) {
    http_.set_rules(std::string("[") + kAccept + "]");
    LumoVersionUpgradeMgr mgr = nullptr;
    ASSERT_EQ(LumoVersion_CreateUpgradeMgr(&mgr), 0u);
    EXPECT_EQ(LumoVersion_PostInstallInfo(mgr, "installed"), 0u);
    EXPECT_EQ(LumoVersion_PostUserFeedback(mgr, "feedback", "it scans", "me@example.org"), 0u);
    EXPECT_EQ(LumoVersion_PostUserOpenInfo(mgr), 1u);
    EXPECT_EQ(LumoVersion_PostDeviceOpenInfo(mgr, "RV41", "SN1", "t72", "1.0"), 1u);
    EXPECT_EQ(LumoVersion_DestroyUpgradeMgr(mgr), 0u);
    const auto records = on_path(http_, "/api/recode");
    ASSERT_EQ(records.size(), 2u);
    const std::string mac = "aa-bb-cc-dd-ee-01";
    const std::string id = qarn::netclient::md5_hex(mac + "0c-11-22-33-44-55");
    const std::vector<std::string> head = {"mac=" + mac, "localid=" + id, "v=4.61.20100.26140"};
    std::vector<std::string> install = {"type=1"};
    install.insert(install.end(), head.begin(), head.end());
    install.insert(install.end(),
                   {"desc=installed", "sys=Linux", "cpu=" + qarn::netclient::cpu_name(),
                    "oem=Tervana", "app=Scanner"});
    EXPECT_EQ(members(records[0].body), install);
    std::vector<std::string> feedback = install;
    feedback[0] = "type=4";
    feedback[4] = "desc=feedback";
    feedback.insert(feedback.end(), {"contact=me@example.org", "content=it scans"});
    EXPECT_EQ(members(records[1].body), feedback);
    EXPECT_TRUE(on_path(http_, "/api/bhs").empty());
}

TEST_F(Reports, TenQueuedReportsArriveBeforeDestroyReturns) {
    std::string rules = std::string("[") + kAllSwitches +
                        R"(, {"path": "/api/bhs", "body": "{\"code\": 1}", "stall": 0.1}])";
    http_.set_rules(rules);
    LumoVersionUpgradeMgr mgr = nullptr;
    ASSERT_EQ(LumoVersion_CreateUpgradeMgr(&mgr), 0u);
    post_when_switched_on(mgr, 0);
    for (int i = 1; i < 10; ++i)
        ASSERT_EQ(LumoVersion_PostDeviceScanCountInfo(mgr, "RV41", "SN1", "t72", "1.0", i), 0u);
    EXPECT_EQ(LumoVersion_DestroyUpgradeMgr(mgr), 0u);
    const auto device = on_path(http_, "/api/bhs");
    ASSERT_EQ(device.size(), 10u);
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(member(device[size_t(i)].body, "scan"), std::to_string(i));
}

TEST_F(Reports, OnlyTheReportSwitchOnEnablesUserReportsAlone) {
    http_.set_rules(
        R"([{"path": "/api/ver/setting", "body": "{\"data\": {\"report_switch\": 1}, \"code\": 1}"},)" +
        std::string(kAccept) + "]");
    LumoVersionUpgradeMgr mgr = nullptr;
    ASSERT_EQ(LumoVersion_CreateUpgradeMgr(&mgr), 0u);
    LumoUInt user = 1;
    for (int i = 0; i < 500 && user != 0; ++i) {
        user = LumoVersion_PostUserOpenInfo(mgr);
        if (user != 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(user, 0u);
    EXPECT_EQ(LumoVersion_PostDeviceOpenInfo(mgr, "RV41", "SN1", "t72", "1.0"), 1u);
    write_file(local_.file("crash.dmp"), "dump");
    EXPECT_EQ(LumoVersion_PostCrashInfo(mgr, "crash", local_.file("crash.dmp").c_str(), "0x1"), 1u);
    EXPECT_EQ(LumoVersion_DestroyUpgradeMgr(mgr), 0u);
    EXPECT_EQ(on_path(http_, "/api/behaviors").size(), 1u);
    EXPECT_TRUE(on_path(http_, "/api/coollapse/upload").empty());
}

TEST_F(Reports, EmptySerialNumberAndNullArguments) {
    http_.set_rules(std::string("[") + kAllSwitches + "," + kAccept + "]");
    LumoVersionUpgradeMgr mgr = nullptr;
    ASSERT_EQ(LumoVersion_CreateUpgradeMgr(&mgr), 0u);
    post_when_switched_on(mgr, 1);
    EXPECT_EQ(LumoVersion_PostDeviceOpenInfo(mgr, "RV41", "", "t72", "1.0"), 1u);
    EXPECT_EQ(LumoVersion_PostDeviceOpenInfo(mgr, "RV41", nullptr, "t72", "1.0"), 1u);
    EXPECT_EQ(LumoVersion_PostDeviceOpenInfo(mgr, nullptr, "SN", "t72", "1.0"), 3u);
    EXPECT_EQ(LumoVersion_PostDeviceOpenInfo(nullptr, "RV41", "SN", "t72", "1.0"), 3u);
    EXPECT_EQ(LumoVersion_PostInstallInfo(mgr, nullptr), 3u);
    EXPECT_EQ(LumoVersion_CreateUpgradeMgr(nullptr), 3u);
    EXPECT_EQ(LumoVersion_DestroyUpgradeMgr(mgr), 0u);
    EXPECT_EQ(LumoVersion_DestroyUpgradeMgr(nullptr), 3u);
    EXPECT_EQ(on_path(http_, "/api/bhs").size(), 1u);
}

TEST_F(Reports, ACrashRecordCarriesTheStoredDumpUrl) {
    http_.set_rules(
        std::string("[") + kAllSwitches + "," + kAccept +
        R"(, {"path": "/api/coollapse/upload", "body": "{\"code\": 1, \"data\": {\"url\": \"http://store/d.dmp\"}}"}])");
    LumoVersionUpgradeMgr mgr = nullptr;
    ASSERT_EQ(LumoVersion_CreateUpgradeMgr(&mgr), 0u);
    post_when_switched_on(mgr, 1);
    write_file(local_.file("crash.dmp"), "dump bytes");
    EXPECT_EQ(LumoVersion_PostCrashInfo(mgr, "crashed", local_.file("crash.dmp").c_str(), "0xdead"),
              0u);
    // A dump that cannot be read sends no record.
    EXPECT_EQ(LumoVersion_PostCrashInfo(mgr, "crashed", local_.file("none.dmp").c_str(), "0x1"),
              1u);
    EXPECT_EQ(LumoVersion_DestroyUpgradeMgr(mgr), 0u);
    const auto uploads = on_path(http_, "/api/coollapse/upload");
    ASSERT_GE(uploads.size(), 1u);
    EXPECT_NE(uploads[0].body.find("name=\"file\"; filename=\"crash.dmp\""), std::string::npos);
    EXPECT_NE(uploads[0].body.find("dump bytes"), std::string::npos);
    const auto records = on_path(http_, "/api/recode");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(member(records[0].body, "type"), "3");
    EXPECT_EQ(member(records[0].body, "crash_data"), "http://store/d.dmp");
    EXPECT_EQ(member(records[0].body, "crashaddress"), "0xdead");
}

TEST_F(Reports, WithoutAHostTheServerSeesNothing) {
    registry_.set({{"ReportPort", std::to_string(http_.port())}});
    http_.set_rules(std::string("[") + kAllSwitches + "," + kAccept + "]");
    LumoVersionUpgradeMgr mgr = nullptr;
    ASSERT_EQ(LumoVersion_CreateUpgradeMgr(&mgr), 0u);
    EXPECT_EQ(LumoVersion_PostInstallInfo(mgr, "installed"), 1u);
    LumoVersionPackage* list = nullptr;
    LumoUInt count = 0;
    EXPECT_EQ(LumoVersion_GetAppPackageList(mgr, &list, &count), 1u);
    EXPECT_EQ(LumoVersion_DestroyUpgradeMgr(mgr), 0u);
    EXPECT_TRUE(http_.requests().empty());
}

TEST_F(Reports, DestroyDoesNotHangOnASilentServer) {
    configure({{"StallSeconds", "2"}});
    http_.set_rules(std::string("[") + kAllSwitches + R"(, {"path": "/api/bhs", "stall": 120}])");
    LumoVersionUpgradeMgr mgr = nullptr;
    ASSERT_EQ(LumoVersion_CreateUpgradeMgr(&mgr), 0u);
    post_when_switched_on(mgr, 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LumoVersion_DestroyUpgradeMgr(mgr), 0u);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 8.0);
}

TEST(MachineId, NoPhysicalAdapterGivesTheZeroAddress) {
    TempDir sysfs;
    add_adapter(sysfs.path(), "lo", "00:00:00:00:00:00", false);
    const auto id = qarn::netclient::machine_id(sysfs.path());
    EXPECT_EQ(id.mac, "00-00-00-00-00-00");
    EXPECT_EQ(id.localid, qarn::netclient::md5_hex("00-00-00-00-00-00"));
}

}  // namespace
