// The option store: names and numbers, options handed out as JSON, ranges and their checks,
// removals and text sizes.
#include <gtest/gtest.h>

#include <cstring>

#include "support/option_test_support.h"

using namespace qarn;
using namespace qarn::test;

using nlohmann::json;

namespace {

// Each test starts from schema 109, loaded for a host that has all features; tests that need
// special ranges then load k_small over it.
class OptionStore : public ::testing::Test {
protected:
    void SetUp() override {
        host.traits = all_features();
        ASSERT_EQ(options.init_settings(shipped_schema(109)), 0u);
    }
    // Declared before the option set that is built from it: members are constructed in this order
    // and destroyed in reverse, so the host outlives the set.
    fake_option_host host;
    scanner_option_set options{host};
};

// The entries cover a list of two ints, a list of two floats, a range with one bound, no range, a
// list with a duplicate and a 33-byte text that exceeds its size of 8, and a size larger than its
// texts need.
const char* k_small = R"({"global":{},
    "steps":{"type":"int","cur":5,"default":5,"range":[5,10]},
    "ratio":{"type":"float","cur":0.5,"default":0.5,"range":[0.25,0.5]},
    "half":{"type":"int","cur":3,"default":3,"range":{"min":1}},
    "free":{"type":"int","cur":3,"default":3},
    "long":{"type":"string","cur":"a","default":"a","size":8,
            "range":["a","ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456","a"]},
    "wide":{"type":"string","cur":"a","default":"a","size":64,"range":["a","bb"]}})";

}  // namespace

TEST_F(OptionStore, HandsOutOneOptionAsJson) {
    unsigned length = 0;
    // Without a buffer the call works as a size query: it fails with the memory error and writes
    // the wanted size to length, which is 8 bytes more than the text.
    EXPECT_EQ(options.get_option("brightness", nullptr, &length),
              uint32_t(SCANNER_ERR_INSUFFICIENT_MEMORY));
    const std::string text = "\"brightness\":" + options.document()["brightness"].dump();
    EXPECT_EQ(length, text.size() + 8);

    // A buffer of exactly the text's length has no room for the closing NUL, so the call is
    // refused and length is overwritten with the wanted size again.
    std::vector<char> exact(text.size());
    length = static_cast<unsigned>(exact.size());
    EXPECT_EQ(options.get_option("brightness", exact.data(), &length),
              uint32_t(SCANNER_ERR_INSUFFICIENT_MEMORY));
    EXPECT_EQ(length, text.size() + 8);

    // One byte more than the text is enough, even though the query asks for 8. On success length
    // becomes the text length, without the NUL.
    std::vector<char> room(text.size() + 1);
    length = static_cast<unsigned>(room.size());
    int position = -1;
    EXPECT_EQ(options.get_option("brightness", room.data(), &length, &position), 0u);
    EXPECT_EQ(length, text.size());
    EXPECT_EQ(std::string(room.data()), text);
    EXPECT_EQ(options.option_names()[size_t(position)], "brightness");
    const json parsed = json::parse("{" + std::string(room.data()) + "}");
    EXPECT_EQ(parsed["brightness"]["cur"], 142);
    // Non-ASCII texts are written as UTF-8.
    std::vector<char> big(4096);
    length = static_cast<unsigned>(big.size());
    ASSERT_EQ(options.get_option("scan-mode", big.data(), &length), 0u);
    EXPECT_EQ(std::string(big.data()).find("\\u"), std::string::npos);
}

TEST_F(OptionStore, NamesNumbersAndErrors) {
    unsigned length = 0;
    EXPECT_EQ(options.get_option("brightness", nullptr, nullptr),
              uint32_t(SCANNER_ERR_INVALID_PARAMETER));
    EXPECT_EQ(options.get_option(nullptr, nullptr, &length), 0u);
    EXPECT_EQ(length, options.document().size());
    log_capture log;
    EXPECT_EQ(options.get_option("no-such-option", nullptr, &length),
              uint32_t(SCANNER_ERR_OUT_OF_RANGE));
    EXPECT_TRUE(log.contains("Option(no-such-option) is not found!!!"));
    const uint32_t past_end = static_cast<uint32_t>(options.option_names().size());
    EXPECT_EQ(options.resolve_option_name(option_ref::number(past_end)), "");
    EXPECT_EQ(options.get_option(option_ref::number(past_end), nullptr, &length),
              uint32_t(SCANNER_ERR_OUT_OF_RANGE));
    EXPECT_EQ(options.setting_dispatch(option_ref::number(past_end), nullptr, &length),
              uint32_t(SCANNER_ERR_OUT_OF_RANGE));
    int position = -1;
    // Some numbers far above the list resolve to a fixed name. The position written back is then
    // the number itself, so it is no index into option_names().
    EXPECT_EQ(options.resolve_option_name(option_ref::number(0x8883), &position),
              "background-fill-red");
    EXPECT_EQ(position, 0x8883);
    EXPECT_EQ(options.resolve_option_name(option_ref::number(0x9902)), "roll-cnt");
    EXPECT_EQ(options.resolve_option_name(option_ref::number(1)), "restore");
    options.resolve_option_name("absent", &position);
    EXPECT_EQ(position, int(options.option_names().size()));
}

