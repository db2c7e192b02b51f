// Level sections of config.ini and the binary level file of flat-field correction.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "imgproc/pipeline/correction_levels.h"
#include "test_support/temp_folder.h"

using namespace qarn;

// Allocations above the limit fail as they would under a memory limit, so that a reader asking
// for gigabytes shows here at once instead of taking the machine's memory.
static std::atomic<size_t> allocation_limit{SIZE_MAX};

// Replaces the global operator for the whole test program. The limit applies to each single
// request, not to their sum. A request for 0 bytes asks malloc for 1, since malloc(0) may return
// null and this operator may not.
void* operator new(size_t size) {
    if (size > allocation_limit.load()) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The nothrow form reports the limit as null, because an exception leaving a noexcept function
// would end the program.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    if (size > allocation_limit.load()) return nullptr;
    return std::malloc(size ? size : 1);
}
// The pair of the malloc above: gcc cannot see that the two replace the standard ones together.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Each form ends in `free`, as both `new` forms above take from malloc. The standard array forms
// call these by default and so come under the limit as well.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

// A config text and what reading it must give. `hue` is compared with the hue points, and
// `channels` is 0 where no channels line counts.
struct read_case {
    const char* name;
    const char* text;
    nested_list refer;
    nested_list hue;
    int channels;
};

// Goes through a real file, because the reader takes a path, and reads the section
// `dynamic_offset_30_25`. It checks with EXPECT, as ASSERT works only in functions returning void.
correction_levels read_section_text(const std::string& text, curve_points* points = nullptr) {
    test::temp_folder folder;
    const std::string path = folder.write("config.ini", text);
    correction_levels levels;
    curve_points p;
    EXPECT_TRUE(read_level_tables(path, levels, p, "dynamic_offset_30_25"));
    if (points) *points = p;
    return levels;
}

uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Gives the lists different shapes and values, so that fields swapped or read at a wrong offset
// show; `back_actual` is empty to cover a list without content.
correction_levels full_record() {
    correction_levels l;
    l.front_points = {{1, 2, 3}, {4, 5, 6}};
    l.back_points = {{7, 8}, {9, 10}};
    l.gray_targets = {{239, 235, 233}, {40, 41, 42}};
    l.front_actual = {{11}, {12}, {13}};
    l.back_actual = {};
    l.refer = {{10, 200}, {10, 201}, {10, 202}};
    l.channels = 3;
    l.block_width = 408;
    return l;
}

}  // namespace

// A stripe line adds one value to each of three channel lists: 10, 10, 10 and then 200, 201, 202,
// 7 give {10, 200}, {10, 201}, {10, 202}, the fourth value dropped. A point line keeps its first
// two values, and channels=3.9 is cut to 3.
TEST(CorrectionLevelSection, LinesCountAsTheSectionFormatSays) {
    const std::vector<read_case> cases = {
        {"refer lines become channel lists",
         "[dynamic_offset_30_25]\nlevel_refer_0=10, 10, 10\nlevel_refer_1=200, 201, 202, 7\n",
         {{10, 200}, {10, 201}, {10, 202}},
         {},
         0},
        {"a whole key with a blank before '=' is ignored, a prefix key is not",
         "[dynamic_offset_30_25]\nchannels =3\nlevel_refer_3 =1,2,3\n",
         {{1}, {2}, {3}},
         {},
         0},
        {"a point line with one value is ignored; only two values count",
         "[dynamic_offset_30_25]\nh_x=5\nh_x=1, 2, 3\nchannels=3.9\n",
         {},
         {{1, 2}},
         3},
        {"other sections are never read; the section may come back",
         "level_refer_0=1,1,1\n[other]\nlevel_refer_0=2,2,2\n[dynamic_offset_30_25]\n"
         "level_refer_0=3,3,3\n[other]\nh_x=9,9\n[dynamic_offset_30_25]\nlevel_refer_1=4,4,4\n",
         {{3, 4}, {3, 4}, {3, 4}},
         {},
         0},
        {"a '[' line without ']' leaves the section; short stripe lines are dropped",
         "[dynamic_offset_30_25]\n[broken\n\nlevel_refer_0=5,6\nlevel_refer_1=7,8,9\nnothing\n",
         {{7}, {8}, {9}},
         {},
         0},
        {"a trailing carriage return is harmless",
         "[dynamic_offset_30_25]\r\nlevel_refer_0=1,2,3\r\n",
         {{1}, {2}, {3}},
         {},
         0},
    };
    for (const auto& c : cases) {
        curve_points points;
        const correction_levels l = read_section_text(c.text, &points);
        EXPECT_EQ(l.refer, c.refer) << c.name;
        EXPECT_EQ(points.hue_points, c.hue) << c.name;
        EXPECT_EQ(l.channels, c.channels) << c.name;
    }
}

