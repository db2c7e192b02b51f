// Option values as the data source reads and writes them: reports by type and constraint, the
// TWAIN language capability, "scan-count" with "scan-mode", writes and the values handed back,
// device information answered by the driver, the logs.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QarnYuYanBao.h"
#include "options_fixture.h"

using namespace qarn::sane;
using namespace qarn::sane::test;

namespace {

class OptionValues : public OptionsTest {};

constexpr std::int32_t language_capability = 0x102C;

// The first name becomes the current value, so the list must not be empty.
json language_schema(const std::vector<std::string>& names) {
    return {{"language", text_option(names[0], names)}};
}

// The driver knows languages as texts, the caller as numbers, and the capability translates both
// ways. In the flags 1 marks the default and 2 the current value, so the first language, being
// both, reports 3. Kind 1 stands for a list.
TEST_F(OptionValues, LanguageCapabilityReportsAndTakesLanguageCodes) {
    open(language_schema({"中文（简体）", "中文（繁体）", "英语"}));
    auto r = get<std::int32_t>(language_capability);
    ASSERT_EQ(r.size(), 3u);
    const std::int32_t codes[] = {41, 43, 2}, flags[] = {3, 0, 0};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r[i].value, codes[i]);
        EXPECT_EQ(r[i].flags, flags[i]);
        EXPECT_EQ(r[i].kind, 1);
    }
    std::int32_t code = 43;
    EXPECT_EQ(options.set_value(language_capability, &code), 0);
    EXPECT_EQ(cur_text("language"), "中文（繁体）");
    EXPECT_TRUE(options.option_set());

    // An unknown code is refused and nothing is written.
    fake::state().sets.clear();
    // None of the three languages in the schema has code 7. The 256 must come before any write, so
    // the earlier choice stays.
    code = 7;
    EXPECT_EQ(options.set_value(language_capability, &code), 256);
    EXPECT_TRUE(fake::state().sets.empty());
    EXPECT_EQ(cur_text("language"), "中文（繁体）");
}

// The same codes must come out when the driver's texts are English. Writing code 2 has to send
// "English", since that is the text this driver's list holds.
TEST_F(OptionValues, LanguageTextsAreComparedAndWrittenInTheCurrentLanguage) {
    language_guard english(20127);
    ASSERT_TRUE(english.ok);
    open(language_schema({"Chinese (Simplified)", "Chinese (Traditional)", "English"}));
    auto r = get<std::int32_t>(language_capability);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].value, 41);
    EXPECT_EQ(r[1].value, 43);
    EXPECT_EQ(r[2].value, 2);
    std::int32_t code = 2;
    EXPECT_EQ(options.set_value(language_capability, &code), 0);
    EXPECT_EQ(cur_text("language"), "English");
}

json scan_schema(const char* mode) {
    return {{"scan-mode", text_option(mode, {"连续扫描", "扫描指定张数"})},
            {"scan-count", plain_int_option(1, 1)}};
}

// The stored count is 1 throughout; what is reported depends on "scan-mode". A single value that
// is both current and default carries flags 3 and kind 0.
TEST_F(OptionValues, ScanCountIsMinusOneWhileScanningContinuously) {
    open(scan_schema("连续扫描"));
    auto r = get<std::int32_t>(0x882F);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].value, -1);
    EXPECT_EQ(r[0].flags, 3);
    EXPECT_EQ(r[0].kind, 0);

    // Leading blanks of the mode text do not count.
    fake::state().schema["scan-mode"]["cur"] = "  连续扫描";
    // The mode was changed in the fake driver directly, without set_value, so the right answer
    // here needs a fresh read of the driver.
    r = get<std::int32_t>(0x882F);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].value, -1);
    fake::state().schema["scan-mode"]["cur"] = "扫描指定张数";
    r = get<std::int32_t>(0x882F);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].value, 1);
}

// One write by the caller can become two at the driver. A count of 5 also switches the mode from
// continuous to a given number, a following 7 finds the mode right and leaves it, and -1 switches
// back to continuous.
TEST_F(OptionValues, SettingAScanCountBringsTheScanModeInLine) {
    open(scan_schema("连续扫描"));
    std::int32_t count = 5;
    EXPECT_EQ(options.set_value(0x882F, &count), 0);
    ASSERT_EQ(fake::state().sets.size(), 2u);
    EXPECT_EQ(texts_set("scan-mode"), std::vector<std::string>{"扫描指定张数"});
    EXPECT_EQ(fake::state().schema["scan-count"]["cur"], 5);

    fake::state().sets.clear();
    count = 7;  // already the given-number mode: the mode stays
    EXPECT_EQ(options.set_value(0x882F, &count), 0);
    EXPECT_TRUE(texts_set("scan-mode").empty());

    count = -1;
    EXPECT_EQ(options.set_value(0x882F, &count), 0);
    EXPECT_EQ(texts_set("scan-mode"), std::vector<std::string>{"连续扫描"});
}

