// Option texts in another language: titles, lists and values turn into the new language and
// back, and every list value goes through its code in both.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "QarnYuYanBao.h"
#include "api/util/option_texts.h"
#include "api/util/text_services.h"
#include "scanner/options/option_values.h"
#include "support/option_test_support.h"
#include "test_support/language_pack_folder.h"

using namespace qarn;
using namespace qarn::test;

using nlohmann::json;

namespace {

// The prefix makes a translated text differ from its original and three bytes longer, which also
// puts the size fields to the test.
const std::string k_prefix = "EN:";

// Every text of the shipped schemas and of the value tables that the built-in language knows,
// translated as "EN:" + the text.
std::vector<std::pair<uint32_t, std::string>> english_texts() {
    std::vector<std::pair<uint32_t, std::string>> out;
    std::set<uint32_t> seen;
    // Texts without an ID are left out, and each ID is taken once, since the same text occurs in
    // several schemas and tables.
    auto add = [&](const std::string& text) {
        const LumoUInt id = lang_get_string_id(text.c_str(), true);
        if (id != LANG_NO_STRING_ID && seen.insert(id).second)
            out.emplace_back(id, k_prefix + text);
    };
    for (uint16_t schema : {102, 103, 104, 106, 107, 109, 110}) {
        const json doc = json::parse(shipped_schema(schema));
        for (const auto& option : doc) {
            // A default can also be a number or a switch, so only strings are taken.
            for (const char* f : {"title", "desc", "default"})
                if (option.contains(f) && option[f].is_string()) add(option[f]);
            // An array is a list of texts to choose from; numeric options have an object with min
            // and max here, which holds nothing to translate.
            if (option.contains("range") && option["range"].is_array())
                for (const auto& v : option["range"]) add(v);
        }
    }
    for (const auto& table : option_value_table_names())
        for (const auto& e : option_value_texts(table))
            add(std::string(lang_load_string(e.id, nullptr, true)));
    // Texts the handlers can put in place of a value. Naming one that was already collected does
    // no harm, as its ID is skipped.
    for (const char* extra :
         {"正面", "背面", "ADF正面", "ADF双面", "ADF背面", "丢弃图像并停止扫描"})
        add(extra);
    return out;
}

// What the handlers made of one value: the settings word and the members beside it.
std::vector<int64_t> snapshot(const option_settings& s) {
    return {int64_t(s.image_prc_param),
            s.fold_type,
            s.wait_scan_exit_seconds,
            s.bkg_fill_color_mode,
            s.remove_line,
            s.double_feed,
            s.sleep_minutes,
            s.feed_mode,
            s.scan_count,
            s.auto_color};
}

// The language, the text source and the value tables are shared by the whole process. Each test
// therefore starts in the built-in language with an English pack at hand and puts all three back
// at the end.
class OptionLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        lang_initialize(0);
        ASSERT_EQ(lang_get_cur_code_page(), 936u);
        // The language has to be initialized before this, because collecting the texts looks up
        // their IDs in the built-in language.
        packs.add_pack("en.pak", 20127, "English", english_texts());
        // The option values now get their texts from the current language. A failed lookup gives
        // an empty string, never a null pointer turned into a string.
        previous_source = set_language_text_source([](uint32_t id) {
            int err = 0;
            const char* t = lang_load_string(id, &err, false);
            return err == 0 && t ? std::string(t) : std::string();
        });
        // The value tables are filled from the text source, so they must be read again after the
        // source or the language changes.
        reload_option_value_texts();
    }
    void TearDown() override {
        // Language and source go back first; the reload then fills the tables from both, ready for
        // tests that do not use this fixture.
        lang_set_code_page(936);
        set_language_text_source(previous_source);
        reload_option_value_texts();
    }
    // The order matters: first the language, then the value tables that take their texts from it,
    // and last the lists of the option set built on those tables. Leaving out a step would mix two
    // languages.
    void switch_to(LumoUInt code_page, scanner_option_set& options) {
        ASSERT_EQ(lang_set_code_page(code_page), 0);
        reload_option_value_texts();
        options.update_option_ranges();
    }
    qarn::test::language_pack_folder packs;
    language_text_source previous_source;
};

