// The derived options: codes, switches and angles over driver list options, device values of
// driver io-controls and the hole-removal substitutes, read and written through get_value and
// set_value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QarnYuYanBao.h"
#include "options_fixture.h"

using namespace qarn::sane;
using namespace qarn::sane::test;

namespace {

// Most current values differ from their defaults, so the tests can tell the two flags apart: 2
// marks the current value, 1 the default and 3 a value that is both.
json device_schema() {
    return {
        {"is-multiout", bool_option(false, false)},
        {"multiout-type",
         text_option("彩色+黑白", {"彩色+灰度+黑白", "彩色+灰度", "彩色+黑白", "灰度+黑白"},
                     "彩色+灰度")},
        {"mode", text_option("24位彩色", {"24位彩色", "256级灰度", "黑白", "颜色自动识别"})},
        {"filter", text_option("红色增强", {"不除色", "除红色", "红色增强"}, "不除色")},
        {"sharpen", text_option("锐化", {"无", "锐化", "进一步锐化", "模糊", "进一步模糊"}, "无")},
        {"paper", text_option("A4横向",
                              {"A3", "8开", "A4", "A4横向", "匹配原始尺寸", "最大扫描尺寸",
                               "最大扫描尺寸自动裁切"},
                              "匹配原始尺寸")},
        {"page",
         text_option("双面",
                     {"单面", "正面", "双面", "跳过空白页（通用）", "跳过空白页（发票纸）", "对折"},
                     "正面")},
        {"bkg-fill-mode", text_option("凸多边形", {"凸多边形", "凹多边形"})},
        {"direction", text_option("-90°", {"0°", "90°", "180°", "-90°", "自动文本方向识别"}, "0°")},
        {"is-rid-hole-l", bool_option(false, false)},
        {"search-hole-range-l", float_option(0.1, 0.1, 0.0, 0.5, 0.05)},
        {"is-rid-hole-r", bool_option(true, false)},
        {"search-hole-range-r", float_option(0.1, 0.1, 0.0, 0.5, 0.05)},
    };
}

class ExtendedOptions : public OptionsTest {
protected:
    void SetUp() override { open(device_schema()); }

