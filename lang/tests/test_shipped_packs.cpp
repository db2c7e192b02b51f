// The language packs the build makes from lang/data, in the folder of packs beside the built
// library: each covers every id of the built-in table, loads under its code page, and the
// English pack gives the colour modes SANE's well-known words, found again by their text; the
// values of an option's list stay distinct and are found again in every pack; the Vietnamese
// pack, translated in part, shows English where it has no Vietnamese text.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "QarnYuYanBao.h"
#include "pak_writer.h"
#include "support/lang_test_support.h"

namespace qarn::lang {
namespace {

std::vector<pak_entry> builtin_table() {
    const char* src = std::getenv("QARN_SOURCE_DIR");
    return read_string_table(std::string(src ? src : ".") + "/lang/data/builtin_strings.tsv");
}

bool converts_to(const char* code_page, const std::string& text) {
    iconv_t cd = iconv_open(code_page, "UTF-8");
    if (cd == iconv_t(-1)) return false;
    std::string in = text;
    std::vector<char> out(in.size() * 4 + 4);
    char* src = &in[0];
    char* dst = out.data();
    size_t left = in.size(), room = out.size();
    const bool ok = iconv(cd, &src, &left, &dst, &room) != size_t(-1) && left == 0;
    iconv_close(cd);
    return ok;
}

class ShippedPacks : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("QARN_BINARY_DIR");
        ASSERT_NE(bin, nullptr);
        test::use_pack_folder(std::string(bin) + "/lib/lang");
    }
    void TearDown() override { test::use_no_packs(); }
};

TEST_F(ShippedPacks, AllAreListed) {
    std::vector<LumoUInt> code_pages;
    std::vector<std::string> names;
    for (const lang_pack_info* const* p = lang_get_supported_languages(); p && *p; ++p) {
        code_pages.push_back((*p)->code_page);
        names.push_back((*p)->name);
    }
    EXPECT_EQ(code_pages, (std::vector<LumoUInt>{936, 20127, 950, 1258}));
    EXPECT_EQ(names.back(), "Tiếng Việt");
}

TEST_F(ShippedPacks, EachCoversEveryIdInItsCodePage) {
    const std::vector<pak_entry> table = builtin_table();
    ASSERT_GT(table.size(), 800u);
    const struct {
        LumoUInt code_page;
        const char* charset;
        const char* name;  // a language name: English (id 10) or Traditional Chinese (id 2)
        LumoUInt name_id;
    } packs[] = {{20127, "ASCII", "English", 10},
                 {950, "CP950", "中文（繁體）", 2},
                 {1258, "CP1258", "Tiếng Anh", 10}};
    for (const auto& pack : packs) {
        ASSERT_EQ(lang_set_code_page(pack.code_page), 0) << pack.code_page;
        ASSERT_EQ(lang_get_cur_code_page(), pack.code_page);
        EXPECT_STREQ(lang_load_string(pack.name_id, nullptr, false), pack.name);
        size_t differing = 0;
        for (const pak_entry& e : table) {
            int err = -1;
            const std::string text = lang_load_string(e.id, &err, false);
            ASSERT_EQ(err, 0) << pack.code_page << ": id " << e.id;
            ASSERT_FALSE(text.empty()) << pack.code_page << ": id " << e.id;
            EXPECT_TRUE(converts_to(pack.charset, text)) << pack.code_page << ": " << text;
            differing += text != e.text;
        }
        // Translated, not copied.
        EXPECT_GT(differing, table.size() / 2) << pack.code_page;
    }
}

TEST_F(ShippedPacks, EnglishColourModesAreSaneWordsBothWays) {
    ASSERT_EQ(lang_set_code_page(20127), 0);
    const struct {
        const char* chinese;
        const char* english;
    } modes[] = {{"24位彩色", "Color"}, {"256级灰度", "Gray"}, {"黑白", "Lineart"}};
    for (const auto& m : modes) {
        EXPECT_STREQ(from_default_language(m.chinese, nullptr), m.english);
        // A value a front end sets is found by its text.
        EXPECT_STREQ(to_default_language(m.english, nullptr), m.chinese);
    }
}

// Lists of option values: each value's translation is found again by its text as that value
// (a front end sets a value by the text it was shown), and no two values of a list share one.
TEST_F(ShippedPacks, ListValuesAreDistinctAndFoundAgainByTheirText) {
    const std::vector<std::vector<const char*>> lists = {
        {"ADF双面", "ADF正面", "ADF背面"},
        {"单面", "正面", "背面", "双面", "跳过空白页（通用）", "跳过空白页（发票纸）", "对折"},
        {"无", "横线", "竖线", "表格"},
        {"0°", "90°", "180°", "-90°", "自动文本方向识别"},
        {"白色", "自适应文稿底色", "自定义颜色"},
        {"黑白", "256级灰度", "24位彩色", "颜色自动识别"},
    };
    for (LumoUInt code_page : {20127u, 950u, 1258u}) {
        ASSERT_EQ(lang_set_code_page(code_page), 0);
        for (const auto& list : lists) {
            std::set<std::string> seen;
            for (const char* value : list) {
                SCOPED_TRACE(std::to_string(code_page) + ": " + value);
                bool found = false;
                const char* shown = from_default_language(value, &found);
                ASSERT_TRUE(found);
                ASSERT_NE(shown, nullptr);
                if (code_page == 20127) {
                    EXPECT_TRUE(converts_to("ASCII", shown)) << shown;
                }
                EXPECT_TRUE(seen.insert(shown).second) << shown;
                EXPECT_STREQ(to_default_language(shown, nullptr), value);
            }
        }
    }
}

// Titles and descriptions of the option schemas are translated too.
TEST_F(ShippedPacks, OptionTitlesAndDescriptionsAreTranslated) {
    const struct {
        LumoUInt code_page;
        const char* chinese;
        const char* translated;
    } cases[] = {
        {20127, "设备类别", "Scan source"},
        {20127, "设置“设备类别”。", "Sets \"Scan source\"."},
        {20127, "启用或关闭“自动对比度”。", "Turns \"Automatic contrast\" on or off."},
        {20127, "执行“帮助”。", "Runs \"Help\"."},
        {950, "设备类别", "裝置類別"},
        {950, "设置“设备类别”。", "設定“裝置類別”。"},
        {950, "启用或关闭“自动对比度”。", "啟用或關閉“自動對比度”。"},
        {1258, "设备类别", "Loại thiết bị"},
        {1258, "消除黑框", "Xóa viền đen"},
        // Texts the Vietnamese pack does not translate yet show in English, not in Chinese.
        {1258, "设置“设备类别”。", "Sets \"Scan source\"."},
        {1258, "执行“帮助”。", "Runs \"Help\"."},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(lang_set_code_page(c.code_page), 0);
        EXPECT_STREQ(from_default_language(c.chinese, nullptr), c.translated) << c.chinese;
    }
}

}  // namespace
}  // namespace qarn::lang
