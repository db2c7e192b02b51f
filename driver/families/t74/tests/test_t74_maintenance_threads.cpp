// The t74's maintenance commands against the simulated t74: the upgrade and its polling, the
// automatic flat-field loop, distortion registers by resolution, filter words, the table, and
// backup and recovery, checked against the device's register log.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/t74_bench.h"
#include "test_support/temp_folder.h"

using namespace qarn;
using namespace qarn::test;
namespace reg = qarn::t74_register;

namespace {

// Each test starts from this one-sheet device and changes its own copy before building the bench,
// so the settings must be complete by then.
qarn::usbsim::t74_options defaults() {
    qarn::usbsim::t74_options o;
    o.sheets = 1;
    return o;
}

// Polls every 5 ms for at most 4000 rounds, about 20 s of real time, whatever clock mode is set.
// The condition is evaluated once more after the loop, also when it has just held, so it must have
// no side effects and must stay true once reached.
bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 4000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

// A firmware package: a zip archive holding `entry` of `size` bytes (stored, so that the
// package is about that large); its path.
std::string write_package(const std::string& path, const std::string& entry, size_t size) {
    std::string content(size, '\0');
    // The byte pattern wraps: index 37 gives 259, stored as 3. It repeats every 256 bytes, so it
    // would compress well.
    for (size_t i = 0; i < size; ++i) content[i] = char(i * 7);
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) return path;
    // The last argument 0 leaves the buffer with the caller. libzip reads it only in zip_close, so
    // `content` must live until then.
    zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
    const zip_int64_t added = src ? zip_file_add(z, entry.c_str(), src, ZIP_FL_OVERWRITE) : -1;
    // Without this libzip would deflate the repeating pattern and the package would fall far below
    // `size`, which the upgrade test's size check would catch.
    if (added >= 0) zip_set_file_compression(z, zip_uint64_t(added), ZIP_CM_STORE, 0);
    zip_close(z);
    return path;
}

// Opening at the end makes the first position the size. A file that can't be opened counts as 0,
// so a package that was never written fails the caller's size check.
uint32_t file_size(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? uint32_t(in.tellg()) : 0u;
}