// Follows the same rule as the pack: a text with an ID gets the prefix, any other stays as it is
// in both languages.
std::string english(const std::string& chinese) {
    return lang_get_string_id(chinese.c_str(), true) == LANG_NO_STRING_ID ? chinese
                                                                          : k_prefix + chinese;
}

}  // namespace

TEST_F(OptionLanguage, EveryTextTurnsIntoTheNewLanguageAndBack) {
    for (uint16_t schema : {103, 106, 102}) {
        SCOPED_TRACE(schema);
        fake_option_host host;
        // Each schema is loaded with a product ID chosen for it: 106 with PID_T86_D, 102 with
        // PID_T72_B and 103 with PID_T74_B.
        host.pid = schema == 106 ? PID_T86_D : schema == 102 ? PID_T72_B : PID_T74_B;
        host.traits = all_features();
        scanner_option_set options(host);
        ASSERT_EQ(options.init_settings(shipped_schema(schema)), 0u);
        const json raw = json::parse(shipped_schema(schema));
        // The lists are taken from the loaded options before the switch, because afterwards the
        // set only shows them in the new language.
        std::map<std::string, std::vector<std::string>> chinese_lists;
        for (const auto& name : options.option_names())
            if (options.document()[name].value("type", "") == "string")
                chinese_lists[name] = list_of(options, name.c_str());

        switch_to(20127, options);
        for (size_t i = 1; i < options.option_names().size(); ++i) {
            const std::string& name = options.option_names()[i];
            SCOPED_TRACE(name);
            EXPECT_EQ(options.get_field_text(name, "title"), english(raw[name]["title"]));
            auto it = chinese_lists.find(name);
            if (it == chinese_lists.end()) continue;
            std::vector<std::string> translated;
            for (const auto& v : it->second) translated.push_back(english(v));
            EXPECT_EQ(list_of(options, name.c_str()), translated);
            // Nothing has been set since loading, so the current value must be the translated
            // default.
            EXPECT_EQ(cur_of(options, name.c_str()), english(raw[name]["default"]));
            // Sizes grew for the longer texts.
            size_t longest = 0;
            for (const auto& v : translated) longest = std::max(longest, v.size());
            // Strictly greater, because the size must also leave room for the terminator.
            EXPECT_GT(options.document()[name]["size"].get<size_t>(), longest);
        }

        switch_to(936, options);
        for (size_t i = 1; i < options.option_names().size(); ++i) {
            const std::string& name = options.option_names()[i];
            EXPECT_EQ(options.get_field_text(name, "title"), raw[name]["title"].get<std::string>())
                << name;
            auto it = chinese_lists.find(name);
            if (it != chinese_lists.end()) {
                // Compared with the lists from before the first switch, so a value lost or
                // reordered on either way would show.
                EXPECT_EQ(list_of(options, name.c_str()), it->second) << name;
            }
        }
    }
}