TEST_F(OptionStore, RangeChecksCorrectTheValue) {
    // A value outside two bounds is moved to the bound it crossed and the check returns false: 300
    // becomes 255 and 0 becomes 1.
    int32_t v = 300;
    EXPECT_FALSE(options.check_int_range("brightness", v));
    EXPECT_EQ(v, 255);
    v = 0;
    EXPECT_FALSE(options.check_int_range("brightness", v));
    EXPECT_EQ(v, 1);
    v = 200;
    EXPECT_TRUE(options.check_int_range("brightness", v));
    double g = 9;
    EXPECT_FALSE(options.check_float_range("gamma", g));
    EXPECT_DOUBLE_EQ(g, 5);
    std::string s = "A0";
    EXPECT_FALSE(options.check_string_range("paper", s));
    EXPECT_EQ(s, "匹配原始尺寸");
    s = "A4";
    EXPECT_TRUE(options.check_string_range("paper", s));
    v = -5;
    EXPECT_TRUE(options.check_int_range("scan-count", v));  // no range

    ASSERT_EQ(options.init_settings(k_small), 0u);
    // A list is checked by membership, not as an interval: 7 lies between 5 and 10 but is neither,
    // so it becomes the default 5.
    v = 7;
    EXPECT_FALSE(options.check_int_range("steps", v));
    EXPECT_EQ(v, 5);
    v = 10;
    EXPECT_TRUE(options.check_int_range("steps", v));
    // Floats are compared with a small tolerance, so a value 1e-10 away from 0.25 still counts as
    // listed.
    double r = 0.2500000001;
    EXPECT_TRUE(options.check_float_range("ratio", r));
    // The replacement is the default 0.5 and not the nearest entry, which would be 0.25.
    r = 0.3;
    EXPECT_FALSE(options.check_float_range("ratio", r));
    EXPECT_DOUBLE_EQ(r, 0.5);
    v = 2;
    EXPECT_FALSE(options.check_int_range("half", v));  // a range without both bounds
    EXPECT_EQ(v, 3);
    v = 99;
    EXPECT_TRUE(options.check_int_range("free", v));
}

TEST_F(OptionStore, RangeListsAndDefaultsAsTexts) {
    std::vector<std::string> list;
    std::string def;
    bool min_max = false;
    // The flag tells the two shapes apart: true means the list holds the minimum and the maximum,
    // false means it holds the allowed values.
    options.get_option_range("gamma", list, def, min_max);
    EXPECT_TRUE(min_max);
    EXPECT_EQ(list, (std::vector<std::string>{"0.010000", "5.000000"}));
    EXPECT_EQ(def, "1.000000");
    options.get_option_range("brightness", list, def, min_max);
    EXPECT_EQ(list, (std::vector<std::string>{"1", "255"}));
    EXPECT_EQ(def, "142");
    options.get_option_range("sharpen", list, def, min_max);
    EXPECT_FALSE(min_max);
    EXPECT_EQ(list.front(), "无");
    EXPECT_EQ(def, "无");
    // The list still holds the sharpen entries here, so an empty result shows that it is cleared
    // for an option with no range.
    options.get_option_range("scan-count", list, def, min_max);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(def, "1");
}

