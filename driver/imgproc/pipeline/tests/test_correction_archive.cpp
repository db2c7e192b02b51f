// Correction archives held in memory: a one-entry archive's table and the entries of a
// multi-entry archive, with damaged, oversized and foreign bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <numeric>

#include "imgproc/pipeline/correction_archive.h"
#include "imgproc/pipeline/correction_levels.h"
#include "imgproc/pipeline_api.h"
#include "support/correction_support.h"
#include "test_support/log_capture.h"
#include "test_support/temp_folder.h"

using namespace qarn;

namespace {

std::vector<uint8_t> bytes_of(size_t n, uint8_t first) {
    std::vector<uint8_t> b(n);
    std::iota(b.begin(), b.end(), first);
    return b;
}

std::vector<uint8_t> level_file_bytes() {
    correction_levels l;
    l.channels = 1;
    l.front_points = {std::vector<float>(408, 40), std::vector<float>(408, 200)};
    l.back_points = l.front_points;
    l.gray_targets = {{50}, {210}};
    l.refer = {{20, 120, 230}, {20, 120, 230}, {20, 120, 230}};
    l.front_actual = l.refer;
    l.back_actual = l.refer;
    return encode_level_file(l, {});
}

// Flips bytes inside the compressed data of the entry whose local header holds `name`.
void damage_entry(std::vector<uint8_t>& zip, const std::string& name) {
    for (size_t i = 0; i + 30 + name.size() < zip.size(); ++i) {
        if (std::memcmp(zip.data() + i, "PK\3\4", 4) != 0) continue;
        const size_t name_length = zip[i + 26] | size_t(zip[i + 27]) << 8;
        const size_t extra_length = zip[i + 28] | size_t(zip[i + 29]) << 8;
        if (name_length != name.size() ||
            std::memcmp(zip.data() + i + 30, name.data(), name.size()) != 0)
            continue;
        const size_t data = i + 30 + name_length + extra_length;
        for (size_t k = 1; k < 5 && data + k < zip.size(); ++k) zip[data + k] ^= 0x5A;
        return;
    }
    FAIL() << "no entry " << name;
}

}  // namespace

TEST(CorrectionArchive, PlainTableEntryGivesTheBytesAsOneColumn) {
    test::temp_folder cwd;
    const std::vector<uint8_t> table = bytes_of(256, 7);
    const std::vector<uint8_t> zip = test::make_zip({{"lut.bin", table}});
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(cwd.path().c_str()), 0);
    const cv::Mat image = imgproc_unzip_correction_image(nullptr, zip.data(), zip.size());
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_EQ(image.rows, 256);
    ASSERT_EQ(image.cols, 1);
    ASSERT_EQ(image.type(), CV_8UC1);
    EXPECT_EQ(std::memcmp(image.data, table.data(), 256), 0);
    EXPECT_NE(access((cwd.path() + "/temp").c_str(), F_OK), 0) << "no folder is made";
}

TEST(CorrectionArchive, LevelFileEntryGivesItsFinishedTableInMemory) {
    test::temp_folder cwd;
    const std::vector<uint8_t> zip =
        test::make_zip({{"dir/sub/300gray_temp.lut", level_file_bytes()}});
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(cwd.path().c_str()), 0);
    const cv::Mat table = unzip_single_file(zip.data(), zip.size());
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_EQ(table.rows, 2);
    ASSERT_EQ(table.channels(), 408);
    EXPECT_EQ(table.ptr<uint8_t>(0)[40 * 408], 50);
    EXPECT_EQ(table.ptr<uint8_t>(1)[200 * 408 + 407], 210);
    EXPECT_NE(access((cwd.path() + "/temp").c_str(), F_OK), 0) << "nothing is written to disk";
}

TEST(CorrectionArchive, OneEntryReaderRefusesWhatItCannotUse) {
    const std::vector<uint8_t> two =
        test::make_zip({{"a", bytes_of(256, 0)}, {"b", bytes_of(256, 1)}});
    const std::vector<uint8_t> none = test::make_zip({});
    const std::vector<uint8_t> junk(300, 0x41);
    std::vector<uint8_t> damaged = test::make_zip({{"lut", bytes_of(256, 3)}});
    damage_entry(damaged, "lut");
    const std::vector<uint8_t> not_levels = test::make_zip({{"x.lut", bytes_of(100, 0)}});
    struct refuse_case {
        const char* name;
        const std::vector<uint8_t>& zip;
        const char* line;  // empty: no line
    };
    const refuse_case cases[] = {
        {"two entries", two, "Error: Zip contains more than one file"},
        {"no entry", none, ""},
        {"not an archive", junk, "Error opening zip archive"},
        {"damaged entry", damaged, "Error reading entry data"},
        {"no level file", not_levels, "no correction level file"},
    };
    for (const auto& c : cases) {
        test::log_capture log;
        EXPECT_TRUE(unzip_single_file(c.zip.data(), c.zip.size()).empty()) << c.name;
        if (*c.line)
            EXPECT_TRUE(log.contains(log_level::error, c.line)) << c.name;
        else
            EXPECT_TRUE(log.lines().empty()) << c.name;
    }
}

TEST(CorrectionArchive, EntriesComeInOrderAndDamagedOnesAreLeftOut) {
    const std::vector<uint8_t> a = bytes_of(1000, 1), b = bytes_of(70000, 2), c = bytes_of(5, 3);
    const auto zip = test::make_zip({{"first", a}, {"second", b}, {"third", c}});
    const auto entries = read_zip_entries(zip.data(), zip.size());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], a);
    EXPECT_EQ(entries[1], b);
    EXPECT_EQ(entries[2], c);

    auto damaged = zip;
    damage_entry(damaged, "second");
    const auto kept = read_zip_entries(damaged.data(), damaged.size());
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], a);
    EXPECT_EQ(kept[1], c);

    const std::vector<uint8_t> junk(64, 0);
    EXPECT_TRUE(read_zip_entries(junk.data(), junk.size()).empty());
}

TEST(CorrectionArchive, EntriesBeyondTheSizeCapAreRefused) {
    // Zeros compress to almost nothing: a small archive that would unpack to 65 MB.
    const std::vector<uint8_t> bomb(size_t(max_correction_entry_bytes) + 1024, 0);
    const auto zip = test::make_zip({{"big", bomb}, {"small", bytes_of(256, 0)}});
    ASSERT_LT(zip.size(), size_t(1) << 20);
    const auto entries = read_zip_entries(zip.data(), zip.size());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].size(), 256u);
    const auto one = test::make_zip({{"big", bomb}});
    test::log_capture log;
    EXPECT_TRUE(unzip_single_file(one.data(), one.size()).empty());
    EXPECT_TRUE(log.contains(log_level::error, "larger than"));
}
