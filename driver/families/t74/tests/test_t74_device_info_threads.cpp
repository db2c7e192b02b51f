// The t74's identity, board files, counters, clock and bounded lengths, against the simulated
// t74 and its register log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/t74_bench.h"

using namespace qarn;
using namespace qarn::test;
namespace reg = qarn::t74_register;

namespace {

// Options for a bench with one sheet loaded. The bench constructor swaps the serial for a unique
// one and fills in the A6 layout when the width is 0, so a test sets only the fields it is about.
qarn::usbsim::t74_options defaults() {
    qarn::usbsim::t74_options o;
    o.sheets = 1;
    return o;
}

TEST(T74DeviceInfo, IdentityTextsComeByRegister) {
    clock_mode clock(test_clock::skipping);
    // The order of these locals matters, as they are destroyed in reverse. The scanner goes first
    // and stops its threads, then the bench releases the device and shuts its server, and the
    // clock mode ends last.
    t74_bench bench(defaults());
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    const std::string version = s->get_firmware_version();
    ASSERT_EQ(version.size(), 20u);  // as received, trailing zeros included
    EXPECT_EQ(version.substr(0, 10), "T7743E0507");
    // Only the prefix is fixed: the rest of the bench's serial comes from the process id and a
    // counter.
    EXPECT_EQ(s->get_serial_number().substr(0, 4), "T74T");
    EXPECT_EQ(std::string(s->get_ip_address().c_str()), "192.168.1.74");
    EXPECT_EQ(s->get_motor_version(), "M74-0102");
    // The family code T7 and release 3E0507 switch the newest features on.
    EXPECT_TRUE(s->features().front_back_page);
    EXPECT_TRUE(s->features().firmware_language);
}

TEST(T74DeviceInfo, BoardFilesAreReadAndWrittenInOneTransaction) {
    clock_mode clock(test_clock::skipping);
    t74_bench bench(defaults());
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->get_device_model(), "T7400");
    EXPECT_EQ(s->set_device_model("T7400-B"), 0u);
    EXPECT_EQ(bench.device().board_file("/home/linaro/tervana_sn"), "T7400-B");
    // An empty model is turned down with an error of its own.
    EXPECT_EQ(s->set_device_model(""), uint32_t(SCANNER_ERR_NO_DATA));

    // Emptying the log here makes entries 0 and 1 below belong to this read and not to the open or
    // the model calls.
    bench.device().clear_accesses();
    std::string text = "kept";
    EXPECT_EQ(s->read_control_device_files("/usr/local/veyro/none.json", text),
              uint32_t(SCANNER_ERR_NO_DATA));  // length 0
    // A failed read leaves the caller's string as it was.
    EXPECT_EQ(text, "kept");
    const auto log = bench.device().accesses();
    ASSERT_GE(log.size(), 2u);
    // A read starts by writing the length of the path, 26 characters for
    // "/usr/local/veyro/none.json", and then asks for the file's length. The 0 that comes back is
    // what ends it with the no-data error.
    EXPECT_EQ(log[0], (qarn::usbsim::t74_access{true, reg::SET_JSON_PATH, 26}));
    EXPECT_EQ(log[1], (qarn::usbsim::t74_access{false, reg::GET_FILE_LENGTH, 0}));
    EXPECT_EQ(s->Write_control_device_files("/usr/local/veyro/a.txt", ""),
              uint32_t(SCANNER_ERR_INVALID_PARAMETER));

    std::string memory, disk, cpu;
    EXPECT_EQ(s->get_memory_size(memory), 0u);
    // The board reports kB and the getter gives whole MB: 4036532 / 1024 = 3941.9, cut to 3941.
    // The disk figure below is passed on without a division.
    EXPECT_EQ(memory, "3941");  // 4036532 kB
    EXPECT_EQ(s->get_disk_size(disk), 0u);
    EXPECT_EQ(disk, "29856");
    EXPECT_EQ(s->get_cpu_model(cpu), 0u);
    EXPECT_EQ(cpu, "RK_3399");
    // Text that does not parse as JSON is reported as damaged data, apart from the no-data error
    // of a missing file.
    bench.device().set_board_file("/usr/local/veyro/sysinfo.json", "{not json");
    EXPECT_EQ(s->get_memory_size(memory), uint32_t(SCANNER_ERR_DATA_DAMAGED));
    // Numbers beyond 64 bits are refused; fractions are cut.
    bench.device().set_board_file("/usr/local/veyro/sysinfo.json",
                                  R"({"MemTotal":1e300,"DiskTotal":-1e300})");
    EXPECT_EQ(s->get_memory_size(memory), uint32_t(SCANNER_ERR_DATA_DAMAGED));
    EXPECT_EQ(s->get_disk_size(disk), uint32_t(SCANNER_ERR_DATA_DAMAGED));
    bench.device().set_board_file("/usr/local/veyro/sysinfo.json",
                                  R"({"MemTotal":4036532.9,"DiskTotal":29856.5})");
    EXPECT_EQ(s->get_memory_size(memory), 0u);
    EXPECT_EQ(memory, "3941");
    EXPECT_EQ(s->get_disk_size(disk), 0u);
    EXPECT_EQ(disk, "29856");
}