TEST(T74Maintenance, UpgradeStatesDecideTheResult) {
    temp_folder folder;
    const std::string file =
        write_package(folder.path() + "/update.zip", "t74_firmware.bin", 700000);
    const uint32_t size = file_size(file);
    // The zip headers come on top of the 700000 stored bytes. The size of the whole package, not
    // of its entry, is what the device is expected to receive below.
    ASSERT_GT(size, 700000u);
    const struct {
        const char* what;
        // As the rows show, 6, 3 and 2 end the polling with success and 1 ends it with a failure,
        // while 4 and 5 are only passed through.
        std::vector<uint32_t> states;
        // With 0 the device refuses the file after its transfer. That row still lists state 6, so
        // a driver that went on to poll would wrongly report success.
        uint32_t check;
        uint32_t end;
        uint16_t result_register;  // read once at the end (0: none)
    } cases[] = {
        {"done", {4, 4, 6}, 1, 0, 0},
        {"state 3", {5, 3}, 1, 0, reg::UPDATE_RESULT_A},
        {"state 2", {2}, 1, 0, reg::UPDATE_RESULT_B},
        {"refused state", {1}, 1, qarn::t74_upgrade_failed, 0},
        {"file refused", {6}, 0, qarn::t74_upgrade_failed, 0},
        // 70 s without a final state is no success.
        {"never final", {4}, 1, SCANNER_ERR_TIMEOUT, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto o = defaults();
        o.upgrade_states = c.states;
        o.upgrade_check = c.check;
        t74_bench bench(o);
        // Declared outside the block because the scanner must outlive the clock it is opened
        // under. The skipping clock has to be gone before the racing one starts.
        std::unique_ptr<t74_under_test> s;
        {
            clock_mode clock(test_clock::skipping);
            s = bench.open_scanner();
        }
        ASSERT_TRUE(s);
        bench.device().clear_accesses();
        // The racing clock lets 120 s pass in 120 ms, so the 70 s of the last case take about 70
        // ms.
        clock_mode clock(test_clock::racing);
        EXPECT_EQ(s->upgrade_firmware(file.c_str()), c.end);
        const auto log = bench.device().accesses();
        // Comparing the whole list also proves that the length is written exactly once. This holds
        // for the refused file too: it is sent in full before the device judges it.
        EXPECT_EQ(values_of(log, true, reg::UPDATE_LENGTH), std::vector<uint32_t>{size});
        EXPECT_EQ(bench.device().firmware_bytes(), size);
        if (c.result_register) {
            EXPECT_EQ(values_of(log, false, c.result_register).size(), 1u);
        }
        if (c.check == 0) {
            EXPECT_TRUE(values_of(log, false, reg::UPDATE_STATE).empty());
        }
    }
}

// The log must stay completely empty here, so the file has to be opened before the first register
// access of any kind.
TEST(T74Maintenance, AnUnreadableUpgradeFileSendsNothing) {
    clock_mode clock(test_clock::skipping);
    t74_bench bench(defaults());
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    bench.device().clear_accesses();
    EXPECT_EQ(s->upgrade_firmware("/nonexistent/update.bin"),
              uint32_t(SCANNER_ERR_OPEN_FILE_FAILED));
    EXPECT_TRUE(bench.device().accesses().empty());
}

// A package holds the firmware of the board it is for: one for another board, or no zip
// archive at all, is refused before any of it reaches the device.
TEST(T74Maintenance, APackageForAnotherBoardSendsNothing) {
    temp_folder folder;
    const struct {
        const char* what;
        std::string package;
    } cases[] = {
        {"t81", write_package(folder.path() + "/t81.zip", "t81a_firmware.bin", 5000)},
        {"t86", write_package(folder.path() + "/t86.zip", "firmware/t86d_2303.img", 5000)},
        {"no archive",
         [&] {
             const std::string path = folder.path() + "/plain.bin";
             // The temporary stream is destroyed at the end of this statement, which flushes and
             // closes the file before its path is used.
             std::ofstream(path, std::ios::binary) << std::string(5000, 'p');
             return path;
         }()},
    };
    clock_mode clock(test_clock::skipping);
    t74_bench bench(defaults());
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One scanner serves the three cases, so a refusal must also leave it fit for the next
        // call. Clearing the log keeps each case's accesses apart.
        bench.device().clear_accesses();
        EXPECT_EQ(s->upgrade_firmware(c.package.c_str()), uint32_t(SCANNER_ERR_DATA_DAMAGED));
        EXPECT_TRUE(values_of(bench.device().accesses(), true, reg::UPDATE_LENGTH).empty());
        EXPECT_EQ(bench.device().firmware_bytes(), 0u);
    }
}

// Collects the status texts (event 6) of a scanner.
struct text_sink {
    // Guards `texts`, because the callback runs while the test's own thread asks for the count.
    std::mutex mutex;
    std::vector<std::string> texts;
    // The callback keeps a pointer to this sink, so the sink must stay alive as long as the
    // scanner may still call it.
    lumo_scanner::event_callback callback() {
        return [this](lumo_scanner*, int event, void* data, uint32_t*, void*) {
            if (event == SCANNER_EVENT_STATUS_TEXT && data) {
                std::lock_guard<std::mutex> lock(mutex);
                // Builds a string of its own from the text, so nothing depends on how long the
                // event's data stays valid.
                texts.emplace_back(static_cast<const char*>(data));
            }
            return 0;
        };
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return texts.size();
    }
};

TEST(T74Maintenance, TheFlatFieldLoopRelaysTheDeviceTextsUntilDone) {
    clock_mode clock(test_clock::skipping);
    t74_bench bench(defaults());
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    text_sink sink;
    s->set_event_callback(sink.callback(), true);
    s->request_auto_flat();  // as the io-control call does before it starts the correction
    int mode = 2;
    unsigned length = sizeof mode;
    // The 0 only says that the correction was started. Its texts arrive afterwards, hence the
    // waits for the request to be cleared and then for the USB thread to end.
    EXPECT_EQ(s->set_auto_flat(&mode, &length), 0u);
    ASSERT_TRUE(eventually([&] { return !s->auto_flat_requested(); }));
    ASSERT_TRUE(eventually([&] { return !s->is_usb_thread_running(); }));
    // This has to be an assertion that stops the test, since back() on an empty vector is
    // undefined. The next line reads `texts` without the mutex and so relies on the thread having
    // ended.
    ASSERT_EQ(sink.count(), 3u);
    EXPECT_EQ(sink.texts.back(), "******Correct Done******");
    EXPECT_EQ(values_of(bench.device().accesses(), true, reg::SET_AUTO_FLAT),
              std::vector<uint32_t>{2u});
    // A finished correction leaves a nonzero status word. It is the state that a record of kind 5
    // with code 4 sets, which does not count as a device error.
    EXPECT_EQ(s->status_word(), uint32_t(SCANNER_ERR_DEVICE_AUTO_FAIL_OVER));
}