TEST_F(OptionLanguage, EveryListValueRoundTripsThroughItsCode) {
    for (uint16_t schema : {103, 106, 102}) {
        fake_option_host host;
        host.pid = schema == 106 ? PID_T86_D : schema == 102 ? PID_T72_B : PID_T74_B;
        host.traits = all_features();
        // Two sets over one host. The language belongs to the process, so the first set finishes
        // all its steps before the switch for the second.
        scanner_option_set chinese(host), other(host);
        ASSERT_EQ(chinese.init_settings(shipped_schema(schema)), 0u);
        ASSERT_EQ(other.init_settings(shipped_schema(schema)), 0u);
        // The same values in the same order in both stores, one language each.
        struct step {
            std::string name, value;
            // The status is recorded, not expected to be zero, because many options answer a
            // successful change with a reload status.
            uint32_t status;
            std::vector<int64_t> settings;
            json stored;
        };
        std::vector<step> steps;
        for (const auto& name : chinese.option_names()) {
            if (chinese.document()[name].value("type", "") != "string") continue;
            for (const auto& value : list_of(chinese, name.c_str())) {
                // Each value is set on top of all earlier ones, and options influence each other.
                // The second pass must therefore repeat exactly this order to reach the same
                // settings.
                const uint32_t status = set_text(chinese, name.c_str(), value);
                steps.push_back({name, value, status, snapshot(chinese.settings()), json()});
            }
        }
        // Guards against a pass that succeeds only because hardly any values were found.
        ASSERT_GT(steps.size(), 60u);
        switch_to(20127, other);
        for (auto& st : steps) {
            SCOPED_TRACE(std::to_string(schema) + " " + st.name + " = " + st.value);
            // The translated text must give the same status and the same settings as the original
            // did in the first set.
            EXPECT_EQ(set_text(other, st.name.c_str(), english(st.value)), st.status);
            EXPECT_EQ(snapshot(other.settings()), st.settings);
            EXPECT_EQ(cur_of(other, st.name.c_str()), english(st.value));
            // The raw stored value is kept, not its text, so that it can be read again after the
            // language has changed back.
            st.stored = other.document()[st.name]["cur"];
        }
        switch_to(936, other);
        for (const auto& st : steps) {
            // What the other language stored reads back as the built-in text.
            const std::string back =
                st.stored.is_string()
                    ? st.stored.get<std::string>()
                    : std::string(lang_load_string(st.stored.get<uint32_t>(), nullptr, false));
            EXPECT_EQ(back, st.value) << st.name;
        }
    }
}

TEST_F(OptionLanguage, ConvertersReadTheCurrentLanguage) {
    fake_option_host host;
    scanner_option_set options(host);
    switch_to(20127, options);
    std::string text = k_prefix + "24位彩色";
    bool found = false;
    // The translated text leads to the same code 2 that its original has in the built-in language.
    EXPECT_EQ(option_values::color_mode(text, &found), 2);
    EXPECT_TRUE(found);
    text = "黑白";  // the built-in text is no text of this language
    // An unknown text gives the default code 2, clears the found flag and is overwritten with the
    // default's text. Only the flag tells this from a real match.
    EXPECT_EQ(option_values::color_mode(text, &found), 2);
    EXPECT_FALSE(found);
    EXPECT_EQ(text, k_prefix + "24位彩色");
    EXPECT_EQ(option_values::paper_text(23), k_prefix + "A4");
    text = english("自动文本方向识别");
    EXPECT_EQ(option_values::direction(text), 4);
}

TEST_F(OptionLanguage, LanguageOption) {
    fake_option_host host;
    host.traits = all_features();
    scanner_option_set options(host);
    ASSERT_EQ(options.init_settings(shipped_schema(109)), 0u);
    const lang_pack_info* const* langs = lang_get_supported_languages();
    ASSERT_TRUE(langs && langs[0] && langs[1]);
    const std::string built_in = langs[0]->name;
    std::string out;
    // Choosing the language already in force changes nothing and returns plain success.
    EXPECT_EQ(set_text(options, "language", built_in, &out), 0u);
    EXPECT_EQ(lang_get_cur_code_page(), 936u);
    // An unknown name is refused, and the buffer receives the name of the language still in use.
    EXPECT_EQ(set_text(options, "language", "Klingon", &out),
              uint32_t(SCANNER_ERR_INVALID_PARAMETER));
    EXPECT_EQ(out, built_in);
    EXPECT_EQ(set_text(options, "language", "English"),
              uint32_t(SCANNER_ERR_CONFIGURATION_CHANGED));
    EXPECT_EQ(lang_get_cur_code_page(), 20127u);
    // The option itself renews the texts of the set; the test makes no reload or update call of
    // its own here.
    EXPECT_EQ(options.get_field_text("mode", "title"), k_prefix + "颜色模式");
}

