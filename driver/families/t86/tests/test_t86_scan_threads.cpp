// Scans through the driver's exports against the simulated ZYNQ board: every side comes as
// frames in a shuffled order (raw planar rows or JPEG frames) and the finished images are the
// generated sides; frames outside the reserved ones and dropped images change nothing; key
// packets become key events; the first-boot time survives later opens; the correction data
// of all six resolution and side pairs is fetched at open; a reference colour is sent clamped;
// the board's system information, log, files, upgrade package, backup, values and registers;
// distortion values by key, the automatic flat-field, a header whose size wraps 32 bits, a key
// loop whose reads fail, and the automatic restart.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <thread>
#include <vector>

#include "QarnScannerQd.h"
#include "api/manager/lumo_scanner_mgr.h"
#include "api/util/clock.h"
#include "api/util/config_files.h"
#include "api/util/driver_utils.h"
#include "devsim_pages/stripe_chart.h"
#include "families/t86/lumo_scanner_t86.h"
#include "imgproc/pipeline/correction_runs.h"
#include "scanner/options/option_values.h"
#include "scanner/options/scanner_options.h"
#include "test_support/family_capture.h"
#include "test_support/log_capture.h"
#include "test_support/scanned_images.h"
#include "test_support/stderr_capture.h"
#include "test_support/test_clock.h"
#include "usbsim/server.h"
#include "usbsim/t86_device.h"

using namespace qarn;
using namespace qarn::test;

namespace {

const char* const kName = "Tervana Scanner T8640";
const char* const kBootFile = "/mnt/flash-disk/veyro/startuptime.txt";

// Key events the driver sent, in order.
struct key_events {
    std::mutex lock;
    std::vector<unsigned> keys;
    std::vector<unsigned> texts;  // the status of each status text
    static key_events& get() {
        static key_events k;
        return k;
    }
    static int callback(scanner_handle, unsigned code, void*, unsigned* value, void*) {
        // Finished images stay with the driver, to be read.
        if (code == LUMO_EVENT_ASYNC_QUERY) return 1;
        if (code == LUMO_EVENT_KEY && value) {
            std::lock_guard<std::mutex> g(get().lock);
            get().keys.push_back(*value);
        }
        if (code == LUMO_EVENT_STATUS_TEXT && value) {
            std::lock_guard<std::mutex> g(get().lock);
            get().texts.push_back(*value);
        }
        return 0;
    }
    std::vector<unsigned> status_texts() {
        std::lock_guard<std::mutex> g(lock);
        return texts;
    }
    std::vector<unsigned> taken() {
        std::lock_guard<std::mutex> g(lock);
        return keys;
    }
};

lumo_scanner_t86* made_by_test_factory();

// A simulated ZYNQ board with A6 sheets whose planar rows fill whole frames, served while
// the test runs and opened through the exports with the settings a user makes.
class T86Scan : public ::testing::Test {
protected:
    void plug(qarn::usbsim::t86_options o) {
        const char* root = getenv("LOCALAPPDATA");
        ASSERT_NE(root, nullptr);
        static int count = 0;
        ++count;
        dir_ = std::string(root) + "/usb-t86-" + std::to_string(count);
        ::mkdir(dir_.c_str(), 0700);
        setenv("QARN_USBSIM_DIR", dir_.c_str(), 1);
        server_ = std::make_unique<qarn::usbsim::server>(dir_);
        if (o.layout.width == 0) {
            o.layout.width = 826;
            o.layout.height = 1165;  // A6 at 200 dpi: with the two lead-in rows, 3 frames of 389
            o.frame_height = 389;
        }
        o.serial = "T86S20260000" + std::to_string(10 + count);
        device_ = std::make_shared<qarn::usbsim::t86_device>("t86", o);
        ASSERT_EQ(server_->plug(device_), 0);
    }
    void open(qarn::usbsim::t86_options o) {
        plug(o);
        open_again();
    }
    void open_again() {
        if (!initialized_) {
            ASSERT_EQ(lumo_scanner_initialize(&key_events::callback, nullptr), 0);
            initialized_ = true;
        }
        ASSERT_TRUE(wait_listed(kName));
        ASSERT_EQ(lumo_scanner_open(&h_, kName, false, nullptr, nullptr, nullptr, nullptr), 0);
        ASSERT_NE(h_, nullptr);
        family_ = dynamic_cast<lumo_scanner_t86*>(capture_.last());
        if (!family_) family_ = made_by_test_factory();
        ASSERT_NE(family_, nullptr);
        EXPECT_TRUE(accepted(set_text("paper", "A6")));
        EXPECT_TRUE(accepted(set_text("page", "双面")));
        EXPECT_TRUE(accepted(set_text("mode", "24位彩色")));
        EXPECT_TRUE(accepted(set_int("resolution", 200)));
        EXPECT_TRUE(accepted(set_bool("is-anti-skew", false)));
        EXPECT_TRUE(accepted(set_bool("is-erase-black-frame", false)));
        // Neutral brightness: the pipeline's tone step leaves the sides as generated.
        EXPECT_TRUE(accepted(set_int("brightness", 128)));
    }
    void close() {
        if (h_) {
            EXPECT_EQ(lumo_scanner_close(h_, true), 0);
        }
        h_ = nullptr;
        family_ = nullptr;
    }
    void TearDown() override {
        close();
        if (initialized_) lumo_scanner_uninitialize();
        server_.reset();
    }
    static bool accepted(int r) {
        return r == 0 || r == SCANNER_ERR_RELOAD_OPT_PARAM || r == SCANNER_ERR_RELOAD_IMAGE_PARAM;
    }
    int set_text(const char* name, const char* value) {
        std::string v = value;
        std::vector<char> buffer(v.begin(), v.end());
        buffer.resize(256, 0);
        unsigned length = unsigned(buffer.size());
        return lumo_scanner_set_parameter(h_, name, buffer.data(), &length);
    }
    int set_bool(const char* name, bool value) {
        unsigned length = sizeof value;
        return lumo_scanner_set_parameter(h_, name, &value, &length);
    }
    int set_int(const char* name, int value) {
        unsigned length = sizeof value;
        return lumo_scanner_set_parameter(h_, name, &value, &length);
    }
    // The option's current value as the driver holds it.
    nlohmann::json option(const char* name) {
        nlohmann::json value;
        EXPECT_TRUE(family_->options().get(name, value)) << name;
        return value;
    }
    // The images of one scan compared with the generated sides, in order.
    void expect_sides(const std::vector<finished_image>& images,
                      const std::vector<std::pair<int, int>>& sides, double tolerance) {
        ASSERT_EQ(images.size(), sides.size());
        for (size_t i = 0; i < images.size(); ++i) {
            const cv::Mat expected = device_->side_image(sides[i].first, sides[i].second);
            cv::Mat got = images[i].mat();
            ASSERT_EQ(got.size(), expected.size()) << "image " << i;
            ASSERT_EQ(got.channels(), 3) << "image " << i;
            cv::cvtColor(got, got, cv::COLOR_RGB2BGR);
            EXPECT_LE(registered_difference(got, expected), tolerance) << "image " << i;
            const cv::Mat other = device_->side_image(sides[i].first, 1 - sides[i].second);
            EXPECT_GT(mean_difference(got, other), 6.0) << "image " << i;
        }
    }
    static std::vector<std::pair<int, int>> duplex(int sheets) {
        std::vector<std::pair<int, int>> out;
        for (int s = 1; s <= sheets; ++s) out.insert(out.end(), {{s, 0}, {s, 1}});
        return out;
    }
    static bool eventually(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    }

