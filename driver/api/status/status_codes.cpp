/*
 * Turns status codes into names, descriptions and end-of-scan texts. A constant table with one row
 * per code says where each text comes from, and that source is resolved at every call, so
 * translated texts follow the language in force at that moment. Texts set while the process runs
 * lie in two stores, one for descriptions by code and one for the holder of a device; the
 * description lookup prefers them to the table's text. Codes without a text get one built from
 * their hexadecimal value in a buffer of the calling thread, which the next call of the same kind
 * on that thread overwrites.
 */
#include "api/status/status_codes.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <unordered_set>

#include "QarnScannerQd.h"
#include "QarnYuYanBao.h"

namespace qarn {
namespace {

// How a column of the table gives its text.
enum class text_kind {
    none,         // the unlisted-code text (descriptions) or the default (end of scan)
    string_id,    // a string id of the language packs, shown in the current language
    literal,      // a Simplified Chinese text without string id, shown as it is
    // Followed one step only, and only by lumo_scanner_err_description, so the code it points to
    // must not be an alias itself.
    sane_alias,   // description: that of the driver code `code`
    own_name,     // description: the status name itself
    description,  // end of scan: the table's description of the status
    described,    // end of scan: lumo_scanner_err_description (custom text first)
};

// One table column: `kind` decides which of the other fields is read. The helpers below fill the
// fields by position, so the field order must match them.
struct text_ref {
    text_kind kind = text_kind::none;
    unsigned id = 0;
    const char* literal = nullptr;
    int code = 0;
};

constexpr text_ref none() { return {}; }
constexpr text_ref id(unsigned n) { return {text_kind::string_id, n, nullptr, 0}; }
constexpr text_ref text(const char* t) { return {text_kind::literal, 0, t, 0}; }
constexpr text_ref as_code(int c) { return {text_kind::sane_alias, 0, nullptr, c}; }
constexpr text_ref own_name() { return {text_kind::own_name, 0, nullptr, 0}; }
constexpr text_ref same() { return {text_kind::description, 0, nullptr, 0}; }
constexpr text_ref described() { return {text_kind::described, 0, nullptr, 0}; }

// A row may lack a name and a description and still carry an end-of-scan text, as 0x119 does; the
// name and description lookups then treat its code as unlisted.
struct status_entry {
    int code;
    const char* name;  // null: no name
    text_ref description;
    text_ref end_of_scan;
};

constexpr unsigned kScanFinished = 17731;
constexpr unsigned kScanCancelled = 63314;
constexpr unsigned kUnknownError = 22744;
// Shared by row 0xDE19 and by code -1, which has no row.
const char kDeviceGettingReady[] = "请稍等-设备正在准备中";

// Codes must stay unique, since a lookup stops at the first match. In the last column none() and
// id(kScanFinished) differ: none() lets the user's stop choose between the finished and cancelled
// texts, while the explicit id ignores it. So 0 and 0xDE05 end with the finished text even after a
// stop, and 0x101 ends with the cancelled text even without one.
const status_entry kStatusTable[] = {
    {0, "SANE_STATUS_GOOD", id(3249), id(kScanFinished)},
    {1, "SANE_STATUS_UNSUPPORTED", as_code(0xDE01), none()},
    {2, "SANE_STATUS_CANCELLED", as_code(257), none()},
    {3, "SANE_STATUS_DEVICE_BUSY", as_code(0xDE02), none()},
    {4, "SANE_STATUS_INVAL", as_code(256), none()},
    {5, "SANE_STATUS_EOF", as_code(266), none()},
    {6, "SANE_STATUS_JAMMED", as_code(0xDE0A), none()},
    {7, "SANE_STATUS_NO_DOCS", as_code(0xDE07), none()},
    {8, "SANE_STATUS_COVER_OPEN", as_code(0xDE06), none()},
    {9, "SANE_STATUS_IO_ERROR", as_code(269), none()},
    {10, "SANE_STATUS_NO_MEM", as_code(258), none()},
    {11, "SANE_STATUS_ACCESS_DENIED", as_code(259), none()},
    {0x100, "SCANNER_ERR_INVALID_PARAMETER", id(6119), none()},
    {0x101, "SCANNER_ERR_USER_CANCELED", id(48546), id(kScanCancelled)},
    {0x102, "SCANNER_ERR_INSUFFICIENT_MEMORY", id(56958), same()},
    {0x103, "SCANNER_ERR_ACCESS_DENIED", id(56275), none()},
    {0x104, "SCANNER_ERR_IO_PENDING", id(25758), none()},
    {0x105, "SCANNER_ERR_NOT_EXACT", id(64193), none()},
    {0x106, "SCANNER_ERR_CONFIGURATION_CHANGED", id(26730), none()},
    {0x107, "SCANNER_ERR_NOT_OPEN", id(38521), none()},
    {0x108, "SCANNER_ERR_NOT_START", id(5681), none()},
    {0x109, "SCANNER_ERR_NOT_ANY_MORE", id(16267), none()},
    {0x10A, "SCANNER_ERR_NO_DATA", id(15331), none()},
    {0x10B, "SCANNER_ERR_HAS_DATA_YET", id(31030), none()},
    {0x10C, "SCANNER_ERR_OUT_OF_RANGE", id(22268), none()},
    {0x10D, "SCANNER_ERR_IO", id(27027), none()},
    {0x10E, "SCANNER_ERR_TIMEOUT", id(65371), same()},
    {0x10F, "SCANNER_ERR_OPEN_FILE_FAILED", id(52380), none()},
    {0x110, "SCANNER_ERR_CREATE_FILE_FAILED", id(23361), none()},
    {0x111, "SCANNER_ERR_WRITE_FILE_FAILED", id(22164), none()},
    {0x112, "SCANNER_ERR_DATA_DAMAGED", id(45852), none()},
    {0x113, "SCANNER_ERR_OPENED_BY_OTHER_PROCESS", id(62384), none()},
    {0x114, "SCANNER_ERR_LANG_PAK_LOST", own_name(), none()},
    {0x115, "SCANNER_ERR_RELOAD_IMAGE_PARAM", id(54637), none()},
    {0x116, "SCANNER_ERR_RELOAD_OPT_PARAM", id(4762), none()},
    {0x117, "SCANNER_ERR_IMAGE_PROC_FATAL", id(41603), same()},
    {0x118, "SCANNER_ERR_IMAGE_CORRECTION_FAIL", text("图像校正失败"), same()},
    {0x119, nullptr, none(), text("色偏校正失败")},
    {0x11A, "SCANNER_ERR_IMAGE_CORRECTION_FINISHED", text("图像校正完成"), same()},
    {0x11C, "SCANNER_ERR_IMAGE_ORDER", text("图像顺序错误"), same()},
    {0x11E, nullptr, none(), described()},
    {0x11F, "SCANNER_ERR_NOT_INIT", text("模块未初始化"), none()},
    {0x120, "SCANNER_ERR_IMAGE_SHAKING", text("图像出现抖动错误"), same()},
    {0x5B00, "SCANNER_ERR_USB_INIT_FAILED", id(49159), none()},
    {0x5B01, "SCANNER_ERR_USB_REGISTER_PNP_FAILED", id(5685), none()},
    {0x5B02, "SCANNER_ERR_USB_CLAIM_INTERFACE_FAILED", id(21918), none()},
    {0xDE00, "SCANNER_ERR_DEVICE_NOT_FOUND", id(43988), same()},
    {0xDE01, "SCANNER_ERR_DEVICE_NOT_SUPPORT", id(15726), none()},
    {0xDE02, "SCANNER_ERR_DEVICE_BUSY", id(29315), id(61142)},
    {0xDE03, "SCANNER_ERR_DEVICE_SLEEPING", id(26372), same()},
    {0xDE04, "SCANNER_ERR_DEVICE_COUNT_MODE", id(602), same()},
    {0xDE05, "SCANNER_ERR_DEVICE_STOPPED", id(45291), id(kScanFinished)},
    {0xDE06, "SCANNER_ERR_DEVICE_COVER_OPENNED", id(29725), same()},
    {0xDE07, "SCANNER_ERR_DEVICE_NO_PAPER", id(61284), same()},
    {0xDE08, "SCANNER_ERR_DEVICE_FEEDING_PAPER", id(60256), same()},
    {0xDE09, "SCANNER_ERR_DEVICE_DOUBLE_FEEDING", id(58398), same()},
    {0xDE0A, "SCANNER_ERR_DEVICE_PAPER_JAMMED", id(39928), same()},
    {0xDE0B, "SCANNER_ERR_DEVICE_STAPLE_ON", text("纸张上检测到有订书钉"), id(3126)},
    {0xDE0C, "SCANNER_ERR_DEVICE_PAPER_SKEW", id(5570), same()},
    {0xDE0D, "SCANNER_ERR_DEVICE_SIZE_CHECK", id(32107), same()},
    {0xDE0E, "SCANNER_ERR_DEVICE_DOGEAR", id(61565), same()},
    {0xDE0F, "SCANNER_ERR_DEVICE_NO_IMAGE", id(41789), same()},
    {0xDE10, "SCANNER_ERR_DEVICE_SCANN_ERROR", id(14901), same()},
    {0xDE11, "SCANNER_ERR_DEVICE_PC_BUSY", id(61142), same()},
    {0xDE15, "SCANNER_ERR_DEVICE_AUTO_FAIL_OVER", id(38824), same()},
    {0xDE17, nullptr, none(), id(32402)},
    {0xDE18, "SCANNER_ERR_DEVICE_MAYBE_IS_HOLE", text("疑是纸张有较大孔洞，建议改为固定幅面扫描"),
     same()},
    {0xDE19, "SCANNER_ERR_DEVICE_DEVS_BOOTING", text(kDeviceGettingReady), same()},
    {0xDE1A, "SCANNER_ERR_DEVICE_UNKNOWN_STATUS", text("设备处于未知状态"), none()},
    {0xDE1B, "SCANNER_ERR_DEVICE_LENS_DIRTY",
     text("检测到镜头脏污，请检查扫描仪镜头是否有脏污，如若脏污请用纸巾擦拭干净"), same()},
    {0xDE1C, nullptr, none(), text("纸张超出边界")},
    {0xDE21, "SCANNER_ERR_DEVICE_WRONG_FIRMWARE_INFO", text("获取版本信息异常，请重启软件"),
     none()},
    {0xDE22, "SCANNER_ERR_MOTO_TEMP_HIGH_TOP", text("上电机温度高"), none()},
    {0xDE23, "SCANNER_ERR_MOTO_TEMP_HIGH_BOT", text("下电机温度高"), none()},
    {0xDE24, "SCANNER_ERR_MOTO_TEMP_HIGH_ALL", text("电机温度高"), none()},
    {0xDE25, "SCANNER_ERR_LOST_CALI_DATA", text("校正数据丢失，请重新校正后再扫描。"), none()},
    {0xDE26, "SCANNER_ERR_RESOURCE_BUSY", text("资源紧张，不能继续任务"), described()},
    {0xDE27, "SCANNER_ERR_CHECK_IMAGE_COUNT", text("检测到图像数量不匹配，请仔细核对！"), same()},
};

// Null means that the code has no row. Rows are constants, so a pointer returned here stays valid.
const status_entry* find_status(int code) {
    for (const status_entry& e : kStatusTable)
        if (e.code == code) return &e;
    return nullptr;
}

// The text of a string id in the current language; the built-in text when the current pack
// lacks it.
const char* translated(unsigned string_id) {
    int err = 0;
    const char* t = lang_load_string(string_id, &err, false);
    // `*t` is read only when the load reported no error. An empty text counts as missing too, so a
    // blank entry in a pack also gives way to the built-in text.
    if (err != 0 || !*t) t = lang_load_string(string_id, &err, true);
    return t;
}

// Texts handed out by pointer that may be replaced later: every text ever stored is kept, so
// a caller still reading an earlier one is never left with freed memory.
class text_store {
public:
    void set(int code, const char* value) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the pointer for the code is replaced; the text it pointed to before stays in the
        // set.
        by_code_[code] = intern(value);
    }
    const char* get(int code) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = by_code_.find(code);
        // Null says that nothing was ever stored for the code, whereas a stored empty text comes
        // back as "". Callers rely on the difference.
        return it == by_code_.end() ? nullptr : it->second;
    }

private:
    const char* intern(const char* value) {
        // Equal texts share one element, so storing the same text again adds nothing. A null value
        // is stored as the empty text.
        return texts_.emplace(value ? value : "").first->c_str();
    }
    // Guards both containers. Returned pointers are read outside the lock, which works because
    // stored strings are neither changed nor erased.
    std::mutex mutex_;
    // The container must not move its elements: a short std::string may hold its characters inside
    // the object itself. An unordered_set keeps its elements in place when it rehashes, so the
    // c_str() pointers stay valid.
    std::unordered_set<std::string> texts_;
    std::map<int, const char*> by_code_;
};

