/*
 * Puts a scanner made of plain memory behind a SANE-style entry table, so dialog code can read and
 * set options without a device. Callers take the table and a dummy handle; the table's entries
 * look options up in one descriptor list built on first use and keep their values in one shared
 * state object. Reads and sets hold that object's lock, because the test's thread and a window's
 * thread both reach it. The state starts zeroed, so the reset has to run before a test counts on
 * the default values.
 */
#include "support/fake_options.h"

#include <cstring>

namespace qarn::sane::test {

namespace {

// SANE string lists have no length field; the null entry is what ends them, so it must stay last.
const SANE_String_Const colours[] = {"24位彩色", "256级灰度", "黑白", nullptr};
const SANE_String_Const papers[] = {"A4", "A5", nullptr};
const SANE_Range resolution_range{100, 600, 1};
const SANE_Range byte_range{0, 255, 1};
// Fixed values are 16.16 numbers: SANE_FIX(0.01) is 655 and SANE_FIX(5.0) is 327680.
const SANE_Range gamma_range{SANE_FIX(0.01), SANE_FIX(5.0), SANE_FIX(0.01)};
const SANE_Range threshold_range{0, 1000, 1};
// A step of 0 means that values between the ends are not quantised.
const SANE_Range area_range{0, SANE_FIX(297), 0};

// The name and title pointers are stored as given, so callers must pass text that lives as long as
// the list, as the literals below do.
SANE_Option_Descriptor make(const char* name, const char* title, SANE_Value_Type type,
                            SANE_Int size) {
    SANE_Option_Descriptor d{};
    d.name = name;
    d.title = title;
    d.desc = "";
    d.type = type;
    d.size = size;
    d.cap = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;
    d.constraint_type = SANE_CONSTRAINT_NONE;
    return d;
}

// Built once and not resized afterwards, so pointers to its elements stay valid until the program
// ends. An element's index is its option number, hence the writes through the enum and not by
// push_back.
std::vector<SANE_Option_Descriptor>& descriptors() {
    static std::vector<SANE_Option_Descriptor> list = [] {
        std::vector<SANE_Option_Descriptor> v(opt_count);
        v[0] = make("", "count", SANE_TYPE_INT, 4);
        v[opt_group_basic] = make("", "基本设置", SANE_TYPE_GROUP, 0);
        v[opt_colour] = make("mode", "颜色模式", SANE_TYPE_STRING, 32);
        v[opt_colour].constraint_type = SANE_CONSTRAINT_STRING_LIST;
        v[opt_colour].constraint.string_list = colours;
        v[opt_resolution] = make("resolution", "分辨率", SANE_TYPE_INT, 4);
        v[opt_resolution].constraint_type = SANE_CONSTRAINT_RANGE;
        v[opt_resolution].constraint.range = &resolution_range;
        v[opt_brightness] = make("brightness", "亮度", SANE_TYPE_INT, 4);
        v[opt_brightness].constraint_type = SANE_CONSTRAINT_RANGE;
        v[opt_brightness].constraint.range = &byte_range;
        v[opt_brightness].desc = "调整图像的亮度";
        v[opt_duplex] = make("duplex", "双面", SANE_TYPE_BOOL, 4);
        v[opt_gamma] = make("gamma", "伽玛", SANE_TYPE_FIXED, 4);
        v[opt_gamma].constraint_type = SANE_CONSTRAINT_RANGE;
        v[opt_gamma].constraint.range = &gamma_range;
        v[opt_paper] = make("paper", "纸张尺寸", SANE_TYPE_STRING, 16);
        v[opt_paper].constraint_type = SANE_CONSTRAINT_STRING_LIST;
        v[opt_paper].constraint.string_list = papers;
        v[opt_custom_area] = make("is-custom-area", "自定义区域", SANE_TYPE_BOOL, 4);
        const char* corners[] = {"tl-x", "tl-y", "br-x", "br-y"};
        // Relies on the four corner options being consecutive in the order of the names: i = 2
        // gives option 11, opt_br_x, with the name "br-x".
        for (int i = 0; i < 4; ++i) {
            v[opt_tl_x + i] = make(corners[i], corners[i], SANE_TYPE_FIXED, 4);
            v[opt_tl_x + i].constraint_type = SANE_CONSTRAINT_RANGE;
            v[opt_tl_x + i].constraint.range = &area_range;
        }
        v[opt_group_more] = make("", "其他", SANE_TYPE_GROUP, 0);
        v[opt_threshold] = make("threshold", "阈值", SANE_TYPE_INT, 4);
        v[opt_threshold].constraint_type = SANE_CONSTRAINT_RANGE;
        v[opt_threshold].constraint.range = &threshold_range;
        return v;
    }();
    return list;
}

const SANE_Option_Descriptor* get_descriptor(SANE_Handle, SANE_Int option) {
    if (option < 0 || option >= opt_count) return nullptr;
    return &descriptors()[size_t(option)];
}

// The descriptor's type picks the array: strings live in `strings`, while bools, ints and fixed
// values share `ints` as one 32-bit word.
SANE_Status control(SANE_Handle, SANE_Int option, SANE_Action action, void* value, SANE_Int* info) {
    if (option <= 0 || option >= opt_count || !value) return SANE_STATUS_INVAL;
    fake_scanner& f = fake();
    std::lock_guard<std::mutex> g(f.lock);
    const SANE_Option_Descriptor& d = descriptors()[size_t(option)];
    if (action == SANE_ACTION_GET_VALUE) {
        if (d.type == SANE_TYPE_STRING)
            std::strcpy(static_cast<char*>(value), f.strings[option].c_str());
        else
            *static_cast<SANE_Int*>(value) = f.ints[option];
        return SANE_STATUS_GOOD;
    }
    // Counted before the value is judged, so a refused set raises the count too.
    ++f.sets;
    if (d.type == SANE_TYPE_STRING) {
        f.strings[option] = static_cast<const char*>(value);
        return SANE_STATUS_GOOD;
    }
    SANE_Int v = *static_cast<SANE_Int*>(value);
    // The refusal writes the stored value back into the caller's buffer and leaves the state as it
    // was: after 999 the caller holds 500 if that was the value.
    if (option == opt_threshold && v == 999) {
        *static_cast<SANE_Int*>(value) = f.ints[option];
        return SANE_STATUS_INVAL;
    }
    // Adding half a step before the integer division rounds to the nearest multiple: 230 becomes
    // 255 / 50 * 50 = 250, and 224 becomes 249 / 50 * 50 = 200.
    if (option == opt_resolution) {
        // The device takes multiples of 50: the value it applied goes back to the caller.
        v = (v + 25) / 50 * 50;
        *static_cast<SANE_Int*>(value) = v;
        if (info) *info = SANE_INFO_INEXACT;
    }
    f.ints[option] = v;
    return SANE_STATUS_GOOD;
}

// Answers a paper's size in millimetres packed into `length`, width in the low 16 bits and height
// in the high 16: A4 gives 210 + 297 * 65536. A name other than A4 and A5 gives 0 with a good
// status.
SANE_Status io(SANE_Handle, unsigned int code, void* data, unsigned int* length) {
    if (code == 0x0C0DE123 && length && data) {
        const std::string paper = static_cast<const char*>(data);
        *length = paper == "A5" ? (148u | 210u << 16) : paper == "A4" ? (210u | 297u << 16) : 0u;
        return SANE_STATUS_GOOD;
    }
    return SANE_STATUS_UNSUPPORTED;
}

}  // namespace

fake_scanner& fake() {
    static fake_scanner f;
    return f;
}

// Clears everything first, so an option without a line below starts at 0: duplex and custom area
// off, the top-left corner at 0. The members are set one by one because the mutex makes the struct
// unassignable.
void reset_fake() {
    fake_scanner& f = fake();
    std::lock_guard<std::mutex> g(f.lock);
    for (auto& i : f.ints) i = 0;
    for (auto& s : f.strings) s.clear();
    f.strings[opt_colour] = "24位彩色";
    f.strings[opt_paper] = "A4";
    f.ints[opt_resolution] = 200;
    f.ints[opt_brightness] = 128;
    f.ints[opt_gamma] = SANE_FIX(1.0);
    f.ints[opt_br_x] = SANE_FIX(210);
    f.ints[opt_br_y] = SANE_FIX(297);
    f.ints[opt_threshold] = 500;
    f.sets = 0;
}

// Entries other than these three stay null.
const SaneEntryTable* fake_table() {
    static SaneEntryTable t = [] {
        SaneEntryTable table{};
        table.get_option_descriptor = get_descriptor;
        table.control_option = control;
        table.io_control = io;
        return table;
    }();
    return &t;
}

// A non-null token only; the functions above ignore their handle and do not follow it.
SANE_Handle fake_handle() { return reinterpret_cast<SANE_Handle>(std::uintptr_t(0x1234)); }

}  // namespace qarn::sane::test