    family_capture capture_;
    std::string dir_;
    std::unique_ptr<qarn::usbsim::server> server_;
    std::shared_ptr<qarn::usbsim::t86_device> device_;
    scanner_handle h_ = nullptr;
    lumo_scanner_t86* family_ = nullptr;
    bool initialized_ = false;
};

TEST_F(T86Scan, ThreeDuplexSheetsOfShuffledFramesGiveTheSixGeneratedSides) {
    const struct {
        bool jpeg;
        double tolerance;
    } cases[] = {{false, 0.0}, {true, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jpeg ? "jpeg frames" : "raw frames");
        clock_mode clock(test_clock::skipping);
        qarn::usbsim::t86_options o;
        o.sheets = 3;
        o.jpeg = c.jpeg;
        open(o);
        ASSERT_EQ(lumo_scanner_start(h_, nullptr, -1), 0);
        int end = 0;
        expect_sides(read_all_images(h_, end), duplex(3), c.tolerance);
        EXPECT_EQ(end, SCANNER_ERR_NO_DATA);  // a clean end
        EXPECT_EQ(device_->sheets_fed(), 3);
        close();
        lumo_scanner_uninitialize();
        initialized_ = false;
        server_.reset();
    }
}

// A start on an empty feeder: the board answers its paper sensor's state before "stopped", so
// the scan itself ends as no paper, besides the start's answer for a scan that gave no image.
TEST_F(T86Scan, AStartOnAnEmptyFeederEndsTheScanAsNoPaper) {
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t86_options o;
    o.sheets = 0;
    open(o);
    EXPECT_EQ(lumo_scanner_start(h_, nullptr, -1), SCANNER_ERR_DEVICE_NO_PAPER);
    // The start answers once the scan ended; its USB thread may still be winding down, and
    // until it has the status says busy.
    int status = SCANNER_ERR_DEVICE_BUSY;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((status = lumo_scanner_get_status(h_, 0)) == SCANNER_ERR_DEVICE_BUSY &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(status, SCANNER_ERR_DEVICE_NO_PAPER);
    EXPECT_EQ(device_->sheets_fed(), 0);
}

TEST_F(T86Scan, FramesOutsideTheReservedOnesAndDroppedImagesChangeNoImage) {
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t86_options o;
    o.sheets = 3;
    o.bad_frames = 1;  // sheet 1 also sends frames 0 and 4 of 3
    o.drop = 2;        // sheet 2 is dropped by its end record
    open(o);
    ASSERT_EQ(lumo_scanner_start(h_, nullptr, -1), 0);
    int end = 0;
    expect_sides(read_all_images(h_, end), {{1, 0}, {1, 1}, {3, 0}, {3, 1}}, 0.0);
}

TEST_F(T86Scan, AFrameThatIsNoJpegFailsItsSheetInsteadOfGivingAPage) {
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t86_options o;
    o.sheets = 3;
    o.jpeg = true;
    o.corrupt = 2;
    open(o);
    ASSERT_EQ(lumo_scanner_start(h_, nullptr, -1), 0);
    int end = 0;
    const auto images = read_all_images(h_, end);
    EXPECT_EQ(images.size(), 2u);  // sheet 1 only
    EXPECT_NE(end, SCANNER_ERR_NO_DATA);
}

// Correction images that lost part of their data still give the correction data, filled where
// the data is missing, with the decoder's warning in the log and nothing on standard error.
TEST_F(T86Scan, DamagedJpegCorrectionImagesDecodeQuietly) {
    clock_mode clock(test_clock::skipping);
    log_capture log;
    stderr_capture err;
    qarn::usbsim::t86_options o;
    o.sheets = 2;
    o.jpeg = true;
    o.damaged_corrections = true;
    open(o);
    EXPECT_EQ(family_->correction_entries().size(), 6u);
    ASSERT_EQ(lumo_scanner_start(h_, nullptr, -1), 0);
    int end = 0;
    EXPECT_EQ(read_all_images(h_, end).size(), 4u);
    EXPECT_EQ(err.text(), "");
    EXPECT_TRUE(log.contains(log_level::warning,
                             "JPEG decoder: Corrupt JPEG data: premature end of data segment"));
}

TEST_F(T86Scan, AJpegFrameAnnouncingGigabytesEndsTheScanAsDamagedData) {
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t86_options o;
    o.sheets = 3;
    o.jpeg = true;
    o.oversized_frame = 2;
    open(o);
    ASSERT_EQ(lumo_scanner_start(h_, nullptr, -1), 0);
    int end = 0;
    EXPECT_EQ(read_all_images(h_, end).size(), 2u);  // sheet 1 only
    EXPECT_EQ(end, SCANNER_ERR_DATA_DAMAGED);
}

TEST_F(T86Scan, WithAPerPageCheckEverySheetWaitsForItsReportBeforeTheDriverPicksIt) {
    // The size check reports once per page: the device feeds no sheet until the driver picks
    // it, which it does once the pipeline's check of the page before has reported. The largest
    // scan size is never a mismatch, so every page passes and the three sheets are each picked.
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t86_options o;
    o.sheets = 3;
    open(o);
    EXPECT_TRUE(accepted(set_text("paper", "最大扫描尺寸")));
    EXPECT_TRUE(accepted(set_bool("is-size-check", true)));
    ASSERT_EQ(lumo_scanner_start(h_, nullptr, -1), 0);
    int end = 0;
    EXPECT_EQ(read_all_images(h_, end).size(), 6u);
    EXPECT_EQ(device_->free_feed(), 0u);
    EXPECT_EQ(device_->picks(), 3);
}

TEST_F(T86Scan, WithoutPerPageChecksTheDeviceFeedsFreely) {
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t86_options o;
    o.sheets = 2;
    open(o);
    ASSERT_EQ(lumo_scanner_start(h_, nullptr, -1), 0);
    int end = 0;
    EXPECT_EQ(read_all_images(h_, end).size(), 4u);
    EXPECT_EQ(device_->free_feed(), 1u);
    EXPECT_EQ(device_->picks(), 0);
}

// While the client does not read, the device keeps the feed: the driver holds the sheet the
// pipeline waits with and one raw sheet more, not the whole feed. Every side still arrives.
TEST_F(T86Scan, AClientThatDoesNotReadLeavesTheFeedInTheDevice) {
    clock_mode clock(test_clock::real);
    qarn::usbsim::t86_options o;
    o.sheets = 8;
    open(o);
    ASSERT_EQ(lumo_scanner_start(h_, nullptr, -1), 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int last = -1, still = 0; still < 60 && std::chrono::steady_clock::now() < limit;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int now = device_->sheets_fed();
        still = now == last ? still + 1 : 0;
        last = now;
    }
    // One sheet finished, one taken by the waiting pipeline, one queued, one on the wire.
    EXPECT_LE(device_->sheets_fed(), 4);
    int end = 0;
    expect_sides(read_all_images(h_, end), duplex(8), 0.0);
    EXPECT_EQ(end, SCANNER_ERR_NO_DATA);
    EXPECT_EQ(device_->sheets_fed(), 8);
}

// The ZYNQ board waits for paper, limits the largest size to 300 dpi, calls the page option's
// mode 0 the front side and offers the quality choice at every resolution (it answers 0x7018).
TEST_F(T86Scan, TheBoardsFeaturesShapeItsOptions) {
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t86_options o;
    open(o);
    EXPECT_TRUE(accepted(set_bool("is-wait-scan", true)));
    EXPECT_TRUE(accepted(set_text("paper", option_values::current_text("最大扫描尺寸").c_str())));
    set_int("resolution", 600);
    EXPECT_EQ(option("resolution"), 300);
    set_text("page", option_values::current_text("单面").c_str());
    EXPECT_EQ(option("page"), option_values::current_text("正面"));
    // The quality choice depends on no resolution.
    char record[4096] = {};
    unsigned length = sizeof record - 1;
    ASSERT_EQ(lumo_scanner_get_parameter(h_, "image-quality", record, &length, nullptr), 0);
    const auto quality =
        nlohmann::json::parse("{" + std::string(record) + "}", nullptr, false)["image-quality"];
    ASSERT_TRUE(quality.is_object()) << record;
    for (const char* key : {"depend_or", "depend_and"})
        EXPECT_TRUE(!quality.contains(key) || quality[key].empty()) << record;
}

// With waiting for paper, an emptied feeder is watched: sheets loaded then are scanned in the
// same scan, which ends once the wait runs out.
TEST_F(T86Scan, WaitingForPaperScansTheSheetsLoadedAfterTheFeederRanEmpty) {
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t86_options o;
    o.sheets = 1;
    o.reload = 2;
    open(o);
    ASSERT_TRUE(accepted(set_bool("is-wait-scan", true)));
    ASSERT_TRUE(accepted(set_text("wait-scan-exit", "15s")));
    ASSERT_EQ(lumo_scanner_start(h_, nullptr, -1), 0);
    int end = 0;
    EXPECT_EQ(read_all_images(h_, end).size(), 6u);
    EXPECT_EQ(device_->sheets_fed(), 3);
    EXPECT_EQ(end, SCANNER_ERR_NO_DATA);
}

TEST_F(T86Scan, TheCameraParametersAreCopiedIntoTheUsersFolder) {
    qarn::usbsim::t86_options o;
    plug(o);
    device_->set_board_file("/mnt/flash-disk/veyro/cameraparam.json", "{\"gain\": 3}");
    open_again();
    char text[64] = {};
    unsigned length = sizeof text;
    ASSERT_EQ(family_->get_camera_params(text, &length), 0);
    EXPECT_EQ(std::string(text, length), "{\"gain\": 3}");
    const std::string copy = lumo_scanner_t86::camera_params_copy_path();
    EXPECT_EQ(copy, std::string(getenv("LOCALAPPDATA")) + "/TervanaScan/imageparam.json");
    std::ifstream in(copy);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"gain\": 3}");
    EXPECT_FALSE(std::ifstream("imageparam.json"));  // nothing in the working folder
}

TEST_F(T86Scan, TheCameraParametersCopyReplacesALinkAndOutlivesAFailedRead) {
    qarn::usbsim::t86_options o;
    plug(o);
    device_->set_board_file("/mnt/flash-disk/veyro/cameraparam.json", "{\"gain\": 3}");
    open_again();
    const std::string copy = lumo_scanner_t86::camera_params_copy_path();
    ::mkdir(folder_of_path(copy).c_str(), 0700);
    const std::string elsewhere = std::string(getenv("LOCALAPPDATA")) + "/elsewhere.json";
    std::ofstream(elsewhere) << "kept";
    ::unlink(copy.c_str());
    ASSERT_EQ(::symlink(elsewhere.c_str(), copy.c_str()), 0);
    auto text_of = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    char text[64] = {};
    unsigned length = sizeof text;
    ASSERT_EQ(family_->get_camera_params(text, &length), 0);
    EXPECT_EQ(text_of(elsewhere), "kept");  // the link is replaced, not written through
    struct stat st {};
    ASSERT_EQ(::lstat(copy.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(text_of(copy), "{\"gain\": 3}");

    // The board's answer fails: the copy of the last read stays.
    qarn::usbsim::fault f;
    f.endpoint = 0x81;
    device_->inject(f);
    length = sizeof text;
    EXPECT_NE(family_->get_camera_params(text, &length), 0u);
    EXPECT_EQ(text_of(copy), "{\"gain\": 3}");
}

TEST_F(T86Scan, KeyPacketsBecomeKeyEventsWithTheirKeyNumbers) {
    qarn::usbsim::t86_options o;
    open(o);
    ASSERT_EQ(family_->start_monitor_as_service(), 0);
    for (uint32_t code : {1003u, 1001u, 1002u, 1006u}) device_->press_key(code);
    EXPECT_TRUE(eventually([] { return key_events::get().taken().size() >= 3; }));
    EXPECT_EQ(key_events::get().taken(), (std::vector<unsigned>{1, 2, 5}));
}

TEST_F(T86Scan, TheFirstBootTimeStaysUntilTheCounterIsCleared) {
    qarn::usbsim::t86_options o;
    plug(o);
    device_->set_board_file(kBootFile, "NULL");
    open_again();
    const std::string first = device_->board_file(kBootFile);
    EXPECT_EQ(first.size(), 19u) << first;  // the local time of this open
    ASSERT_EQ(family_->set_boot_time_file("2030-01-01 00:00:00"), 0);
    EXPECT_EQ(device_->board_file(kBootFile), first);
    ASSERT_EQ(family_->clear_scan_count(), 0);
    EXPECT_EQ(device_->board_file(kBootFile), "NULL");
    std::string read;
    EXPECT_EQ(family_->get_initial_boot_time(read), 0);
    EXPECT_EQ(read, "NULL");
}

// The board answers 0xFFFF to what it does not know: a counter it keeps none of is not
// supported, never a count of 65535.
TEST_F(T86Scan, CountersTheBoardDoesNotKeepAreNotSupported) {
    qarn::usbsim::t86_options o;
    open(o);
    int count = 7;
    EXPECT_EQ(family_->get_scan_count(count), uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));
    EXPECT_EQ(family_->get_roller_count(count), uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));
    EXPECT_EQ(count, 7);
}

TEST_F(T86Scan, OpeningFetchesTheCorrectionDataOfEveryResolutionAndSide) {
    qarn::usbsim::t86_options o;
    open(o);
    // The board keeps no zipped images: the six static pairs are fetched and made into tables.
    const pipeline_option_map& entries = family_->correction_entries();
    ASSERT_EQ(entries.size(), 6u);
    const uint32_t expected_bits[6] = {1 | 4, 1, 2 | 4, 2, 3 | 4, 3};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(entries.count(i), 1u);
        EXPECT_EQ(entries.at(i).flags & 7, expected_bits[i]);
        EXPECT_FALSE(entries.at(i).corrections[0].empty());
    }
}

