#include "invoker/value_tables.h"

#include <cmath>
#include <cstring>

#include "common/texts.h"

namespace qarn::sane::value_tables {

namespace texts {
const char* const continuous_scan = "连续扫描";
const char* const scan_given_count = "扫描指定张数";
const char* const paper_match_original = "匹配原始尺寸";
const char* const paper_a4 = "A4";
const char* const paper_a4_landscape = "A4横向";
const char* const paper_max_size = "最大扫描尺寸";
const char* const paper_max_size_crop = "最大扫描尺寸自动裁切";
const char* const page_duplex = "双面";
const char* const page_simplex = "单面";
const char* const page_front = "正面";
const char* const page_skip_blank = "跳过空白页（通用）";
const char* const page_skip_blank_receipt = "跳过空白页（发票纸）";
const char* const page_fold = "对折";
const char* const fill_convex = "凸多边形";
const char* const fill_concave = "凹多边形";
}  // namespace texts

namespace {

struct entry {
    std::int32_t code;
    const char* text;
};

const entry color_modes[] = {
    {0, "黑白"}, {1, "256级灰度"}, {2, "24位彩色"}, {2572, "颜色自动识别"}};
const char color_fallback[] = "24位彩色";
const char color_list_fallback[] = "颜色自动识别";
const std::int32_t color_list_fallback_code = 2572;

const entry multiout_types[] = {
    {-1, "无"}, {0, "彩色+灰度+黑白"}, {1, "彩色+灰度"}, {2, "彩色+黑白"}, {3, "灰度+黑白"}};

const entry drop_colors[] = {{0, "不除色"}, {1, "除红色"}, {2, "除绿色"}, {3, "除蓝色"}};
const entry enhance_colors[] = {{0, "不除色"}, {1, "红色增强"}, {2, "绿色增强"}, {3, "蓝色增强"}};

const entry sharpen_modes[] = {
    {0, "无"}, {1, "锐化"}, {2, "进一步锐化"}, {3, "模糊"}, {4, "进一步模糊"}};

// Searched in this order.
const entry papers[] = {{3, "Letter"},
                        {4, "LEGAL"},
                        {11, "A3"},
                        {1, "A4"},
                        {5, "A5"},
                        {13, "A6"},
                        {6, "B4"},
                        {29, "B5"},
                        {7, "B6"},
                        {52, "匹配原始尺寸"},
                        {54, "最大扫描尺寸"},
                        {154, "最大扫描尺寸自动裁切"},
                        {103, "Double Letter"},
                        {111, "三联试卷"}};
const std::int32_t paper_match_original_code = 52;
const char landscape_mark[] = "横向";

const struct {
    const char* portrait;
    const char* landscape;
} landscape_pairs[] = {{"A4", "A4横向"},        {"16开", "16开横向"}, {"A5", "A5横向"},
                       {"A6", "A6横向"},        {"B5", "B5横向"},     {"B6", "B6横向"},
                       {"Letter", "Letter横向"}};

const entry languages[] = {{41, "中文（简体）"}, {43, "中文（繁体）"}, {2, "英语"}};
const std::int32_t language_fallback = 41;

const struct {
    const char* text;
    float angle;
} directions[] = {{"0°", 0.0f}, {"90°", 90.0f}, {"180°", 180.0f}, {"-90°", 270.0f}};
const char direction_auto_text[] = "自动文本方向识别";

// The code whose table text, in the current language, is `text`.
template <size_t N>
const entry* by_current_text(const entry (&table)[N], const std::string& text) {
    for (const entry& e : table)
        if (current(e.text) == text) return &e;
    return nullptr;
}

template <size_t N>
const entry* by_default_text(const entry (&table)[N], const std::string& default_text) {
    for (const entry& e : table)
        if (default_text == e.text) return &e;
    return nullptr;
}

template <size_t N>
const entry* by_code(const entry (&table)[N], std::int32_t code) {
    for (const entry& e : table)
        if (e.code == code) return &e;
    return nullptr;
}

}  // namespace

std::string current(const char* default_text) { return from_default(default_text); }

std::int32_t color_code(const std::string& text) {
    const entry* e = by_current_text(color_modes, text);
    return e ? e->code : -1;
}

std::string color_text(std::int32_t code) {
    const entry* e = by_code(color_modes, code);
    return current(e ? e->text : color_fallback);
}

std::int32_t color_code_list(const std::string& text) {
    const entry* e = by_current_text(color_modes, text);
    return e ? e->code : color_list_fallback_code;
}

std::string color_text_list(std::int32_t code) {
    const entry* e = by_code(color_modes, code);
    return current(e ? e->text : color_list_fallback);
}

std::int32_t multiout_code(const std::string& text) {
    const entry* e = by_current_text(multiout_types, text);
    return e ? e->code : -1;
}

bool multiout_text(std::int32_t code, std::string& text) {
    const entry* e = by_code(multiout_types, code);
    if (e) text = current(e->text);
    return e != nullptr;
}

std::int32_t sharpen_code(const std::string& text) {
    const entry* e = by_current_text(sharpen_modes, text);
    return e ? e->code : 0;
}

std::string sharpen_text(std::int32_t code) {
    const entry* e = by_code(sharpen_modes, code);
    return current(e ? e->text : sharpen_modes[0].text);
}

std::int32_t paper_code(const std::string& text) {
    if (const entry* e = by_current_text(papers, text)) return e->code;
    // A landscape size has the code of its portrait size.
    std::string portrait = to_default(text);
    const size_t mark = portrait.find(landscape_mark);
    if (mark == std::string::npos) return -1;
    portrait.erase(mark, std::strlen(landscape_mark));
    const entry* e = by_default_text(papers, portrait);
    return e ? e->code : -1;
}

bool paper_text(std::int32_t code, std::string& text) {
    const entry* e = by_code(papers, code == 0 ? paper_match_original_code : code);
    if (e) text = current(e->text);
    return e != nullptr;
}

bool is_landscape(const std::string& text) {
    const std::string d = to_default(text);
    for (const auto& p : landscape_pairs)
        if (d == p.landscape) return true;
    return false;
}

bool landscape_counterpart(const std::string& text, std::string& other) {
    const std::string d = to_default(text);
    for (const auto& p : landscape_pairs) {
        if (d == p.portrait) {
            other = current(p.landscape);
            return true;
        }
        if (d == p.landscape) {
            other = current(p.portrait);
            return true;
        }
    }
    return false;
}

filter_code filter_lookup(const std::string& text) {
    const std::string d = to_default(text);
    if (const entry* e = by_default_text(drop_colors, d)) return {e->code, true};
    if (const entry* e = by_default_text(enhance_colors, d)) return {e->code, false};
    return {0, false};
}

std::string drop_text(std::int32_t code) {
    const entry* e = by_code(drop_colors, code);
    return current(e ? e->text : drop_colors[0].text);
}

std::string enhance_text(std::int32_t code) {
    const entry* e = by_code(enhance_colors, code);
    return current(e ? e->text : enhance_colors[0].text);
}

std::int32_t language_code(const std::string& text) {
    const entry* e = by_current_text(languages, text);
    return e ? e->code : language_fallback;
}

bool language_text(std::int32_t code, std::string& text) {
    const entry* e = by_code(languages, code);
    if (e) text = current(e->text);
    return e != nullptr;
}

float direction_angle(const std::string& text) {
    const std::string d = to_default(text);
    for (const auto& a : directions)
        if (d == a.text) return a.angle;
    return direction_automatic;
}

std::string direction_text(float angle) {
    double a = angle;
    if (!std::isfinite(a)) return current(direction_auto_text);
    a = std::fmod(a, 360.0);
    if (a < 0) a += 360.0;
    if (a > 60 && a < 120) return current("90°");
    if (a > 150 && a < 210) return current("180°");
    if (a > 240 && a < 300) return current("-90°");
    if (a > 330 || a < 30) return current("0°");
    return current(direction_auto_text);
}

}  // namespace qarn::sane::value_tables
