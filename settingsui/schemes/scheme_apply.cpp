/*
 * Puts a stored configuration scheme to work on a scanner through the SANE entry table.
 * apply_current_scheme names the device's file from its product id, replaces the shared
 * current_cfg store and passes the scheme it finds to apply_scheme_to_device; apply_given_scheme
 * does the same with a temporary store. The device is restored to its defaults before the scheme's
 * items are written over them. The legacy functions at the end turn titles and text values of the
 * older file into option names and little-endian value bytes, and reach the conversion as
 * callbacks.
 */
#include "schemes/scheme_apply.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "QarnBase.h"
#include "QarnYuYanBao.h"
#include "qarnbase_core/user_folders.h"

namespace qarn::twainui {

gb::scanner_cfg* current_cfg = nullptr;
std::int32_t custom_area_unit = 0;

namespace {

struct title_row {
    const char* title;
    const char* option;
};

// The titles under which the older software stored options, in the built-in language.
constexpr title_row option_titles[] = {
    {"恢复默认设置", "restore"},
    {"帮助", "help"},
    {"多流输出", "is-multiout"},
    {"多流输出类型", "multiout-type"},
    {"颜色模式", "mode"},
    {"黑白图像阈值", "threshold"},
    {"黑白图像反色输出", "reverse-bw"},
    {"灰度或黑白图像 - 除色与增强", "filter"},
    {"24位彩色图像 - 多流输出除红", "is-rid-multiout-red"},
    {"24位彩色图像 - 答题卡除红", "is-rid-answer-sheet-red"},
    {"背景移除", "is-erase-bkg"},
    {"背景色彩浮动范围", "bkg-color-range"},
    {"锐化与模糊", "sharpen"},
    {"去除摩尔纹", "is-rid-morr"},
    {"除网纹", "is-rid-grid"},
    {"错误扩散", "is-err-extension"},
    {"黑白图像噪点优化", "is-noise-optimize"},
    {"噪点优化尺寸", "noise-size"},
    {"纸张尺寸", "paper"},
    {"自定义扫描区域", "is-custom-area"},
    {"扫描区域左侧（mm）", "tl-x"},
    {"扫描区域右侧（mm）", "br-x"},
    {"扫描区域上侧（mm）", "tl-y"},
    {"扫描区域下侧（mm）", "br-y"},
    {"尺寸检测", "is-size-check"},
    {"扫描页面", "page"},
    {"跳过空白页灵敏度", "blank-sensitivity"},
    {"分辨率", "resolution"},
    {"休眠时间", "time-to-sleep"},
    {"画质", "image-quality"},
    {"交换正反面", "is-exchange"},
    {"图像拆分", "is-split"},
    {"自动纠偏", "is-anti-skew"},
    {"启用色调曲线", "is-custom-gamma"},
    {"伽马值", "gamma"},
    {"亮度值", "brightness"},
    {"对比度", "contrast"},
    {"照片模式", "is-photo-mode"},
    {"消除黑框", "is-erase-black-frame"},
    {"深色样张", "is-dark-sample"},
    {"裁切二值化阈值", "text-threshold"},
    {"背景抗噪等级", "anti-noise-level"},
    {"边缘缩进", "margin"},
    {"背景填充方式", "bkg-fill-mode"},
    {"防止渗透", "is-anti-permeate"},
    {"防止渗透等级", "permeate-level"},
    {"穿孔移除—左侧", "is-rid-hole-l"},
    {"左侧穿孔搜索范围占幅面比例", "search-hole-range-l"},
    {"穿孔移除—右侧", "is-rid-hole-r"},
    {"右侧穿孔搜索范围占幅面比例", "search-hole-range-r"},
    {"穿孔移除—上侧", "is-rid-hole-t"},
    {"上侧穿孔搜索范围占幅面比例", "search-hole-range-t"},
    {"穿孔移除—下侧", "is-rid-hole-b"},
    {"下侧穿孔搜索范围占幅面比例", "search-hole-range-b"},
    {"色彩填充", "is-fill-color"},
    {"超声波检测", "is-ultrosonic"},
    {"双张图片处理", "double-feed"},
    {"装订检测", "is-staple"},
    {"扫描张数", "scan-mode"},
    {"扫描数量", "scan-count"},
    {"文稿方向", "direction"},
    {"背面旋转180°", "is-rotate-bkg-180"},
    {"折角检测", "is-check-dog-ear"},
    {"折角大小", "dog-ear-size"},
    {"歪斜检测", "is-check-askew"},
    {"歪斜容忍度", "askew-range"},
    {"分纸强度", "feed-strength"},
    {"自动分纸强度", "is-auto-strength"},
    {"进纸失败率", "feed-strength-value"},
    {"待纸扫描", "is-wait-scan"},
    {"对折模式", "fold-type"},
};
// Older titles of the same options.
constexpr title_row older_option_titles[] = {
    {"黑白图像反色输出（正常颜色为：0-黑色；1-白色）", "reverse-bw"},
    {"灰度或黑白图像 - 除色", "filter"},
    {"自动搓纸强度", "is-auto-strength"},
    {"搓纸阈值", "feed-strength-value"},
};

constexpr const char* fixed_point_options[] = {
    "tl-x",
    "br-x",
    "tl-y",
    "br-y",
    "gamma",
    "search-hole-range-l",
    "search-hole-range-r",
    "search-hole-range-t",
    "search-hole-range-b",
    "feed-strength-value",
};
// Options whose old text is read as a plain whole number. A name in neither list is converted only
// when its text is "true" or "false".
constexpr const char* integer_options[] = {
    "binary-threshold", "bkg-color-range", "noise-size",   "blank-sensitivity", "resolution",
    "brightness",       "contrast",        "threshold",    "anti-noise-level",  "margin",
    "scan-count",       "askew-range",     "dog-ear-size",
};

template <std::size_t N>
bool listed(const char* const (&names)[N], const std::string& name) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// Lays the word out low byte first whatever the host's byte order: 300 is 0x12C and gives the
// bytes 2C 01 00 00. Shifting the unsigned copy keeps negative values well defined.
std::string int_bytes(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    const char bytes[4] = {char(u & 0xFF), char(u >> 8 & 0xFF), char(u >> 16 & 0xFF),
                           char(u >> 24 & 0xFF)};
    return std::string(bytes, 4);
}

// Reverses int_bytes. Missing bytes count as zero, so an empty item reads as 0, and bytes after
// the fourth are ignored.
std::int32_t le_int(const std::string& bytes) {
    std::uint32_t u = 0;
    for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i)
        u |= std::uint32_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return static_cast<std::int32_t>(u);
}

// An option number with its descriptor, kept from the walk over the device so that items can be
// matched by name later. The descriptor is only pointed to, not owned.
struct remembered_option {
    SANE_Int number;
    const SANE_Option_Descriptor* descriptor;
};

// Writes one item into the first remembered option of its name.
void write_item(SANE_Handle handle, const sane::SaneEntryTable* table,
                const std::vector<remembered_option>& options, const std::string& name,
                const std::string& bytes) {
    for (const remembered_option& o : options) {
        if (!o.descriptor->name || name != o.descriptor->name) continue;
        SANE_Int info = 0;
        if (o.descriptor->type == SANE_TYPE_STRING) {
            // A negative size counts as 0. The 4 extra bytes mean the buffer is never empty, so
            // size - 1 below cannot wrap around.
            const std::size_t size =
                static_cast<std::size_t>(o.descriptor->size > 0 ? o.descriptor->size : 0) + 4;
            std::vector<char> buffer(size, '\0');
            // Longer items are cut to size - 1 bytes, which leaves the last zero in place as the
            // terminator.
            std::memcpy(buffer.data(), bytes.data(), std::min(bytes.size(), size - 1));
            const char* shown = from_default_language(buffer.data(), nullptr);
            // The language service's text stays its own: the device gets a copy of its size.
            std::vector<char> value(size, '\0');
            // When no text comes back, the zeroed buffer is sent as an empty string. strncpy is
            // also held to size - 1, so the copy stays terminated.
            if (shown) std::strncpy(value.data(), shown, size - 1);
            table->control_option(handle, o.number, SANE_ACTION_SET_VALUE, value.data(), &info);
        } else {
            // Every other type is 4-byte words; room for a whole word whatever the item held.
            std::vector<char> value(std::max<std::size_t>(
                bytes.size(), static_cast<std::size_t>(std::max(o.descriptor->size, 4))));
            // Only the item's own bytes are copied. A 1-byte item for a 4-byte option fills the
            // first byte and leaves the other three zero.
            std::memcpy(value.data(), bytes.data(), bytes.size());
            table->control_option(handle, o.number, SANE_ACTION_SET_VALUE, value.data(), &info);
        }
        // Stops at the first match, so a second option of the same name is never written. An item
        // that matches no option is dropped without notice.
        return;
    }
}

}  // namespace

