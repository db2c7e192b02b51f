// The built-in language: every entry of the data file is served at 936, and the compiled-in
// pack has the header and layout of a .pak file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "QarnYuYanBao.h"
#include "builtin_pack.h"
#include "pak_reader.h"
#include "support/lang_test_support.h"

namespace qarn::lang {
namespace {

std::string data_file() {
    const char* src = std::getenv("QARN_SOURCE_DIR");
    return std::string(src ? src : ".") + "/lang/data/builtin_strings.tsv";
}

// The first table: 835 entries (819 listed texts and 16 brand texts), ids up to 65448, kept
// unchanged; later texts are added after them with higher ids.
constexpr size_t k_first_table_size = 835;
constexpr uint32_t k_first_table_last_id = 65448;

// FNV-1a over "<id>\t<text>\n" of the entries in file order.
uint64_t table_hash(const std::vector<pak_entry>& entries, size_t count) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto add = [&h](const std::string& bytes) {
        for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    };
    for (size_t i = 0; i < count && i < entries.size(); ++i)
        add(std::to_string(entries[i].id) + "\t" + entries[i].text + "\n");
    return h;
}

uint32_t u32_at(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

TEST(BuiltinTable, EveryIdOfTheDataFileResolvesToItsTextAt936) {
    test::use_no_packs();
    const std::vector<pak_entry> entries = read_string_table(data_file());
    ASSERT_GE(entries.size(), k_first_table_size);
    ASSERT_EQ(lang_get_cur_code_page(), 936u);
    for (const pak_entry& e : entries) {
        SCOPED_TRACE("id " + std::to_string(e.id));
        int err = -1;
        const char* text = lang_load_string(e.id, &err, false);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(std::string(text), e.text);
        EXPECT_EQ(lang_load_string(e.id, nullptr, true), text);
    }
}

TEST(BuiltinTable, FirstTableIsKeptAndLaterTextsFollowIt) {
    const std::vector<pak_entry> entries = read_string_table(data_file());
    ASSERT_GE(entries.size(), k_first_table_size);
    EXPECT_EQ(table_hash(entries, k_first_table_size), 0x15a37f1d66f08123ull);
    EXPECT_EQ(entries[k_first_table_size - 1].id, k_first_table_last_id);
    for (size_t i = k_first_table_size; i < entries.size(); ++i)
        EXPECT_GT(entries[i].id, k_first_table_last_id) << entries[i].text;
}

TEST(BuiltinTable, TextsAreStoredExactly) {
    test::use_no_packs();
    const struct {
        uint32_t id;
        const char* text;
    } cases[] = {
        {1, "中文（简体）"},
        {2, "中文（繁体）"},
        {10, "英语"},
        {20, "俄语"},
        {30, "法语"},
        {40, "德语"},
        {50, "意大利语"},
        {60, "日语"},
        {70, "韩文"},
        {603, "设备“"},
        {2952, "Model"},
        {22824, "弱"},
        {22825, "弱"},
        {23273, "设备已经被进程 '%s' 占用"},
        {31732, "没有找到扫描仪！ "},  // ends with a blank
        {43635, "Double Letter"},
        {65448, "检测文稿是否存在折角"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(lang_load_string(c.id, nullptr, false), c.text) << c.id;
    // Brand texts are this product's own.
    for (uint32_t id : {17068u, 18346u, 19004u, 28023u, 31219u, 31802u, 37774u, 43119u, 43866u,
                        44943u, 45390u, 51392u, 53024u, 53038u, 60805u, 64019u})
        EXPECT_NE(std::strstr(lang_load_string(id, nullptr, false), "Tervana"), nullptr) << id;
    // Of two equal texts the lower id is found.
    EXPECT_EQ(lang_get_string_id("弱", true), 22824u);
}

TEST(BuiltinTable, CompiledInPackHasThePackLayout) {
    const unsigned char* data = builtin_pack_data();
    const size_t size = builtin_pack_size();
    std::optional<pak_contents> pak = parse_pak(data, size);
    ASSERT_TRUE(pak);
    EXPECT_EQ(pak->code_pages, std::vector<uint32_t>{936});
    EXPECT_EQ(pak->pack_id, 1u);
    EXPECT_EQ(pak->name, "中文（简体）");
    EXPECT_EQ(pak->texts.size(), read_string_table(data_file()).size());
    EXPECT_EQ(u32_at(data + 8), 0x00010000u);

    // Code page, end mark, pack id, then the 18-byte name: the id table starts at 48.
    const size_t table = 48;
    const size_t strings = table + (pak->texts.size() + 10) * 8;
    const size_t end_mark = table + pak->texts.size() * 8;
    EXPECT_EQ(u32_at(data + end_mark), 0xFFFFFFFFu);
    for (size_t i = end_mark; i < strings; ++i) ASSERT_EQ(data[i], 0xFF) << i;
    EXPECT_EQ(u32_at(data + table + 4), strings - table);  // first entry's text comes first
}

}  // namespace
}  // namespace qarn::lang
