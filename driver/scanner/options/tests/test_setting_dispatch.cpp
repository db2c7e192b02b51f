// Setting every option of the shipped schemas to each value of its list or range and to a
// value outside it: the statuses, the stored "cur" and the settings the handlers write.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "support/option_test_support.h"

using namespace qarn;
using namespace qarn::test;

using nlohmann::json;

namespace {

// Runs the option set against a fake host in two ways. The parameterised suite loads each schema
// of k_cases with its product id, takes a new option set per option and sends it through
// check_number, check_text or an inline bool loop, comparing the returned status, the value
// written back to the caller's buffer and the "cur" in the document. Expectations that the schema
// does not hold are looked up by option name in the tables. The Dispatch tests work on one loaded
// schema and cover refusals, unknown names, values that come from the device and information
// names.
struct loaded_case {
    uint16_t schema;
    uint32_t pid;
};

const loaded_case k_cases[] = {
    {103, PID_T74_B}, {106, PID_T86_D}, {102, PID_T72_B}, {107, PID_T81_B}};

// Statuses of an accepted value other than 0.
const std::map<std::string, uint32_t> k_accept_status = {
    {"is-rid-multiout-red", SCANNER_ERR_RELOAD_IMAGE_PARAM},
    {"is-multiout", SCANNER_ERR_RELOAD_OPT_PARAM},
    {"is-rid-morr", SCANNER_ERR_RELOAD_OPT_PARAM},
    {"discardblank", SCANNER_ERR_RELOAD_OPT_PARAM},
    {"resolution", SCANNER_ERR_RELOAD_OPT_PARAM},
    {"paper", SCANNER_ERR_RELOAD_OPT_PARAM},
    {"page", SCANNER_ERR_RELOAD_OPT_PARAM},
    {"source", SCANNER_ERR_RELOAD_OPT_PARAM},
    {"mode", SCANNER_ERR_RELOAD_OPT_PARAM},
    {"multiout-type", SCANNER_ERR_RELOAD_OPT_PARAM},
};

// An option missing from the table is expected to answer 0, so an option that answers with a
// reload status needs an entry here or its test fails.
uint32_t accept_status(const std::string& name) {
    auto it = k_accept_status.find(name);
    return it == k_accept_status.end() ? 0 : it->second;
}

// Numbers the handlers take unchecked.
const std::set<std::string> k_unchecked = {"maxsize-collect-height",
                                           "blank-edge-width",
                                           "background-fill-red",
                                           "background-fill-green",
                                           "background-fill-blue",
                                           "period",
                                           "threshold",
                                           "tl-x",
                                           "br-x",
                                           "tl-y",
                                           "br-y",
                                           "search-hole-range-l",
                                           "search-hole-range-r",
                                           "search-hole-range-t",
                                           "search-hole-range-b",
                                           "feed-strength-value",
                                           "scan-count"};

// A text outside the list: status and the value then in force ("" = the text as given).
struct outside_text {
    uint32_t status;
    const char* stored;
};
// check_text fails for a string option that has no entry here. Status and stored text are
// independent of each other: "time-to-sleep" answers 0 although a different text is put in force.
const std::map<std::string, outside_text> k_outside_texts = {
    {"source", {SCANNER_ERR_RELOAD_OPT_PARAM, ""}},
    {"multiout-type", {SCANNER_ERR_RELOAD_OPT_PARAM, "彩色+灰度+黑白"}},
    {"mode", {SCANNER_ERR_RELOAD_OPT_PARAM, "24位彩色"}},
    {"filter", {SCANNER_ERR_NOT_EXACT, "不除色"}},
    {"sharpen", {SCANNER_ERR_NOT_EXACT, "无"}},
    {"paper", {SCANNER_ERR_RELOAD_OPT_PARAM, "匹配原始尺寸"}},
    {"page", {SCANNER_ERR_RELOAD_OPT_PARAM, "双面"}},
    {"fold-type", {0, ""}},
    {"image-quality", {0, ""}},
    {"bkg-fill-mode", {SCANNER_ERR_NOT_EXACT, "凸多边形"}},
    {"background-fill-color", {0, ""}},
    {"permeate-level", {SCANNER_ERR_NOT_EXACT, "较弱"}},
    {"remove-line", {0, ""}},
    {"wait-scan-exit", {0, ""}},
    {"scan-mode", {SCANNER_ERR_NOT_EXACT, "连续扫描"}},
    {"direction", {SCANNER_ERR_NOT_EXACT, "0°"}},
    {"double-feed", {SCANNER_ERR_NOT_EXACT, "丢弃图像并停止扫描"}},
    {"feed-strength", {SCANNER_ERR_NOT_EXACT, "弱"}},
    {"time-to-sleep", {0, "不休眠"}},
};

// Bits of the settings word that follow one bool option.
const std::map<std::string, unsigned> k_bits = {
    {"is-rid-multiout-red", 0},   {"is-rid-answer-sheet-red", 1},
    {"is-erase-bkg", 2},          {"is-noise-optimize", 3},
    {"is-exchange", 4},           {"is-split", 5},
    {"is-dark-sample", 7},        {"is-rotate-bkg-180", 8},
    {"is-check-dog-ear", 9},      {"is-anti-permeate", 10},
    {"is-rid-morr", 11},          {"is-err-extension", 12},
    {"is-erase-black-frame", 22}, {"is-anti-skew", 23}};

class SettingEveryOption : public ::testing::TestWithParam<loaded_case> {
protected:
    // Replacing host destroys the previous fake host, on which the previous option set was built.
    // A caller must therefore have dropped the set of an earlier call before calling again, as the
    // loop below does by keeping its set local to one round.
    std::unique_ptr<scanner_option_set> fresh() {
        host = std::make_unique<fake_option_host>();
        host->pid = GetParam().pid;
        host->traits = all_features();
        auto o = std::make_unique<scanner_option_set>(*host);
        // EXPECT rather than ASSERT, because a fatal gtest assertion needs a function that returns
        // void.
        EXPECT_EQ(o->init_settings(shipped_schema(GetParam().schema)), 0u);
        return o;
    }
    std::unique_ptr<fake_option_host> host;
};

// Tries both limits and one step beyond them. With a range of 1 to 255 an int option is given 1,
// 255, 0 and 256: a checked one must end at 1, 255, 1 and 255, while an unchecked one must keep 0
// and 256 as given.
void check_number(scanner_option_set& o, const std::string& name, const json& option) {
    const std::string type = option["type"];
    const bool has_range = option.contains("range");
    // Without a range, -3 and 7 are mere sample numbers. The option then counts as unchecked, so
    // the steps beyond them, -4 and 8 for an int, must be stored unchanged as well.
    const double lo = has_range ? option["range"]["min"].get<double>() : -3;
    const double hi = has_range ? option["range"]["max"].get<double>() : 7;
    const bool unchecked = k_unchecked.count(name) != 0 || !has_range;
    const double step = type == "int" ? 1 : 0.5;
    for (double v : {lo, hi, lo - step, hi + step}) {
        SCOPED_TRACE(name + " = " + std::to_string(v));
        const bool outside = v < lo || v > hi;
        const double applied = outside && !unchecked ? (v < lo ? lo : hi) : v;
        uint32_t status;
        double in_buffer;
        if (type == "int") {
            int32_t out = 0;
            status = set_int(o, name.c_str(), static_cast<int32_t>(v), &out);
            in_buffer = out;
            EXPECT_EQ(o.document()[name]["cur"], static_cast<int32_t>(applied));
        } else {
            status = set_real(o, name.c_str(), v, &in_buffer);
            EXPECT_DOUBLE_EQ(o.document()[name]["cur"].get<double>(), applied);
        }
        EXPECT_DOUBLE_EQ(in_buffer, applied);
        uint32_t expected = accept_status(name);
        // A clamped number answers SCANNER_ERR_NOT_EXACT, but a reload status from k_accept_status
        // takes precedence and is expected inside and outside the range alike.
        if (outside && !unchecked && expected == 0) expected = SCANNER_ERR_NOT_EXACT;
        EXPECT_EQ(status, expected);
    }
}

// The listed texts go first, so the text outside the list meets an option that holds the last
// listed value. The value expected after it comes from k_outside_texts, not from that previous
// value.
void check_text(scanner_option_set& o, const std::string& name) {
    for (const auto& value : list_of(o, name.c_str())) {
        SCOPED_TRACE(name + " = " + value);
        std::string out;
        EXPECT_EQ(set_text(o, name.c_str(), value, &out), accept_status(name));
        EXPECT_EQ(out, value);
        EXPECT_EQ(cur_of(o, name.c_str()), value);
    }
    auto it = k_outside_texts.find(name);
    // The fatal assertion leaves just this function, before the iterator is used; the calling test
    // goes on with its next option.
    ASSERT_NE(it, k_outside_texts.end()) << name;
    SCOPED_TRACE(name + " = outside");
    std::string out;
    EXPECT_EQ(set_text(o, name.c_str(), "not-a-value", &out), it->second.status);
    const std::string stored = *it->second.stored ? it->second.stored : "not-a-value";
    EXPECT_EQ(out, stored);
    EXPECT_EQ(cur_of(o, name.c_str()), stored);
}

}  // namespace