int ui_dir_path(char* buffer, std::size_t length) {
    if (!buffer || length == 0) return 3;
    const std::string folder = scheme_folder();
    // The extra 1 is the terminator: a 20-byte folder needs a length of at least 21. On failure
    // the buffer is left untouched, and apply_current_scheme relies on that when it tests its
    // zeroed buffer for an empty folder.
    if (folder.empty() || folder.size() + 1 > length) return 1;
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return 0;
}

std::string scheme_folder() {
    const std::optional<std::string> roaming = qarn::base::roaming_app_data_folder();
    if (!roaming) return {};
    return *roaming + "/TervanaScan/Cfg/";
}

std::string device_file_stem(const char* device_name, std::uint32_t product_id) {
    const std::string name = device_name ? device_name : "";
    std::string stem = name;
    if (product_id != 0) {
        char pid[16];
        std::snprintf(pid, sizeof pid, "%x", product_id);
        // For the name "Abc 100 Plus" and product id 0x1a2 the stem is "Abc 1a2". A name without a
        // space is kept whole before the id, because find then returns npos.
        stem = name.substr(0, name.find(' ')) + " " + pid;
    }
    return gb::sanitised_file_name(stem);
}

void apply_scheme_to_device(SANE_Handle handle, const sane::SaneEntryTable* table,
                            gb::sane_config_schm* scheme) {
    if (!table || !table->control_option || !table->get_option_descriptor) return;
    SANE_Int count = 0;
    // In SANE, option 0 holds the number of options, itself included, so the walk starts at 1. If
    // the call leaves count at 0, no option is remembered and named items find nothing to match.
    table->control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr);
    std::vector<remembered_option> options;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = table->get_option_descriptor(handle, i);
        if (!d) continue;
        // Tested before the type filter below, which would otherwise skip a "restore" that is a
        // button. It runs during the walk, ahead of every item write, so the defaults cannot
        // overwrite the scheme's values.
        if (d->name && std::strcmp(d->name, "restore") == 0)
            table->control_option(handle, i, SANE_ACTION_SET_VALUE, nullptr, nullptr);
        // Buttons and groups hold no value, so no scheme item may be matched to them.
        if (d->type == SANE_TYPE_BUTTON || d->type == SANE_TYPE_GROUP) continue;
        options.push_back({i, d});
    }
    if (!scheme) return;
    std::string name;
    std::string bytes;
    for (bool more = scheme->first_item(name, bytes); more; more = scheme->next_item(name, bytes)) {
        std::string base = name;
        // Names with the data suffix carry extra data and not an option's value. Both known kinds
        // are handled here, and any other is skipped by the continue, so none reaches write_item.
        if (gb::strip_data_suffix(base)) {
            if (base == "is-custom-gamma") {
                // The device copies a whole record: a shorter item is padded with zeros.
                std::vector<char> record(std::max(bytes.size(), custom_gamma_record_size), '\0');
                std::memcpy(record.data(), bytes.data(), bytes.size());
                SANE_Int info = 0;
                // Addressed by its fixed id, not through the remembered options, so it does not
                // depend on the option's name or type.
                table->control_option(handle, option_custom_gamma, SANE_ACTION_SET_VALUE,
                                      record.data(), &info);
            } else if (base == "is-custom-area") {
                // Kept on the library's side and not sent to the device. A scheme without this
                // item leaves the unit of the previous scheme in force.
                custom_area_unit = le_int(bytes);
            }
            continue;
        }
        write_item(handle, table, options, name, bytes);
    }
}