// The lists follow the order of the lines, not the letter after `gray_`, and may differ in length.
TEST(CorrectionLevelSection, GrayLinesAppendInOrderAndUnopenableFileFails) {
    const correction_levels l =
        read_section_text("[dynamic_offset_30_25]\ngray_d=1,2,3\ngray_b=4\n");
    EXPECT_EQ(l.gray_targets, (nested_list{{1, 2, 3}, {4}}));
    correction_levels levels;
    curve_points points;
    EXPECT_FALSE(read_level_tables("/nonexistent/config.ini", levels, points, "x"));
}

// A bad number leaves the reader as an exception, not as `false`, so a caller has to expect both.
TEST(CorrectionLevelSection, ValueThatIsNoNumberThrows) {
    test::temp_folder folder;
    const std::string path = folder.write("config.ini", "[s]\nlevel_refer_0=1,x,3\n");
    correction_levels levels;
    curve_points points;
    EXPECT_THROW(read_level_tables(path, levels, points, "s"), std::invalid_argument);
}

TEST(CorrectionLevelFile, RoundTripsEveryField) {
    test::temp_folder folder;
    const correction_levels l = full_record();
    curve_points p;
    p.hue_points = {{0, 255}, {0, 255}};
    p.value_points = {{10, 200}, {20, 220}};
    const std::string path = folder.path() + "/300clr_temp.lut";
    ASSERT_TRUE(save_level_file(path, l, p));

    const std::vector<uint8_t> bytes = encode_level_file(l, p);
    correction_levels back;
    curve_points back_points;
    ASSERT_TRUE(decode_level_file(bytes.data(), bytes.size(), back, back_points));
    EXPECT_EQ(back.front_points, l.front_points);
    EXPECT_EQ(back.back_points, l.back_points);
    EXPECT_EQ(back.gray_targets, l.gray_targets);
    EXPECT_EQ(back.front_actual, l.front_actual);
    EXPECT_TRUE(back.back_actual.empty());
    EXPECT_EQ(back.refer, l.refer);
    EXPECT_EQ(back.channels, 3);
    EXPECT_EQ(back.block_width, 408);
    EXPECT_EQ(back_points.hue_points, p.hue_points);
    EXPECT_TRUE(back_points.saturation_points.empty());
    EXPECT_EQ(back_points.value_points, p.value_points);
    // Saving does not create folders: a path inside one that does not exist gives `false`.
    EXPECT_FALSE(save_level_file(folder.path() + "/missing/x.lut", l, p));
}

TEST(CorrectionLevelFile, ReferOfThreeByTwelveIsWrittenAsNThreeMTwelve) {
    correction_levels l;
    l.refer.assign(3, std::vector<float>(12, 1.5f));
    const std::vector<uint8_t> b = encode_level_file(l, {});
    const size_t field6 = 5 * 8;  // five empty lists before it
    EXPECT_EQ(u32_at(b, field6), 3u);
    EXPECT_EQ(u32_at(b, field6 + 4), 12u);
    // Six list headers, 36 floats, 8 bytes for `channels` and `block_width`, then the headers of
    // three empty curve lists: 48 + 144 + 8 + 24 = 224.
    EXPECT_EQ(b.size(), 6 * 8 + 36 * 4 + 8 + 3 * 8);
}