TEST_F(OptionValues, BooleansAreReportedAsTwoListItems) {
    struct row {
        bool cur, def;
        // The current value adds 2 and the default adds 1 to the item that holds it. With current
        // true and default false, the false item gets 1 and the true item 2; when both are the
        // same, one item gets 3 and the other 0.
        std::int32_t false_flags, true_flags;
    } rows[] = {{false, false, 3, 0}, {true, false, 1, 2}, {true, true, 0, 3}};
    for (const row& w : rows) {
        open({{"is-split", bool_option(w.cur, w.def)}});
        // Both items come, even when the callback asks to stop.
        auto r = get<bool>(0x881B, nullptr, 1);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_FALSE(r[0].value);
        EXPECT_EQ(r[0].flags, w.false_flags);
        EXPECT_TRUE(r[1].value);
        EXPECT_EQ(r[1].flags, w.true_flags);
        EXPECT_EQ(r[1].kind, 1);
        TearDown();
        opened = false;
    }
}

// The constraint decides the shape. Without one, a value equal to its default comes as one item
// and a differing one as two, current first. A range comes as five items of kind 2: current,
// default, minimum, maximum and step. A list comes in its own order as kind 1.
TEST_F(OptionValues, NumbersAreReportedByTheirConstraint) {
    open({{"gamma", plain_float_option(1.5, 1.5)},
          {"contrast", plain_int_option(3, 4)},
          {"brightness", int_option(142, 128, 1, 255, 1)},
          {"tl-x", float_option(0.5, 0.0, 0.0, 210.0, 0.5)},
          {"resolution",
           {{"title", "t"},
            {"type", "int"},
            {"cur", 300},
            {"default", 200},
            {"size", 4},
            {"range", {200, 300, 600}}}}});
    auto gamma = get<float>(0x8820);
    ASSERT_EQ(gamma.size(), 1u);
    EXPECT_FLOAT_EQ(gamma[0].value, 1.5f);
    EXPECT_EQ(gamma[0].flags, 3);

    auto contrast = get<std::int32_t>(0x881F);
    ASSERT_EQ(contrast.size(), 2u);
    EXPECT_EQ(contrast[0].value, 3);
    EXPECT_EQ(contrast[0].flags, 2);
    EXPECT_EQ(contrast[1].value, 4);
    EXPECT_EQ(contrast[1].flags, 1);
    // The last argument is the number of items after which the callback asks to stop; numbers obey
    // it, unlike booleans.
    EXPECT_EQ(get<std::int32_t>(0x881F, nullptr, 1).size(), 1u);  // the caller stopped

    auto brightness = get<std::int32_t>(0x881E);
    ASSERT_EQ(brightness.size(), 5u);
    // The flags tell the five items apart even where values repeat: the minimum and the step are
    // both 1 here, but carry 4 and 16.
    const std::int32_t values[] = {142, 128, 1, 255, 1}, flags[] = {2, 1, 4, 8, 16};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(brightness[i].value, values[i]);
        EXPECT_EQ(brightness[i].flags, flags[i]);
        EXPECT_EQ(brightness[i].kind, 2);
    }
    EXPECT_EQ(get<std::int32_t>(0x881E, nullptr, 3).size(), 3u);

    auto tlx = get<float>(0x8811);
    ASSERT_EQ(tlx.size(), 5u);
    EXPECT_FLOAT_EQ(tlx[0].value, 0.5f);
    EXPECT_FLOAT_EQ(tlx[3].value, 210.0f);
    EXPECT_FLOAT_EQ(tlx[4].value, 0.5f);

    auto dpi = get<std::int32_t>(0x8818);
    ASSERT_EQ(dpi.size(), 3u);
    // The list is 200, 300, 600 with default 200 and current 300, hence the flags 1, 2 and 0.
    EXPECT_EQ(dpi[0].flags, 1);
    EXPECT_EQ(dpi[1].flags, 2);
    EXPECT_EQ(dpi[2].flags, 0);
    EXPECT_EQ(dpi[2].kind, 1);
}