std::string apply_current_scheme(const char* device_name, SANE_Handle handle,
                                 const sane::SaneEntryTable* table) {
    // Starts zeroed and stays empty when ui_dir_path fails; the tests of folder[0] below depend on
    // this.
    char folder[512] = {};
    ui_dir_path(folder, sizeof folder);
    LumoBase_CreateDir(folder);
    const std::string legacy = std::string(folder) + "scanner.schm";
    struct stat st {};
    // The old file is converted before the store is loaded further down. The folder test keeps an
    // empty folder from turning the path into a "scanner.schm" in the current directory.
    if (folder[0] && ::stat(legacy.c_str(), &st) == 0)
        gb::convert_legacy_schemes(legacy, legacy_converter());

    // Stays 0 when the device cannot be asked, and device_file_stem then uses the whole device
    // name.
    std::uint32_t product_id = 0;
    if (table && table->control_option)
        table->control_option(handle, option_dev_pid, SANE_ACTION_GET_VALUE, &product_id, nullptr);
    const std::string path =
        std::string(folder) + device_file_stem(device_name, product_id) + ".cfg";

    // Gives up the reference held on the previous device's store before the pointer is replaced.
    // Code that needs the old store for longer must hold a reference of its own.
    if (current_cfg) current_cfg->release();
    current_cfg = new gb::scanner_cfg();
    // Without a scheme folder nothing is read, and the store has no file to save to: never a
    // file of that name in the current directory.
    if (folder[0]) current_cfg->load_file(path);
    gb::sane_config_schm* scheme = current_cfg->find_scheme();
    apply_scheme_to_device(handle, table, scheme);
    // The name is copied out before the scheme is released. Without a scheme the device has only
    // been restored, and the built-in default's name is returned.
    std::string applied =
        scheme ? scheme->get_name() : std::string(gb::default_scheme_internal_name);
    if (scheme) scheme->release();
    return applied;
}