TEST(T74DeviceInfo, FirstUseTimeIsWrittenWhenTheBoardHoldsNull) {
    clock_mode clock(test_clock::skipping);
    t74_bench bench(defaults());
    auto s = bench.open_scanner();  // the open already records it
    ASSERT_TRUE(s);
    const std::string first = bench.device().board_file("/usr/local/veyro/PC_TIMES.txt");
    EXPECT_EQ(first.size(), 19u);
    std::string text;
    EXPECT_EQ(s->get_initial_boot_time(text), 0u);
    // The getter returns the 19 characters that the open stored on the board.
    EXPECT_EQ(text, first);
}

TEST(T74DeviceInfo, CountersClearOnRead) {
    clock_mode clock(test_clock::skipping);
    auto o = defaults();
    // Two sheets scanned on both sides give four images, while both counters below go up by
    // sheets, to 2.
    o.sheets = 2;
    t74_bench bench(o);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    uint32_t end = 0;
    ASSERT_EQ(s->start(), 0u);
    EXPECT_EQ(read_all_images(*s, end).size(), 4u);
    // Starting at -1 shows that the getters really write their result, even where 0 is expected.
    int scans = -1, rollers = -1;
    EXPECT_EQ(s->get_scan_count(scans), 0u);
    EXPECT_EQ(s->get_roller_count(rollers), 0u);
    EXPECT_EQ(scans, 2);
    EXPECT_EQ(rollers, 2);
    EXPECT_EQ(s->clear_roller_count(), 0u);
    EXPECT_EQ(s->get_roller_count(rollers), 0u);
    EXPECT_EQ(rollers, 0);
    EXPECT_EQ(s->clear_scan_count(), 0u);
    EXPECT_EQ(s->get_scan_count(scans), 0u);
    EXPECT_EQ(scans, 0);
    // Clearing the scan counter also forgets the first-use time.
    EXPECT_EQ(bench.device().board_file("/usr/local/veyro/PC_TIMES.txt"), "NULL");
    // The roller life depends on the product: 450000 here, 200000 for PID_T74_B in the next test.
    EXPECT_EQ(s->get_roller_life(), 450000);
}

TEST(T74DeviceInfo, ScanCounterOfTheSecondProductLivesInABoardFile) {
    clock_mode clock(test_clock::skipping);
    auto o = defaults();
    o.product_id = PID_T74_B;
    t74_bench bench(o);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    // Only the accesses made by the clear itself may count in the register check below.
    bench.device().clear_accesses();
    EXPECT_EQ(s->clear_scan_count(), 0u);
    // The whole file text is compared, so the Model entry has to stand beside the zeroed count.
    EXPECT_EQ(bench.device().board_file("/usr/local/veyro/scannerinfo.json"),
              R"({"Model":"T74","TotalScanned":0})");
    // The register route to clearing is a read of CLEAR_SCAN_COUNT, so the log is searched for
    // reads. None may appear for this product.
    EXPECT_TRUE(values_of(bench.device().accesses(), false, reg::CLEAR_SCAN_COUNT).empty());
    EXPECT_EQ(s->get_roller_life(), 200000);
}