TEST_F(OptionValues, TextsAreReportedAsStringObjects) {
    open({{"mode", text_option("黑白", {"24位彩色", "黑白"}, "24位彩色")},
          {"source", text_option("ADF", {}, "ADF双面")}});
    auto mode = get<std::string>(0x8803);
    ASSERT_EQ(mode.size(), 2u);
    EXPECT_EQ(mode[0].value, "24位彩色");
    EXPECT_EQ(mode[0].flags, 1);
    EXPECT_EQ(mode[1].value, "黑白");
    EXPECT_EQ(mode[1].flags, 2);
    auto source = get<std::string>(0x8874);
    // The list is empty, so the current text and the differing default are reported in its place,
    // current first.
    ASSERT_EQ(source.size(), 2u);
    EXPECT_EQ(source[0].value, "ADF");
    EXPECT_EQ(source[1].value, "ADF双面");
    EXPECT_EQ(source[1].flags, 1);
}

// set_value works in both directions: the caller's variable goes in with the wish and comes back
// with what the driver holds afterwards. A caller that needs the wished value later must keep its
// own copy.
TEST_F(OptionValues, WritesHandBackTheValueTheDriverKept) {
    open({{"resolution", int_option(200, 200, 100, 600, 1)},
          {"is-split", bool_option(false, false)},
          {"gamma", float_option(1.0, 1.0, 0.0, 5.0, 0.25)},
          {"mode", text_option("黑白", {"24位彩色", "黑白"})}});
    std::int32_t dpi = 900;  // beyond the range: the driver keeps the maximum
    EXPECT_EQ(options.set_value(0x8818, &dpi), 0);
    EXPECT_EQ(dpi, 600);
    EXPECT_EQ(fake::state().schema["resolution"]["cur"], 600);

    // The fake driver is told to answer this write with an error, which must reach the caller
    // unchanged.
    fake::state().set_results["resolution"] = 0xDE01;
    dpi = 300;
    EXPECT_EQ(options.set_value(0x8818, &dpi), 0xDE01);

    bool split = true;
    EXPECT_EQ(options.set_value(0x881B, &split), 0);
    EXPECT_TRUE(split);
    // The driver is handed a boolean as a single byte.
    EXPECT_EQ(fake::state().sets.back().data, std::vector<unsigned char>{1});

    float gamma = 2.25f;
    EXPECT_EQ(options.set_value(0x8820, &gamma), 0);
    EXPECT_FLOAT_EQ(gamma, 2.25f);
    // The caller's float is kept by the driver as a double. 2.25 is exact in both and lies on the
    // 0.25 step, so the strict comparison holds.
    EXPECT_DOUBLE_EQ(fake::state().schema["gamma"]["cur"].get<double>(), 2.25);

    // A text by fixed id is a string object, by option number a character buffer.
    std::string text = "24位彩色";
    EXPECT_EQ(options.set_value(0x8803, &text), 0);
    EXPECT_EQ(cur_text("mode"), "24位彩色");
    // This has to be a writable array, since set_value takes the pointer as a place it may write
    // to.
    char buffer[] = "黑白";
    EXPECT_EQ(options.set_value(options.getter(27), buffer), 0);
    EXPECT_EQ(cur_text("mode"), "黑白");
}

TEST_F(OptionValues, IdsWithoutAnOptionAreRefused) {
    open({{"mode", text_option("黑白", {"黑白"})}});
    bool answer = true;
    get<std::int32_t>(0x8804, &answer);  // no "filter"
    EXPECT_FALSE(answer);
    std::int32_t v = 1;
    // A write to an id without an option answers 1 and must not count as an option having been
    // set.
    EXPECT_EQ(options.set_value(0x8804, &v), 1);
    EXPECT_FALSE(options.option_set());
}

TEST_F(OptionValues, DeviceInformationIsReadWhole) {
    open();
    // custom-gamma is 1312 bytes: the buffer handed out holds all of them.
    struct gamma_check {
        size_t usable = 0;
        bool all_set = false;
    } check;
    auto take = [](void* value, std::int32_t flags, std::int32_t kind, void* user) {
        auto* c = static_cast<gamma_check*>(user);
        // malloc_usable_size accepts only the start of a malloc block, so the value handed to the
        // callback has to be one. The size is tested before the bytes are read, because a short
        // buffer would otherwise be read past its end.
        c->usable = malloc_usable_size(value);
        const unsigned char* b = static_cast<const unsigned char*>(value);
        c->all_set = c->usable >= 1312 &&
                     std::all_of(b, b + 1312, [](unsigned char x) { return x == 0x33; });
        EXPECT_EQ(flags, 2);
        EXPECT_EQ(kind, 0);
        return true;
    };
    ASSERT_TRUE(options.get_value(0x885A, take, &check));
    EXPECT_GE(check.usable, 1312u);
    EXPECT_TRUE(check.all_set);

    // Texts are cut to end within their length.
    fake::state().parameters["dev-name"] = std::string(255, 'N');
    fake::state().parameters["drv-log"] = std::string(255, 'L');
    auto name = get<std::string>(0x8854);
    ASSERT_EQ(name.size(), 1u);
    // How many characters of the name survive is left open up to 255; those that do must be the
    // driver's own. The log below has to come back whole.
    EXPECT_LE(name[0].value.size(), 255u);
    EXPECT_EQ(name[0].value, std::string(name[0].value.size(), 'N'));
    auto log = get<std::string>(0x9903);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].value, std::string(255, 'L'));

    // The length is given because the text contains zero bytes and would otherwise end after the
    // first. Read as a little-endian integer the four bytes are 3.
    fake::state().parameters["usb-imgs"] = std::string("\x03\0\0\0", 4);
    auto images = get<std::int32_t>(0x8873);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].value, 3);
}