TEST_F(T86Scan, AReferenceColourIsSentClampedAndReadBack) {
    qarn::usbsim::t86_options o;
    open(o);
    const std::vector<int> lab_white = t86_lab_to_rgb(100, 0, 0);
    EXPECT_EQ(lab_white, (std::vector<int>{258, 255, 245}));
    int values[3] = {lab_white[0], lab_white[1], lab_white[2]};
    unsigned length = sizeof values;
    ASSERT_EQ(family_->send_device_table(values, &length), 0);
    EXPECT_EQ(device_->reference_color() & 0xFFFFFF, 0xF5FFFFu);  // 258 is sent as 255
    int back[3] = {};
    EXPECT_EQ(family_->get_reference_color(back, &length), 0);
    EXPECT_EQ(std::vector<int>(back, back + 3), (std::vector<int>{255, 255, 245}));
}

// The board as a small computer: system information, files, the device log, maintenance.

std::string temp_path(const std::string& name) {
    return std::string(getenv("LOCALAPPDATA")) + "/" + name;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A zip archive at `path` holding one entry.
void write_package(const std::string& path, const std::string& entry,
                   const std::string& content = std::string(5000, 'z')) {
    ::remove(path.c_str());
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
    ASSERT_GE(zip_file_add(z, entry.c_str(), src, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(z), 0);
}

// The bytes of a one-entry archive.
std::string one_entry_archive(const std::string& entry, const std::string& content) {
    const std::string path = std::string(getenv("LOCALAPPDATA")) + "/one-entry.zip";
    write_package(path, entry, content);
    return file_text(path);
}

TEST_F(T86Scan, TheBoardsZippedTablesBecomeTheDynamicCorrectionDataElseTheStaticPairsDo) {
    std::string curve(256, '\0');
    for (int v = 0; v < 256; ++v) curve[size_t(v)] = char(255 - v);
    const struct {
        const char* name;
        std::string archive;
        bool dynamic;
    } cases[] = {
        {"a 256-byte curve", one_entry_archive("tables/curve.lut", curve), true},
        {"an entry that is no table", one_entry_archive("curve.png", std::string(300, 'x')), false},
        {"bytes that are no archive", std::string(400, 'x'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qarn::usbsim::t86_options o;
        o.dynamic_archive = c.archive;
        open(o);
        const pipeline_option_map& entries = family_->correction_entries();
        ASSERT_EQ(entries.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            const pipeline_option_entry& e = entries.at(i);
            EXPECT_EQ(e.corrections[0].empty(), c.dynamic);
            if (!c.dynamic) continue;
            EXPECT_EQ(e.flags & 0x4F, 0x48u | uint32_t(i % 2) << 2 | uint32_t(i / 2 + 1));
            for (int k : {1, 2}) {
                ASSERT_EQ(e.corrections[k].size(), cv::Size(1, 256));
                EXPECT_EQ(std::string(e.corrections[k].ptr<char>(), 256), curve);
            }
        }
        close();
        lumo_scanner_uninitialize();
        initialized_ = false;
        server_.reset();
    }
}

constexpr int chart_width = 1224;

// The level section the single-image run reads, for the chart's stripes.
std::string chart_config() {
    std::string text = "[dynamic_offset_30_25]\nchannels=3\n";
    for (const char* k : {"h", "s", "v"}) text += std::string(k) + "_x=0,255\n" + k + "_y=0,255\n";
    const auto levels = qarn::usbsim::pages::default_chart_levels();
    for (size_t i = 0; i < levels.size(); ++i)
        text += "level_refer_" + std::to_string(i) + "=" + std::to_string(levels[i][0]) + "," +
                std::to_string(levels[i][1]) + "," + std::to_string(levels[i][2]) + "\n";
    return text;
}

// The largest spread over the columns of a grey stripe's middle rows between the two anchors;
// `background_rows` of the scanner's background lie above the sheet (the pipeline crops them).
double worst_spread(const cv::Mat& side, int background_rows) {
    qarn::usbsim::pages::stripe_chart_options o;
    o.width = chart_width;
    o.background_rows = background_rows;
    o.levels = qarn::usbsim::pages::default_chart_levels();
    double worst = 0;
    for (int i = 1; i <= 9; ++i) {
        const cv::Rect r = qarn::usbsim::pages::chart_stripe_rows(o, i);
        cv::Mat columns;
        cv::reduce(side.rowRange(r.y + r.height / 4, r.y + 3 * r.height / 4), columns, 0,
                   cv::REDUCE_AVG, CV_64F);
        std::vector<cv::Mat> planes;
        cv::split(columns, planes);
        for (const cv::Mat& p : planes) {
            double lo, hi;
            cv::minMaxLoc(p, &lo, &hi);
            worst = std::max(worst, hi - lo);
        }
    }
    return worst;
}

TEST_F(T86Scan, AFlatFieldRunUploadsTheTableAndTheNextChartComesOutFlat) {
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t86_options o;
    o.sheets = 1;
    o.layout.chart = true;
    o.layout.width = chart_width;
    o.layout.height = 1000;
    o.frame_height = 457;  // the chart's 912 rows and the two lead-in rows fill two frames
    const std::string config = std::string(getenv("LOCALAPPDATA")) + "/flat-config.ini";
    std::ofstream(config) << chart_config();
    set_correction_config_path(config);
    open(o);
    // The chart as it comes: the default paper.
    EXPECT_TRUE(accepted(set_text("paper", "匹配原始尺寸")));
    // The run measures the board's original image: both sides as the cameras saw them.
    uint8_t on = 1;
    unsigned length = 1;
    ASSERT_EQ(lumo_scanner_control(h_, 0x0C0DE141, &on, &length), 0);
    length = 1;
    ASSERT_EQ(lumo_scanner_control(h_, 0x0C0DE142, &on, &length), 0);
    ASSERT_EQ(lumo_scanner_start(h_, nullptr, -1), 0);
    int end = 0;
    read_all_images(h_, end);
    const std::string table = device_->board_file("/mnt/flash-disk/veyro/200clr.bmp");
    ASSERT_FALSE(table.empty()) << "the table reached the device";
    const cv::Mat image =
        cv::imdecode(std::vector<uint8_t>(table.begin(), table.end()), cv::IMREAD_UNCHANGED);
    EXPECT_EQ(image.cols, 256);
    EXPECT_EQ(image.rows, 2 * chart_width * 3);
    for (int side : {0, 1})
        EXPECT_GT(worst_spread(device_->side_image(1, side), 40), 15)
            << "side " << side << " is not flat before the correction";

    ASSERT_EQ(device_->command({"load", "1"}), "ok");
    ASSERT_EQ(lumo_scanner_start(h_, nullptr, -1), 0);
    const auto second = read_all_images(h_, end);
    ASSERT_EQ(second.size(), 2u);
    for (size_t i = 0; i < second.size(); ++i) {
        const cv::Mat got = second[i].mat();
        ASSERT_NEAR(got.cols, chart_width, 2) << i;
        EXPECT_LE(worst_spread(got, 0), 4.0) << "side " << i;
    }

    // Asked for the original image again, the board sends what its cameras see, uncorrected.
    length = 1;
    ASSERT_EQ(lumo_scanner_control(h_, 0x0C0DE141, &on, &length), 0);
    ASSERT_EQ(device_->command({"load", "1"}), "ok");
    ASSERT_EQ(lumo_scanner_start(h_, nullptr, -1), 0);
    const auto original = read_all_images(h_, end);
    ASSERT_FALSE(original.empty());
    const cv::Mat both = original[0].mat();
    ASSERT_GE(both.cols, 2 * chart_width);
    for (int side : {0, 1})
        EXPECT_GT(worst_spread(both.colRange(side * chart_width, (side + 1) * chart_width), 40), 15)
            << "side " << side;
    set_correction_config_path("");
}

TEST_F(T86Scan, TheCpuModelComesFromTheBoardsFileAndTheFirmwareVersion) {
    const char* const sysinfo = "/mnt/flash-disk/veyro/sysinfo.json";
    const struct {
        const char* firmware;
        const char* json;
        uint32_t result;
        const char* model;
    } cases[] = {
        {"T86D240325", "{\"CPU\": 999, \"Date\": \"2023\"}", 0, "ZYNQ_7010_CHINA_PART_2023"},
        {"T86D240325", "{\"CPU\": 999}", 0, "ZYNQ_7010_CHINA_PART"},
        {"T86D240325", "{\"CPU\": 1}", 0, "ZYNQ_7010"},
        {"T86DD40325", "{\"CPU\": 1, \"Note\": \"spare\"}", 0, "DR1M90"},
        {"T86DD40325", "not json", 0, "DR1M90"},
        {"T86D240325", "{\"CPU\": 1, \"Note\": 5}", SCANNER_ERR_DATA_DAMAGED, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        qarn::usbsim::t86_options o;
        o.firmware = c.firmware;
        open(o);
        device_->set_board_file(sysinfo, c.json);
        std::string model;
        EXPECT_EQ(family_->get_cpu_model(model), c.result);
        EXPECT_EQ(model, c.model);
        close();
        lumo_scanner_uninitialize();
        initialized_ = false;
        server_.reset();
    }
}

TEST_F(T86Scan, MemoryAndDiskSizesComeFromTheSystemInformation) {
    qarn::usbsim::t86_options o;
    open(o);
    const struct {
        const char* json;
        uint32_t result;
        const char* memory;  // kibibytes / 1024
        const char* disk;
    } cases[] = {
        {"{\"MemTotal\": 1048576, \"DiskTotal\": 7456}", 0, "1024", "7456"},
        {"{\"MemTotal\": 4095.9, \"DiskTotal\": 12.7}", 0, "3", "12"},
        {"{\"DiskTotal\": true}", 0, "0", "1"},
        {"{}", 0, "0", "0"},
        {"not json", 0, "0", "0"},
        {"{\"MemTotal\": \"lots\", \"DiskTotal\": [1]}", SCANNER_ERR_DATA_DAMAGED, "", ""},
        {"{\"MemTotal\": true, \"DiskTotal\": \"1\"}", SCANNER_ERR_DATA_DAMAGED, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        device_->set_sysinfo(c.json);
        std::string memory, disk;
        EXPECT_EQ(family_->get_memory_size(memory), c.result);
        EXPECT_EQ(family_->get_disk_size(disk), c.result);
        EXPECT_EQ(memory, c.memory);
        EXPECT_EQ(disk, c.disk);
    }
}

TEST_F(T86Scan, TheDeviceLogGoesToANewFileInTheUsersOwnFolder) {
    qarn::usbsim::t86_options o;
    open(o);
    device_->set_log("line one\nline two");
    std::string first, second;
    ASSERT_EQ(family_->get_device_log(first), 0);
    ASSERT_EQ(family_->get_device_log(second), 0);
    EXPECT_NE(first, second);  // an earlier log is never overwritten
    EXPECT_EQ(first.rfind(local_data_folder() + "/log/", 0), 0u) << first;
    EXPECT_EQ(file_text(first), "line one\nline two\n");
    EXPECT_EQ(file_text(second), "line one\nline two\n");
    struct stat st {};
    ASSERT_EQ(::stat(first.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // An empty log makes no file.
    device_->set_log("");
    std::string none = "unchanged";
    EXPECT_EQ(family_->get_device_log(none), SCANNER_ERR_NO_DATA);
    EXPECT_EQ(none, "unchanged");
}

TEST_F(T86Scan, AnUploadedFileLandsUnderItsOwnNameOnTheFlashDisk) {
    qarn::usbsim::t86_options o;
    open(o);
    const std::string folder = temp_path("t86-upload");
    ::mkdir(folder.c_str(), 0700);
    std::ofstream(folder + "/a.bin", std::ios::binary) << "payload";
    std::string windows_style = folder + "\\a.bin";
    windows_style.replace(windows_style.find("/t86-upload"), 1, "\\");
    const struct {
        std::string path;
        uint32_t result;
    } cases[] = {
        {folder + "/a.bin", 0},
        {windows_style, 0},
        {"", SCANNER_ERR_NO_DATA},
        {folder + "/missing.bin", SCANNER_ERR_OPEN_FILE_FAILED},
        {folder + "/", SCANNER_ERR_OPEN_FILE_FAILED},
        {folder + "/..", SCANNER_ERR_OPEN_FILE_FAILED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        device_->set_board_file("/mnt/flash-disk/veyro/a.bin", "");
        EXPECT_EQ(family_->upload_file(c.path.c_str(), nullptr), c.result);
        EXPECT_EQ(device_->board_file("/mnt/flash-disk/veyro/a.bin"),
                  c.result == 0 ? "payload" : "");
    }
    EXPECT_EQ(device_->board_file("/mnt/flash-disk/"), "");
}

TEST_F(T86Scan, TheUpgradeFromThePackageRunsOnlyForItsDateCodeAndAfterItsCheck) {
    const std::string good = temp_path("t86-update.zip");
    write_package(good, "firmware/t86d_2303.img");
    const std::string other = temp_path("t86-other.zip");
    write_package(other, "T72D_firmware.img");
    const std::string plain = temp_path("t86-plain.bin");
    std::ofstream(plain) << "not an archive";
    const struct {
        const char* firmware;
        std::string package;
        uint32_t result;
        bool sent;
    } cases[] = {
        {"T86D230303", good, 0, true},
        {"T86D230304", good, 0, false},
        {"T86D230303", other, SCANNER_ERR_DATA_DAMAGED, false},
        {"T86D230303", plain, SCANNER_ERR_DATA_DAMAGED, false},
        {"T86D230303", temp_path("t86-missing.zip"), SCANNER_ERR_NO_DATA, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.firmware) + " " + c.package);
        qarn::usbsim::t86_options o;
        o.firmware = c.firmware;
        open(o);
        clock_mode clock(test_clock::racing);
        EXPECT_EQ(family_->upgrade_from_zip(c.package.c_str()), c.result);
        EXPECT_EQ(device_->upgrade_bytes(), c.sent ? file_text(good).size() : 0u);
        close();
        lumo_scanner_uninitialize();
        initialized_ = false;
        server_.reset();
    }
}

// Bytes that do not pack: a package of them is about as large as they are.
std::string unpackable(size_t size) {
    std::string bytes(size, '\0');
    uint32_t v = 12345;
    for (char& c : bytes) {
        v = v * 1103515245u + 12345u;
        c = char(v >> 24);
    }
    return bytes;
}

TEST_F(T86Scan, AnUpgradeWithoutProgressForTheWholeLimitFails) {
    const std::string package = temp_path("t86-package.zip");
    // More than three full writes.
    write_package(package, "t86d_firmware.bin", unpackable((3 << 20) + 4));
    const struct {
        bool stalls;
        uint32_t result;
    } cases[] = {{false, 0u}, {true, 0xDE14u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stalls);
        qarn::usbsim::t86_options o;
        o.upgrade_stalls = c.stalls;
        open(o);
        clock_mode clock(test_clock::racing);  // two minutes in a tenth of a second
        EXPECT_EQ(family_->upgrade_firmware(package.c_str()), c.result);
        EXPECT_EQ(device_->upgrade_bytes(), file_text(package).size());
        EXPECT_GT(device_->upgrade_bytes(), 3u << 20);
        close();
        lumo_scanner_uninitialize();
        initialized_ = false;
        server_.reset();
    }
}

// The chosen package goes through the same check as the one beside the driver: nothing of an
// archive for another board, or of no archive, reaches the device.
TEST_F(T86Scan, AnUpgradeWithAPackageForAnotherBoardSendsNothing) {
    const std::string t74 = temp_path("t86-t74.zip");
    write_package(t74, "t74_firmware.bin");
    const std::string t81 = temp_path("t86-t81.zip");
    write_package(t81, "t81a_firmware.bin");
    // A sister board's package (the board is a t86d) differs only in the family's fourth
    // character.
    const std::string sister = temp_path("t86-t86a.zip");
    write_package(sister, "t86a_firmware.bin");
    const std::string plain = temp_path("t86-plain.bin");
    std::ofstream(plain) << std::string(5000, 'p');
    qarn::usbsim::t86_options o;
    open(o);
    clock_mode clock(test_clock::racing);
    for (const std::string& package : {t74, t81, sister, plain}) {
        SCOPED_TRACE(package);
        EXPECT_EQ(family_->upgrade_firmware(package.c_str()), SCANNER_ERR_DATA_DAMAGED);
        EXPECT_EQ(device_->upgrade_bytes(), 0u);
    }
    EXPECT_EQ(family_->upgrade_firmware(temp_path("t86-missing.zip").c_str()), SCANNER_ERR_NO_DATA);
}

TEST_F(T86Scan, ADeviceThatLeavesMidUpgradeEndsItWithItsFailure) {
    const std::string package = temp_path("t86-vanish.zip");
    write_package(package, "t86d_firmware.bin", unpackable(3 << 20));
    qarn::usbsim::t86_options o;
    o.upgrade_vanishes = true;
    open(o);
    clock_mode clock(test_clock::racing);
    const uint32_t r = family_->upgrade_firmware(package.c_str());
    EXPECT_NE(r, 0u);
    EXPECT_NE(r, 0xDE14u);
    EXPECT_EQ(device_->upgrade_bytes(), file_text(package).size());
}

// A board that leaves before it reported the installation finished may or may not run the new
// firmware: the upgrade is not reported done. Either it leaves when told to apply the package,
// or it keeps reporting no progress until it is unplugged.
TEST_F(T86Scan, ABoardThatLeavesBeforeConfirmingTheUpgradeIsNoSuccess) {
    const std::string package = temp_path("t86-restart.zip");
    write_package(package, "t86d_firmware.bin", unpackable(1 << 20));
    const struct {
        const char* what;
        bool restarts, stalls;
    } cases[] = {{"restart", true, false}, {"unplugged while polled", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qarn::usbsim::t86_options o;
        o.upgrade_restarts = c.restarts;
        o.upgrade_stalls = c.stalls;
        open(o);
        // The departure reaches the driver through the USB layer's threads in real time: with
        // skipped sleeps the polls' whole limit would pass before it.
        clock_mode clock(test_clock::real);
        std::thread unplug;
        if (c.stalls)
            unplug = std::thread([this] {
                for (int i = 0; i < 3000 && device_->upgrade_polls() < 2; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                server_->unplug("t86");
            });
        const uint32_t r = family_->upgrade_firmware(package.c_str());
        if (unplug.joinable()) unplug.join();
        EXPECT_EQ(r, SCANNER_ERR_DEVICE_NOT_FOUND);
        EXPECT_EQ(device_->upgrade_bytes(), file_text(package).size());
        close();
        lumo_scanner_uninitialize();
        initialized_ = false;
        server_.reset();
    }
}

TEST_F(T86Scan, ABackupTheBoardReportsFailedIsAFailure) {
    const struct {
        bool fails;
        uint32_t result;
    } cases[] = {{false, 0u}, {true, SCANNER_ERR_IO}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fails);
        qarn::usbsim::t86_options o;
        o.backup_fails = c.fails;
        open(o);
        EXPECT_EQ(family_->backup(), c.result);
        EXPECT_EQ(family_->recovery(), 0u);
        EXPECT_EQ(device_->backups(), 1);
        EXPECT_EQ(device_->recoveries(), 1);
        close();
        lumo_scanner_uninitialize();
        initialized_ = false;
        server_.reset();
    }
}

TEST_F(T86Scan, DeviceValuesAndRegistersReachTheBoard) {
    qarn::usbsim::t86_options o;
    open(o);
    uint32_t value = 0x5A;
    unsigned length = sizeof value;
    EXPECT_EQ(family_->set_device_value_7019(&value, &length), 0u);
    EXPECT_EQ(device_->device_value(0x7019), 0x5Au);
    uint32_t back = 0;
    length = sizeof back;
    EXPECT_EQ(family_->get_device_value_701a(&back, &length), 0u);
    EXPECT_EQ(back, 0x5Au);
    EXPECT_EQ(family_->set_device_value_701e(77), 0u);
    EXPECT_EQ(device_->device_value(0x701E), 77u);

    EXPECT_EQ(family_->write_device_register(7, 0xA1B2C3D4u), 0u);
    EXPECT_EQ(device_->device_register(7), 0xA1B2C3D4u);
    device_->set_device_register(9, 0x01020304u);
    uint32_t reg = 0;
    EXPECT_EQ(family_->read_device_register(9, reg), 0u);
    EXPECT_EQ(reg, 0x01020304u);
}

TEST_F(T86Scan, DistortionValuesAreKeptByKeyOrElseByResolution) {
    const struct {
        const char* store;
        bool keyed, full_resolution_keys;
    } cases[] = {
        {"keyed", true, true},
        {"no-full-resolution", true, false},
        {"by-dpi", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.store);
        qarn::usbsim::t86_options o;
        o.keyed_distortion = c.keyed;
        o.full_resolution_keys = c.full_resolution_keys;
        open(o);
        // The key is that of the scan prepared last. The default, quality first, scans in full
        // resolution: the key has bit 4.
        {
            clock_mode clock(test_clock::skipping);
            ASSERT_EQ(lumo_scanner_start(h_, nullptr, -1), 0);
            int end = 0;
            read_all_images(h_, end);
        }
        float value = 1.25f;
        unsigned length = sizeof value;
        ASSERT_EQ(family_->set_distortion_value(&value, &length), 0u);
        EXPECT_TRUE(family_->full_resolution_mode());
        const uint32_t dpi_code = family_->device_dpi_code();
        const uint32_t key = dpi_code | 1u << 2 | 1u << 3 | 1u << 4;
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        EXPECT_EQ(device_->keyed_distortion(key), c.keyed && c.full_resolution_keys ? bits : 0u);
        EXPECT_EQ(device_->keyed_distortion(key & ~16u),
                  c.keyed && !c.full_resolution_keys ? bits : 0u);
        EXPECT_EQ(device_->dpi_distortion(dpi_code), c.keyed ? 0u : bits);
        float back = 0;
        ASSERT_EQ(family_->get_distortion_value(&back, &length), 0u);
        EXPECT_EQ(back, 1.25f);
        // Every start reads the value of its scan.
        device_->command({"load", "1"});
        {
            clock_mode clock(test_clock::skipping);
            qarn::test::log_capture log;
            ASSERT_EQ(lumo_scanner_start(h_, nullptr, -1), 0);
            int end = 0;
            read_all_images(h_, end);
            EXPECT_TRUE(log.contains("get distortion check val is: 1.250000"));
        }
        close();
        lumo_scanner_uninitialize();
        initialized_ = false;
        server_.reset();
    }
}

TEST_F(T86Scan, TheAutomaticFlatFieldWakesTheUsbLoopWhichFetchesTheNewCorrectionData) {
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t86_options o;
    open(o);
    const int before = device_->correction_requests();
    qarn::test::log_capture log;
    int mode = 1;
    unsigned length = sizeof mode;
    ASSERT_EQ(family_->set_auto_flat(&mode, &length), 0u);
    EXPECT_TRUE(log.wait_for("USB thread exit", 10000));
    EXPECT_EQ(device_->calibrations(), 1);
    EXPECT_EQ(device_->correction_requests(), before + 12);  // the six static pairs
    EXPECT_TRUE(eventually([] { return key_events::get().status_texts().size() >= 2; }));
    const std::vector<unsigned> texts = key_events::get().status_texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], 0xDE16u);
    EXPECT_EQ(texts.back(), unsigned(SCANNER_ERR_DEVICE_AUTO_FAIL_OVER));
    EXPECT_EQ(family_->correction_entries().size(), 6u);
}

TEST_F(T86Scan, AHeaderWhoseSizeWraps32BitsIsRefused) {
    clock_mode clock(test_clock::skipping);
    qarn::usbsim::t86_options o;
    o.sheets = 3;
    o.wrapping_header = 2;
    open(o);
    qarn::test::log_capture log;
    ASSERT_EQ(lumo_scanner_start(h_, nullptr, -1), 0);
    int end = 0;
    expect_sides(read_all_images(h_, end), duplex(1), 0.0);
    // No buffer of the wrapped size was made for it.
    EXPECT_TRUE(log.contains(log_level::critical, "data is NULL"));
}

// The family with the core's automatic restart made by hand (this family does not wait for
// paper itself).
struct restartable_t86 : lumo_scanner_t86 {
    using lumo_scanner_t86::lumo_scanner_t86;
    uint32_t restart_scan() {
        auto_scan_restarted_ = 1;
        const uint32_t r = start_scan();
        auto_scan_restarted_ = 0;
        return r;
    }
    size_t finished() { return final_images_.count(); }
    uint32_t wakeups() const { return usb_wakeups_; }
};

std::atomic<restartable_t86*> g_restartable{nullptr};

lumo_scanner_t86* made_by_test_factory() { return g_restartable; }

lumo_scanner* restartable_factory(qarn::devices::family kind, const char* name, uint32_t code,
                                  qarn::usb::usb_io* io) {
    if (kind != qarn::devices::family::t86) return make_family_scanner(kind, name, code, io);
    auto* made = new restartable_t86(name, io, code);
    g_restartable = made;
    return made;
}

TEST_F(T86Scan, AnAutomaticRestartKeepsTheFinishedImagesAndLeavesTheUsbThreadAlone) {
    clock_mode clock(test_clock::skipping);
    const scanner_factory previous = set_scanner_factory(&restartable_factory);
    qarn::usbsim::t86_options o;
    o.sheets = 1;
    plug(o);
    open_again();
    restartable_t86* s = g_restartable;
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(lumo_scanner_start(h_, nullptr, -1), 0);
    ASSERT_TRUE(eventually([&] { return s->finished() >= 2 && device_->sheets_fed() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the USB pass ends
    const size_t kept = s->finished();  // the two sides and the end of the scan
    const uint32_t wakeups = s->wakeups();
    EXPECT_EQ(s->restart_scan(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(s->wakeups(), wakeups);
    EXPECT_EQ(s->finished(), kept);
    // A start of its own drops what the scan before left and wakes the USB thread.
    EXPECT_EQ(s->start_scan(), 0u);
    EXPECT_EQ(s->finished(), 0u);
    EXPECT_TRUE(eventually([&] { return s->wakeups() != wakeups; }));
    close();
    set_scanner_factory(previous);
    g_restartable = nullptr;
}

// The steady clock, counting the sleeps of one length.
class counting_clock : public qarn::driver_clock {
public:
    explicit counting_clock(uint64_t counted) : counted_(counted) {}
    uint64_t now_ms() override { return steady_.now_ms(); }
    void sleep_ms(uint64_t ms) override {
        if (ms == counted_) ++count_;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    bool wait_for(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint64_t ms,
                  const std::function<bool()>& done) override {
        return cv.wait_for(lock, std::chrono::milliseconds(ms), done);
    }
    int count() const { return count_; }

private:
    struct steady : qarn::driver_clock {
        uint64_t now_ms() override {
            return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count());
        }
        void sleep_ms(uint64_t) override {}
        bool wait_for(std::condition_variable&, std::unique_lock<std::mutex>&, uint64_t,
                      const std::function<bool()>&) override {
            return false;
        }
    } steady_;
    const uint64_t counted_;
    std::atomic<int> count_{0};
};

TEST_F(T86Scan, TheKeyLoopWaitsBetweenFailedReads) {
    qarn::usbsim::t86_options o;
    open(o);
    // The loop's clock: it waits 100 ms after each failed read instead of spinning.
    static const auto clock = std::make_shared<counting_clock>(100);
    const auto previous = qarn::set_clock(clock);
    ASSERT_EQ(family_->start_monitor_as_service(), 0);
    // Every read of the interrupt pipe fails at once.
    qarn::usbsim::fault broken;
    broken.kind = qarn::usbsim::fault_kind::error;
    broken.endpoint = 0x83;
    broken.count = 0;
    device_->inject(broken);
    // However slow the machine, the loop waits its 100 ms after each failed read: two waits
    // come, and never more than the time gone allows.
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(eventually([] { return clock->count() >= 2; }));
    const int waits = clock->count();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - begin)
                             .count();
    EXPECT_LE(waits, elapsed / 100 + 2);

    device_->clear_faults();
    close();
    qarn::set_clock(previous);
}

}  // namespace