TEST(OptionValues, ConvertersAndTables) {
    // This test does not use the fixture, so it sets up the language itself.
    lang_initialize(0);
    std::string t = "正面";
    EXPECT_EQ(option_values::page(t), 0);
    t = "背面";
    EXPECT_EQ(option_values::page(t), 6);
    // Code 0 has two texts: 正面 where front and back are told apart, 单面 where they are not.
    EXPECT_EQ(option_values::page_text(0, true), "正面");
    EXPECT_EQ(option_values::page_text(0, false), "单面");
    EXPECT_EQ(option_values::page_text(42, false), "双面");
    EXPECT_EQ(option_values::paper_text(23), "A4");
    int w = 0, h = 0;
    option_values::paper_size_mm(19, w, h);
    // Both sides are checked at once: 297 * 1000 + 420 = 297420. This is unambiguous as long as
    // the height stays below 1000.
    EXPECT_EQ(w * 1000 + h, 297420);
    option_values::paper_size_mm(4, w, h);
    EXPECT_EQ(w * 1000 + h, 257364);
    bool found = true;
    EXPECT_EQ(option_values::double_feed("上传图像并继续扫描", &found), 3);
    EXPECT_TRUE(found);
    EXPECT_TRUE(option_values::double_feed_goes_on(3));
    EXPECT_TRUE(option_values::double_feed_keeps_image(2));
    // An unknown handling falls back to code 0, which is also a valid choice, so the flag is
    // needed to notice it.
    EXPECT_EQ(option_values::double_feed("whatever", &found), 0);
    EXPECT_FALSE(found);
    // A time between two steps goes to the longer one: 301 seconds is just past five minutes and
    // becomes ten. A time as long as 20000 seconds turns into no sleep.
    EXPECT_EQ(option_values::sleep_text(301), "十分钟");
    EXPECT_EQ(option_values::sleep_text(20000), "不休眠");
    t = "半小时";
    EXPECT_EQ(option_values::sleep_seconds(t), 1800);
    t = "?";
    EXPECT_EQ(option_values::sleep_seconds(t), -1);
    t = "自动文本方向识别";
    EXPECT_EQ(option_values::direction(t), 4);
    t = "扫描指定张数";
    EXPECT_EQ(option_values::scan_mode(t), 1);
    t = "?";
    EXPECT_EQ(option_values::fold_type(t), 2);
    EXPECT_EQ(t, "自动对折");
    t = "?";
    // The fallback is code 1 with the text A4, although code 23 above has the text A4 as well. The
    // text alone does not say which of the two codes was meant.
    EXPECT_EQ(option_values::paper(t), 1);
    EXPECT_EQ(t, "A4");
    EXPECT_EQ(option_values::image_quality_text(5), "无");
    EXPECT_TRUE(option_values::is_landscape_paper(16));
    EXPECT_FALSE(option_values::is_landscape_paper(17));
}

TEST_F(OptionLanguage, LoadingInAnotherLanguage) {
    fake_option_host host;
    host.traits = all_features();
    scanner_option_set options(host);
    // Here the language changes before the schema is loaded, so loading itself has to translate
    // the Chinese defaults and still find their codes, 2 for the mode and 19 for the paper.
    ASSERT_EQ(lang_set_code_page(20127), 0);
    reload_option_value_texts();
    ASSERT_EQ(options.init_settings(shipped_schema(109)), 0u);
    EXPECT_EQ(cur_of(options, "mode"), k_prefix + "24位彩色");
    EXPECT_EQ(options.settings().field(settings_bits::color_mode), 2u);
    EXPECT_EQ(options.settings().field(settings_bits::paper), 19u);
    // The longest translated paper has 33 bytes and needs 48, what the schema gives already.
    EXPECT_EQ(options.document()["paper"]["size"], 48);
    EXPECT_EQ(options.document()["mode"]["size"], 32);
}
