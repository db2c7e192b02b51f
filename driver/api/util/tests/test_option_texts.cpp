/*
 * Checks the tables that link an option's numeric codes to text ids and display texts, in both
 * directions. The first two tests look at the built-in Chinese texts, the table sizes and the
 * entry order. The last one swaps the source of language texts, reloads the tables and puts
 * everything back, as the source and the tables are shared by the whole process.
 */
#include <gtest/gtest.h>

#include "api/util/option_texts.h"
#include "api/util/text_services.h"

using namespace qarn;

namespace {

struct text_case {
    const char* option;
    int32_t code;
    uint32_t id;
    const char* text;
};

TEST(OptionValueTexts, BuiltInEntries) {
    const text_case cases[] = {
        {"mode", 0, 18344, "黑白"},
        {"mode", 3, 15170, "颜色自动识别"},
        {"bkg-fill-mode", 1, 42657, "凹多边形"},
        {"fold-type", 2, 37044, "自动对折"},
        {"image-quality", -1, 29894, "无"},
        {"multiout-type", 1, 65272, "彩色+灰度"},
        {"page", 5, 18182, "对折"},
        {"page", 6, 39648, ""},
        {"paper", 0, 34164, "A3"},
        {"paper", 17, 43635, "Double Letter"},
        {"paper", 22, 25248, "三联试卷"},
        {"feed-strength", 2, 32996, "强"},
        {"permeate-level", 3, 2152, "较强"},
        {"filter", 6, 18174, "蓝色增强"},
        {"sharpen", 0, 29893, "无"},
        {"time-to-sleep", 7, 25418, "四小时"},
        {"direction", 4, 55562, "自动文本方向识别°"},
    };
    for (const auto& c : cases) {
        bool found = false;
        for (const auto& e : option_value_texts(c.option)) {
            // Entries are found by their code and not by position, as codes may be negative, have
            // gaps or stand out of order.
            if (e.code != c.code) continue;
            found = true;
            EXPECT_EQ(e.id, c.id) << c.option << " " << c.code;
            EXPECT_EQ(e.text, c.text) << c.option << " " << c.code;
        }
        EXPECT_TRUE(found) << c.option << " " << c.code;
        // The entry page 6 has an empty text, which cannot be turned back into a code, so the
        // two-way check leaves it out.
        if (*c.text) {
            // No case uses 99, so a lookup that leaves the variable alone is noticed.
            int32_t code = 99;
            EXPECT_TRUE(option_text_to_code(c.option, c.text, &code));
            EXPECT_EQ(code, c.code);
            EXPECT_EQ(option_code_to_text(c.option, c.code), c.text);
        }
    }
}

TEST(OptionValueTexts, TableSizesAndOrder) {
    const std::pair<const char*, size_t> sizes[] = {
        {"mode", 4},           {"bkg-fill-mode", 2}, {"fold-type", 3}, {"image-quality", 3},
        {"multiout-type", 4},  {"page", 7},          {"paper", 23},    {"feed-strength", 3},
        {"permeate-level", 5}, {"filter", 7},        {"sharpen", 5},   {"time-to-sleep", 7},
        {"direction", 5}};
    // The number of tables must equal the number of rows above, so a table added without a row
    // here fails the test.
    EXPECT_EQ(option_value_table_names().size(), sizeof sizes / sizeof sizes[0]);
    for (const auto& s : sizes) EXPECT_EQ(option_value_texts(s.first).size(), s.second) << s.first;

    std::vector<int32_t> order;
    for (const auto& e : option_value_texts("permeate-level")) order.push_back(e.code);
    // The entries keep an order of their own: code 3 comes last, after 4. Sorting the table by
    // code would break this.
    EXPECT_EQ(order, (std::vector<int32_t>{1, 0, 2, 4, 3}));
    // This table has 7 entries but none for code 3; a missing code gives an empty text.
    EXPECT_TRUE(option_code_to_text("time-to-sleep", 3).empty());
    EXPECT_TRUE(option_value_texts("no-such-option").empty());
    int32_t code = 7;
    EXPECT_FALSE(option_text_to_code("page", "", &code));  // the empty text matches nothing
    EXPECT_FALSE(option_text_to_code("mode", "彩色", &code));
    // Failed lookups leave the caller's variable as it was.
    EXPECT_EQ(code, 7);
}

TEST(OptionValueTexts, ReloadTakesTheCurrentLanguage) {
    // Gives each id a text that names it, such as T18344, so a lookup shows which id it used. Id
    // 39648, empty in the built-in texts, gets a real text here.
    auto previous = set_language_text_source([](uint32_t id) {
        return id == 39648 ? std::string("Fold auto") : "T" + std::to_string(id);
    });
    reload_option_value_texts();
    EXPECT_EQ(option_code_to_text("mode", 0), "T18344");
    EXPECT_EQ(option_code_to_text("page", 6), "Fold auto");
    int32_t code = -5;
    // Looking up by text follows the new language as well: T5043 stands where the built-in text is
    // A4, code 1 of paper.
    EXPECT_TRUE(option_text_to_code("paper", "T5043", &code));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(load_string_by_id(5043), "T5043");

    // Both steps are needed: the old source goes back first, then the reload fills the tables from
    // it. Otherwise later tests would meet the T texts.
    set_language_text_source(previous);
    reload_option_value_texts();
    EXPECT_EQ(option_code_to_text("mode", 0), "黑白");
    EXPECT_EQ(load_string_by_id(5043), "A4");
    EXPECT_TRUE(load_string_by_id(1).empty());
}

}  // namespace