// Deliberately never destroyed: threads may still read texts while the process exits.
text_store& custom_texts() {
    static text_store* store = new text_store;
    return *store;
}

// The holder text is a single value, kept under one fixed key so that it gets the same pointer
// lifetime as the custom texts.
constexpr int kHolderSlot = 0;
text_store& holder_texts() {
    static text_store* store = new text_store;
    return *store;
}

const char* format_hex(std::string& buffer, const char* prefix, const char* format, int code) {
    // Room for the longest result: ":0x" or "0x", eight digits for a 32-bit value and the
    // terminator, at most 12 characters.
    char hex[16];
    // The cast prints negative codes as their unsigned value: -1 gives 0xFFFFFFFF.
    std::snprintf(hex, sizeof hex, format, static_cast<unsigned>(code));
    buffer = prefix;
    buffer += hex;
    return buffer.c_str();
}

const char* unlisted_name(int code) {
    // Separate from the buffer of unlisted_description, so a caller can hold the name and the
    // description of one code together.
    thread_local std::string buffer;
    return format_hex(buffer, "Unknown error: ", "0x%X", code);
}

const char* unlisted_description(int code) {
    thread_local std::string buffer;
    int err = 0;
    const char* text = lang_load_string(kUnknownError, &err, false);
    // Unlike translated(), this does not fall back to the built-in text: when the load fails, only
    // the code remains, such as ":0x119".
    return format_hex(buffer, err == 0 ? text : "", ":0x%x", code);
}