TEST_P(SettingEveryOption, EveryValueOfEveryOption) {
    auto names = fresh()->option_names();
    // Counting starts at 1, so the first name is not set, and a schema with fewer than two names
    // passes without checking anything.
    for (size_t i = 1; i < names.size(); ++i) {
        const std::string& name = names[i];
        auto o = fresh();
        // A copy taken before the first change: the document is rewritten while the values are
        // tried, but the type and the range used for the expectations stay those of the loaded
        // schema.
        const json option = o->document()[name];
        const std::string type = option["type"];
        SCOPED_TRACE("schema " + std::to_string(GetParam().schema) + " option " + name);
        if (type == "bool") {
            // Three values cover both changes, true to false and false to true, whatever the
            // option held at the start.
            for (bool v : {true, false, true}) {
                // Starts as the opposite of the value sent, so a call that leaves the buffer alone
                // does not pass by luck.
                bool out = !v;
                EXPECT_EQ(set_bool(*o, name.c_str(), v, &out), accept_status(name));
                EXPECT_EQ(out, v);
                EXPECT_EQ(o->document()[name]["cur"], v);
                auto bit = k_bits.find(name);
                if (bit != k_bits.end()) {
                    // Options without an entry in k_bits have their settings left unchecked here;
                    // status, buffer and "cur" are compared for them too.
                    EXPECT_EQ(o->settings().bit(bit->second), v);
                }
            }
        } else if (type == "int" || type == "float") {
            check_number(*o, name, option);
        } else if (type == "string") {
            check_text(*o, name);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedSchemas, SettingEveryOption, ::testing::ValuesIn(k_cases),
                         [](const ::testing::TestParamInfo<loaded_case>& info) {
                             // gtest wants unique test names of letters, digits and underscores;
                             // the schema number, as in "schema_103", gives that as long as
                             // k_cases lists a schema once.
                             return "schema_" + std::to_string(info.param.schema);
                         });

namespace {

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        host.pid = PID_T74_B;
        host.traits = all_features();
        ASSERT_EQ(options.init_settings(shipped_schema(103)), 0u);
    }
    // Declared before options, which is built on it: members are constructed in this order and
    // destroyed in reverse, so the host outlives the option set.
    fake_option_host host;
    scanner_option_set options{host};
};

}  // namespace