TEST(T74Maintenance, AutoFlatModeOnFirmwareWithTheLetterA) {
    clock_mode clock(test_clock::skipping);
    const struct {
        const char* release;
        int mode;
        // The value expected in the register. With the letter A in the release code, mode 2 goes
        // out as 0 and mode 1 is unchanged; with the letter C, mode 2 goes out as 2.
        uint32_t sent;
    } cases[] = {{"3A1027", 2, 0}, {"3A1027", 1, 1}, {"3C1027", 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.release) + " mode " + std::to_string(c.mode));
        auto o = defaults();
        o.release = c.release;
        o.flat_texts = 1;
        t74_bench bench(o);
        auto s = bench.open_scanner();
        ASSERT_TRUE(s);
        s->request_auto_flat();
        int mode = c.mode;
        unsigned length = sizeof mode;
        s->set_auto_flat(&mode, &length);
        ASSERT_TRUE(eventually([&] { return !s->auto_flat_requested(); }));
        ASSERT_TRUE(eventually([&] { return !s->is_usb_thread_running(); }));
        EXPECT_EQ(values_of(bench.device().accesses(), true, reg::SET_AUTO_FLAT),
                  std::vector<uint32_t>{c.sent});
    }
}

TEST(T74Maintenance, AFailedAutoFlatStartLeavesTheNextScanAScan) {
    clock_mode clock(test_clock::skipping);
    auto o = defaults();
    o.sheets = 1;
    t74_bench bench(o);
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    qarn::usbsim::fault f;
    f.kind = qarn::usbsim::fault_kind::error;
    f.endpoint = 0;  // the control pipe: the register write fails
    f.error = qarn::usbsim::error_pipe;
    // Injected only after the opening, which needs the control pipe itself.
    bench.device().inject(f);
    s->request_auto_flat();
    int mode = 1;
    unsigned length = sizeof mode;
    EXPECT_NE(s->set_auto_flat(&mode, &length), 0u);
    // No wait is needed: the failing call must withdraw the request itself. If it stayed set, the
    // following start would be taken for a correction rather than a scan.
    EXPECT_FALSE(s->auto_flat_requested());
    uint32_t end = 0;
    ASSERT_EQ(s->start(), 0u);
    // One sheet in duplex gives two images, and SCANNER_ERR_NO_DATA is the normal end of the
    // reading.
    EXPECT_EQ(read_all_images(*s, end).size(), 2u);
    EXPECT_EQ(end, uint32_t(SCANNER_ERR_NO_DATA));
}

TEST(T74Maintenance, DistortionRegistersFollowTheResolution) {
    clock_mode clock(test_clock::skipping);
    const struct {
        const char* family;
        const char* release;
        int dpi;
        uint16_t write, read;
    } cases[] = {
        {"T7", "3E0507", 200, reg::SET_DISTORTION_200, reg::GET_DISTORTION_200},
        {"T7", "3E0507", 300, reg::SET_DISTORTION_300, reg::GET_DISTORTION_300},
        {"T7", "3E0507", 600, reg::SET_DISTORTION_600, reg::GET_DISTORTION_600},
        {"T7", "3E0507", 1200, reg::SET_DISTORTION, reg::GET_DISTORTION},
        // Without log export (a T6 before 3B0429) the one pair serves every resolution.
        {"T6", "3B0401", 300, reg::SET_DISTORTION, reg::GET_DISTORTION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.family) + c.release + " " + std::to_string(c.dpi));
        auto o = defaults();
        o.family = c.family;
        o.release = c.release;
        t74_bench bench(o);
        auto s = bench.open_scanner();
        ASSERT_TRUE(s);
        // The resolution selects the register pair, so it must be set before the value is written
        // or read. The log is cleared afterwards to leave just the distortion accesses.
        s->set_resolution(c.dpi);
        bench.device().clear_accesses();
        float value = 1.25f;
        unsigned length = sizeof value;
        EXPECT_EQ(s->set_distortion_value(&value, &length), 0u);
        float back = 0;
        EXPECT_EQ(s->get_distortion_value(&back, &length), 0u);
        EXPECT_FLOAT_EQ(back, 1.25f);
        uint32_t bits = 0;
        // The register carries the float's bit pattern, not a rounded or scaled number: 1.25f is
        // expected as 0x3FA00000.
        std::memcpy(&bits, &value, sizeof bits);
        EXPECT_EQ(values_of(bench.device().accesses(), true, c.write), std::vector<uint32_t>{bits});
        EXPECT_EQ(values_of(bench.device().accesses(), false, c.read).size(), 1u);
    }
}