// Works on a store of its own, released at the end, so current_cfg is not touched.
// custom_area_unit is shared, however, and still changes if the scheme carries a unit.
void apply_given_scheme(const char* text, SANE_Handle handle, const sane::SaneEntryTable* table) {
    auto* store = new gb::scanner_cfg();
    store->load_mem(text ? text : "", true);
    gb::sane_config_schm* scheme = store->find_scheme();
    apply_scheme_to_device(handle, table, scheme);
    if (scheme) scheme->release();
    store->release();
}

std::string current_config_text() {
    return current_cfg ? current_cfg->to_text(true) : std::string("{}");
}

std::string legacy_option_name(const std::string& title) {
    // For a title of spaces only, find_first_not_of returns npos; the min turns it into the size,
    // so substr gives an empty string where npos would make it throw.
    const std::string text = title.substr(std::min(title.find_first_not_of(' '), title.size()));
    for (const title_row& row : option_titles)
        if (text == row.title) return row.option;
    for (const title_row& row : older_option_titles)
        if (text == row.title) return row.option;
    // Unknown titles pass through, so a text that already is an option name keeps working.
    return text;
}

// Rewrites the value in place, with the option's name choosing the reading. The lists are tested
// before "true" and "false", so a numeric option always ends up as a 4-byte word. Text that fits
// no case, such as the choice of a string option, stays as it is.
void legacy_option_value(const std::string& option, std::string& value) {
    if (listed(fixed_point_options, option)) {
        const float number = static_cast<float>(std::atof(value.c_str()));
        // "12.5" becomes 819200, or 0xC8000, stored as the bytes 00 80 0C 00. Text that is not a
        // number reads as 0.
        const float scaled = number * 65536.0f;
        // Out-of-range values saturate instead of overflowing the conversion.
        std::int32_t word = 0;
        // As a float this limit is rounded to 2147483648, so everything below it fits in 32 bits.
        // A value of 32768 reaches it exactly and becomes INT32_MAX.
        if (scaled >= 2147483647.0f)
            word = INT32_MAX;
        else if (scaled <= -2147483648.0f)
            word = INT32_MIN;
        else if (scaled == scaled)
            word = static_cast<std::int32_t>(scaled);
        value = int_bytes(word);
    } else if (listed(integer_options, option)) {
        // Read as C's atol does, but clamped where atol's result would be undefined.
        const long long n = std::strtoll(value.c_str(), nullptr, 10);
        // "300" gives 300, while "5000000000" is clamped to 2147483647.
        value = int_bytes(static_cast<std::int32_t>(
            std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, n))));
    } else if (value == "true") {
        value = int_bytes(1);
    } else if (value == "false") {
        value = int_bytes(0);
    }
}

gb::scheme_converter legacy_converter() {
    gb::scheme_converter converter;
    // Neither callback captures anything or uses its last argument, so the converter needs no
    // context kept alive beside it.
    converter.option_name = [](const std::string& title, void*) {
        return legacy_option_name(title);
    };
    converter.option_value = [](const std::string& option, std::string& value, void*) {
        legacy_option_value(option, value);
    };
    return converter;
}

}  // namespace qarn::twainui