// Sets options of several types first and reads the settings afterwards, so a handler that
// overwrote the member of another one would show up as well. 0.25 and 2.0 are exact in binary,
// which allows the plain comparisons.
TEST_F(Dispatch, MembersFollowTheirOptions) {
    set_int(options, "brightness", 200);
    set_int(options, "noise-size", 12);
    set_real(options, "gamma", 2.0);
    set_text(options, "fold-type", "上下对折");
    set_text(options, "wait-scan-exit", "2min");
    set_text(options, "background-fill-color", "自定义颜色");
    set_text(options, "permeate-level", "较强");
    set_text(options, "sharpen", "模糊");
    set_text(options, "bkg-fill-mode", "凹多边形");
    set_text(options, "filter", "除绿色");
    set_text(options, "direction", "180°");
    set_real(options, "search-hole-range-l", 0.25);
    set_bool(options, "is-rid-hole-t", true);
    // A reference, not a copy: the check of "10s" further down reads the changed member through
    // it.
    const option_settings& s = options.settings();
    EXPECT_EQ(s.brightness, 200);
    EXPECT_EQ(s.noise_size, 12);
    EXPECT_EQ(s.gamma, 2.0);
    EXPECT_EQ(s.fold_type, 1);
    EXPECT_EQ(s.wait_scan_exit_seconds, 120);
    EXPECT_EQ(s.bkg_fill_color_mode, 2);
    EXPECT_EQ(s.field(settings_bits::permeate_level), 3u);
    EXPECT_EQ(s.field(settings_bits::sharpen), 3u);
    EXPECT_EQ(s.field(settings_bits::bkg_fill_mode), 1u);
    EXPECT_EQ(s.field(settings_bits::filter), 2u);
    EXPECT_EQ(s.field(settings_bits::direction), 2u);
    EXPECT_EQ(s.search_range_l, 0.25);
    EXPECT_TRUE(s.rid_hole_t);
    EXPECT_TRUE(host.called("color:2"));  // the filter makes the family re-derive the mode
    // The document and the member may differ: "10s" stays as the text in force while the member
    // holds 60, so the seconds cannot be derived from "cur".
    EXPECT_EQ(set_text(options, "wait-scan-exit", "10s"), 0u);
    EXPECT_EQ(s.wait_scan_exit_seconds, 60);
    EXPECT_EQ(cur_of(options, "wait-scan-exit"), "10s");
}