TEST(T74DeviceInfo, TheClockTextSentIsAtMostNineteenCharacters) {
    clock_mode clock(test_clock::skipping);
    // The device asks for a number of characters and gets the smaller of that and 19: asked for 40
    // it gets 19, asked for 10 it gets 10.
    const struct {
        uint32_t asked;
        size_t sent;
    } cases[] = {{19, 19}, {40, 19}, {10, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        auto o = defaults();
        o.clock_length = c.asked;
        t74_bench bench(o);
        auto s = bench.open_scanner();  // the open sets the board's clock
        ASSERT_TRUE(s);
        EXPECT_EQ(bench.device().last_clock_text().size(), c.sent);
        // Comparing with a one-element list also proves that the open writes the length once, and
        // that it announces what is sent, not what was asked for.
        EXPECT_EQ(values_of(bench.device().accesses(), true, reg::SET_ARM_DATETIME),
                  std::vector<uint32_t>{uint32_t(c.sent)});
    }
}

TEST(T74DeviceInfo, DeviceLengthsAreBoundedBeforeAnythingIsAllocated) {
    clock_mode clock(test_clock::skipping);
    auto o = defaults();
    // This is 2147483632, just under the limit of a signed 32-bit integer. It stays positive when
    // converted, so a check for negative lengths alone would let it through.
    o.announce_length = 0x7FFFFFF0u;
    t74_bench bench(o);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    // Identity texts are cut to 30 bytes.
    EXPECT_EQ(s->get_serial_number().size(), 30u);
    EXPECT_EQ(s->get_motor_version().size(), 30u);
    std::string text = "kept";
    EXPECT_EQ(s->read_control_device_files("/home/linaro/tervana_sn", text),
              qarn::t74_length_refused);
    EXPECT_EQ(text, "kept");
    // No read length was written, so the refusal comes before the transfer of the contents is set
    // up. The same holds for the text below, whose getter has no status and answers with an empty
    // string.
    EXPECT_TRUE(values_of(bench.device().accesses(), true, reg::SET_FILE_READ_LENGTH).empty());
    EXPECT_EQ(s->get_device_text_123(), "");
    EXPECT_TRUE(values_of(bench.device().accesses(), true, reg::SET_TEXT_123_LENGTH).empty());
    EXPECT_EQ(s->read_one_image_from_usb(0), qarn::t74_length_refused);
}

TEST(T74DeviceInfo, ASerialLengthBeyondThirtyIsCut) {
    clock_mode clock(test_clock::skipping);
    auto o = defaults();
    // Only the length of 45 matters. The bench puts its own serial in place and pads it with X to
    // 45 characters, which is why the expected text is taken from bench.serial().
    o.serial = std::string(45, 'S');
    t74_bench bench(o);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    const std::string serial = s->get_serial_number();
    EXPECT_EQ(serial.size(), 30u);
    EXPECT_EQ(serial, bench.serial().substr(0, 30));
}

TEST(T74DeviceInfo, PaperSleepAndLanguageRegisters) {
    clock_mode clock(test_clock::skipping);
    t74_bench bench(defaults());
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    // Both start as the opposite of the expected answer, so a getter that leaves them untouched
    // fails the test.
    bool on = false, sleeping = true;
    EXPECT_EQ(s->get_paper_on(on), 0u);
    EXPECT_TRUE(on);
    EXPECT_EQ(s->get_device_status(nullptr, nullptr), 0u);
    EXPECT_EQ(s->get_is_sleep(sleeping), 0u);
    EXPECT_FALSE(sleeping);
    EXPECT_EQ(s->set_sleep_time(300), 0u);
    int seconds = 0;
    EXPECT_EQ(s->get_sleep_time(seconds), 0u);
    EXPECT_EQ(seconds, 300);
    EXPECT_EQ(s->set_device_language(1), 0u);
    int language = -1;
    EXPECT_EQ(s->get_device_language(language), 0u);
    EXPECT_EQ(language, 1);
    // Level 10 reaches the register as 0, while level 3 goes through unchanged. The log is cleared
    // first so that it holds just these two writes.
    int level = 10;
    unsigned length = sizeof level;
    bench.device().clear_accesses();
    EXPECT_EQ(s->sleep_level_action_10(&level, &length), 0u);
    level = 3;
    EXPECT_EQ(s->sleep_level_action_10(&level, &length), 0u);
    EXPECT_EQ(values_of(bench.device().accesses(), true, reg::SET_SLEEP_LEVEL),
              (std::vector<uint32_t>{0u, 3u}));
    // With no sheets left, the status call that returned 0 above now reports missing paper.
    bench.device().load_sheets(0);
    EXPECT_EQ(s->get_device_status(nullptr, nullptr), uint32_t(SCANNER_ERR_DEVICE_NO_PAPER));
}

}  // namespace

TEST(T74DeviceInfo, TheBoardLogGoesIntoANewPrivateFileEachTime) {
    clock_mode clock(test_clock::skipping);
    t74_bench bench(defaults());
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    bench.device().set_board_file("/var/log/syslog", "board line");
    std::string first, second;
    ASSERT_EQ(s->get_device_log(first), 0u);
    ASSERT_EQ(s->get_device_log(second), 0u);
    EXPECT_NE(first, second);  // never an existing file, never through a link
    const char* own = std::getenv("LOCALAPPDATA");
    ASSERT_NE(own, nullptr);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // log's path begins with the LOCALAPPDATA folder.
    EXPECT_EQ(first.rfind(own, 0), 0u) << first;
    std::FILE* f = std::fopen(first.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char text[32] = {};
    const size_t got = std::fread(text, 1, sizeof(text) - 1, f);
    std::fclose(f);
    // The board's text has no line end; the saved file gains one. The buffer has room for 31
    // bytes, so extra text after these 11 would show up here.
    EXPECT_EQ(std::string(text, got), "board line\n");
    struct stat st {};
    ASSERT_EQ(::stat(first.c_str(), &st), 0);
    // The mask keeps the permission bits alone: the owner may read and write, nobody else has
    // access.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