TEST_F(OptionValues, RefusedDeviceInformationReadsAnswerFalse) {
    open();
    // The driver has no "usb-imgs" parameter: its refusal reaches the caller.
    int32_t count = -5;
    // The driver is asked directly first, so that the false answer from the options below is known
    // to come from its refusal.
    EXPECT_NE(sane_qarnsane_control_option(h, 0x8873, SANE_ACTION_GET_VALUE, &count, nullptr),
              SANE_STATUS_GOOD);
    bool answer = true;
    // A refused read must not call the callback at all: no item arrives and the answer is false.
    EXPECT_TRUE(get<std::int32_t>(0x8873, &answer).empty());
    EXPECT_FALSE(answer);
    char log[260] = {};
    EXPECT_NE(sane_qarnsane_control_option(h, 0x9905, SANE_ACTION_GET_VALUE, log, nullptr),
              SANE_STATUS_GOOD);
    get<std::int32_t>(0x8868, &answer);  // no lens-dirty option nor parameter
    EXPECT_FALSE(answer);
}

// The caller's path goes to the driver, which writes the log into that file.
TEST_F(OptionValues, LogsAreWrittenToThePathTheCallerGivesForTheTwoLogIdsOnly) {
    open();
    const struct {
        std::int32_t id;
        const char* name;
        const char* path;
    } logs[] = {{0x9903, "drv-log", "/tmp/driver.log"}, {0x9904, "devs-log", "/tmp/device.log"}};
    for (const auto& l : logs) {
        SCOPED_TRACE(l.name);
        fake::state().parameters[l.name] = std::string();  // the driver keeps the path
        std::string text = l.path;
        // The string is input here: it names the file, and the fake driver records the path it was
        // handed under the parameter's name.
        ASSERT_TRUE(options.get_log(l.id, &text));
        EXPECT_EQ(fake::state().handed[l.name], l.path);
        // A path the driver's buffer cannot hold is not cut to another file's.
        fake::state().handed.clear();
        // This makes 5 + 250 = 255 characters. The record was cleared just before, so a count of 0
        // proves that the driver was not asked with a shortened path either.
        text = "/tmp/" + std::string(250, 'p');
        EXPECT_FALSE(options.get_log(l.id, &text));
        EXPECT_EQ(fake::state().handed.count(l.name), 0u);
    }
    std::string text = "/tmp/other.log";
    // This id is known to get_option_info but is not one of the two logs, so the path is refused.
    EXPECT_FALSE(options.get_log(0x9902, &text));
    fake::state().parameters.erase("devs-log");
    // Without the parameter the driver refuses, and get_log passes that on as false.
    EXPECT_FALSE(options.get_log(0x9904, &text));
}

TEST_F(OptionValues, ImageConversionsPassToTheDriver) {
    open();
    // The handlers stand in for the driver's io-control codes. A conversion passes the caller's
    // record and no length, while freeing passes the length by pointer, which the second handler
    // reads without a null test.
    io().handlers[0x0C0DE125] = [](void* data, unsigned* length) {
        EXPECT_EQ(length, nullptr);
        return data ? 0 : 256;
    };
    io().handlers[0x0C0DE126] = [](void*, unsigned* length) { return *length == 77 ? 0 : 256; };
    int record = 0;
    // The record's content does not matter, since the handler looks only at whether the pointer is
    // null; an int serves as its address.
    EXPECT_EQ(options.convert_image(reinterpret_cast<image_conversion_record*>(&record)), 0);
    char data[80] = {};
    EXPECT_EQ(options.free_converted_image(data, 77), 0);
    // The handler accepts 77 and no other length, so the failure for 5 shows that the caller's
    // length and the driver's result both get through.
    EXPECT_NE(options.free_converted_image(data, 5), 0);
}

}  // namespace
