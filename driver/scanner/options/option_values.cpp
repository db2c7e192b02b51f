/*
 * Converts option values between the texts shown to the user and the small codes kept by the
 * driver, in both directions. One table per option holds its codes with their built-in texts, and
 * thin wrappers pass the right table to the shared lookups to_code and to_text. Both lookups first
 * take a snapshot of the option's current-language texts, then work by code on that snapshot,
 * falling back to the translated built-in text where the snapshot has none. Sleep times add a
 * second table from code to seconds, while double-feed handling and paper sizes use small lists of
 * their own.
 */
#include "scanner/options/option_values.h"

#include <vector>

#include "QarnYuYanBao.h"
#include "api/util/option_texts.h"

namespace qarn {

namespace option_values {
namespace {

struct canonical_entry {
    int code;
    const char* text;
};

// The built-in texts of the tables, in table order. A table entry's current text is matched,
// and so is the current form of its built-in text: a value whose id the language pack lacks
// (its table text is then empty) still converts.
struct table_info {
    // Key under which option_value_texts is asked for this table's current texts, so it has to be
    // the name used there.
    const char* option;
    std::vector<canonical_entry> entries;
    // Code that to_code answers for a text it can't match. It has to occur in `entries`, otherwise
    // the caller's text would not be replaced.
    int fallback_code;
};

// The fallback for an unknown text and the one for an unknown code are separate: an unmatched text
// gives 2 here, while color_mode_text(9) gives the text of code 0.
const table_info k_color_mode{
    "mode", {{0, "黑白"}, {1, "256级灰度"}, {2, "24位彩色"}, {3, "颜色自动识别"}}, 2};
const table_info k_multiout{
    "multiout-type",
    {{0, "彩色+灰度+黑白"}, {1, "彩色+灰度"}, {2, "彩色+黑白"}, {3, "灰度+黑白"}},
    0};
const table_info k_filter{"filter",
                          {{0, "不除色"},
                           {1, "除红色"},
                           {2, "除绿色"},
                           {3, "除蓝色"},
                           {4, "红色增强"},
                           {5, "绿色增强"},
                           {6, "蓝色增强"}},
                          0};
const table_info k_paper{"paper",
                         {{0, "A3"},
                          {1, "A4"},
                          {2, "A5"},
                          {3, "A6"},
                          {4, "B4"},
                          {5, "B5"},
                          {6, "B6"},
                          {7, "8开"},
                          {8, "16开"},
                          {9, "Letter"},
                          {10, "A4横向"},
                          {11, "A5横向"},
                          {12, "A6横向"},
                          {13, "B5横向"},
                          {14, "B6横向"},
                          {15, "16开横向"},
                          {16, "Letter横向"},
                          {17, "Double Letter"},
                          {18, "LEGAL"},
                          {19, "匹配原始尺寸"},
                          {20, "最大扫描尺寸"},
                          {21, "最大扫描尺寸自动裁切"},
                          {22, "三联试卷"}},
                         1};
const table_info k_page{"page",
                        {{0, "单面"},
                         {1, "双面"},
                         {2, "跳过空白页（通用）"},
                         {3, "跳过空白页（发票纸）"},
                         {4, "跳过空白页（基于文件大小）"},
                         {5, "对折"},
                         {6, "背面"}},
                        1};
const table_info k_sharpen{
    "sharpen", {{0, "无"}, {1, "锐化"}, {2, "进一步锐化"}, {3, "模糊"}, {4, "进一步模糊"}}, 0};
const table_info k_bkg_fill{"bkg-fill-mode", {{0, "凸多边形"}, {1, "凹多边形"}}, 0};
const table_info k_scan_mode{"scan-mode", {{0, "连续扫描"}, {1, "扫描指定张数"}}, 0};
const table_info k_direction{
    "direction", {{0, "0°"}, {1, "90°"}, {2, "180°"}, {3, "-90°"}, {4, "自动文本方向识别"}}, 0};
// The entries are not in code order, so a code must never be used as an index into a table; the
// lookups compare the code field instead.
const table_info k_permeate{
    "permeate-level", {{1, "较弱"}, {0, "弱"}, {2, "一般"}, {4, "强"}, {3, "较强"}}, 0};
// -1 is an ordinary code of this table, not an error mark. An unknown text still gives 0.
const table_info k_quality{"image-quality", {{-1, "无"}, {0, "速度优先"}, {1, "画质优先"}}, 0};
const table_info k_feed{"feed-strength", {{0, "弱"}, {1, "一般"}, {2, "强"}}, 0};
// The codes skip 3. Each code here needs its row in k_sleep_seconds, which turns it into a
// duration.
const table_info k_sleep{"time-to-sleep",
                         {{0, "不休眠"},
                          {1, "五分钟"},
                          {2, "十分钟"},
                          {4, "半小时"},
                          {5, "一小时"},
                          {6, "两小时"},
                          {7, "四小时"}},
                         0};
const table_info k_fold{"fold-type", {{0, "左右对折"}, {1, "上下对折"}, {2, "自动对折"}}, 2};

// The current-language texts of every entry of a table, taken in one piece from the shared
// tables (a concurrent language reload swaps them whole, so one call sees one language).
std::vector<std::pair<int, std::string>> current_entries(const table_info& t) {
    // Fetched once, before the loop, so that all entries come from the same language even if a
    // reload happens meanwhile.
    std::vector<option_value_text> live = option_value_texts(t.option);
    std::vector<std::pair<int, std::string>> out;
    for (const auto& e : t.entries) {
        std::string text;
        // An entry without a live text keeps an empty string, which callers read as "use the
        // built-in text's translation". If a code occurs twice, the last one wins.
        for (const auto& l : live)
            if (l.code == e.code) text = l.text;
        out.emplace_back(e.code, text);
    }
    return out;
}

// `i` indexes both the table and the snapshot, which works because current_entries keeps the
// table's order and length. The empty check stops an empty input from matching an entry that
// merely lacks a live text.
bool entry_matches(const table_info& t, size_t i, const std::string& live_text,
                   const std::string& text) {
    if (!live_text.empty() && live_text == text) return true;
    return current_text(t.entries[i].text) == text;
}

// The first match in table order wins and leaves `text` as it came in. Without a match, `text` is
// overwritten with the fallback entry's text, so the caller ends up with a text and a code that
// agree.
int to_code(const table_info& t, std::string& text, bool* found) {
    const auto live = current_entries(t);
    for (size_t i = 0; i < live.size(); ++i) {
        if (entry_matches(t, i, live[i].second, text)) {
            if (found) *found = true;
            return live[i].first;
        }
    }
    if (found) *found = false;
    for (size_t i = 0; i < live.size(); ++i) {
        if (live[i].first == t.fallback_code) {
            text = live[i].second.empty() ? current_text(t.entries[i].text) : live[i].second;
            break;
        }
    }
    return t.fallback_code;
}

// The first pass looks for `code`, the second for `outside_code`. For example, paper_text(99)
// finds nothing in pass 0, then looks for 1 and returns the A4 text. The result is empty only if
// neither code is in the table.
std::string to_text(const table_info& t, int code, int outside_code) {
    const auto live = current_entries(t);
    for (int pass = 0; pass < 2; ++pass) {
        const int wanted = pass == 0 ? code : outside_code;
        for (size_t i = 0; i < live.size(); ++i)
            if (live[i].first == wanted)
                return live[i].second.empty() ? current_text(t.entries[i].text) : live[i].second;
    }
    return std::string();
}

// Pairs of sleep code and seconds. The rows must stay in ascending order of seconds, because
// sleep_text takes the first one that is long enough.
const int k_sleep_seconds[][2] = {{0, 0},    {1, 300},  {2, 600},  {4, 1800},
                                  {5, 3600}, {6, 7200}, {7, 14400}};

}  // namespace

std::string current_text(const char* canonical) {
    bool found = false;
    const char* t = from_default_language(canonical, &found);
    return t ? std::string(t) : std::string(canonical);
}

std::string canonical_text(const std::string& text) {
    const char* t = to_default_language(text.c_str(), nullptr);
    return t ? std::string(t) : text;
}

int color_mode(std::string& text, bool* found) { return to_code(k_color_mode, text, found); }
int multiout_type(std::string& text, bool* found) { return to_code(k_multiout, text, found); }
int filter(std::string& text, bool* found) { return to_code(k_filter, text, found); }
int paper(std::string& text, bool* found) { return to_code(k_paper, text, found); }
int page(std::string& text, bool* found) {
    // Rewriting the alias first lets the normal lookup match it as code 0. The caller's text
    // changes to the single-sided one, and `found` is still true.
    if (text == current_text("正面")) text = to_text(k_page, 0, 0);
    return to_code(k_page, text, found);
}
int sharpen(std::string& text, bool* found) { return to_code(k_sharpen, text, found); }
int bkg_fill_mode(std::string& text, bool* found) { return to_code(k_bkg_fill, text, found); }
int scan_mode(std::string& text, bool* found) { return to_code(k_scan_mode, text, found); }
int direction(std::string& text, bool* found) { return to_code(k_direction, text, found); }
int permeate_level(std::string& text, bool* found) { return to_code(k_permeate, text, found); }
int image_quality(std::string& text, bool* found) { return to_code(k_quality, text, found); }
int feed_strength(std::string& text, bool* found) { return to_code(k_feed, text, found); }
int fold_type(std::string& text, bool* found) { return to_code(k_fold, text, found); }

// Zero seconds is reported as -1, so both the no-sleep entry and an unknown text (fallback code 0)
// give -1. Code 2 gives 600.
int sleep_seconds(std::string& text, bool* found) {
    const int code = to_code(k_sleep, text, found);
    for (const auto& s : k_sleep_seconds)
        if (s[0] == code) return s[1] == 0 ? -1 : s[1];
    return -1;
}

// Two texts share code 3. Since 0 is also the code of a valid text, only `found` tells that choice
// from an unknown text.
int double_feed(const std::string& text, bool* found) {
    static const canonical_entry k_texts[] = {{0, "丢弃图像并停止扫描"},
                                              {2, "上传图像并停止扫描"},
                                              {3, "上传图像并校验"},
                                              {3, "上传图像并继续扫描"}};
    for (const auto& e : k_texts) {
        if (current_text(e.text) == text) {
            if (found) *found = true;
            return e.code;
        }
    }
    if (found) *found = false;
    return 0;
}

std::string color_mode_text(int code) { return to_text(k_color_mode, code, 0); }
std::string multiout_type_text(int code) { return to_text(k_multiout, code, 0); }
std::string paper_text(int code) { return to_text(k_paper, code, 1); }
// `single_is_front` matters for code 0 only; page() accepts either wording back.
std::string page_text(int code, bool single_is_front) {
    if (code == 0 && single_is_front) return current_text("正面");
    return to_text(k_page, code, 1);
}
std::string sharpen_text(int code) { return to_text(k_sharpen, code, 0); }
std::string direction_text(int code) { return to_text(k_direction, code, 0); }
std::string feed_strength_text(int code) { return to_text(k_feed, code, 0); }
std::string image_quality_text(int code) {
    // Anything outside -1 to 1 is answered as -1, so 5 yields the same text as -1.
    return to_text(k_quality, code < -1 || code > 1 ? -1 : code, -1);
}
// Code 1 shares the text of 3, so passing it through text and back through double_feed gives 3.
std::string double_feed_text(int code) {
    switch (code) {
        case 2:
            return current_text("上传图像并停止扫描");
        case 3:
        case 1:
            return current_text("上传图像并校验");
        default:
            return current_text("丢弃图像并停止扫描");
    }
}

// Rounds up to the next offered duration: 700 passes over 600 and picks 1800, the half-hour entry.
// Zero and negative values stop at the first row, so the -1 from sleep_seconds maps back to the
// no-sleep text.
std::string sleep_text(int seconds) {
    for (const auto& s : k_sleep_seconds)
        if (s[1] >= seconds) return to_text(k_sleep, s[0], 0);
    return to_text(k_sleep, 0, 0);
}

// Code 3 sets both bits, so scanning goes on and the image is kept; code 2 keeps the image but
// stops, and 0 does neither.
bool double_feed_goes_on(int code) { return (code & 1) != 0; }
bool double_feed_keeps_image(int code) { return (code & 2) != 0; }
// Relies on the landscape papers holding the contiguous codes 10 to 16 in k_paper.
bool is_landscape_paper(int code) { return code >= 10 && code <= 16; }

void paper_size_mm(int code, int& width, int& height) {
    // 16K landscape and Letter landscape are their portrait sizes turned; Double Letter is
    // 11 x 17 inches. The papers without a size of their own (match the original, the largest
    // scan sizes, the three-part sheet) answer A3.
    static const int k_sizes[][3] = {{0, 297, 420},  {1, 210, 297},  {2, 148, 210},  {3, 105, 148},
                                     {4, 257, 364},  {5, 176, 250},  {6, 125, 176},  {7, 297, 420},
                                     {8, 210, 285},  {10, 297, 210}, {11, 210, 148}, {12, 148, 105},
                                     {13, 250, 176}, {14, 176, 125}, {15, 285, 210}, {16, 279, 216},
                                     {17, 279, 432}, {18, 216, 356}, {9, 216, 279}};
    // Rows are found by the code in their first column, so their order is free. Code 10, for
    // instance, gives 297 wide by 210 high.
    for (const auto& s : k_sizes) {
        if (s[0] == code) {
            width = s[1];
            height = s[2];
            return;
        }
    }
    // Reached by negative and unknown codes too, so both outputs are set on every path.
    width = 297;
    height = 420;
}

}  // namespace option_values

}  // namespace qarn
