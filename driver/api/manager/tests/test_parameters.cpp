// The parameters and control codes the manager answers itself, the maintenance login, the
// named control actions without a scanner, and the small exports.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <opencv2/imgcodecs.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "QarnBase.h"
#include "QarnScannerQd.h"
#include "api/manager/lumo_scanner_mgr.h"
#include "api/util/driver_log.h"
#include "api/util/password_hash.h"
#include "support/manager_test_support.h"
#include "test_support/log_capture.h"
#include "test_support/stderr_capture.h"

using namespace qarn;

namespace {

using namespace qarn::test;

const char* const kName = "Tervana Scanner T7400";

scanner_login_record login_record(const char* user, const char* password) {
    scanner_login_record r{};
    std::snprintf(r.user, sizeof r.user, "%s", user);
    std::snprintf(r.password, sizeof r.password, "%s", password);
    return r;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Parameters : public ::testing::Test {
protected:
    void SetUp() override {
        test_root();
        sim_ = std::make_unique<simulator>();
        set_scanner_factory(&make_fake_scanner);
        event_recorder::get().reset();
        made_scanners().clear();
        sim_->plug("a", 0x7400, "SN-A");
        ASSERT_EQ(lumo_scanner_initialize(&event_recorder::callback, nullptr), 0);
        ASSERT_TRUE(event_recorder::get().wait_for(LUMO_EVENT_DEVICE_ARRIVED));
        ASSERT_EQ(lumo_scanner_open(&h_, kName, false, nullptr, nullptr, nullptr, nullptr), 0);
        scanner_ = made_scanners().back();
        folder_ = make_private_dir("params");
    }
    void TearDown() override {
        lumo_scanner_close(h_, true);
        lumo_scanner_uninitialize();
        sim_.reset();
        set_scanner_factory(nullptr);
        remove_tree(folder_);
    }
    int login(scanner_handle h, const char* user, const char* password) {
        scanner_login_record r = login_record(user, password);
        unsigned length = sizeof r;
        return lumo_scanner_set_parameter(h, "login", &r, &length);
    }

    std::unique_ptr<simulator> sim_;
    scanner_handle h_ = nullptr;
    fake_family* scanner_ = nullptr;
    std::string folder_;
};

TEST(Language, TheCodePageSettingSetsTheProcessAnsiCodePageToo) {
    const std::string config = test_root() + "/TervanaScan/config";
    ASSERT_EQ(system(("mkdir -p '" + config + "'").c_str()), 0);
    const std::string debug_cfg = config + "/debug.cfg";
    LumoUInt code_page = 0;
    ASSERT_EQ(LumoBase_SetAnsiCodePage(65001), 0u);

    // The default choice (20127 for the language) leaves the ANSI code page alone.
    std::ofstream(debug_cfg) << "[func]\nextra-eof=1\n";
    ASSERT_EQ(lumo_scanner_initialize(nullptr, nullptr), 0);
    lumo_scanner_uninitialize();
    ASSERT_EQ(LumoBase_GetAnsiCodePage(&code_page), 0u);
    EXPECT_EQ(code_page, 65001u);

    std::ofstream(debug_cfg) << "[language]\ncode-page=936\n";
    ASSERT_EQ(lumo_scanner_initialize(nullptr, nullptr), 0);
    lumo_scanner_uninitialize();
    ASSERT_EQ(LumoBase_GetAnsiCodePage(&code_page), 0u);
    EXPECT_EQ(code_page, 936u);

    ASSERT_EQ(LumoBase_SetAnsiCodePage(65001), 0u);
    remove(debug_cfg.c_str());
}

TEST(Version, IsFixedWithOrWithoutInitialisation) {
    EXPECT_EQ(lumo_scanner_get_version(), 0x0004003D4E84661Cull);
    EXPECT_EQ(lumo_scanner_reset(nullptr), SCANNER_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lumo_scanner_close(nullptr, true), SCANNER_ERR_INVALID_PARAMETER);
}

TEST_F(Parameters, DriverVersionText) {
    char text[32];
    unsigned length = 16;
    EXPECT_EQ(lumo_scanner_get_parameter(nullptr, "drv-ver", text, &length, nullptr),
              SCANNER_ERR_INSUFFICIENT_MEMORY);
    EXPECT_EQ(length, 17u);
    ASSERT_EQ(lumo_scanner_get_parameter(nullptr, "drv-ver", text, &length, nullptr), 0);
    EXPECT_STREQ(text, "4.61.20100.26140");
    EXPECT_EQ(length, 16u);
    length = 17;
    EXPECT_EQ(lumo_scanner_get_parameter(nullptr, "drv-ver", nullptr, &length, nullptr),
              SCANNER_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lumo_scanner_get_parameter(nullptr, "drv-ver", text, nullptr, nullptr),
              SCANNER_ERR_INVALID_PARAMETER);
    length = sizeof text;
    EXPECT_EQ(lumo_scanner_set_parameter(nullptr, "drv-ver", text, &length),
              SCANNER_ERR_DEVICE_NOT_SUPPORT);
}

TEST_F(Parameters, ContactTextsAreReadOnly) {
    for (const char* name : {"company", "copyright", "co-url", "co-tel", "co-addr", "co-gps"}) {
        SCOPED_TRACE(name);
        char text[256];
        unsigned length = 1;
        EXPECT_EQ(lumo_scanner_get_parameter(nullptr, name, text, &length, nullptr),
                  SCANNER_ERR_INSUFFICIENT_MEMORY);
        const unsigned needed = length;
        EXPECT_GT(needed, 1u);
        EXPECT_EQ(lumo_scanner_get_parameter(nullptr, name, nullptr, &length, nullptr),
                  SCANNER_ERR_INVALID_PARAMETER);
        ASSERT_EQ(lumo_scanner_get_parameter(nullptr, name, text, &length, nullptr), 0);
        EXPECT_EQ(std::strlen(text) + 1, needed);
        length = sizeof text;
        EXPECT_EQ(lumo_scanner_set_parameter(nullptr, name, text, &length),
                  SCANNER_ERR_DEVICE_NOT_SUPPORT);
    }
}

TEST_F(Parameters, RollerLifeAndImageCountNeedTheScannerAndRoom) {
    uint32_t value = 0;
    unsigned length = 3;
    EXPECT_EQ(lumo_scanner_get_parameter(h_, "roller-life", &value, &length, nullptr),
              SCANNER_ERR_INSUFFICIENT_MEMORY);
    EXPECT_EQ(length, 4u);
    ASSERT_EQ(lumo_scanner_get_parameter(h_, "roller-life", &value, &length, nullptr), 0);
    EXPECT_EQ(value, 150000u);
    EXPECT_EQ(lumo_scanner_get_parameter(h_, "roller-life", nullptr, &length, nullptr),
              SCANNER_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lumo_scanner_get_parameter(nullptr, "roller-life", &value, &length, nullptr),
              SCANNER_ERR_INVALID_PARAMETER);

    length = 2;
    EXPECT_EQ(lumo_scanner_get_parameter(h_, "usb-imgs", &value, &length, nullptr),
              SCANNER_ERR_INSUFFICIENT_MEMORY);
    EXPECT_EQ(length, 4u);
    value = 99;
    ASSERT_EQ(lumo_scanner_get_parameter(h_, "usb-imgs", &value, &length, nullptr), 0);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(lumo_scanner_get_parameter(h_, "usb-imgs", nullptr, &length, nullptr),
              SCANNER_ERR_INVALID_PARAMETER);

    // A handle the manager never gave out is refused, not followed.
    int unrelated = 0;
    EXPECT_EQ(lumo_scanner_get_parameter(&unrelated, "usb-imgs", &value, &length, nullptr),
              SCANNER_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lumo_scanner_start(&unrelated, nullptr, 0), SCANNER_ERR_INVALID_PARAMETER);
}

TEST_F(Parameters, WriteOnlyNamesAndUnknownNames) {
    char text[8];
    unsigned length = sizeof text;
    for (const char* name : {"login", "logout", "trans-img-fmt", "free-buf"})
        EXPECT_EQ(lumo_scanner_get_parameter(nullptr, name, text, &length, nullptr),
                  SCANNER_ERR_DEVICE_NOT_SUPPORT);
    // Neither an option nor a control action of the base scanner.
    EXPECT_EQ(lumo_scanner_get_parameter(h_, "no-such-name", text, &length, nullptr),
              SCANNER_ERR_DEVICE_NOT_SUPPORT);
}

TEST_F(Parameters, LogsNeedTheMaintenanceLoginOfTheSameHandle) {
    const std::string destination = folder_ + "/driver.log";
    std::vector<char> path(destination.begin(), destination.end());
    path.push_back('\0');
    unsigned length = unsigned(path.size());
    EXPECT_EQ(lumo_scanner_get_parameter(nullptr, "drv-log", path.data(), &length, nullptr),
              SCANNER_ERR_ACCESS_DENIED);
    EXPECT_EQ(lumo_scanner_get_parameter(nullptr, "drv-log", nullptr, &length, nullptr),
              SCANNER_ERR_INVALID_PARAMETER);

    // A wrong password is refused, and so is a right password with a wrong user.
    EXPECT_EQ(login(nullptr, "user", "plovexam"), 0);
    EXPECT_EQ(lumo_scanner_get_parameter(nullptr, "drv-log", path.data(), &length, nullptr),
              SCANNER_ERR_ACCESS_DENIED);
    EXPECT_EQ(login(nullptr, "admin", "plovexan"), 0);
    EXPECT_EQ(lumo_scanner_set_parameter(nullptr, "drv-log", nullptr, nullptr),
              SCANNER_ERR_ACCESS_DENIED);

    ASSERT_EQ(login(nullptr, "user", "plovexan"), 0);
    unsigned cut = 5;  // the path does not end within the caller's length
    EXPECT_EQ(lumo_scanner_get_parameter(nullptr, "drv-log", path.data(), &cut, nullptr),
              SCANNER_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lumo_scanner_get_parameter(nullptr, "drv-log", path.data(), &length, nullptr), 0);
    EXPECT_NE(file_text(destination).find("Module device"), std::string::npos);

    // The login holds for calls without a scanner only.
    unsigned zero = 4;
    EXPECT_EQ(lumo_scanner_set_parameter(h_, "roll-cnt", nullptr, &zero),
              SCANNER_ERR_ACCESS_DENIED);
    EXPECT_EQ(login(h_, "user", "plovexan"), SCANNER_ERR_RELOAD_OPT_PARAM);
    EXPECT_EQ(scanner_->roller_count, 123);
    EXPECT_EQ(lumo_scanner_set_parameter(h_, "roll-cnt", nullptr, &zero), 0);
    EXPECT_EQ(scanner_->roller_count, 0);

    // Logging out ends it.
    EXPECT_EQ(lumo_scanner_set_parameter(nullptr, "logout", nullptr, nullptr), 0);
    EXPECT_EQ(lumo_scanner_get_parameter(nullptr, "drv-log", path.data(), &length, nullptr),
              SCANNER_ERR_ACCESS_DENIED);
    EXPECT_EQ(lumo_scanner_set_parameter(h_, "logout", nullptr, nullptr),
              SCANNER_ERR_RELOAD_OPT_PARAM);
    EXPECT_EQ(lumo_scanner_set_parameter(h_, "roll-cnt", nullptr, &zero),
              SCANNER_ERR_ACCESS_DENIED);

    // A login record that is too short is refused before it is read.
    scanner_login_record r = login_record("user", "plovexan");
    unsigned short_length = 10;
    EXPECT_EQ(lumo_scanner_set_parameter(nullptr, "login", &r, &short_length),
              SCANNER_ERR_INSUFFICIENT_MEMORY);
    EXPECT_EQ(short_length, sizeof r);
    EXPECT_EQ(lumo_scanner_set_parameter(nullptr, "login", nullptr, nullptr),
              SCANNER_ERR_INVALID_PARAMETER);
}

TEST_F(Parameters, DeviceLogIsCopiedToTheDestination) {
    const std::string temporary = folder_ + "/device-tmp.log";
    std::ofstream(temporary) << "device log lines\n";
    scanner_->device_log_path = temporary;
    const std::string destination = folder_ + "/device.log";
    std::vector<char> path(destination.begin(), destination.end());
    path.push_back('\0');
    unsigned length = unsigned(path.size());
    EXPECT_EQ(lumo_scanner_get_parameter(h_, "devs-log", path.data(), &length, nullptr),
              SCANNER_ERR_ACCESS_DENIED);
    ASSERT_EQ(login(h_, "user", "plovexan"), SCANNER_ERR_RELOAD_OPT_PARAM);
    ASSERT_EQ(lumo_scanner_get_parameter(h_, "devs-log", path.data(), &length, nullptr), 0);
    EXPECT_EQ(file_text(destination), "device log lines\n");
    EXPECT_FALSE(std::ifstream(temporary).good());  // the temporary file is gone
    EXPECT_EQ(lumo_scanner_get_parameter(h_, "devs-log", nullptr, &length, nullptr),
              SCANNER_ERR_INVALID_PARAMETER);
}

// The product whose scanner writes its device log itself names the file it wrote: the log is
// moved into the destination as well, and a destination that cannot be written is a failure.
TEST_F(Parameters, ASelfLoggingScannersLogIsMovedToTheDestination) {
    sim_->plug("b", 0x8620, "SN-B");
    ASSERT_TRUE(event_recorder::get().wait_for(LUMO_EVENT_DEVICE_ARRIVED, 2));
    scanner_handle h = nullptr;
    ASSERT_EQ(
        lumo_scanner_open(&h, "Tervana Scanner T8620", false, nullptr, nullptr, nullptr, nullptr),
        0);
    fake_family* self_logging = made_scanners().back();
    ASSERT_EQ(self_logging->get_pid(), 0x8620);
    ASSERT_EQ(login(h, "user", "plovexan"), SCANNER_ERR_RELOAD_OPT_PARAM);
    const std::string own = folder_ + "/own-device.log";
    self_logging->device_log_path = own;
    const struct {
        std::string destination;
        int result;
    } cases[] = {{folder_ + "/device.log", 0},
                 {folder_ + "/missing/device.log", SCANNER_ERR_WRITE_FILE_FAILED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination);
        std::ofstream(own) << "device log lines\n";
        std::vector<char> path(c.destination.begin(), c.destination.end());
        path.push_back('\0');
        unsigned length = unsigned(path.size());
        EXPECT_EQ(lumo_scanner_get_parameter(h, "devs-log", path.data(), &length, nullptr),
                  c.result);
        EXPECT_EQ(file_text(c.destination), c.result == 0 ? "device log lines\n" : "");
        EXPECT_FALSE(std::ifstream(own).good());  // the scanner's own file is gone
    }
    lumo_scanner_close(h, true);
}

TEST_F(Parameters, ControlCodesTheManagerAnswers) {
    EXPECT_EQ(lumo_scanner_control(nullptr, 0x0C0DE112, nullptr, nullptr), 0);
    char folder[260] = "x";
    unsigned length = 1;
    ASSERT_EQ(lumo_scanner_control(nullptr, 0x0C0DE127, folder, &length), 0);
    ASSERT_GT(std::strlen(folder), 1u);
    EXPECT_EQ(folder[std::strlen(folder) - 1], '/');
    EXPECT_EQ(lumo_scanner_control(nullptr, 0x0C0DE127, nullptr, &length),
              SCANNER_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lumo_scanner_control(nullptr, 0x0C0DE16B, folder, nullptr),
              SCANNER_ERR_INVALID_PARAMETER);
    // Codes of the scanner need the scanner.
    uint32_t value = 0;
    length = 4;
    EXPECT_EQ(lumo_scanner_control(nullptr, 0x0C0DE12E, &value, &length),
              SCANNER_ERR_INVALID_PARAMETER);
    ASSERT_EQ(lumo_scanner_control(h_, 0x0C0DE12E, &value, &length), 0);
    EXPECT_EQ(value, 123u);
    // The device log through the scanner (length 0): not supported by this one.
    length = 0;
    EXPECT_EQ(lumo_scanner_control(h_, 0x0C0DE127, folder, &length),
              SCANNER_ERR_DEVICE_NOT_SUPPORT);
}

TEST_F(Parameters, CustomGammaGoesBothWays) {
    std::vector<uint8_t> table(1312, 9);
    unsigned length = unsigned(table.size());
    ASSERT_EQ(lumo_scanner_set_parameter(h_, "custom-gamma", table.data(), &length), 0);
    std::vector<uint8_t> back(1312);
    length = 100;
    EXPECT_EQ(lumo_scanner_get_parameter(h_, "custom-gamma", back.data(), &length, nullptr),
              SCANNER_ERR_INSUFFICIENT_MEMORY);
    EXPECT_EQ(length, 1312u);
    ASSERT_EQ(lumo_scanner_get_parameter(h_, "custom-gamma", back.data(), &length, nullptr), 0);
    EXPECT_EQ(back, table);
}

TEST_F(Parameters, SaveImageWritesTheFileAndChecksTheRecord) {
    uint8_t pixels[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    scanner_image_record record{};
    record.format = 1;
    record.lines = 2;
    record.pixels_per_line = 2;
    record.bytes_per_line = 6;
    record.depth = 8;
    record.bytes = sizeof pixels;
    record.data = pixels;
    const std::string path = folder_ + "/saved.png";
    scanner_save_image_request request{&record, path.c_str()};
    EXPECT_EQ(lumo_control_option(nullptr, "save-img", 0, &request, nullptr, 0),
              SCANNER_ERR_DEVICE_NOT_SUPPORT);
    EXPECT_FALSE(std::ifstream(path).good());
    ASSERT_EQ(lumo_control_option(nullptr, "save-img", 1, &request, nullptr, 0), 0);
    EXPECT_EQ(pixels[0], 3);  // red and blue exchanged in the caller's rows
    EXPECT_EQ(pixels[2], 1);
    const cv::Mat saved = cv::imread(path, cv::IMREAD_COLOR);
    ASSERT_EQ(saved.rows, 2);
    EXPECT_EQ(saved.at<cv::Vec3b>(0, 0)[0], 3);

    record.bytes = 11;  // less than lines x pixels x channels
    EXPECT_EQ(lumo_control_option(nullptr, "save-img", 1, &request, nullptr, 0),
              SCANNER_ERR_INVALID_PARAMETER);
    record.bytes = sizeof pixels;
    record.lines = 0xFFFFFFFFu;
    EXPECT_EQ(lumo_control_option(nullptr, "save-img", 1, &request, nullptr, 0),
              SCANNER_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lumo_control_option(nullptr, "save-img", 1, nullptr, nullptr, 0),
              SCANNER_ERR_INVALID_PARAMETER);
}

int integrity_calls = 0;
bool right_half_passes(const cv::Mat& image, int threshold) {
    ++integrity_calls;
    EXPECT_EQ(threshold, 200);
    EXPECT_EQ(image.channels(), 3);
    return integrity_calls == 2;
}
bool nothing_passes(const cv::Mat&, int) { return false; }

TEST_F(Parameters, ImageAlgorithmTriesBothHalves) {
    const std::string path = folder_ + "/page.png";
    cv::imwrite(path, cv::Mat(8, 10, CV_8UC3, cv::Scalar(255, 255, 255)));
    scanner_image_algorithm_request request{path.c_str(), "integrity"};
    EXPECT_EQ(lumo_control_option(nullptr, "img-alg", 0, &request, nullptr, 0),
              SCANNER_ERR_DEVICE_NOT_SUPPORT);  // no test available
    set_image_integrity_test(&right_half_passes);
    EXPECT_EQ(lumo_control_option(nullptr, "img-alg", 0, &request, nullptr, 0), 0);
    EXPECT_EQ(integrity_calls, 2);
    set_image_integrity_test(&nothing_passes);
    EXPECT_EQ(lumo_control_option(nullptr, "img-alg", 0, &request, nullptr, 0),
              SCANNER_ERR_DATA_DAMAGED);
    scanner_image_algorithm_request other{path.c_str(), "other"};
    EXPECT_EQ(lumo_control_option(nullptr, "img-alg", 0, &other, nullptr, 0),
              SCANNER_ERR_DEVICE_NOT_SUPPORT);
    EXPECT_EQ(lumo_control_option(nullptr, "img-alg", 0, nullptr, nullptr, 0),
              SCANNER_ERR_INVALID_PARAMETER);
    set_image_integrity_test(nullptr);
}

// A file that is missing or damaged is damaged data, told in the log and not on standard error.
TEST_F(Parameters, ImageAlgorithmOnAMissingOrDamagedFileFailsQuietly) {
    const std::string damaged = folder_ + "/damaged.png";
    std::vector<uint8_t> png;
    cv::imencode(".png", cv::Mat(30, 40, CV_8UC3, cv::Scalar(1, 2, 3)), png);
    png.resize(png.size() / 2);
    std::ofstream(damaged, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    set_image_integrity_test(&nothing_passes);
    for (const std::string& path : {folder_ + "/missing.png", damaged}) {
        SCOPED_TRACE(path);
        log_capture log;
        scanner_image_algorithm_request request{path.c_str(), "integrity"};
        stderr_capture err;
        EXPECT_EQ(lumo_control_option(nullptr, "img-alg", 0, &request, nullptr, 0),
                  SCANNER_ERR_DATA_DAMAGED);
        EXPECT_EQ(err.text(), "");
        EXPECT_FALSE(log.lines().empty());
    }
    set_image_integrity_test(nullptr);
}

TEST_F(Parameters, ControlActionsOfTheScanner) {
    unsigned flags = 0;
    EXPECT_EQ(lumo_control_option(nullptr, "login", 1, nullptr, &flags, 0),
              SCANNER_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lumo_control_option(h_, "login", 1, nullptr, &flags, 0), 0);
    EXPECT_EQ(flags, 2u);
    EXPECT_EQ(lumo_control_option(h_, "login", 1, nullptr, nullptr, 0), 0);
    EXPECT_EQ(lumo_control_option(h_, "other", 1, nullptr, &flags, 0),
              SCANNER_ERR_DEVICE_NOT_SUPPORT);
}

TEST(Credentials, ComeFromTheSettingWithTheFactoryDefault) {
    const std::string folder = make_private_dir("cfg");
    const std::string path = folder + "/first.cfg";
    std::vector<std::string> lines;
    std::mutex lines_mutex;
    const driver_log_sink previous = set_driver_log_sink([&](log_level, const std::string& l) {
        std::lock_guard<std::mutex> lock(lines_mutex);
        lines.push_back(l);
    });

    // The factory login: the password is accepted and kept only as a salted hash.
    maintenance_credentials c = read_maintenance_credentials(path);
    EXPECT_EQ(c.user, "user");
    EXPECT_TRUE(is_password_hash(c.password_hash));
    EXPECT_EQ(c.password_hash.find("plovexan"), std::string::npos);
    EXPECT_TRUE(maintenance_login_matches(c, "user", "plovexan"));
    EXPECT_FALSE(maintenance_login_matches(c, "user", "plovexam"));
    EXPECT_FALSE(maintenance_login_matches(c, "admin", "plovexan"));

    // A plain password of an older first.cfg still works; what is kept is its hash.
    std::ofstream(path) << "[maintenance]\nuser=tech\npassword=s3cret-pass\n";
    c = read_maintenance_credentials(path);
    EXPECT_EQ(c.user, "tech");
    EXPECT_TRUE(is_password_hash(c.password_hash));
    EXPECT_EQ(c.password_hash.find("s3cret-pass"), std::string::npos);
    EXPECT_TRUE(maintenance_login_matches(c, "tech", "s3cret-pass"));
    EXPECT_FALSE(maintenance_login_matches(c, "tech", "s3cret-pas"));

    // A stored hash (fewer rounds than the default, as a setting may choose).
    const std::string hash = password_hash_create("other pass", 2000);
    std::ofstream(path) << "[maintenance]\npassword=" << hash << "\n";
    c = read_maintenance_credentials(path);
    EXPECT_EQ(c.password_hash, hash);
    EXPECT_TRUE(maintenance_login_matches(c, "user", "other pass"));
    EXPECT_FALSE(maintenance_login_matches(c, "user", "plovexan"));
    remove_tree(folder);

    set_driver_log_sink(previous);
    std::lock_guard<std::mutex> lock(lines_mutex);
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find("plovexan"), std::string::npos) << l;
        EXPECT_EQ(l.find("s3cret-pass"), std::string::npos) << l;
    }

    EXPECT_TRUE(texts_equal_constant_time("plovexan", "plovexan"));
    EXPECT_FALSE(texts_equal_constant_time("plovexan", "plovexam"));
    EXPECT_FALSE(texts_equal_constant_time("plovexan", "plovexan2"));
    EXPECT_FALSE(texts_equal_constant_time("", "x"));
}

TEST(PasswordHash, SaltedAndRefusingMalformedText) {
    const std::string a = password_hash_create("secret", 2000);
    const std::string b = password_hash_create("secret", 2000);
    EXPECT_NE(a, b);  // a fresh salt each time
    EXPECT_TRUE(password_hash_matches(a, "secret"));
    EXPECT_TRUE(password_hash_matches(b, "secret"));
    EXPECT_FALSE(password_hash_matches(a, "Secret"));
    EXPECT_FALSE(password_hash_matches(a, ""));
    // Malformed or out-of-bounds stored texts match nothing, not even an empty password.
    const std::string key(64, '0');
    for (const std::string& bad :
         {std::string(), std::string("secret"), std::string("pbkdf2-sha256$"),
          "pbkdf2-sha256$2000$zz$" + key, "pbkdf2-sha256$2000$00$" + key.substr(2),
          "pbkdf2-sha256$999999999$00$" + key, "pbkdf2-sha256$10$00$" + key,
          "pbkdf2-sha256$-5$00$" + key, "pbkdf2-sha256$2000$00" + key}) {
        EXPECT_FALSE(password_hash_matches(bad, "")) << bad;
        EXPECT_FALSE(password_hash_matches(bad, "secret")) << bad;
    }
}

TEST(CurrentTime, TextAndRecordAgree) {
    lumo_get_current_time(nullptr, nullptr);
    char text[20];
    scanner_calendar_time t{};
    lumo_get_current_time(text, &t);
    char expected[80];  // room for any int, so the check is on the text, not the buffer
    std::snprintf(expected, sizeof expected, "%04d-%02d-%02d %02d:%02d:%02d", t.year + 1900,
                  t.month + 1, t.day, t.hours, t.minutes, t.seconds);
    EXPECT_STREQ(text, expected);
    EXPECT_EQ(std::strlen(text), 19u);
    wchar_t wide[40];
    lumo_get_current_time_w(wide, nullptr);
    EXPECT_EQ(std::wcslen(wide), 19u);
}

}  // namespace