const char* table_description(const status_entry& e) {
    switch (e.description.kind) {
        case text_kind::string_id:
            return translated(e.description.id);
        case text_kind::literal:
            return e.description.literal;
        case text_kind::own_name:
            return e.name;
        // Reached by rows without a description. Aliases do not get here, because
        // lumo_scanner_err_description replaces them first and no alias row uses same().
        default:
            return unlisted_description(e.code);
    }
}

const char* default_end_text(bool stopped_by_user) {
    return translated(stopped_by_user ? kScanCancelled : kScanFinished);
}

}  // namespace

const char* image_status_name(int status) {
    // Compares the whole value, not single bits: 3 matches neither 1 nor 2 and gets the numbered
    // text.
    switch (status) {
        case 0:
            return "IMG_STATUS_OK";
        case 1:
            return "IMG_STATUS_DOUBLE";
        case 2:
            return "IMG_STATUS_JAM";
        case 0x40:
            return "IMG_STATUS_BLANK";
    }
    thread_local std::string buffer;
    return format_hex(buffer, "Unknowned image statu: ", "0x%X", status);
}

void set_custom_error_text(int code, const char* text) { custom_texts().set(code, text); }

void set_open_holder_text(const char* text) { holder_texts().set(kHolderSlot, text); }

const char* end_of_scan_text(int status, bool stopped_by_user) {
    // The status is looked up as it is, without following aliases: 7 has no end text of its own
    // and gets the default, while 0xDE07 ends with its description.
    const status_entry* e = find_status(status);
    if (!e) return default_end_text(stopped_by_user);
    switch (e->end_of_scan.kind) {
        case text_kind::string_id:
            return translated(e->end_of_scan.id);
        case text_kind::literal:
            return e->end_of_scan.literal;
        case text_kind::description:
            // Goes straight to the table, so a custom text for the code does not appear here.
            return table_description(*e);
        case text_kind::described:
            // Takes the full description lookup, custom text included. For 0x11E, which has no
            // description, the result without a custom text is the unlisted one, ending in
            // ":0x11e".
            return lumo_scanner_err_description(status);
        default:
            return default_end_text(stopped_by_user);
    }
}

}  // namespace qarn

using namespace qarn;

QARN_SCANNER_API const char* lumo_scanner_err_name(int code) {
    const status_entry* e = find_status(code);
    // Names come from the table untranslated. A row with a null name is answered like a code
    // without a row.
    return e && e->name ? e->name : unlisted_name(code);
}

QARN_SCANNER_API const char* lumo_scanner_err_description(int code) {
    const status_entry* e = find_status(code);
    // Replaces the SANE code before any text is looked up, so a custom text set for 257 also
    // answers code 2. Code 0 is not an alias and keeps its own description.
    if (code < 256 && e && e->description.kind == text_kind::sane_alias) {
        code = e->description.code;
        e = find_status(code);
    }
    // A custom text wins over the holder and the table. Testing for null, not for an empty text,
    // lets a stored empty text stand as the description.
    if (const char* custom = custom_texts().get(code)) return custom;
    if (code == SCANNER_ERR_OPENED_BY_OTHER_PROCESS) {
        const char* holder = holder_texts().get(kHolderSlot);
        // An empty holder text means that no holder is known, so the lookup goes on to the table's
        // general text for 275.
        if (holder && *holder) return holder;
    }
    if (e) return table_description(*e);
    if (code == -1) return kDeviceGettingReady;
    return unlisted_description(code);
}