    // Tests name an option by its position; getter turns that into the id which get_value and
    // set_value take.
    std::int32_t ex(int position) { return options.getter(position); }
    template <class T>
    std::int32_t set(int position, T value) {
        // set_value gets a bare pointer, so T must be the option's own type: bool for switches,
        // float for angles and ranges, int32 for codes.
        return options.set_value(ex(position), &value);
    }
    std::int32_t set_switch(int position, bool on) { return set(position, on); }
    void set_cur(const std::string& name, const json& value) {
        // Changes the fake's state directly without a driver call, so nothing is added to the
        // recorded sets.
        fake::state().schema[name]["cur"] = value;
    }
    template <class T>
    static std::vector<T> values(const std::vector<report<T>>& r) {
        std::vector<T> v;
        for (const auto& x : r) v.push_back(x.value);
        return v;
    }
    template <class T>
    static std::vector<std::int32_t> flags(const std::vector<report<T>>& r) {
        std::vector<std::int32_t> v;
        for (const auto& x : r) v.push_back(x.flags);
        return v;
    }
    using ints = std::vector<std::int32_t>;
};

TEST_F(ExtendedOptions, PaperCodeDropsTheLandscapeMarkAndSkipsUnknownAndRepeatedSizes) {
    auto r = get<std::int32_t>(ex(114));
    // "8开" has no code, "A4横向" repeats "A4".
    EXPECT_EQ(values(r), (ints{11, 1, 52, 54, 154}));
    // The current "A4横向" counts as A4, so code 1 carries the 2. The default "匹配原始尺寸" is code 52
    // and carries the 1.
    EXPECT_EQ(flags(r), (ints{0, 2, 1, 0, 0}));
    EXPECT_EQ(r[0].kind, 1);

    // The current value comes first and the default second. Landscape is true for "A4横向" and false
    // for the default paper.
    auto landscape = get<bool>(ex(115));
    ASSERT_EQ(landscape.size(), 2u);
    EXPECT_TRUE(landscape[0].value);
    EXPECT_EQ(landscape[0].flags, 2);
    EXPECT_FALSE(landscape[1].value);
    EXPECT_EQ(landscape[1].flags, 1);
}

TEST_F(ExtendedOptions, PaperCodesWriteTheirTexts) {
    // Code 0 is not among the codes reported above, yet it is accepted and writes the text that is
    // reported as 52. Code 99 has no text, so it is refused with 256 and the driver is sent
    // nothing.
    EXPECT_EQ(set<std::int32_t>(114, 0), 0);
    EXPECT_EQ(cur_text("paper"), "匹配原始尺寸");
    EXPECT_EQ(set<std::int32_t>(114, 11), 0);
    EXPECT_EQ(cur_text("paper"), "A3");
    fake::state().sets.clear();
    EXPECT_EQ(set<std::int32_t>(114, 99), 256);
    EXPECT_TRUE(fake::state().sets.empty());
}

TEST_F(ExtendedOptions, LandscapeSwitchTurnsThePaperOrLeavesIt) {
    struct row {
        const char* paper;
        bool landscape;
        const char* written;  // null: nothing
    } rows[] = {{"A4横向", false, "A4"}, {"A3", true, "A4横向"}, {"A3", false, nullptr},
                {"A4", true, "A4横向"},  {"A4", false, nullptr}, {"A4横向", true, nullptr}};
    // "A4横向" is the only landscape text in the list, so turning A3 to landscape also changes the
    // size. Where paper and switch already agree, the call succeeds without a write.
    for (const row& w : rows) {
        SCOPED_TRACE(std::string(w.paper) + (w.landscape ? " -> landscape" : " -> portrait"));
        set_cur("paper", w.paper);
        fake::state().sets.clear();
        EXPECT_EQ(set_switch(115, w.landscape), 0);
        if (w.written)
            EXPECT_EQ(texts_set("paper"), std::vector<std::string>{w.written});
        else
            EXPECT_TRUE(fake::state().sets.empty());
    }
}

TEST_F(ExtendedOptions, TextDirectionIsAnAngle) {
    auto r = get<float>(ex(118));
    // "-90°" is reported as 270, and the automatic text direction as the marker value 123.456.
    EXPECT_EQ(values(r), (std::vector<float>{0, 90, 180, 270, 123.456f}));
    EXPECT_EQ(flags(r), (ints{1, 0, 0, 2, 0}));
    struct row {
        float angle;
        const char* text;
    } rows[] = {{275, "-90°"}, {45, "自动文本方向识别"},
                {-90, "-90°"}, {450, "90°"},
                {0, "0°"},     {359, "0°"},
                {180, "180°"}, {123.456f, "自动文本方向识别"}};
    // Angles are brought into one turn first: -90 becomes 270 and 450 becomes 90. Those close to a
    // right angle take it, as 275 takes 270 and 359 takes 0, while 45 is close to none and selects
    // the automatic direction.
    for (const row& w : rows) {
        EXPECT_EQ(set(118, w.angle), 0) << w.angle;
        EXPECT_EQ(cur_text("direction"), w.text) << w.angle;
    }
}

TEST_F(ExtendedOptions, MultiOutputTypeIsMinusOneWhileMultiOutputIsOff) {
    auto r = get<std::int32_t>(ex(110));
    // The code -1 is listed ahead of the four texts, which are numbered in list order. With
    // "is-multiout" off it is the current value, although "multiout-type" holds "彩色+黑白".
    EXPECT_EQ(values(r), (ints{-1, 0, 1, 2, 3}));
    EXPECT_EQ(flags(r), (ints{2, 0, 1, 0, 0}));
    set_cur("is-multiout", true);
    r = get<std::int32_t>(ex(110));
    // Once multi-output is on, the 2 moves to code 2, "彩色+黑白". The default stays at code 1,
    // "彩色+灰度".
    EXPECT_EQ(flags(r), (ints{0, 0, 1, 2, 0}));
    EXPECT_EQ(set<std::int32_t>(110, 3), 0);
    EXPECT_EQ(cur_text("multiout-type"), "灰度+黑白");
    fake::state().sets.clear();
    EXPECT_EQ(set<std::int32_t>(110, 9), 256);  // a code without a text writes nothing
    EXPECT_TRUE(fake::state().sets.empty());
}

TEST_F(ExtendedOptions, PageSwitchesWriteTheirTextOrTheDefault) {
    // The current "双面" makes the switch true and the default "正面" makes it false, hence two
    // reports.
    auto duplex = get<bool>(ex(119));
    ASSERT_EQ(duplex.size(), 2u);
    EXPECT_TRUE(duplex[0].value);
    EXPECT_EQ(duplex[0].flags, 2);
    struct row {
        int position;
        bool on;
        const char* written;
    } rows[] = {
        {119, false, "单面"},
        {119, true, "双面"},
        {121, true, "跳过空白页（通用）"},
        {121, false, "正面"},  // the default of "page", not simplex
        {122, true, "跳过空白页（发票纸）"},
        {122, false, "正面"},
        {123, true, "对折"},
        {123, false, "正面"},
    };
    // The rows build on each other, since all of them write "page". Switching duplex off writes
    // "单面", whereas switching the other three off goes back to the option's default.
    for (const row& w : rows) {
        EXPECT_EQ(set_switch(w.position, w.on), 0) << w.position;
        EXPECT_EQ(cur_text("page"), w.written) << w.position << " " << w.on;
    }
    // The last row left "page" at its default "正面", so the skip switch is off both now and by
    // default.
    auto skip = get<bool>(ex(121));
    ASSERT_EQ(skip.size(), 1u);  // both false: one value
    EXPECT_EQ(skip[0].flags, 3);
}

TEST_F(ExtendedOptions, PaperAndFillSwitches) {
    struct row {
        int position;
        bool on;
        const char* option;
        const char* written;
    } rows[] = {
        {116, true, "paper", "匹配原始尺寸"},         {116, false, "paper", "A4"},
        {117, true, "paper", "最大扫描尺寸自动裁切"}, {117, false, "paper", "最大扫描尺寸"},
        {120, false, "bkg-fill-mode", "凹多边形"},    {120, true, "bkg-fill-mode", "凸多边形"},
    };
    // Switching 116 off picks a fixed size, "A4", and switching 117 off keeps the maximum size but
    // without the cropping. For 120, on means the convex fill and off the concave one.
    for (const row& w : rows) {
        EXPECT_EQ(set_switch(w.position, w.on), 0) << w.position;
        EXPECT_EQ(cur_text(w.option), w.written) << w.position << " " << w.on;
    }
    // This text is also the default of "paper", so current and default are both true and fall
    // together in one report with flags 3.
    set_cur("paper", "匹配原始尺寸");
    auto automatic = get<bool>(ex(116));
    ASSERT_EQ(automatic.size(), 1u);
    EXPECT_TRUE(automatic[0].value);
    EXPECT_EQ(automatic[0].flags, 3);
}

TEST_F(ExtendedOptions, ColourDropAndEnhancementShareTheFilterList) {
    bool answer = true;
    auto drop = get<std::int32_t>(ex(124), &answer);
    EXPECT_FALSE(answer);  // the lists come, but the get says "not supported"
    EXPECT_EQ(values(drop), (ints{0, 1}));
    EXPECT_EQ(flags(drop), (ints{3, 0}));  // "红色增强" is no drop text: 0 is current
    auto enhance = get<std::int32_t>(ex(125), &answer);
    EXPECT_FALSE(answer);
    EXPECT_EQ(values(enhance), (ints{0, 1}));
    // "红色增强" is an enhancement text, so code 1 is current here, while the default "不除色" makes 0
    // the default.
    EXPECT_EQ(flags(enhance), (ints{1, 2}));

    // Both options write the one "filter" value, so each set replaces the other's choice: code 1
    // of 125 ends the colour drop set just before it.
    EXPECT_EQ(set<std::int32_t>(124, 1), 0);
    EXPECT_EQ(cur_text("filter"), "除红色");
    EXPECT_EQ(set<std::int32_t>(125, 1), 0);
    EXPECT_EQ(cur_text("filter"), "红色增强");
    EXPECT_EQ(set<std::int32_t>(125, 0), 0);
    EXPECT_EQ(cur_text("filter"), "不除色");
}

TEST_F(ExtendedOptions, ColourModeAndSharpenCodes) {
    auto single = get<std::int32_t>(ex(111));
    ASSERT_EQ(single.size(), 1u);  // never a list
    EXPECT_EQ(single[0].value, 2);
    EXPECT_EQ(single[0].flags, 3);
    auto list = get<std::int32_t>(ex(112));
    // The codes follow the list's texts, with 2572 for "颜色自动识别".
    EXPECT_EQ(values(list), (ints{2, 1, 0, 2572}));
    EXPECT_EQ(flags(list), (ints{3, 0, 0, 0}));
    // The callback returns false at its second report, and the remaining two codes must not come.
    EXPECT_EQ(get<std::int32_t>(ex(112), nullptr, 2).size(), 2u);

    struct row {
        int position;
        std::int32_t code;
        const char* option;
        const char* written;
    } rows[] = {
        {111, 0, "mode", "黑白"},      {111, 99, "mode", "24位彩色"},
        {112, 1, "mode", "256级灰度"}, {112, 99, "mode", "颜色自动识别"},
        {113, 3, "sharpen", "模糊"},   {113, 99, "sharpen", "无"},
    };
    // An unknown code is not refused here as it is for paper and multi-output type. 99 falls back
    // to "24位彩色" through 111, to "颜色自动识别" through 112 and to "无" through 113. The last row also
    // sets up the sharpen check below.
    for (const row& w : rows) {
        EXPECT_EQ(set(w.position, w.code), 0) << w.position << " " << w.code;
        EXPECT_EQ(cur_text(w.option), w.written) << w.position << " " << w.code;
    }
    auto sharpen = get<std::int32_t>(ex(113));
    EXPECT_EQ(values(sharpen), (ints{0, 1, 2, 3, 4}));
    EXPECT_EQ(flags(sharpen), (ints{3, 0, 0, 0, 0}));  // "无" is current now
}

TEST_F(ExtendedOptions, HoleRemovalSubstitutesWorkOnBothEdges) {
    auto on = get<bool>(ex(65));
    ASSERT_EQ(on.size(), 2u);  // left off, right on: the right one counts
    EXPECT_TRUE(on[0].value);
    EXPECT_EQ(on[0].flags, 2);
    EXPECT_EQ(on[1].flags, 1);
    // One switch writes both edges. The left edge was already off and the right one on, so both
    // are checked after each set.
    EXPECT_EQ(set_switch(65, false), 0);
    EXPECT_EQ(fake::state().schema["is-rid-hole-l"]["cur"], false);
    EXPECT_EQ(fake::state().schema["is-rid-hole-r"]["cur"], false);
    EXPECT_EQ(set_switch(65, true), 0);
    EXPECT_EQ(fake::state().schema["is-rid-hole-l"]["cur"], true);
    EXPECT_EQ(fake::state().schema["is-rid-hole-r"]["cur"], true);

    auto range = get<float>(ex(66));
    // Five reports come for a ranged value: the current 0.1 first, the maximum 0.5 fourth, and a
    // last one marked with flag 16. The tolerance is there because the schema holds doubles and
    // the option reports floats.
    ASSERT_EQ(range.size(), 5u);
    EXPECT_NEAR(range[0].value, 0.1f, 1e-4);
    EXPECT_NEAR(range[3].value, 0.5f, 1e-4);
    EXPECT_EQ(range[4].flags, 16);
    // One value goes to both edges, as with the switch.
    EXPECT_EQ(set(66, 0.25f), 0);
    EXPECT_NEAR(fake::state().schema["search-hole-range-l"]["cur"].get<double>(), 0.25, 1e-4);
    EXPECT_NEAR(fake::state().schema["search-hole-range-r"]["cur"].get<double>(), 0.25, 1e-4);
}

TEST_F(ExtendedOptions, ImageFormatOffersTheFormatsTheDriverWrites) {
    // Answers in two steps: a missing or short buffer gets the needed length, 24, and status 258,
    // and a call with enough room gets the data. The format code fills the first four bytes.
    io().handlers[0x0C0DE115] = [](void* data, unsigned* length) {
        if (!data || *length < 24) {
            *length = 24;
            return 258;
        }
        const std::int32_t jpeg = 13;
        std::memcpy(data, &jpeg, 4);
        return 0;
    };
    std::int32_t written = -1;
    unsigned written_length = 0;
    io().handlers[0x0C0DE116] = [&](void* data, unsigned* length) {
        std::memcpy(&written, data, 4);
        written_length = *length;
        return 0;
    };
    auto r = get<std::int32_t>(ex(127));
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r[0].value, 2);
    EXPECT_EQ(r[1].value, 0);
    auto v = values(r);
    EXPECT_NE(std::find(v.begin(), v.end(), 7), v.end());
    ASSERT_NE(std::find(v.begin(), v.end(), 13), v.end());
    // Format 13 is current because the handler answered it, and 2 is the default. Every other
    // format offered must carry no flag.
    for (const auto& x : r) EXPECT_EQ(x.flags, (x.value == 13 ? 2 : 0) | (x.value == 2 ? 1 : 0));

