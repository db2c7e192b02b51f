/*
 * Plays a scanner in memory: the constructor fills a table of options, and control answers reads,
 * writes and custom actions from it. Both static entry points turn the handle back into the
 * object, so a test and the code it drives share one state. A set that control accepts is appended
 * to writes, while set_word, set_text and restore_defaults change values without a log entry of
 * their own. An option's number is its place in the table, so the order of the add calls decides
 * it.
 */
#include "support/fake_sane_device.h"

#include <cstring>

namespace qarn::twainui::test {

namespace {

constexpr SANE_Int fixed_custom_gamma = 0x885A;

const SANE_String_Const modes[] = {"24位彩色", "256级灰度", "黑白", nullptr};
const SANE_String_Const papers[] = {"A4", "A5", nullptr};
const SANE_Range resolution_range = {100, 600, 0};
const SANE_Range brightness_range = {1, 255, 0};
// SANE_FIX scales by 65536, so 5.0 is held as 327680 and control can compare it as a plain word.
const SANE_Range gamma_range = {SANE_FIX(0.01), SANE_FIX(5.0), 0};
const SANE_Range hole_range = {0, SANE_FIX(0.5), 0};
const SANE_Range area_range = {0, SANE_FIX(210.0), 0};
// The first word counts the levels after it, so a further level needs the count raised too.
const SANE_Word sharpen_levels[] = {3, SANE_FIX(0.5), SANE_FIX(1.0), SANE_FIX(1.5)};

fake_sane_device* self(SANE_Handle h) { return static_cast<fake_sane_device*>(h); }

std::vector<char> word_bytes(SANE_Word w) {
    std::vector<char> b(sizeof(w));
    std::memcpy(b.data(), &w, sizeof(w));
    return b;
}

}  // namespace

fake_sane_device::fake_sane_device() {
    options_.emplace_back();  // option 0: the count
    // These locals may go out of scope after the constructor, because add copies their four bytes.
    const SANE_Word no = 0, resolution = 200, brightness = 128, gamma = SANE_FIX(1.0),
                    hole = SANE_FIX(0.1), sharpen = SANE_FIX(1.0), left = 0, count = 1;
    add(nullptr, "基本设置", SANE_TYPE_GROUP, 0, SANE_CONSTRAINT_NONE, nullptr, nullptr, false);
    add("restore", "恢复默认设置", SANE_TYPE_BUTTON, 0, SANE_CONSTRAINT_NONE, nullptr, nullptr,
        false);
    add("mode", "颜色模式", SANE_TYPE_STRING, 32, SANE_CONSTRAINT_STRING_LIST, modes, "24位彩色");
    add("resolution", "分辨率", SANE_TYPE_INT, 4, SANE_CONSTRAINT_RANGE, &resolution_range,
        &resolution);
    add("paper", "纸张尺寸", SANE_TYPE_STRING, 32, SANE_CONSTRAINT_STRING_LIST, papers, "A4");
    add("is-custom-gamma", "启用色调曲线", SANE_TYPE_BOOL, 4, SANE_CONSTRAINT_NONE, nullptr, &no);
    add(nullptr, "图像处理", SANE_TYPE_GROUP, 0, SANE_CONSTRAINT_NONE, nullptr, nullptr, false);
    add("brightness", "亮度", SANE_TYPE_INT, 4, SANE_CONSTRAINT_RANGE, &brightness_range,
        &brightness);
    add("gamma", "伽马值", SANE_TYPE_FIXED, 4, SANE_CONSTRAINT_RANGE, &gamma_range, &gamma);
    add("is-rid-hole", "穿孔移除", SANE_TYPE_BOOL, 4, SANE_CONSTRAINT_NONE, nullptr, &no);
    add("search-hole-range", "穿孔搜索范围", SANE_TYPE_FIXED, 4, SANE_CONSTRAINT_RANGE, &hole_range,
        &hole);
    add("sharpen-level", "锐化程度", SANE_TYPE_FIXED, 4, SANE_CONSTRAINT_WORD_LIST, sharpen_levels,
        &sharpen);
    add("tl-x", "扫描区域左侧（mm）", SANE_TYPE_FIXED, 4, SANE_CONSTRAINT_RANGE, &area_range,
        &left);
    add("scan-count", "扫描张数", SANE_TYPE_INT, 4, SANE_CONSTRAINT_NONE, nullptr, &count);
    add("note", "备注", SANE_TYPE_STRING, 16, SANE_CONSTRAINT_NONE, nullptr, "");
    // A title as long as the longest a device gives in English.
    add("is-colour-dropout",
        "Gray or lineart image - color dropout and enhancement :", SANE_TYPE_BOOL, 4,
        SANE_CONSTRAINT_NONE, nullptr, &no);
    // Inactive to match is-rid-hole, which starts at 0; control keeps the two in step from here
    // on.
    options_[std::size_t(number("search-hole-range"))].d.cap |= SANE_CAP_INACTIVE;
    // The first 32 bytes stay zero and the other 1280 hold five ramps from 0 to 255: byte 287 is
    // 255 and byte 288 is 0 again.
    for (std::size_t i = 32; i < tone_curve.size(); ++i)
        tone_curve[i] = static_cast<unsigned char>((i - 32) % 256);
    texts_[0x8855] = "RV41";
    texts_[0x884A] = "4.61.0";
    texts_[0x8857] = "FW-1";
}

// Only the default is copied. The name, title and constraint pointers are kept as given, so they
// must outlive the device, as literals and the tables above do. A string option needs a non-null
// default.
void fake_sane_device::add(const char* name, const char* title, SANE_Value_Type type, SANE_Int size,
                           SANE_Constraint_Type constraint, const void* constraint_data,
                           const void* def, bool stored) {
    option o;
    // Groups pass no name; the empty string keeps the comparison in number from reading a null
    // pointer.
    o.d.name = name ? name : "";
    o.d.title = title;
    o.d.desc = title;
    o.d.type = type;
    o.d.size = size;
    o.d.cap = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;
    o.d.constraint_type = constraint;
    if (constraint == SANE_CONSTRAINT_STRING_LIST)
        o.d.constraint.string_list = static_cast<const SANE_String_Const*>(constraint_data);
    else if (constraint == SANE_CONSTRAINT_RANGE)
        o.d.constraint.range = static_cast<const SANE_Range*>(constraint_data);
    else if (constraint == SANE_CONSTRAINT_WORD_LIST)
        o.d.constraint.word_list = static_cast<const SANE_Word*>(constraint_data);
    o.stored = stored;
    if (type == SANE_TYPE_STRING) {
        // Zero-filled to the full option size, with at most size - 1 bytes copied, so the text
        // stays terminated: "A4" in 32 bytes leaves 30 zeros.
        o.def.assign(std::size_t(size), 0);
        std::strncpy(o.def.data(), static_cast<const char*>(def), std::size_t(size) - 1);
    } else if (def) {
        o.def.assign(static_cast<const char*>(def), static_cast<const char*>(def) + 4);
    }
    o.value = o.def;
    options_.push_back(o);
}

const sane::SaneEntryTable* fake_sane_device::table() {
    // Built on the first call and shared by all devices, which the entries tell apart by their
    // handle.
    static const sane::SaneEntryTable t = [] {
        sane::SaneEntryTable e{};
        e.get_option_descriptor = &fake_sane_device::get_option_descriptor;
        e.control_option = &fake_sane_device::control_option;
        return e;
    }();
    return &t;
}

// Gives -1 for an unknown name. The accessors below turn that into a huge index, so at() throws
// instead of touching another option.
int fake_sane_device::number(const std::string& name) const {
    for (std::size_t i = 1; i < options_.size(); ++i)
        if (name == options_[i].d.name) return int(i);
    return -1;
}

SANE_Word fake_sane_device::word(const std::string& name) const {
    SANE_Word w = 0;
    std::memcpy(&w, options_.at(std::size_t(number(name))).value.data(), sizeof(w));
    return w;
}

std::string fake_sane_device::text(const std::string& name) const {
    return options_.at(std::size_t(number(name))).value.data();
}

// Skips the range check, refused_option and the log, so a test can set up a state that control
// would refuse, such as a resolution of 700.
void fake_sane_device::set_word(const std::string& name, SANE_Word value) {
    options_.at(std::size_t(number(name))).value = word_bytes(value);
}

void fake_sane_device::set_text(const std::string& name, const std::string& value) {
    option& o = options_.at(std::size_t(number(name)));
    std::fill(o.value.begin(), o.value.end(), 0);
    // Longer text is cut to the option size less one: the 16-byte note keeps 15 bytes.
    std::strncpy(o.value.data(), value.c_str(), o.value.size() - 1);
}

void fake_sane_device::restore_defaults() {
    for (option& o : options_) o.value = o.def;
    // The loop puts is-rid-hole back to 0, so the option it governs must become inactive again.
    // The tone curve is not reset.
    options_[std::size_t(number("search-hole-range"))].d.cap |= SANE_CAP_INACTIVE;
}

std::string fake_sane_device::describe(const option& o) {
    if (o.d.type == SANE_TYPE_STRING) return o.value.data();
    SANE_Word w = 0;
    if (o.value.size() >= sizeof(w)) std::memcpy(&w, o.value.data(), sizeof(w));
    // Fixed-point values appear as raw words: a sharpen-level of 1.5 is logged as 98304.
    return std::to_string(w);
}

const SANE_Option_Descriptor* fake_sane_device::get_option_descriptor(SANE_Handle h, SANE_Int n) {
    fake_sane_device* dev = self(h);
    if (n <= 0 || std::size_t(n) >= dev->options_.size()) return nullptr;
    // The pointer leads into the table itself, so a caller sees later changes of cap. It stays
    // valid because add runs only in the constructor and the vector never grows afterwards.
    return &dev->options_[std::size_t(n)].d;
}

SANE_Status fake_sane_device::control_option(SANE_Handle h, SANE_Int n, SANE_Action action,
                                             void* value, SANE_Int* info) {
    return self(h)->control(n, action, value, info);
}

SANE_Status fake_sane_device::control(SANE_Int n, SANE_Action action, void* value, SANE_Int* info) {
    if (info) *info = 0;
    // Must come before the test for ids from 0x8800 on, which would find no text for this one and
    // answer unsupported.
    if (n == fixed_custom_gamma) {
        if (!value) return SANE_STATUS_INVAL;
        if (action == SANE_ACTION_GET_VALUE) {
            std::memcpy(value, tone_curve.data(), tone_curve.size());
        } else {
            std::memcpy(tone_curve.data(), value, tone_curve.size());
            // One sample stands for the whole curve in the log: entry 128 of the first ramp, so an
            // unchanged curve gives "0x885A=128".
            writes.push_back("0x885A=" + std::to_string(tone_curve[32 + 128]));
        }
        return SANE_STATUS_GOOD;
    }
    if (n == 0 && action == SANE_ACTION_GET_VALUE) {
        // Option 0 counts itself: the 16 options added by the constructor give 17.
        const SANE_Word count = SANE_Word(options_.size());
        std::memcpy(value, &count, sizeof(count));
        return SANE_STATUS_GOOD;
    }
    if (n >= 0x8800) {
        auto t = texts_.find(n);
        if (t == texts_.end() || !value) return SANE_STATUS_UNSUPPORTED;
        // No length is passed, so the caller's buffer must hold the text and its terminator, five
        // bytes for "RV41".
        std::strcpy(static_cast<char*>(value), t->second.c_str());
        return SANE_STATUS_GOOD;
    }
    if (n <= 0 || std::size_t(n) >= options_.size()) return SANE_STATUS_INVAL;
    option& o = options_[std::size_t(n)];
    // Answers with a single byte, not a word. It is handled before the type checks so that groups
    // and buttons get 0 instead of an error.
    if (action == static_cast<SANE_Action>(106)) {
        *static_cast<SANE_Byte*>(value) =
            o.stored && o.d.type != SANE_TYPE_BUTTON && o.d.type != SANE_TYPE_GROUP ? 1 : 0;
        return SANE_STATUS_GOOD;
    }
    if (o.d.type == SANE_TYPE_GROUP) return SANE_STATUS_UNSUPPORTED;
    // Handled before the null check below, since a press carries no value.
    if (o.d.type == SANE_TYPE_BUTTON) {
        if (action != SANE_ACTION_SET_VALUE) return SANE_STATUS_UNSUPPORTED;
        writes.push_back(std::string(o.d.name) + "=press");
        if (std::strcmp(o.d.name, "restore") == 0) {
            restore_defaults();
            if (info) *info = SANE_INFO_RELOAD_OPTIONS;
        }
        return SANE_STATUS_GOOD;
    }
    if (!value) return SANE_STATUS_INVAL;
    const std::vector<char>& source = action == static_cast<SANE_Action>(100) ? o.def : o.value;
    if (action == SANE_ACTION_GET_VALUE || action == static_cast<SANE_Action>(100)) {
        // Copies the whole option size, so reading mode takes a 32-byte buffer however short its
        // text is.
        std::memcpy(value, source.data(), source.size());
        return SANE_STATUS_GOOD;
    }
    if (action != SANE_ACTION_SET_VALUE) return SANE_STATUS_UNSUPPORTED;
    // Tested before anything changes, so a refused write leaves the value and the log as they
    // were.
    if (refused_option == o.d.name) return SANE_STATUS_UNSUPPORTED;
    if (o.d.type == SANE_TYPE_STRING) {
        const char* text = static_cast<const char*>(value);
        if (o.d.constraint_type == SANE_CONSTRAINT_STRING_LIST) {
            bool listed = false;
            for (const SANE_String_Const* s = o.d.constraint.string_list; *s; ++s)
                listed = listed || std::strcmp(*s, text) == 0;
            if (!listed) return SANE_STATUS_INVAL;
        }
        std::fill(o.value.begin(), o.value.end(), 0);
        std::strncpy(o.value.data(), text, o.value.size() - 1);
        // As a driver does: the text it kept goes back into the caller's buffer, the whole
        // option size of it.
        std::memcpy(value, o.value.data(), o.value.size());
    } else {
        SANE_Word w = 0;
        std::memcpy(&w, value, sizeof(w));
        if (o.d.constraint_type == SANE_CONSTRAINT_RANGE) {
            const SANE_Range* r = o.d.constraint.range;
            // Both bounds are allowed and nothing is clamped: a resolution of 600 passes and 601
            // is refused.
            if (w < r->min || w > r->max) return SANE_STATUS_INVAL;
        } else if (o.d.constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            bool listed = false;
            for (SANE_Word i = 1; i <= o.d.constraint.word_list[0]; ++i)
                listed = listed || o.d.constraint.word_list[i] == w;
            if (!listed) return SANE_STATUS_INVAL;
        }
        o.value = word_bytes(w);
        // Switching hole removal changes another option's descriptor, so the caller is told to
        // reload.
        if (std::strcmp(o.d.name, "is-rid-hole") == 0) {
            option& range = options_[std::size_t(number("search-hole-range"))];
            if (w)
                range.d.cap &= ~SANE_CAP_INACTIVE;
            else
                range.d.cap |= SANE_CAP_INACTIVE;
            if (info) *info = SANE_INFO_RELOAD_OPTIONS;
        }
    }
    // Reached only by accepted writes, and after storing, so the log shows the value kept,
    // including a shortened text.
    writes.push_back(std::string(o.d.name) + "=" + describe(o));
    return SANE_STATUS_GOOD;
}

}  // namespace qarn::twainui::test
