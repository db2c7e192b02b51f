/*
 * Translates option texts to codes and back with two parallel sets of tables: a constant built-in
 * set and a live set holding the texts in use. The live set starts as a copy of the built-in
 * texts, and a reload replaces it with texts looked up by string id. Readers copy a table under
 * the mutex and search the copy, so a reload on another thread cannot change the entries under
 * them. Both sets keep the same table order, since an index found in one is used in the other.
 */
#include "api/util/option_texts.h"

#include <cstring>
#include <mutex>

#include "api/util/text_services.h"

namespace qarn {

namespace {

// The field order differs from option_value_text, which has the id first and the code last; the
// copying loops reorder the values.
struct built_in_entry {
    int32_t code;
    uint32_t id;
    const char* text;
};

struct built_in_table {
    const char* option;
    std::vector<built_in_entry> entries;
};

// Code = string id and the text of the built-in language, in table order.
const std::vector<built_in_table>& built_in_tables() {
    // An entry's position is not its code: "permeate-level" lists 1, 0, 2, 4, 3 and
    // "time-to-sleep" has no 3. Lookups must therefore compare the code field and never index by
    // it.
    static const std::vector<built_in_table> tables = {
        {"mode",
         {{0, 18344, "黑白"},
          {1, 44506, "256级灰度"},
          {2, 39330, "24位彩色"},
          {3, 15170, "颜色自动识别"}}},
        {"bkg-fill-mode", {{0, 42559, "凸多边形"}, {1, 42657, "凹多边形"}}},
        {"fold-type", {{0, 15694, "左右对折"}, {1, 17268, "上下对折"}, {2, 37044, "自动对折"}}},
        {"image-quality", {{-1, 29894, "无"}, {0, 6249, "速度优先"}, {1, 36180, "画质优先"}}},
        {"multiout-type",
         {{0, 8204, "彩色+灰度+黑白"},
          {1, 65272, "彩色+灰度"},
          {2, 51484, "彩色+黑白"},
          {3, 16283, "灰度+黑白"}}},
        {"page",
         {{0, 49063, "单面"},
          {1, 4489, "双面"},
          {2, 13227, "跳过空白页（通用）"},
          {3, 30924, "跳过空白页（发票纸）"},
          {4, 17990, "跳过空白页（基于文件大小）"},
          {5, 18182, "对折"},
          {6, 39648, ""}}},
        {"paper",
         {{0, 34164, "A3"},
          {1, 5043, "A4"},
          {2, 8946, "A5"},
          {3, 28977, "A6"},
          {4, 48221, "B4"},
          {5, 36124, "B5"},
          {6, 57055, "B6"},
          {7, 17207, "8开"},
          {8, 40627, "16开"},
          {9, 16338, "Letter"},
          {10, 61424, "A4横向"},
          {11, 15445, "A5横向"},
          {12, 20219, "A6横向"},
          {13, 15286, "B5横向"},
          {14, 18712, "B6横向"},
          {15, 13505, "16开横向"},
          {16, 42254, "Letter横向"},
          {17, 43635, "Double Letter"},
          {18, 18004, "LEGAL"},
          {19, 37328, "匹配原始尺寸"},
          {20, 50773, "最大扫描尺寸"},
          {21, 14340, "最大扫描尺寸自动裁切"},
          {22, 25248, "三联试卷"}}},
        {"feed-strength", {{0, 22825, "弱"}, {1, 63093, "一般"}, {2, 32996, "强"}}},
        {"permeate-level",
         {{1, 53667, "较弱"},
          {0, 22824, "弱"},
          {2, 63092, "一般"},
          {4, 32995, "强"},
          {3, 2152, "较强"}}},
        {"filter",
         {{0, 2363, "不除色"},
          {1, 21491, "除红色"},
          {2, 33932, "除绿色"},
          {3, 5439, "除蓝色"},
          {4, 41045, "红色增强"},
          {5, 17986, "绿色增强"},
          {6, 18174, "蓝色增强"}}},
        {"sharpen",
         {{0, 29893, "无"},
          {1, 18177, "锐化"},
          {2, 40410, "进一步锐化"},
          {3, 23394, "模糊"},
          {4, 33209, "进一步模糊"}}},
        {"time-to-sleep",
         {{0, 28271, "不休眠"},
          {1, 30548, "五分钟"},
          {2, 43515, "十分钟"},
          {4, 10716, "半小时"},
          {5, 21477, "一小时"},
          {6, 5317, "两小时"},
          {7, 25418, "四小时"}}},
        {"direction",
         {{0, 35077, "0°"},
          {1, 41439, "90°"},
          {2, 24403, "180°"},
          {3, 43154, "-90°"},
          {4, 55562, "自动文本方向识别°"}}},
    };
    return tables;
}

// The mutex guards `tables` once live() has built it. Entry i belongs to entry i of
// built_in_tables().
struct live_tables {
    std::mutex mutex;
    std::vector<std::vector<option_value_text>> tables;
};

// Filled when the library loads, with the texts of the language current then.
live_tables& live() {
    // The object is never deleted, so it stays usable by code that runs during process exit. The
    // first fill uses the built-in texts; load_string_by_id is first called by a reload.
    static live_tables* t = [] {
        auto* l = new live_tables;
        for (const auto& b : built_in_tables()) {
            std::vector<option_value_text> entries;
            for (const auto& e : b.entries) entries.push_back({e.id, e.text, e.code});
            l->tables.push_back(std::move(entries));
        }
        return l;
    }();
    return *t;
}

// Searches the constant tables, so it needs no lock. "mode" gives 0, "fold-type" gives 2 and an
// unknown name gives -1, which must be tested before the cast to size_t.
int table_index(const std::string& option) {
    const auto& b = built_in_tables();
    for (size_t i = 0; i < b.size(); ++i)
        if (option == b[i].option) return static_cast<int>(i);
    return -1;
}

// Evaluating live() here makes the fill happen during static initialization rather than on the
// first lookup. The tables are function-local statics, so they are built on demand whatever the
// order of initialization.
[[maybe_unused]] const bool g_filled_at_load = (live(), true);

}  // namespace

std::vector<std::string> option_value_table_names() {
    std::vector<std::string> names;
    for (const auto& b : built_in_tables()) names.emplace_back(b.option);
    return names;
}

std::vector<option_value_text> option_value_texts(const std::string& option) {
    const int i = table_index(option);
    if (i < 0) return {};
    std::lock_guard<std::mutex> lock(live().mutex);
    // The copy is made before the lock is released, so the caller's result is independent of later
    // reloads.
    return live().tables[static_cast<size_t>(i)];
}

bool option_text_to_code(const std::string& option, const std::string& text, int32_t* code) {
    for (const auto& e : option_value_texts(option)) {
        // Entries with an empty text are skipped, so an empty `text` matches nothing. If two
        // entries share a text, the first in table order wins. `code` may be null when only the
        // existence of the text matters, and it is left untouched when nothing matches.
        if (!e.text.empty() && e.text == text) {
            if (code) *code = e.code;
            return true;
        }
    }
    return false;
}

std::string option_code_to_text(const std::string& option, int32_t code) {
    for (const auto& e : option_value_texts(option))
        if (e.code == code) return e.text;
    return std::string();
}

void reload_option_value_texts() {
    // Texts are fetched outside the lock: the language source may take its time.
    std::vector<std::vector<option_value_text>> fresh;
    // Walking the built-in tables keeps order, ids and codes unchanged; only the texts are new.
    for (const auto& b : built_in_tables()) {
        std::vector<option_value_text> entries;
        for (const auto& e : b.entries) entries.push_back({e.id, load_string_by_id(e.id), e.code});
        fresh.push_back(std::move(entries));
    }
    std::lock_guard<std::mutex> lock(live().mutex);
    // The swap keeps the locked part short. `fresh` then holds the old tables and is destroyed
    // after the lock, because it was declared first.
    live().tables.swap(fresh);
}

// Reads the constant tables alone, so the result does not change with the current language and no
// lock is needed.
std::string built_in_option_text(uint32_t id) {
    for (const auto& b : built_in_tables())
        for (const auto& e : b.entries)
            if (e.id == id) return e.text;
    return std::string();
}

}  // namespace qarn