    // Writing passes the whole 24-byte block with the new code in its first four bytes, not the
    // code alone.
    EXPECT_EQ(set<std::int32_t>(127, 7), 0);
    EXPECT_EQ(written, 7);
    EXPECT_EQ(written_length, 24u);

    // A status other than 258 is a real failure: the get reports nothing at all and returns false.
    io().handlers[0x0C0DE115] = [](void*, unsigned*) { return 0xDE01; };
    bool answer = true;
    EXPECT_TRUE(get<std::int32_t>(ex(127), &answer).empty());
    EXPECT_FALSE(answer);
}

TEST_F(ExtendedOptions, SleepLevelIsTheDevicesLevel) {
    // The device answers in seconds within an 8-byte block, and the option turns that into a
    // level: 600 seconds is level 2, so the third flag below is 2. Level 4 is the default.
    io().handlers[0x0C0DE11F] = [](void* data, unsigned* length) {
        if (!data || *length < 8) {
            *length = 8;
            return 258;
        }
        const std::int32_t seconds = 600;  // level 2
        std::memcpy(data, &seconds, 4);
        return 0;
    };
    auto r = get<std::int32_t>(ex(132));
    EXPECT_EQ(values(r), (ints{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(flags(r), (ints{0, 0, 2, 0, 1, 0, 0, 0}));
    std::int32_t level = -1;
    // Writing is not the mirror of reading: the level itself is sent, as four bytes, and not a
    // number of seconds.
    io().handlers[0x0C0DE11E] = [&](void* data, unsigned* length) {
        EXPECT_EQ(*length, 4u);
        std::memcpy(&level, data, 4);
        return 0;
    };
    EXPECT_EQ(set<std::int32_t>(132, 5), 0);
    EXPECT_EQ(level, 5);
}

TEST_F(ExtendedOptions, DeviceTextsAndSwitches) {
    io().handlers[0x0C0DE155] = [](void* data, unsigned* length) {
        const std::string sn = "SN-42";
        // The length asked for includes the terminating zero, so "SN-42" needs 5 + 1 = 6 bytes.
        if (!data || *length < sn.size() + 1) {
            *length = unsigned(sn.size() + 1);
            return 258;
        }
        std::memcpy(data, sn.c_str(), sn.size() + 1);
        return 0;
    };
    auto sn = get<std::string>(ex(128));
    ASSERT_EQ(sn.size(), 1u);
    EXPECT_EQ(sn[0].value, "SN-42");
    EXPECT_EQ(sn[0].flags, 2);
    // The serial number can only be read; a set is refused with 256.
    EXPECT_EQ(set<std::int32_t>(128, 0), 256);
    bool answer = true;
    get<std::string>(ex(131), &answer);  // the driver does not serve it
    EXPECT_FALSE(answer);

    // Writes just the first byte of the buffer, which is enough to make the switch true.
    io().handlers[0x0C0DE167] = [](void* data, unsigned*) {
        *static_cast<unsigned char*>(data) = 1;
        return 0;
    };
    io().handlers[0x0C0DE169] = [](void* data, unsigned*) {
        std::memset(data, 0, 4);
        return 0;
    };
    io().handlers[0x0C0DE117] = [](void* data, unsigned*) {
        std::memset(data, 0, 4);
        return 0;
    };
    auto wait = get<bool>(ex(129));
    // The device says on and the default is off, so two values come. The next switch is off in
    // both and gives a single report with flags 3.
    ASSERT_EQ(wait.size(), 2u);
    EXPECT_TRUE(wait[0].value);
    auto hole = get<bool>(ex(130));
    ASSERT_EQ(hole.size(), 1u);
    EXPECT_FALSE(hole[0].value);
    EXPECT_EQ(hole[0].flags, 3);
    auto compression = get<std::int32_t>(ex(126));
    // The device's 0 is also the default and carries flags 3; 5 is the other choice.
    EXPECT_EQ(values(compression), (ints{0, 5}));
    EXPECT_EQ(flags(compression), (ints{3, 0}));

    io().handlers[0x0C0DE168] = [](void*, unsigned*) { return 0; };
    // Drops the calls made by the gets above, so that the set must show up as exactly one call,
    // with the switch sent as four bytes.
    io().calls.clear();
    EXPECT_EQ(set_switch(129, true), 0);
    ASSERT_EQ(io().calls.size(), 1u);
    EXPECT_EQ(io().calls[0].code, 0x0C0DE168u);
    EXPECT_EQ(io().calls[0].length, 4u);
    EXPECT_EQ(io().calls[0].data[0], 1);
}

TEST_F(ExtendedOptions, TextsAreMatchedInTheCurrentLanguage) {
    language_guard english(20127);
    ASSERT_TRUE(english.ok);
    // SetUp has already opened the device with the Chinese schema before the language changed. It
    // is closed here and opened again with English texts.
    TearDown();
    // TearDown() leaves this true. Cleared here, it keeps the closing TearDown from closing the
    // old handle again if open() fails early.
    opened = false;
    open({{"paper", text_option("A4 landscape", {"A3", "A4", "A4 landscape"})},
          {"direction", text_option("-90 degrees", {"0 degrees", "-90 degrees"})},
          {"page", text_option("Duplex", {"Simplex", "Duplex"})}});
    auto paper = get<std::int32_t>(ex(114));
    // "A4 landscape" folds into A4 as its Chinese counterpart does. With no separate default given
    // it is current and default at once, so code 1 has flags 3.
    EXPECT_EQ(values(paper), (ints{11, 1}));
    EXPECT_EQ(flags(paper), (ints{0, 3}));
    EXPECT_EQ(set_switch(115, false), 0);
    EXPECT_EQ(cur_text("paper"), "A4");
    EXPECT_EQ(set_switch(115, true), 0);
    EXPECT_EQ(cur_text("paper"), "A4 landscape");
    auto direction = get<float>(ex(118));
    // "-90 degrees" is read as 270, and angles whose texts are not in the list are not offered.
    EXPECT_EQ(values(direction), (std::vector<float>{0, 270}));
    EXPECT_EQ(set_switch(119, false), 0);
    EXPECT_EQ(cur_text("page"), "Simplex");
}

}  // namespace