// A refusal has to show in three places besides the status: the caller's buffer goes back to
// false, and the settings and the document keep false.
TEST_F(Dispatch, RefusalsKeepTheOldValue) {
    // Grid removal needs at most 300 dpi.
    set_int(options, "resolution", 400);
    value_buffer b = value_buffer::boolean(true);
    EXPECT_EQ(options.setting_dispatch("is-rid-grid", b.data(), &b.length),
              uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));
    EXPECT_FALSE(b.as_bool());
    EXPECT_FALSE(options.settings().bit(settings_bits::rid_grid));
    // Waiting for paper needs the firmware.
    host.traits.wait_paper = false;
    // The traits are changed after the schema was loaded, so this also shows that support is
    // looked up when the option is set. The true in out must be overwritten by the refusal.
    bool out = true;
    EXPECT_EQ(set_bool(options, "is-wait-scan", true, &out),
              uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));
    EXPECT_FALSE(out);
    EXPECT_EQ(options.document()["is-wait-scan"]["cur"], false);
    host.traits.color_corr = false;
    EXPECT_EQ(set_bool(options, "color-correction", true, &out),
              uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));
    EXPECT_FALSE(options.settings().color_correction);
    EXPECT_EQ(options.document()["color-correction"]["cur"], false);
}

TEST_F(Dispatch, UnknownNamesGoToTheFamily) {
    // Has to exist before the dispatch, whose log line it is to catch.
    log_capture log;
    value_buffer b = value_buffer::integer(1);
    EXPECT_EQ(options.setting_dispatch("no-such-setting", b.data(), &b.length),
              uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));
    EXPECT_TRUE(log.contains("Setting 'no-such-setting' is not found in base setting functions."));
    // A refused name must not leave an entry behind in the document.
    EXPECT_FALSE(options.document().contains("no-such-setting"));
    // A value option without a value buffer is refused before its handler runs.
    unsigned len = 4;
    EXPECT_EQ(options.setting_dispatch("brightness", nullptr, &len),
              uint32_t(SCANNER_ERR_INVALID_PARAMETER));
}

// Traces one option through its "dev-first" mark: loading keeps "cur" at 50 although the default
// is 90, setting 60 clears the mark, and "restore" then brings the default 90 instead of 50.
TEST_F(Dispatch, DeviceFirstIsClearedByAnExplicitValue) {
    ASSERT_EQ(
        options.init_settings(R"({"global":{},"brightness":{"type":"int","cur":50,"default":90,)"
                              R"("range":{"min":1,"max":255},"dev-first":true}})"),
        0u);
    EXPECT_EQ(options.document()["brightness"]["cur"], 50);  // the device's value stands
    set_int(options, "brightness", 60);
    EXPECT_EQ(options.document()["brightness"]["dev-first"], false);
    value_buffer flag = value_buffer::integer(1);
    options.setting_dispatch("restore", flag.data(), &flag.length);
    EXPECT_EQ(options.document()["brightness"]["cur"], 90);
}

// The length is read as the room in the buffer and written as the size needed. "SN-0001" has 7
// characters and a terminator, so a buffer of 4 is refused with 8 in len.
TEST_F(Dispatch, InformationNames) {
    char text[64] = {};
    unsigned len = sizeof text;
    EXPECT_EQ(options.setting_dispatch("dev-sn", text, &len), 0u);
    EXPECT_STREQ(text, "SN-0001");
    // A buffer too small for the answer: the size needed comes back.
    char small[4] = {};
    len = sizeof small;
    EXPECT_EQ(options.setting_dispatch("dev-sn", small, &len),
              uint32_t(SCANNER_ERR_INSUFFICIENT_MEMORY));
    EXPECT_EQ(len, 8u);
    // The refused answer is not written in part: the buffer still begins with its zero.
    EXPECT_EQ(small[0], 0);
    len = 8;
    EXPECT_EQ(options.setting_dispatch("dev-sn", nullptr, &len), uint32_t(SCANNER_ERR_NO_DATA));
    EXPECT_EQ(options.setting_dispatch("dev-vid", text, &len), uint32_t(SCANNER_ERR_NOT_OPEN));
    int32_t count = 0;
    // Even for a request that is refused, a length of 0 comes back as 4, the size of the int32_t
    // answer; the "paper-on" call below goes on with that 4.
    len = 0;
    EXPECT_EQ(options.setting_dispatch("roll-cnt", &count, &len),
              uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));
    EXPECT_EQ(len, 4u);
    host.paper_on = 5;
    // The fill pattern makes an untouched byte visible. The host's 5 has to arrive as 1 in the
    // first byte; the other three bytes are not compared.
    int32_t on = 0x7F7F7F7F;
    EXPECT_EQ(options.setting_dispatch("paper-on", &on, &len), 0u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&on)[0], 1);
}
