// Correction archives held in memory: a one-entry archive's table and the entries of a
// multi-entry archive, with damaged, oversized and foreign bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>

#include "imgproc/pipeline/correction_archive.h"
#include "imgproc/pipeline/correction_levels.h"
#include "imgproc/pipeline_api.h"
#include "support/correction_support.h"
#include "test_support/log_capture.h"
#include "test_support/temp_folder.h"

using namespace qarn;

namespace {

// Counts up from `first` and wraps after 255: `bytes_of(256, 7)` holds 7 to 255 and then 0 to 6.
// Neighbouring bytes differ, so shifted data shows in a comparison.
std::vector<uint8_t> bytes_of(size_t n, uint8_t first) {
    std::vector<uint8_t> b(n);
    std::iota(b.begin(), b.end(), first);
    return b;
}

// One channel of 408 columns with two points per column, the same on both sides: a measured 40 is
// to become 50 and a measured 200 to become 210.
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
    // The offsets are those of a local file header: 30 fixed bytes with the name length at 26 and
    // the extra length at 28, both little-endian, then name, extra field and data. The bound keeps
    // the name comparison inside the archive.
    for (size_t i = 0; i + 30 + name.size() < zip.size(); ++i) {
        if (std::memcmp(zip.data() + i, "PK\3\4", 4) != 0) continue;
        const size_t name_length = zip[i + 26] | size_t(zip[i + 27]) << 8;
        const size_t extra_length = zip[i + 28] | size_t(zip[i + 29]) << 8;
        if (name_length != name.size() ||
            std::memcmp(zip.data() + i + 30, name.data(), name.size()) != 0)
            continue;
        const size_t data = i + 30 + name_length + extra_length;
        // Starts at the second byte, so the block type in the first bits of the deflate stream
        // stays as it was; XOR with a nonzero value changes every byte it touches.
        for (size_t k = 1; k < 5 && data + k < zip.size(); ++k) zip[data + k] ^= 0x5A;
        return;
    }
    FAIL() << "no entry " << name;
}

// Sets the size every entry of the archive claims, in its local and its central header alike.
void claim_size(std::vector<uint8_t>& zip, uint32_t size) {
    const auto put = [&zip](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) zip[at + k] = uint8_t(v >> (8 * k));
    };
    // The unpacked size is at offset 22 of a local header and at 24 of a central one. 46 is the
    // fixed length of a central header, so neither write can pass the end. The compressed size and
    // the checksum are left alone.
    for (size_t i = 0; i + 46 <= zip.size(); ++i) {
        if (std::memcmp(zip.data() + i, "PK\3\4", 4) == 0) put(i + 22, size);
        if (std::memcmp(zip.data() + i, "PK\1\2", 4) == 0) put(i + 24, size);
    }
}

// A line of /proc/self/status in kB ("VmHWM", "VmRSS").
long status_kb(const char* key) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    const size_t n = std::strlen(key);
    // The colon test keeps a key from matching a longer name that starts with it.
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0 && line[n] == ':') kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

// How far the resident memory rose above what it was while `body` ran, in kB; -1 when the
// peak cannot be reset here.
long peak_growth_kb(const std::function<void()>& body) {
    std::FILE* reset = std::fopen("/proc/self/clear_refs", "w");
    if (!reset) return -1;
    // Writing 5 sets the peak (VmHWM) back to the current resident size. The write is buffered, so
    // a refusal by the kernel may show only in `fclose`.
    const bool cleared = std::fputs("5", reset) >= 0;
    if (std::fclose(reset) != 0 || !cleared) return -1;
    const long before = status_kb("VmRSS");
    body();
    return status_kb("VmHWM") - before;
}

}  // namespace

TEST(CorrectionArchive, PlainTableEntryGivesTheBytesAsOneColumn) {
    test::temp_folder cwd;
    const std::vector<uint8_t> table = bytes_of(256, 7);
    const std::vector<uint8_t> zip = test::make_zip({{"lut.bin", table}});
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // A relative `temp` folder would appear in the working directory, so the call runs inside a
    // temporary one. The old directory is restored before the assertions on the image, since a
    // failing one would end the test still inside it.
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
    // A row is one side, laid out by input value and then by column: value * 408 + column. Input
    // 40 at column 0 of the front gives 50, input 200 at column 407 of the back gives 210.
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
    // Neither a 256-byte table nor a level file: its first four bytes, 0 to 3, read as a list
    // count of 0x03020100, far beyond what 100 bytes hold.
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
        // A new capture per case, so that a line logged for an earlier case cannot satisfy or
        // spoil this one.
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

    // Only the middle entry is damaged, so the third one shows that reading goes on after a
    // failure and that no empty placeholder stays in the result.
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
    // The big entry has to be alone here, since the one-entry reader refuses two entries for their
    // number.
    const auto one = test::make_zip({{"big", bomb}});
    test::log_capture log;
    EXPECT_TRUE(unzip_single_file(one.data(), one.size()).empty());
    EXPECT_TRUE(log.contains(log_level::error, "larger than"));
}

// A header's size is a claim: an entry's data can give no more than its stored bytes, or 1032
// times its deflated ones, and neither reader reserves more than that for it.
TEST(CorrectionArchive, AnEntryClaimingMoreThanItsDataCanHoldReservesNothing) {
    auto one = test::make_zip({{"lut", std::vector<uint8_t>(8, 0)}});
    // The claim equals the cap without exceeding it, so the comparison with the compressed bytes
    // has to refuse it: an archive under 200 bytes can give at most about 206 kB at 1032 to 1.
    claim_size(one, uint32_t(max_correction_entry_bytes));
    ASSERT_LT(one.size(), 200u);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> many;
    for (int i = 0; i < 50; ++i) many.push_back({"l" + std::to_string(i), bytes_of(8, 0)});
    auto fifty = test::make_zip(many);
    claim_size(fifty, uint32_t(max_correction_entry_bytes));

    test::log_capture log;
    const long single =
        peak_growth_kb([&] { EXPECT_TRUE(unzip_single_file(one.data(), one.size()).empty()); });
    // Comes before the limit check, because -1 would pass that check although the reader never
    // ran.
    if (single < 0) GTEST_SKIP() << "the peak resident memory cannot be reset here";
    EXPECT_LT(single, 16 * 1024);
    EXPECT_TRUE(log.contains(log_level::error, "claims more than its data can hold"));
    const long all =
        peak_growth_kb([&] { EXPECT_TRUE(read_zip_entries(fifty.data(), fifty.size()).empty()); });
    EXPECT_LT(all, 16 * 1024);

    // What the data really holds still reads, a megabyte of zeros from a thousand bytes.
    const std::vector<uint8_t> zeros(1 << 20, 0);
    // At 1032 to 1, 1048576 zeros need at least 1017 bytes, so this entry lies close to the bound
    // and shows that the check lets real data through.
    const auto packed = test::make_zip({{"zeros", zeros}});
    const auto entries = read_zip_entries(packed.data(), packed.size());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], zeros);
}
