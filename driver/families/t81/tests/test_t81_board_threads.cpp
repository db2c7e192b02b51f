// The t81 board as a small computer, against the simulated t81: board files round-trip, the
// clock is set at open, system information and the device log read back (the log into a new
// file of the user's own), distortion values and the flat-field calibration, and a firmware
// upgrade that succeeds, is refused, is never answered or loses its device.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/t81_scan.h"
#include "test_support/test_clock.h"

using namespace qarn;
using namespace qarn::test;

namespace {

using bytes = std::vector<uint8_t>;

bytes random_bytes(size_t n, uint32_t seed) {
    std::mt19937 g(seed);
    bytes b(n);
    for (auto& c : b) c = uint8_t(g());
    return b;
}

bytes file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A zip archive at `path` holding one stored entry; its size is `total` bytes when given.
void write_package(const std::string& path, const std::string& entry, size_t total = 4096) {
    auto make = [&](size_t content_size) {
        ::remove(path.c_str());
        int error = 0;
        zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(z, nullptr);
        static bytes content;
        content = random_bytes(content_size, 7);
        zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
        const zip_int64_t i = zip_file_add(z, entry.c_str(), src, ZIP_FL_OVERWRITE);
        ASSERT_GE(i, 0);
        zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
        ASSERT_EQ(zip_close(z), 0);
    };
    make(1000);
    const size_t overhead = file_bytes(path).size() - 1000;
    make(total - overhead);
    ASSERT_EQ(file_bytes(path).size(), total);
}

std::string temp_path(const std::string& name) {
    return std::string(getenv("LOCALAPPDATA")) + "/" + name;
}

class T81Board : public T81Scan {
protected:
    // The default settings are a member rather than a default argument: the temporary of an
    // argument made in every test body trips the optimiser's uninitialised-use warning.
    void open_board() { open_board(defaults_); }
    void open_board(qarn::usbsim::t81_options o) {
        if (h_) {  // a device of other settings replaces the one in use
            TearDown();
            h_ = nullptr;
            initialized_ = false;
        }
        clock_mode clock(test_clock::skipping);
        o.sheets = 1;
        open(o);
    }
    qarn::usbsim::t81_options defaults_;
};

TEST_F(T81Board, BoardFilesRoundTripWhole) {
    open_board();
    const bytes content = random_bytes(2500000, 3);
    EXPECT_EQ(scanner()->board_file_write("/home/linaro/big.bin", content), 0u);
    EXPECT_EQ(device_->board_file("/home/linaro/big.bin"), content);
    bytes back;
    EXPECT_EQ(scanner()->board_file_read("/home/linaro/big.bin", back), 0u);
    EXPECT_EQ(back, content);
}

TEST_F(T81Board, TheOpenSetsTheBoardClockToThePcsTime) {
    open_board();
    const std::string text = device_->clock_text();
    ASSERT_EQ(text.size(), 19u);
    char expected[8];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(expected, sizeof expected, "%Y-", &local);
    EXPECT_EQ(text.substr(0, 5), expected);
    EXPECT_EQ(text[10], ' ');
    std::string read_back;
    EXPECT_EQ(scanner()->read_board_time(read_back), 0u);
    EXPECT_EQ(read_back, text);
}

TEST_F(T81Board, SystemInformationReadsBackAndDamagedJsonIsAnError) {
    open_board();
    std::string cpu, memory, disk;
    EXPECT_EQ(scanner()->get_cpu_model(cpu), 0u);
    EXPECT_EQ(cpu, "RK_3288");
    EXPECT_EQ(scanner()->get_memory_size(memory), 0u);
    EXPECT_EQ(memory, "2000");
    EXPECT_EQ(scanner()->get_disk_size(disk), 0u);
    EXPECT_EQ(disk, "8000");

    const struct {
        const char* json;
        uint32_t memory;  // result of the memory query
        const char* text;
    } cases[] = {
        {R"({"MemTotal":1023})", 0, "0"},
        {R"({"CPU":2})", 0, "0"},
        {"not json at all", SCANNER_ERR_DATA_DAMAGED, ""},
        {R"({"MemTotal":"lots"})", SCANNER_ERR_DATA_DAMAGED, ""},
        {"[1,2]", SCANNER_ERR_DATA_DAMAGED, ""},
        {"{\"MemTotal\":", SCANNER_ERR_DATA_DAMAGED, ""},
        // Numbers no 64-bit integer holds are refused, not converted.
        {R"({"MemTotal":1e300})", SCANNER_ERR_DATA_DAMAGED, ""},
        {R"({"MemTotal":-1e300})", SCANNER_ERR_DATA_DAMAGED, ""},
        {R"({"MemTotal":18446744073709551615})", SCANNER_ERR_DATA_DAMAGED, ""},
        {R"({"MemTotal":2048.9})", 0, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        device_->set_sysinfo(c.json);
        std::string text;
        EXPECT_EQ(scanner()->get_memory_size(text), c.memory);
        EXPECT_EQ(text, c.text);
    }
    device_->set_sysinfo(R"({"CPU":2})");
    EXPECT_EQ(scanner()->get_cpu_model(cpu), 0u);
    EXPECT_EQ(cpu, "RK_3399");
}

TEST_F(T81Board, TheDeviceLogGoesIntoANewFileOfTheUsersOwn) {
    qarn::usbsim::t81_options o;
    o.log = "line one\nline two\n";
    open_board(o);
    std::string first, second;
    ASSERT_EQ(scanner()->get_device_log(first), 0u);
    ASSERT_EQ(scanner()->get_device_log(second), 0u);
    EXPECT_NE(first, second);  // a new file each time, never an existing one
    const std::string own = std::string(getenv("LOCALAPPDATA"));
    EXPECT_EQ(first.compare(0, own.size(), own), 0) << first;
    const bytes content = file_bytes(first);
    EXPECT_EQ(std::string(content.begin(), content.end()), o.log);
    struct stat st {};
    ASSERT_EQ(::stat(first.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(T81Board, OldFirmwareSendsItsLogByCommandAndAnEmptyOneIsNoData) {
    qarn::usbsim::t81_options o;
    o.date_code = "230101";  // before the board kept a log file
    o.log = "old board log";
    open_board(o);
    std::string path;
    ASSERT_EQ(scanner()->get_device_log(path), 0u);
    const bytes content = file_bytes(path);
    EXPECT_EQ(std::string(content.begin(), content.end()), o.log + "\n");

    qarn::usbsim::t81_options empty;
    empty.date_code = "230101";
    empty.log.clear();
    open_board(empty);
    std::string none;
    EXPECT_EQ(scanner()->get_device_log(none), uint32_t(SCANNER_ERR_NO_DATA));
    EXPECT_TRUE(none.empty());
}

TEST_F(T81Board, ModelFileUploadAndDistortionValues) {
    open_board();
    EXPECT_EQ(scanner()->get_device_model(), "T8100");  // the zero padding is dropped
    EXPECT_EQ(scanner()->set_device_model("T8110"), 0u);
    EXPECT_EQ(scanner()->get_device_model(), "T8110");
    EXPECT_EQ(scanner()->set_device_model(""), uint32_t(SCANNER_ERR_NO_DATA));

    const std::string local = temp_path("upload.txt");
    std::ofstream(local) << "payload";
    const std::string windows_style = std::string(getenv("LOCALAPPDATA")) + "\\upload.txt";
    EXPECT_EQ(scanner()->upload_file(local.c_str(), nullptr), 0u);
    const bytes up = device_->board_file("/usr/local/veyro/upload.txt");
    EXPECT_EQ(std::string(up.begin(), up.end()), "payload");
    std::ofstream(local) << "second";
    EXPECT_EQ(scanner()->upload_file(windows_style.c_str(), nullptr), 0u);
    const bytes again = device_->board_file("/usr/local/veyro/upload.txt");
    EXPECT_EQ(std::string(again.begin(), again.end()), "second");
    EXPECT_EQ(scanner()->upload_file("", nullptr), uint32_t(SCANNER_ERR_NO_DATA));

    float value = 1.25f, back = 0;
    unsigned length = sizeof value;
    EXPECT_EQ(scanner()->set_distortion_value(&value, &length), 0u);
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    EXPECT_EQ(device_->distortion(1), bits);  // 200 dpi is code 1
    EXPECT_EQ(scanner()->get_distortion_value(&back, &length), 0u);
    EXPECT_EQ(back, value);
}

TEST_F(T81Board, TheFlatFieldCalibrationEndsWithTheBoardsFinalText) {
    open_board();
    int on = 1;
    unsigned length = sizeof on;
    const int r = int(scanner()->set_auto_flat(&on, &length));
    EXPECT_EQ(r, 0);
    // The USB loop collects the progress texts (0xDE16) and ends with the final one (0xDE15).
    auto polls = [&] {
        const auto c = device_->commands();
        return std::count(c.begin(), c.end(), 1u);
    };
    EXPECT_TRUE(eventually([&] { return polls() >= 4; }));
    EXPECT_TRUE(eventually([&] {
        const int st = lumo_scanner_get_status(h_, 0);
        return st != 0 && st != SCANNER_ERR_DEVICE_BUSY;
    }));
    EXPECT_EQ(uint32_t(lumo_scanner_get_status(h_, 0)),
              uint32_t(SCANNER_ERR_DEVICE_AUTO_FAIL_OVER));
}

TEST_F(T81Board, AnUpgradeGoesInChunksOfOneMebibyteAndSucceeds) {
    open_board();
    const std::string package = temp_path("update-ok.zip");
    write_package(package, "T81A_firmware.img", 2500000);
    clock_mode racing(test_clock::racing);
    EXPECT_EQ(scanner()->upgrade_firmware(package.c_str()), 0u);
    EXPECT_EQ(device_->upgrade_chunks(), (std::vector<uint32_t>{1048576, 1048576, 402848}));
    EXPECT_EQ(device_->upgrade_package(), file_bytes(package));
}

TEST_F(T81Board, AnUpgradeEndsWithTheDevicesAnswerOrItsSilence) {
    const struct {
        const char* upgrade;
        uint32_t result;
    } cases[] = {
        {"refuse", 0xDE14},
        {"silent", SCANNER_ERR_TIMEOUT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.upgrade);
        qarn::usbsim::t81_options o;
        o.upgrade = c.upgrade;
        open_board(o);
        const std::string package = temp_path("update.zip");
        write_package(package, "firmware/t81a.bin");
        clock_mode racing(test_clock::racing);
        EXPECT_EQ(scanner()->upgrade_firmware(package.c_str()), c.result);
    }
}

TEST_F(T81Board, ADeviceThatLeavesMidUpgradeEndsItWithItsFailure) {
    qarn::usbsim::t81_options o;
    o.upgrade = "vanish";
    open_board(o);
    const std::string package = temp_path("update-vanish.zip");
    write_package(package, "T81A.img", 2500000);
    clock_mode racing(test_clock::racing);
    const uint32_t r = scanner()->upgrade_firmware(package.c_str());
    EXPECT_NE(r, 0u);
    EXPECT_NE(r, 0xDE14u);
    EXPECT_EQ(device_->upgrade_chunks().size(), 1u);
}

TEST_F(T81Board, APackageIsCheckedBeforeAnythingIsSent) {
    open_board();
    const std::string not_zip = temp_path("plain.bin");
    std::ofstream(not_zip) << "not an archive";
    const std::string other_family = temp_path("other.zip");
    write_package(other_family, "T72D_firmware.img");
    // A sister board's package differs from the board's family only in its fourth character.
    const std::string sister_family = temp_path("sister.zip");
    write_package(sister_family, "T81B_firmware.img");
    const std::string empty = temp_path("empty.bin");
    std::ofstream(empty).flush();
    const struct {
        std::string path;
        uint32_t result;
    } cases[] = {
        {temp_path("missing.zip"), SCANNER_ERR_NO_DATA},
        {empty, SCANNER_ERR_NO_DATA},
        {not_zip, SCANNER_ERR_DATA_DAMAGED},
        {other_family, SCANNER_ERR_DATA_DAMAGED},
        {sister_family, SCANNER_ERR_DATA_DAMAGED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(scanner()->upgrade_firmware(c.path.c_str()), c.result);
    }
    const auto commands = device_->commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 33u), 0);  // no PRE_UPGRADE
}

TEST_F(T81Board, TheVendorsPackageIsInstalledOnlyWhenAskedAndOnlyOnItsBoards) {
    const std::string package = temp_path("vendor-update.zip");
    write_package(package, "T81A-230303.img");
    auto pre_upgrades = [&] {
        const auto c = device_->commands();
        return std::count(c.begin(), c.end(), 33u);
    };
    qarn::usbsim::t81_options o;
    o.date_code = "230303";
    open_board(o);
    EXPECT_EQ(pre_upgrades(), 0);  // the open reports the firmware, it does not flash it
    {
        clock_mode racing(test_clock::racing);
        EXPECT_EQ(scanner()->upgrade_from_zip(package.c_str()), 0u);
    }
    EXPECT_EQ(pre_upgrades(), 1);

    o.date_code = "230304";
    open_board(o);
    EXPECT_EQ(scanner()->upgrade_from_zip(package.c_str()), 0u);
    EXPECT_EQ(pre_upgrades(), 0);
    o.date_code = "230303";
    o.upgrade = "refuse";
    open_board(o);
    clock_mode racing(test_clock::racing);
    EXPECT_EQ(scanner()->upgrade_from_zip(package.c_str()), 0xDE14u);
}

TEST_F(T81Board, BackupAndRecoveryEndWithTheBoardsState) {
    const struct {
        bool works;
        uint32_t backup, recovery;
    } cases[] = {
        {true, 0, 0},
        {false, SCANNER_ERR_INVALID_PARAMETER, SCANNER_ERR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.works);
        qarn::usbsim::t81_options o;
        o.backup_works = c.works;
        open_board(o);
        // Only the refusing board needs its time-outs raced through: racing a board that works
        // would give it a few real milliseconds to finish, too few on a loaded machine.
        clock_mode mode(c.works ? test_clock::skipping : test_clock::racing);
        EXPECT_EQ(scanner()->backup(), c.backup);
        EXPECT_EQ(scanner()->recovery(), c.recovery);
    }
}

}  // namespace