TEST_F(OptionStore, RemovalsAndSizes) {
    ASSERT_EQ(options.init_settings(k_small), 0u);
    // The first match alone goes, so the second "a" stays. A value that is not listed changes
    // nothing.
    options.remove_range_value("long", "a");
    EXPECT_EQ(options.document()["long"]["range"],
              json({"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", "a"}));
    options.remove_range_value("long", "zz");
    EXPECT_EQ(options.document()["long"]["range"].size(), 2u);
    // The declared size of 8 is too small for the 33-byte text and grows to 48, a multiple of 16
    // that leaves room for a NUL.
    EXPECT_EQ(options.update_option_ranges(), int(options.option_names().size()));
    EXPECT_EQ(options.document()["long"]["size"], 48);  // 33 bytes
    EXPECT_EQ(options.document()["wide"]["size"], 64);  // never shrinks
    options.remove_option("steps");
    options.remove_option("never-there");
    EXPECT_FALSE(options.document().contains("steps"));
    // Positions shift down after a removal, so a number kept from before may now name another
    // option.
    EXPECT_EQ(options.option_names()[1], "ratio");
    // Names are recorded in call order, even one the document never held. Loading can remove
    // options too, so the tail is compared, and the size is asserted first because size() - 2
    // would wrap around on a shorter list.
    const auto& removed = options.removed_options();
    ASSERT_GE(removed.size(), 2u);
    EXPECT_EQ(removed[removed.size() - 2], "steps");
    EXPECT_EQ(removed.back(), "never-there");
}

TEST_F(OptionStore, JsonValuesByName) {
    json v;
    ASSERT_TRUE(options.get("mode", v));
    EXPECT_EQ(v, "24位彩色");
    // A value out of range is corrected and stored, not dropped: 300 is kept as 255 and the status
    // reports the difference.
    EXPECT_EQ(options.set("brightness", 300), uint32_t(SCANNER_ERR_NOT_EXACT));
    ASSERT_TRUE(options.get("brightness", v));
    EXPECT_EQ(v, 255);
    EXPECT_EQ(options.set("gamma", 2.5), 0u);
    EXPECT_EQ(options.settings().gamma, 2.5);
    EXPECT_EQ(options.set("negative", true), 0u);
    EXPECT_TRUE(options.settings().negative);
    EXPECT_EQ(options.set("sharpen", "锐化"), 0u);
    ASSERT_TRUE(options.get("sharpen", v));
    EXPECT_EQ(v, "锐化");
    EXPECT_FALSE(options.get("grp-1", v));
    EXPECT_FALSE(options.get("nothing", v));
}

TEST_F(OptionStore, DefaultsInTheControlForm) {
    uint8_t out[64] = {};
    // Floats are written as 32-bit fixed point with 16 fraction bits, so gamma's 1.0 becomes
    // 65536. memcpy reads it without assuming that the byte buffer is aligned.
    EXPECT_TRUE(option_default_value(options.document()["gamma"], out, sizeof out));
    int32_t fixed = 0;
    std::memcpy(&fixed, out, 4);
    EXPECT_EQ(fixed, 65536);
    EXPECT_TRUE(option_default_value(options.document()["search-hole-range-l"], out, sizeof out));
    std::memcpy(&fixed, out, 4);
    EXPECT_EQ(fixed, 6553);  // 0.1 x 65536, truncated
    EXPECT_TRUE(option_default_value(options.document()["brightness"], out, sizeof out));
    std::memcpy(&fixed, out, 4);
    EXPECT_EQ(fixed, 142);
    EXPECT_TRUE(option_default_value(options.document()["is-anti-skew"], out, sizeof out));
    EXPECT_EQ(out[0], 1);
    EXPECT_TRUE(option_default_value(options.document()["mode"], out, sizeof out));
    EXPECT_STREQ(reinterpret_cast<char*>(out), "24位彩色");
    EXPECT_FALSE(option_default_value(options.document()["mode"], out, 4));
    EXPECT_FALSE(option_default_value(options.document()["grp-1"], out, sizeof out));
}

TEST(SupportedValues, PickTheEntryOrTheFirst) {
    const supported_value table[] = {{200, 1}, {300, 2}, {600, 3}};
    int32_t v = 300;
    bool exact = false;
    uint16_t code = 0;
    EXPECT_EQ(pick_supported_value(table, 3, v, exact, code), 1u);
    EXPECT_TRUE(exact);
    EXPECT_EQ(code, 2);
    // 400 is nearer to 300, yet an unlisted value falls back to the first entry: v becomes 200,
    // the code 1 and the index 0.
    v = 400;
    EXPECT_EQ(pick_supported_value(table, 3, v, exact, code), 0u);
    EXPECT_FALSE(exact);
    EXPECT_EQ(v, 200);
    EXPECT_EQ(code, 1);
}