TEST(T74Maintenance, FilterWordsGoInOrderAndTheirLowByteFollowsTheSwitch) {
    clock_mode clock(test_clock::skipping);
    t74_bench bench(defaults());
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    // 0x21 comes before 0x20 at the end, so the list is not in numerical order. The comparison
    // checks the sequence as well as the values.
    const std::vector<uint32_t> on = {0x010101, 0x020101, 0x030101, 0x100101,
                                      0x110101, 0x210101, 0x200101};
    std::vector<uint32_t> off;
    // Each low byte is 1, so subtracting 1 clears it without touching the other bytes: 0x210101
    // becomes 0x210100.
    for (uint32_t w : on) off.push_back(w - 1);
    bench.device().clear_accesses();
    EXPECT_EQ(s->set_filter_color_mode(1), 0u);
    EXPECT_EQ(values_of(bench.device().accesses(), true, reg::SET_FILTER_COLOR_MODE), on);
    bench.device().clear_accesses();
    EXPECT_EQ(s->set_filter_color_mode(0), 0u);
    EXPECT_EQ(values_of(bench.device().accesses(), true, reg::SET_FILTER_COLOR_MODE), off);
}

TEST(T74Maintenance, TableBackupRecoveryAndSingleRegisters) {
    clock_mode clock(test_clock::skipping);
    t74_bench bench(defaults());
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    bench.device().clear_accesses();
    uint32_t words[3] = {7, 8, 0x01020304};
    // The length is given in bytes, 12 here, while SET_TABLE is expected to receive the number of
    // words, 3.
    unsigned length = sizeof words;
    EXPECT_EQ(s->send_device_table(words, &length), 0u);
    EXPECT_EQ(bench.device().last_table(), (std::vector<uint32_t>{7, 8, 0x01020304}));
    EXPECT_EQ(s->backup(), 0u);
    EXPECT_EQ(s->recovery(), 0u);
    int value = 41;
    unsigned n = sizeof value;
    EXPECT_EQ(s->set_device_value_39(&value, &n), 0u);
    // Zeroed so that the 41 read back can only come from the device: what setter 39 writes, getter
    // 40 returns.
    value = 0;
    EXPECT_EQ(s->get_device_value_40(&value, &n), 0u);
    EXPECT_EQ(value, 41);
    EXPECT_EQ(s->send_command_62(nullptr, nullptr), 0u);
    const auto log = bench.device().accesses();
    EXPECT_EQ(values_of(log, true, reg::SET_TABLE), std::vector<uint32_t>{3u});
    // Both commands share one register and differ only in the value, 1 for backup and 2 for
    // recovery.
    EXPECT_EQ(values_of(log, true, reg::BACKUP_RECOVERY), (std::vector<uint32_t>{1u, 2u}));
    EXPECT_EQ(values_of(log, true, reg::COMMAND_62), std::vector<uint32_t>{0u});
}

TEST(T74Maintenance, UploadNamesTheBoardFileAfterTheLocalName) {
    clock_mode clock(test_clock::skipping);
    temp_folder folder;
    const std::string file = folder.path() + "/a.bin";
    { std::ofstream(file, std::ios::binary) << "payload"; }
    t74_bench bench(defaults());
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->upload_file(file.c_str(), nullptr), 0u);
    // Only the last part of the local path is kept, and it is put under the board's fixed folder.
    EXPECT_EQ(bench.device().board_file("/usr/local/veyro/a.bin"), "payload");
    // An empty name has its own result, distinct from that of a named file that can't be opened.
    EXPECT_EQ(s->upload_file("", nullptr), uint32_t(SCANNER_ERR_NO_DATA));
    EXPECT_EQ(s->upload_file("/nonexistent/b.bin", nullptr),
              uint32_t(SCANNER_ERR_OPEN_FILE_FAILED));
}

}  // namespace
