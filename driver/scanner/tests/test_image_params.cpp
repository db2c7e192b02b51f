// The 4340-byte image-process parameter record, byte for byte, for the settings that have rules
// of their own. Each case starts from the record of the default settings and names the bytes
// it expects to differ.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "imgproc/image_params.h"
#include "support/scanner_test_support.h"

using namespace qarn;

namespace {

using namespace qarn::test;

namespace sw = settings_word;

using bytes = std::vector<uint8_t>;

// The type argument is always spelled out because its size decides how many bytes are overwritten.
// The copy works at any alignment and writes the machine's own byte order. There is no bounds
// check, so offset plus size must stay within the buffer.
template <class T>
void put(bytes& b, size_t offset, T value) {
    std::memcpy(b.data() + offset, &value, sizeof value);
}

// The record of a fresh scanner in grey mode, A4 (size code 1), at 200 dpi, written out field
// by field from the layout.
bytes default_record() {
    // Whatever is not written below is expected to be zero, gaps between fields included, so a new
    // field with a non-zero default needs its own line here.
    bytes b(4340, 0);
    put<uint8_t>(b, 0, 1);       // papertype
    put<int32_t>(b, 12, 1);      // pixtype: grey
    put<int32_t>(b, 20, 1);      // always 1
    put<float>(b, 24, 200.0f);   // resolution_dst (family)
    put<float>(b, 32, 1.0f);     // gamma
    put<int32_t>(b, 52, 50);     // discardblank_percent
    put<uint8_t>(b, 61, 3);      // filter: none
    put<uint8_t>(b, 65, 1);      // is_convex
    put<int32_t>(b, 68, 8);      // noise
    put<int32_t>(b, 72, 5);      // indent
    put<int32_t>(b, 76, 40);     // AutoCrop_threshold
    put<int32_t>(b, 100, 10);    // fillhole.fillholeratio
    put<int32_t>(b, 108, 30);    // detachnoise.detachnoise
    // Both sizes are cut, not rounded: 210 * 200 / 25.4 = 1653.5 gives 1653, and 297 * 200 / 25.4
    // = 2338.6 gives 2338.
    put<int32_t>(b, 152, 1653);  // cropRect.width: the 210 mm fall-back
    put<int32_t>(b, 156, 2338);  // cropRect.height: the 297 mm fall-back
    put<int32_t>(b, 168, 50);    // dogeardistabce
    put<int32_t>(b, 176, 10);    // fadeback_range
    put<int32_t>(b, 232, 20);    // refuse_inflow_level
    return b;
}

// Runs the conversion on a cleared record and returns its raw bytes. Clearing first matters
// because padding is compared too, and stack leftovers there would show up as differences.
bytes fill(fake_family& s, float dpi) {
    image_process_params record;
    std::memset(&record, 0, sizeof record);
    // The resolution is an input: it has to be in the record before the call, since noise and crop
    // sizes are derived from it.
    record.resolution_dst = dpi;
    EXPECT_EQ(s.fill_image_process_params(record), 0u);
    bytes out(sizeof record);
    std::memcpy(out.data(), &record, sizeof record);
    // The scanner keeps the same bytes.
    EXPECT_EQ(std::memcmp(&s.image_params(), out.data(), out.size()), 0);
    return out;
}

// A size mismatch ends the helper before the loop could index past the shorter vector. The loop
// itself goes on after a difference, so one run lists all wrong offsets.
void expect_same(const bytes& expected, const bytes& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(int(expected[i]), int(actual[i])) << "byte " << i;
}

uint64_t grey_word() { return sw::set(0, sw::mode, sw::color_mode_gray); }

// One row of the table: setup changes a fresh scanner, expect edits a copy of the default record
// to match. The name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
struct record_case {
    const char* name;
    float dpi;
    std::function<void(fake_family&)> setup;
    std::function<void(bytes&)> expect;
};

class ParameterRecord : public ::testing::TestWithParam<record_case> {};

TEST(ParameterRecordLayout, DefaultSettingsGiveTheGoldenRecord) {
    fake_family s;
    expect_same(default_record(), fill(s, 200.0f));
}

TEST_P(ParameterRecord, MatchesTheGoldenBytes) {
    const record_case& c = GetParam();
    fake_family s;
    c.setup(s);
    bytes expected = default_record();
    // Written for every case, so a row's expect does not have to repeat its resolution. It comes
    // before expect, which could still override it.
    put<float>(expected, 24, c.dpi);
    c.expect(expected);
    expect_same(expected, fill(s, c.dpi));
}

const record_case kCases[] = {
    {"MaxScanSizeKeepsNoFilterInGrey", 200.0f,
     [](fake_family& s) {
         // The same filter value as in the next case, but with the maximum paper size the filter
         // byte stays 3 and the pixel type stays grey.
         uint64_t w = sw::set(grey_word(), sw::paper, sw::paper_max_size);
         s.set_settings_word(sw::set(w, sw::filter, 1));
     },
     [](bytes&) {}},
    {"GreyWithDropRedGivesFilterZeroAndColour", 200.0f,
     [](fake_family& s) { s.set_settings_word(sw::set(grey_word(), sw::filter, 1)); },
     [](bytes& b) {
         // Filter 1 in the settings word becomes 0 in the record, and the grey mode is raised from
         // pixel type 1 to 2.
         put<uint8_t>(b, 61, 0);
         put<int32_t>(b, 12, 2);
     }},
    {"EmptyCustomAreaFallsBackToA4", 200.0f,
     [](fake_family& s) { s.set_custom_area(true, 0, 0, 0, 0); },
     [](bytes& b) { put<int32_t>(b, 140, 1); }},
    {"CustomAreaInPixels", 300.0f,
     [](fake_family& s) { s.set_custom_area(true, 10, 20, 110, 220); },
     [](bytes& b) {
         put<int32_t>(b, 68, 12);  // noise at 300 dpi
         // Also set for the empty area above, where only the width and height fall back to A4.
         put<int32_t>(b, 140, 1);
         put<int32_t>(b, 144, 118);   // int(300 * 10 / 25.4)
         put<int32_t>(b, 148, 236);   // int(300 * 20 / 25.4)
         // The last two arguments are the far edges, not sizes: 110 - 10 = 100 mm, and 300 * 100 /
         // 25.4 = 1181.1.
         put<int32_t>(b, 152, 1181);  // int(1299.2 - 118.1)
         put<int32_t>(b, 156, 2362);  // int(2598.4 - 236.2)
     }},
    {"HoleRangeOfALeftSideIsClampedToFifty", 200.0f,
     [](fake_family& s) { s.set_rid_hole_left(true, 0.6); },
     [](bytes& b) {
         put<uint8_t>(b, 96, 1);
         // A range of 0.6 would be 60 percent; both this field, 10 by default, and the one at 192,
         // 0 by default, stop at 50.
         put<int32_t>(b, 100, 50);
         put<int32_t>(b, 192, 50);
     }},
    {"NoiseScalesAt300Dpi", 300.0f, [](fake_family&) {},
     [](bytes& b) {
         // Noise grows with the resolution from 8 at 200 dpi: 8 * 300 / 200 = 12. The indent of 5
         // does not scale. The crop is A4 again, cut to whole pixels: 297 * 300 / 25.4 = 3507.9
         // gives 3507.
         put<int32_t>(b, 68, 12);
         put<int32_t>(b, 152, 2480);
         put<int32_t>(b, 156, 3507);
     }},
    {"NoiseScalesAt600Dpi", 600.0f, [](fake_family&) {},
     [](bytes& b) {
         put<int32_t>(b, 68, 24);
         put<int32_t>(b, 152, 4960);
         put<int32_t>(b, 156, 7015);
     }},
    {"AutoContrastWinsOverCustomGamma", 200.0f,
     [](fake_family& s) {
         s.set_auto_contrast(true);
         s.set_custom_gamma(true);
     },
     [](bytes& b) {
         // Only these two floats change; gamma at 32 keeps its 1.0 although the custom gamma was
         // switched on last.
         put<float>(b, 36, 4.0f);
         put<float>(b, 40, 128.0f);
     }},
    {"FoldForcesDeskewAndNoSplit", 200.0f,
     [](fake_family& s) {
         // Split and dark sample are requested as well, yet neither leaves a byte in the expected
         // record, while the deskew flag appears without having been asked for.
         uint64_t w = sw::set(grey_word(), sw::page, 5);
         w = sw::set(w, sw::split, 1);
         s.set_settings_word(sw::set(w, sw::dark_sample, 1));
     },
     [](bytes& b) {
         put<uint8_t>(b, 8, 1);   // is_duplex
         put<uint8_t>(b, 9, 1);   // en_fold
         put<uint8_t>(b, 58, 1);  // autodescrew
     }},
    {"ColourModeKeepsItsBits", 200.0f,
     [](fake_family& s) {
         uint64_t w = sw::set(0, sw::mode, sw::color_mode_color);
         w = sw::set(w, sw::page, 1);
         for (auto f : {sw::rid_multiout_red, sw::rid_answer_sheet_red, sw::erase_bkg, sw::exchange,
                        sw::rotate_bkg_180, sw::check_dog_ear, sw::anti_permeate, sw::rid_morr,
                        sw::rid_grid, sw::erase_black_frame, sw::anti_skew, sw::dark_sample})
             w = sw::set(w, f, 1);
         // These fields carry values rather than flags. Fill mode 1 clears is_convex, which is 1
         // by default, and permeate level 3 turns into 50 in place of the default 20; the
         // multi-output type and sharpen arrive unchanged as 2.
         w = sw::set(w, sw::bkg_fill_mode, 1);
         w = sw::set(w, sw::permeate_level, 3);
         w = sw::set(w, sw::multiout_type, 2);
         w = sw::set(w, sw::sharpen, 2);
         s.set_settings_word(w);
     },
     [](bytes& b) {
         put<int32_t>(b, 12, 2);    // pixtype colour
         put<uint8_t>(b, 8, 1);     // duplex
         put<uint8_t>(b, 57, 1);    // is_switchfrontback
         put<uint8_t>(b, 58, 1);    // autodescrew
         put<uint8_t>(b, 59, 1);    // multi_output_red
         put<uint8_t>(b, 60, 1);    // hsvcorrect
         put<uint8_t>(b, 62, 2);    // sharpen
         put<uint8_t>(b, 64, 1);    // fillbackground
         put<uint8_t>(b, 65, 0);    // concave
         put<uint8_t>(b, 82, 1);    // is_backrotate180
         put<uint8_t>(b, 83, 1);    // is_dogeardetection
         put<int32_t>(b, 116, 1);   // refuseInflow
         put<int32_t>(b, 124, 1);   // removeMorr
         put<int32_t>(b, 132, 1);   // textureRemove
         put<int32_t>(b, 160, 2);   // multi_output_type
         put<uint8_t>(b, 172, 1);   // fadeback
         put<int32_t>(b, 232, 50);  // refuse_inflow_level
         // is_dark_sample stays 0: fillbackground and autodescrew clear it.
     }},
    {"BlackAndWhiteKeepsNoiseAndErrorDiffusion", 200.0f,
     [](fake_family& s) {
         // The mode is left at 0, which gives pixel type 0. The moiré bit is set too, but offset
         // 124 stays 0 here, unlike in the colour case.
         uint64_t w = sw::set(0, sw::noise_optimize, 1);
         w = sw::set(w, sw::err_extension, 1);
         w = sw::set(w, sw::rid_morr, 1);
         w = sw::set(w, sw::split, 1);
         w = sw::set(w, sw::direction, 4);
         w = sw::set(w, sw::rotate_bkg_180, 1);
         s.set_settings_word(w);
     },
     [](bytes& b) {
         put<int32_t>(b, 12, 0);   // pixtype black-and-white
         put<uint8_t>(b, 104, 1);  // detachnoise.is_detachnoise
         put<int32_t>(b, 128, 1);  // errorExtention
         put<int32_t>(b, 136, 1);  // is_split
         // Direction 4 selects the automatic text direction, and offset 82 therefore stays 0
         // despite the rotate bit set above.
         put<uint8_t>(b, 112, 1);  // is_autotext; rotate-180 cleared
     }},
    {"LandscapePaperAndBlankPages", 200.0f,
     [](fake_family& s) {
         uint64_t w = sw::set(grey_word(), sw::paper, 12);
         s.set_settings_word(sw::set(w, sw::page, 4));
     },
     [](bytes& b) {
         // Paper 12 shows only in the orientation: papertype keeps its 1 and the crop size does
         // not change.
         put<uint8_t>(b, 1, 3);    // orientation
         put<uint8_t>(b, 8, 1);    // duplex
         put<uint8_t>(b, 229, 1);  // is_autodiscradblank_size
     }},
    {"BackSideIsSingleSidedOutsideT74", 200.0f,
     [](fake_family& s) {
         // Neither setting reaches the record: the duplex byte stays 0, and the exchange bit,
         // which sets offset 57 in the two-sided colour case, has no effect.
         s.set_settings_word(sw::set(sw::set(grey_word(), sw::page, 6), sw::exchange, 1));
     },
     [](bytes&) {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ParameterRecord, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<record_case>& info) {
                             return std::string(info.param.name);
                         });

// Page 6 again, now on a T74 product id. Only the duplex byte is looked at, so other differences
// of that model do not matter here.
TEST(ParameterRecordLayout, BackSideIsTwoOnT74Models) {
    fake_family s(5, PID_T74_A);
    s.set_settings_word(sw::set(grey_word(), sw::page, 6));
    EXPECT_EQ(fill(s, 200.0f)[8], 2);
}

TEST(ParameterRecordLayout, AutoContrastSwitchesTheCustomGammaOff) {
    fake_family s;
    s.set_auto_contrast(true);
    s.set_custom_gamma(true);
    // The returned bytes are not needed: filling the record also changes the scanner's own
    // settings, and that side effect is what the next line checks.
    fill(s, 200.0f);
    EXPECT_FALSE(s.custom_gamma());
}

// One settings object is refilled throughout, so each call has to overwrite what the previous one
// left. Automatic colour is reported as plain colour with 3 channels.
TEST(PipelineSettings, ChannelsFollowTheColourModeAndMultiOutput) {
    fake_family s;
    pipeline_settings p;
    s.fill_pipeline_settings(p);
    EXPECT_EQ(p.channels, 1);
    EXPECT_EQ(p.eight, 8);
    EXPECT_EQ(p.one, 1.0f);
    s.set_settings_word(sw::set(0, sw::mode, sw::color_mode_auto));
    s.fill_pipeline_settings(p);
    EXPECT_EQ(p.channels, 3);
    EXPECT_EQ(p.color_mode, int32_t(sw::color_mode_color));
    // Stays on for both words that follow, so in grey mode the type alone decides: type 3 gives 1
    // channel, type 1 gives 3.
    s.set_multiout(true);
    s.set_settings_word(sw::set(grey_word(), sw::multiout_type, 3));
    s.fill_pipeline_settings(p);
    EXPECT_EQ(p.channels, 1);
    s.set_settings_word(sw::set(grey_word(), sw::multiout_type, 1));
    s.fill_pipeline_settings(p);
    EXPECT_EQ(p.channels, 3);
}

}  // namespace