// A list header has room for one inner length, that of the first list, here 3: {4, 5} is filled up
// with 0 and {6, 7, 8, 9} loses its 9. `channels` coming back as 7 shows that the fields behind
// the list stay in place.
TEST(CorrectionLevelFile, InnerListsOfOtherLengthsComeBackAtTheFirstListsLength) {
    correction_levels l;
    l.front_points = {{1, 2, 3}, {4, 5}, {6, 7, 8, 9}};
    l.channels = 7;
    const std::vector<uint8_t> b = encode_level_file(l, {});
    correction_levels back;
    curve_points p;
    ASSERT_TRUE(decode_level_file(b.data(), b.size(), back, p));
    EXPECT_EQ(back.front_points, (nested_list{{1, 2, 3}, {4, 5, 0}, {6, 7, 8}}));
    EXPECT_EQ(back.channels, 7);
}

TEST(CorrectionLevelFile, ShortOrAbsurdFilesAreRefused) {
    const std::vector<uint8_t> good = encode_level_file(full_record(), {});
    // The record takes 180 bytes, and each cut from 0 to 179 has to fail, so that a lost tail is
    // never taken for empty lists.
    for (size_t n = 0; n < good.size(); ++n) {
        correction_levels l;
        curve_points p;
        EXPECT_FALSE(decode_level_file(good.data(), n, l, p)) << "cut at " << n;
    }
    struct absurd {
        uint32_t n, m;
    };
    // Sizes whose byte count misleads: in 32 bits 0x40000000 * 4 floats wrap to 0 bytes and
    // 0x40000001 floats to 4, while 0xFFFFFFFF lists of length 0 need no data at all, so the list
    // count has to be refused by itself.
    for (const absurd& a : {absurd{0xFFFFFFFFu, 0xFFFFFFFFu}, absurd{0x40000000u, 4},
                            absurd{1, 0x40000001u}, absurd{0xFFFFFFFFu, 0}}) {
        std::vector<uint8_t> bad = good;
        std::memcpy(bad.data(), &a.n, 4);
        std::memcpy(bad.data() + 4, &a.m, 4);
        correction_levels l;
        curve_points p;
        EXPECT_FALSE(decode_level_file(bad.data(), bad.size(), l, p)) << a.n << " x " << a.m;
    }
}

namespace {

// Every one of the nine lists may say it holds no lists of any length: an eight-byte list header
// that asks for nothing, allocated without its inner length.
TEST(CorrectionLevelFile, AnEmptyListOfAnyInnerLengthAllocatesNothing) {
    for (int field = 0; field < 9; ++field) {
        std::vector<uint8_t> bytes(9 * 8 + 8, 0);
        // The file is six lists, 8 bytes of whole numbers and three curve lists, so field 5 starts
        // at 40, field 6 at 56 and field 8 at 72. The inner length is the second word of a header;
        // the count before it stays 0.
        const size_t at = field < 6 ? field * 8 : 6 * 8 + 8 + (field - 6) * 8;
        const uint32_t huge = 0xFFFFFFFFu;
        std::memcpy(bytes.data() + at + 4, &huge, 4);
        correction_levels l;
        curve_points p;
        // 64 MiB, far below the 16 GiB that one inner list of 0xFFFFFFFF floats would ask for. The
        // limit holds for the whole program, so it is lifted right after the call; EXPECT_NO_THROW
        // catches a failed allocation, so that line is still reached.
        allocation_limit = 1u << 26;
        bool ok = false;
        EXPECT_NO_THROW(ok = decode_level_file(bytes.data(), bytes.size(), l, p)) << field;
        allocation_limit = SIZE_MAX;
        EXPECT_TRUE(ok) << field;
        EXPECT_TRUE(l.front_points.empty() && l.refer.empty() && p.value_points.empty()) << field;
    }
}

}  // namespace
