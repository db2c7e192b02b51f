// The option tables of an opened scanner: the fixed-id map, the getter table and the derived
// options, built when the device opens; and get_option_info and enum_fixed_ids over them.
#include <sane/sane.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "QarnSaneXY.h"
#include "common/layer_log.h"
#include "common/texts.h"
#include "invoker/extended_handlers.h"
#include "invoker/scanner_options.h"
#include "sane/middleware.h"
#include "schemes/scanner_cfg.h"

namespace qarn::sane {

namespace {

// The driver options behind the getters of positions 23 to 109, with their fixed ids.
const struct {
    // Slot of the option in getters_, counted from first_getter. The row does nothing unless the
    // device lists an option of this name.
    int position;
    // Compared for exact equality with the descriptor's name, so a different spelling or case
    // leaves the getter at -1.
    const char* name;
    // Key under which fixed_ids_ keeps the driver's option number. The number may differ from
    // device to device, the key does not.
    std::int32_t fixed_id;
} option_getters[] = {
    {23, "color-correction", 0x8848},
    {25, "is-multiout", 0x8801},
    {26, "multiout-type", 0x8802},
    {27, "mode", 0x8803},
    {28, "filter", 0x8804},
    {29, "is-rid-multiout-red", 0x8805},
    {30, "is-rid-answer-sheet-red", 0x8806},
    {31, "is-erase-bkg", 0x8807},
    {32, "bkg-color-range", 0x8808},
    {33, "sharpen", 0x8809},
    {34, "is-rid-morr", 0x880A},
    {35, "is-rid-grid", 0x880B},
    {36, "is-err-extension", 0x880C},
    {37, "is-noise-optimize", 0x880D},
    {38, "noise-size", 0x880E},
    {39, "paper", 0x880F},
    {40, "is-custom-area", 0x8810},
    {41, "tl-x", 0x8811},
    {42, "br-x", 0x8812},
    {43, "tl-y", 0x8813},
    {44, "br-y", 0x8814},
    {45, "is-size-check", 0x8815},
    {46, "page", 0x8816},
    {47, "blank-sensitivity", 0x8817},
    {48, "resolution", 0x8818},
    {49, "image-quality", 0x8819},
    {50, "is-exchange", 0x881A},
    {51, "is-split", 0x881B},
    {52, "is-anti-skew", 0x881C},
    {53, "is-custom-gamma", 0x881D},
    {54, "brightness", 0x881E},
    {55, "contrast", 0x881F},
    {56, "gamma", 0x8820},
    {57, "is-erase-black-frame", 0x8821},
    {58, "is-dark-sample", 0x8822},
    {59, "text-threshold", 0x8823},
    {60, "anti-noise-level", 0x8824},
    {61, "margin", 0x8825},
    {62, "bkg-fill-mode", 0x8826},
    {63, "is-anti-permeate", 0x8827},
    {64, "permeate-level", 0x8828},
    {65, "is-rid-hole", 0x8829},
    {66, "search-hole-range", 0x882A},
    {67, "is-fill-color", 0x882B},
    {68, "is-ultrosonic", 0x882C},
    {69, "is-staple", 0x882D},
    {70, "scan-mode", 0x882E},
    {71, "scan-count", 0x882F},
    {72, "direction", 0x8830},
    {73, "is-rotate-bkg-180", 0x8831},
    {74, "is-check-dog-ear", 0x8832},
    {75, "dog-ear-size", 0x8833},
    {76, "is-check-askew", 0x8834},
    {77, "askew-range", 0x8835},
    {78, "threshold", 0x8836},
    {79, "is-photo-mode", 0x8837},
    {80, "double-feed", 0x8838},
    {81, "is-wait-scan", 0x8839},
    {82, "feed-strength", 0x883A},
    {83, "time-to-sleep", 0x883B},
    {84, "is-auto-strength", 0x883C},
    {85, "feed-strength-value", 0x883D},
    {86, "reverse-bw", 0x883E},
    {87, "negative", 0x887E},
    {88, "is-rid-hole-l", 0x883F},
    {89, "search-hole-range-l", 0x8840},
    {90, "is-rid-hole-r", 0x8841},
    {91, "search-hole-range-r", 0x8842},
    {92, "is-rid-hole-t", 0x8843},
    {93, "search-hole-range-t", 0x8844},
    {94, "is-rid-hole-b", 0x8845},
    {95, "search-hole-range-b", 0x8846},
    {96, "fold-type", 0x8847},
    {97, "discardblank", 0x8867},
    {98, "is-lens-dirty", 0x8868},
    {99, "maxsize-collect-height", 0x8871},
    {100, "blank-edge-width", 0x8872},
    {101, "source", 0x8874},
    {102, "shadow-correction", 0x887C},
    {103, "auto-contrast", 0x887F},
    {104, "auto-threshold", 0x8880},
    {105, "remove-line", 0x8881},
    {106, "background-fill-color", 0x8882},
    {107, "background-fill-red", 0x8883},
    {108, "background-fill-green", 0x8884},
    {109, "background-fill-blue", 0x8885},
};

// The derived options over a driver option, registered in this order when the option is found.
const struct {
    // Name of the driver option that each position in the row is built on. Extended ids are handed
    // out in row order, so for "mode" position 112 gets the lower id and 111 the next one.
    const char* base;
    // Unused places are zero-filled and skipped. A full row such as that of "paper" has no closing
    // 0, and the loop stops at the array's end.
    int positions[4];  // 0 ends the list
} derived_options[] = {
    {"multiout-type", {110}},        {"mode", {112, 111}},
    {"filter", {124, 125}},          {"sharpen", {113}},
    {"paper", {114, 115, 116, 117}}, {"page", {119, 121, 122, 123}},
    {"bkg-fill-mode", {120}},        {"direction", {118}},
};

// The four "page" switches are logged as they are registered.
const struct {
    int position;
    const char* log_name;
} logged_registrations[] = {
    {119, "handle_ex_duplex"},
    {121, "handle_ex_discard_blank_page"},
    {122, "handle_ex_discard_blank_receipt"},
    {123, "handle_ex_page_fold"},
};

// The derived options of driver io-controls, registered after the device's options.
const int device_value_positions[] = {126, 127, 128, 129, 130, 131, 132, 133, 134};

// Fixed ids the driver answers itself, before any option of the same id replaces them.
const std::int32_t self_mapped_ranges[][2] = {
    {0x8849, 0x8855}, {0x9900, 0x9904}, {0x8859, 0x8859}, {0x885A, 0x885A},
    {0x885B, 0x885B}, {0x885D, 0x885D}, {0x8866, 0x8866}, {0x8868, 0x8868},
    {0x8871, 0x8874}, {0x887C, 0x887C}, {0x887F, 0x8885},
};

// The language option has no getter position. It is reached only through this id or, in
// option_number, through twain_language_capability.
constexpr std::int32_t language_fixed_id = 0x885C;
constexpr std::int32_t reverse_bw_fixed_id = 0x883E;
constexpr std::int32_t threshold_fixed_id = 0x8836;
constexpr int position_threshold = 78;
constexpr int position_rid_hole_left = 88;
constexpr int position_hole_range_left = 89;

// Answers get_option_info gives for device-information ids, whatever the device has.
const struct {
    // Both ends belong to the range, so a single id is written twice.
    std::int32_t first, last;
    std::int32_t type, flags, size;
} fixed_infos[] = {
    {0x8849, 0x8849, option_type_int, option_flag_read_only, 4},
    {0x8852, 0x8853, option_type_int, option_flag_read_only, 4},
    {0x885B, 0x885B, option_type_int, option_flag_read_only, 4},
    {0x8871, 0x8871, option_type_int, option_flag_read_only, 4},
    {0x884A, 0x8850, option_type_string, option_flag_read_only, 255},
    {0x8854, 0x8855, option_type_string, option_flag_read_only, 255},
    {0x8859, 0x8859, option_type_string, option_flag_read_only, 255},
    {0x885D, 0x885D, option_type_string, option_flag_read_only, 255},
    {0x8866, 0x8866, option_type_string, option_flag_read_only, 255},
    {0x8851, 0x8851, option_type_int, 0, 4},
    {0x9902, 0x9902, option_type_int, 0, 4},
    {0x8868, 0x8868, option_type_bool, 0, 4},
    {0x8872, 0x8872, option_type_string, 0, 255},
    {0x8874, 0x8874, option_type_string, 0, 255},
    {0x887C, 0x887C, option_type_string, 0, 255},
    {0x887F, 0x8885, option_type_string, 0, 255},
    {0x9900, 0x9901, option_type_string, 0, 255},
    {0x9903, 0x9904, option_type_string, 0, 255},
};

// Buttons and groups carry no value: report_to_store passes over them and get_option_info gives
// them option_type_none.
bool is_value_type(SANE_Value_Type t) {
    return t == SANE_TYPE_BOOL || t == SANE_TYPE_INT || t == SANE_TYPE_FIXED ||
           t == SANE_TYPE_STRING;
}

}  // namespace

// Until init_option_ids has run, each getter answers -1 and no id is mapped.
scanner_options::scanner_options() { reset(); }

// Drops what belonged to the previous device. Since the numbering of extended ids restarts too,
// opening a device with the same option list again gives the same ids.
void scanner_options::reset() {
    handle_ = 0;
    next_extended_id_ = first_extended_id;
    fixed_ids_.clear();
    extended_.clear();
    extended_positions_.clear();
    // -1 marks a position without an option. 0 would not do, because it is a valid SANE option
    // number, and init_option_ids tests for -1 to decide on its fallbacks.
    for (std::int32_t& g : getters_) g = -1;
}

// Gives -1 both for a position outside the table and for one the device has no option for.
// Position 24, for example, has no row in option_getters.
std::int32_t scanner_options::getter(int position) const {
    if (position < first_getter || position >= first_getter + getter_count) return -1;
    return getters_[position - first_getter];
}

// Gives a derived option the next free id and makes the getter at its position return that id. The
// position is not range-checked here, so callers must pass one inside the getter table. A
// base_option of -1 means that no driver option lies beneath.
void scanner_options::register_extended(int position, std::int32_t base_option,
                                        extended_handler handler) {
    const std::int32_t id = next_extended_id_++;
    extended_.push_back({id, base_option, handler});
    extended_positions_[id] = position;
    getters_[position - first_getter] = id;
    for (const auto& l : logged_registrations)
        if (l.position == position) QS_LOG(InfoLog, "%s of id: %d", l.log_name, id);
}

// Hands the store an option's default value. Options without a value type, and those the driver
// gives no default for, are passed over silently.
void scanner_options::report_to_store(gb::scanner_cfg& store, std::int32_t number,
                                      const SANE_Option_Descriptor& d) {
    const middleware_call mw;
    if (!is_value_type(d.type) || !mw) return;
    unsigned int size = 0;
    void* value = mw->get_default_value(handle_, number, &size, true);
    if (!value) return;
    // Text goes through bounded_text with the size the driver gave and is then converted by
    // to_default. The length stored is that of the converted text, without a terminator. The other
    // value types are one 4-byte SANE word.
    if (d.type == SANE_TYPE_STRING) {
        const std::string text = to_default(bounded_text(static_cast<const char*>(value), size));
        store.add_option_info(number, d.name, d.title, text.c_str(), text.size(), d.type);
    } else {
        store.add_option_info(number, d.name, d.title, value, 4, d.type);
    }
    // The value was allocated for the caller, so it is released here, after the store call that
    // reads it.
    std::free(value);
}

// Builds the tables in an order that matters: self-mapped ids first, so that device options can
// replace them, then the device's options, and last the fallbacks, which look at what the device
// left empty.
void scanner_options::init_option_ids(std::uint64_t sane_handle, gb::scanner_cfg* store) {
    reset();
    // Must precede the loop, as report_to_store reads the handle from the member.
    handle_ = sane_handle;
    for (const auto& r : self_mapped_ranges)
        for (std::int32_t id = r[0]; id <= r[1]; ++id) fixed_ids_[id] = id;

    // Stays alive while report_to_store makes a middleware_call of its own, so the class has to
    // allow nesting on one thread.
    const middleware_call mw;
    // Option 0 is SANE's count of options, so the walk begins at 1. It ends at the first number
    // without a descriptor.
    for (std::int32_t n = 1; mw; ++n) {
        const SANE_Option_Descriptor* d = mw->get_option_descriptor(handle_, n);
        if (!d) break;
        if (store) report_to_store(*store, n, *d);
        if (!d->name) continue;
        const std::string name = d->name;
        if (name == "language") {
            fixed_ids_[language_fixed_id] = n;
            continue;
        }
        // If "multiout-type" is option 5, getter 26 and fixed id 0x8802 both lead to 5. The loop
        // below then gives position 110 an extended id whose base is 5.
        for (const auto& g : option_getters) {
            if (name != g.name) continue;
            getters_[g.position - first_getter] = n;
            fixed_ids_[g.fixed_id] = n;
        }
        for (const auto& derived : derived_options) {
            if (name != derived.base) continue;
            for (int position : derived.positions)
                if (position) register_extended(position, n, extended_handler_for(position));
        }
    }

    // With base -1 these have no descriptor to borrow, so get_option_info answers false for their
    // ids.
    for (int position : device_value_positions)
        register_extended(position, -1, extended_handler_for(position));
    // Without a "threshold" option the getter returns 0x8836 itself instead of -1.
    if (getter(position_threshold) == -1)
        getters_[position_threshold - first_getter] = threshold_fixed_id;
    // Can only be decided after the option loop, since the bases are the numbers found for
    // positions 88 and 89. Where the device lacks those options, the base is -1.
    if (getter(ex_position::hole_removal_switch) == -1) {
        register_extended(ex_position::hole_removal_switch, getter(position_rid_hole_left),
                          extended_handler_for(ex_position::hole_removal_switch));
        register_extended(ex_position::hole_search_range, getter(position_hole_range_left),
                          extended_handler_for(ex_position::hole_search_range));
    }

    // The driver's 1-bit images stay in its own black-and-white sense.
    SANE_Bool off = SANE_FALSE;
    // The option is addressed by its fixed id, not by a number from the walk. The result is
    // ignored, so a refusal does not disturb the opening.
    sane_qarnsane_control_option(reinterpret_cast<SANE_Handle>(uintptr_t(handle_)),
                                 reverse_bw_fixed_id, SANE_ACTION_SET_VALUE, &off, nullptr);
}

// The pointer leads into extended_ and is good only until the next register_extended or reset.
// Null means that the number is not a derived option's.
const extended_option* scanner_options::find_extended(std::int32_t number) const {
    for (const extended_option& e : extended_)
        if (e.id == number) return &e;
    return nullptr;
}

// Turns an id from outside into the number to work with. Ids up to 0x8800 pass unchanged and
// unchecked, higher ones must be in fixed_ids_: with "mode" as option 4, both 4 and 0x8803 give 4.
// On false, `number` is left untouched.
bool scanner_options::option_number(std::int32_t id, std::int32_t& number) const {
    // Tested before the range, so that the capability's own value is never taken for an option
    // number.
    const bool language = id == twain_language_capability;
    if (!language && id <= 0x8800) {
        number = id;
        return true;
    }
    auto it = fixed_ids_.find(language ? language_fixed_id : id);
    if (it == fixed_ids_.end()) return false;
    number = it->second;
    return true;
}

// True while the id still stands for itself. Once a device option has taken the id over, the map
// holds that option's number and the answer is false.
bool scanner_options::is_self_mapped(std::int32_t id) const {
    auto it = fixed_ids_.find(id);
    return it != fixed_ids_.end() && it->second == id;
}

bool scanner_options::get_option_info(std::int32_t id, std::int32_t* type, std::int32_t* flags,
                                      std::int32_t* size) {
    // A fixed answer stands for what the driver serves by the id itself; an option the device
    // has under the id describes itself, so that its values are read as what they are.
    const auto mapped = fixed_ids_.find(id);
    // If 0x8868 still maps to itself, the fixed bool answer applies. If "is-lens-dirty" was found
    // as option 12, the descriptor of 12 is used. An id absent from the map counts as no device
    // option, so fixed answers come even before a device is open.
    const bool device_option = mapped != fixed_ids_.end() && mapped->second != id;
    for (const auto& f : fixed_infos) {
        if (device_option || id < f.first || id > f.last) continue;
        if (type) *type = f.type;
        if (flags) *flags = f.flags;
        if (size) *size = f.size;
        return true;
    }
    std::int32_t number = id;
    if (id >= 0x8801) {
        auto it = fixed_ids_.find(id);
        if (it == fixed_ids_.end()) return false;
        number = it->second;
    }
    // A derived option is described by the type, flags and size of the driver option beneath it.
    if (const extended_option* e = find_extended(number)) number = e->base_option;
    const middleware_call mw;
    // The test for a positive number turns away the -1 of derived options without a base, and
    // option 0.
    const SANE_Option_Descriptor* d =
        mw && number > 0 ? mw->get_option_descriptor(handle_, number) : nullptr;
    if (!d) return false;
    // SANE counts its value types from bool 0 to string 3, which become 1 to 4 here, so the
    // option_type constants have to keep that order.
    if (type) *type = is_value_type(d->type) ? std::int32_t(d->type) + 1 : option_type_none;
    if (flags) {
        std::int32_t f = 0;
        if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST ||
            d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
            f |= option_flag_list;
        else if (d->constraint_type == SANE_CONSTRAINT_RANGE)
            f |= option_flag_range;
        // The mask keeps SANE's soft-select, hard-select and soft-detect bits. Detect alone (4) is
        // read-only, while select with detect (5) is not.
        if ((d->cap & 7) == SANE_CAP_SOFT_DETECT) f |= option_flag_read_only;
        *flags = f;
    }
    if (size) *size = d->size;
    return true;
}

// Passes on the ids, not the option numbers behind them, until the callback returns false. The
// callback must not cause a reset or a new init_option_ids, which would change the map during the
// walk.
std::int32_t scanner_options::enum_fixed_ids(fixed_id_callback callback, void* user_data) {
    if (!callback) return 0;
    for (const auto& entry : fixed_ids_)
        if (!callback(entry.first, user_data)) break;
    return 0;
}

}  // namespace qarn::sane
