/*
 * Turns a driver's JSON option schemas into heap-allocated SANE descriptors, replaces or retires
 * them when schemas are read again, and holds values to their constraints. Building picks the SANE
 * type and constraint from "type" and "range", then fills in size, capabilities and unit, and last
 * records the option's dependencies on its device. A descriptor owns at most four separate blocks,
 * three texts and one constraint, and the freeing, moving, refreshing and retiring code all relies
 * on that layout. Values are compared with the constraint in SANE form, so floats are 16.16
 * fixed-point words throughout. Two name tables give options ids that do not depend on their
 * schema position.
 */
#include "sane/option_descriptor.h"

#include <strings.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/layer_log.h"
#include "common/texts.h"
#include "json/json_doc.h"
#include "sane/device_record.h"

namespace qarn::sane {

SANE_Option_Descriptor* new_descriptor() {
    return static_cast<SANE_Option_Descriptor*>(std::calloc(1, sizeof(SANE_Option_Descriptor)));
}

// Leaves the struct itself allocated but zeroed, so it can be filled again, and a second call only
// frees null pointers.
void free_descriptor_contents(SANE_Option_Descriptor* d) {
    if (!d) return;
    std::free(const_cast<char*>(d->name));
    std::free(const_cast<char*>(d->title));
    std::free(const_cast<char*>(d->desc));
    // The constraint is a union of pointers, so freeing it through `range` releases a range, a
    // word list or a string list alike. This holds only because each kind is built as one block.
    std::free(const_cast<void*>(static_cast<const void*>(d->constraint.range)));
    std::memset(d, 0, sizeof(*d));
}

void free_descriptor(SANE_Option_Descriptor* d) {
    free_descriptor_contents(d);
    std::free(d);
}

// The two must be different descriptors. Pointers a caller took from the target's old contents are
// dead afterwards; refresh_descriptor is the variant that keeps them alive.
void move_descriptor(SANE_Option_Descriptor* target, SANE_Option_Descriptor* source) {
    free_descriptor_contents(target);
    std::memcpy(target, source, sizeof(*target));
    // Only the shell goes: its texts and constraint now belong to the target, so free_descriptor
    // here would leave the target with dangling pointers.
    std::free(source);
}

namespace {

// Null equals only null, so a missing text and an empty one count as different.
bool same_text(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

bool same_constraint(const SANE_Option_Descriptor* a, const SANE_Option_Descriptor* b) {
    if (a->constraint_type != b->constraint_type) return false;
    switch (a->constraint_type) {
        case SANE_CONSTRAINT_RANGE: {
            const SANE_Range *x = a->constraint.range, *y = b->constraint.range;
            if (!x || !y) return x == y;
            return x->min == y->min && x->max == y->max && x->quant == y->quant;
        }
        case SANE_CONSTRAINT_WORD_LIST: {
            const SANE_Word *x = a->constraint.word_list, *y = b->constraint.word_list;
            if (!x || !y) return x == y;
            // The counts are compared first, so memcmp reads no further than either list goes. For
            // {2, 100, 200} it covers x[0] + 1 = 3 words, the count included.
            return x[0] == y[0] && std::memcmp(x, y, sizeof(SANE_Word) * size_t(x[0] + 1)) == 0;
        }
        case SANE_CONSTRAINT_STRING_LIST: {
            const SANE_String_Const *x = a->constraint.string_list, *y = b->constraint.string_list;
            if (!x || !y) return x == y;
            for (; *x && *y; ++x, ++y)
                if (std::strcmp(*x, *y) != 0) return false;
            // The loop stops at the end of the shorter list, so the lists are equal only if both
            // ended there; otherwise one is a prefix of the other.
            return !*x && !*y;
        }
        default:
            return true;
    }
}

// Keeps the old block when the text is the same, else retires it and takes the new one.
void keep_or_retire(SANE_String_Const& old_text, SANE_String_Const fresh_text,
                    std::vector<void*>& retired) {
    if (same_text(old_text, fresh_text)) {
        std::free(const_cast<char*>(fresh_text));
        return;
    }
    // The old block is not freed here, since a front end may still point at it. A null fresh text
    // also lands here and clears the field.
    if (old_text) retired.push_back(const_cast<char*>(old_text));
    old_text = fresh_text;
}

}  // namespace

// Each block of `fresh` ends up either freed or owned by the target, so the caller must not touch
// `fresh` again. The target struct keeps its address.
void refresh_descriptor(SANE_Option_Descriptor* target, SANE_Option_Descriptor* fresh,
                        std::vector<void*>& retired) {
    keep_or_retire(target->name, fresh->name, retired);
    keep_or_retire(target->title, fresh->title, retired);
    keep_or_retire(target->desc, fresh->desc, retired);
    void* fresh_constraint = const_cast<void*>(static_cast<const void*>(fresh->constraint.range));
    if (same_constraint(target, fresh)) {
        std::free(fresh_constraint);
    } else {
        // Pointer and type are replaced together: the type tells readers which union member to
        // follow, so neither may be carried over from the old constraint.
        void* old = const_cast<void*>(static_cast<const void*>(target->constraint.range));
        if (old) retired.push_back(old);
        target->constraint_type = fresh->constraint_type;
        target->constraint.range = fresh->constraint.range;
    }
    // Fields are written only when they change: readers that hold the descriptor between
    // calls see an unchanged one untouched.
    if (target->type != fresh->type) target->type = fresh->type;
    if (target->unit != fresh->unit) target->unit = fresh->unit;
    if (target->size != fresh->size) target->size = fresh->size;
    if (target->cap != fresh->cap) target->cap = fresh->cap;
    // Frees the shell alone; its texts and constraint were released or taken over above.
    std::free(fresh);
}

// Nothing is freed here, and the descriptor stays readable until the list is emptied. The entries
// are separate heap blocks, so each can be passed to free on its own and in any order.
void retire_descriptor(SANE_Option_Descriptor* d, std::vector<void*>& retired) {
    if (!d) return;
    for (const void* p :
         {static_cast<const void*>(d->name), static_cast<const void*>(d->title),
          static_cast<const void*>(d->desc), static_cast<const void*>(d->constraint.range)})
        if (p) retired.push_back(const_cast<void*>(p));
    retired.push_back(d);
}

namespace {

// Value and constraint are in the same unit: for a fixed option 1.5 is 98304 in both, so one
// integer comparison serves both types.
SANE_Word constrain_word(const SANE_Option_Descriptor* d, SANE_Word v) {
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        const SANE_Range& r = *d->constraint.range;
        // A range whose ends are reversed constrains nothing; clamping to it would have no
        // meaningful result.
        if (r.max < r.min) return v;
        // Clamped only: the schemas' steps are hints, the driver says whether a value
        // between them is exact.
        return v < r.min ? r.min : v > r.max ? r.max : v;
    }
    // Word 0 is the item count. A list with no items falls through and the value passes unchanged,
    // which also keeps list[1] from being read.
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list &&
        d->constraint.word_list[0] > 0) {
        const SANE_Word* list = d->constraint.word_list;
        SANE_Word best = list[1];
        // The strict comparison lets the earlier item win a tie: with {2, 100, 200} the value 150
        // becomes 100. Differences are taken in 64 bits because two 32-bit words can lie further
        // apart than 32 bits hold.
        for (SANE_Word i = 1; i <= list[0]; ++i)
            if (std::llabs(int64_t(list[i]) - v) < std::llabs(int64_t(best) - v)) best = list[i];
        return best;
    }
    return v;
}

}  // namespace

// Corrects the value in place, so the buffer must be writable. The flag is ORed into *info and
// never cleared, so the caller has to start it at zero, as set_value does with `constrained`.
int constrain_value(const SANE_Option_Descriptor* d, void* value, SANE_Int* info) {
    if (!d || !value) return SANE_STATUS_GOOD;
    if (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) {
        SANE_Word v;
        std::memcpy(&v, value, sizeof v);
        SANE_Word w = constrain_word(d, v);
        if (w != v) {
            std::memcpy(value, &w, sizeof w);
            if (info) *info |= SANE_INFO_INEXACT;
        }
        return SANE_STATUS_GOOD;
    }
    // Other types, and strings without a list, are accepted as they are.
    if (d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST ||
        !d->constraint.string_list)
        return SANE_STATUS_GOOD;
    char* text = static_cast<char*>(value);
    const size_t cap = d->size > 0 ? size_t(d->size) : 0;
    // With a known size the text may fill the buffer without a terminator, so reading stops at
    // `cap`. With no size the text has to be terminated.
    const size_t n = cap ? strnlen(text, cap) : std::strlen(text);
    const std::string given(text, n);
    const char* folded = nullptr;
    int folded_count = 0;
    // An exact match anywhere in the list wins over case-insensitive ones seen before it, so the
    // scan cannot stop at the first folded match.
    for (const SANE_String_Const* item = d->constraint.string_list; *item; ++item) {
        if (given == *item) return SANE_STATUS_GOOD;
        if (strcasecmp(given.c_str(), *item) == 0) folded = *item, ++folded_count;
    }
    // Replacing the text needs exactly one candidate. With items "Auto" and "AUTO", the text
    // "auto" matches both and is refused, while "AUTO" is taken as an exact match.
    if (folded_count != 1) return SANE_STATUS_INVAL;
    const size_t len = std::strlen(folded);
    // A folded match has the same byte length as the given text, so this refuses only a text that
    // filled the buffer and left no room for the terminator.
    if (cap && len + 1 > cap) return SANE_STATUS_INVAL;
    std::memcpy(text, folded, len + 1);
    return SANE_STATUS_GOOD;
}

// Allocated with malloc to pair with the std::free calls that release descriptor texts; returns
// null when memory runs out.
char* copy_text(const std::string& text) {
    char* t = static_cast<char*>(std::malloc(text.size() + 1));
    if (t) std::memcpy(t, text.c_str(), text.size() + 1);
    return t;
}

namespace {

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
size_t padded4(size_t n) { return (n + 3) / 4 * 4; }

// One block: the NULL-terminated pointer array, then the texts, each padded to 4 bytes.
const SANE_String_Const* make_string_list(const std::vector<std::string>& items) {
    // The extra pointer is the closing null. With 8-byte pointers, "A4" and "Letter" need 3 * 8 =
    // 24 bytes of head and 4 + 8 = 12 of texts, 36 in all.
    size_t head = (items.size() + 1) * sizeof(char*), body = 0;
    for (const std::string& s : items) body += padded4(s.size() + 1);
    char* block = static_cast<char*>(std::calloc(1, head + body));
    if (!block) return nullptr;
    const char** list = reinterpret_cast<const char**>(block);
    char* text = block + head;
    for (size_t i = 0; i < items.size(); ++i) {
        std::memcpy(text, items[i].c_str(), items[i].size() + 1);
        list[i] = text;
        text += padded4(items[i].size() + 1);
    }
    list[items.size()] = nullptr;
    return list;
}

// SANE word lists carry their length in front: 100 and 200 become {2, 100, 200}. Leaving the count
// out would make the first value be read as the length.
const SANE_Word* make_word_list(const std::vector<SANE_Word>& words) {
    SANE_Word* w = static_cast<SANE_Word*>(std::calloc(words.size() + 1, sizeof(SANE_Word)));
    if (!w) return nullptr;
    w[0] = SANE_Word(words.size());
    for (size_t i = 0; i < words.size(); ++i) w[i + 1] = words[i];
    return w;
}

const SANE_Range* make_range(SANE_Word min, SANE_Word max, SANE_Word quant) {
    SANE_Range* r = static_cast<SANE_Range*>(std::calloc(1, sizeof(SANE_Range)));
    if (r) *r = {min, max, quant};
    return r;
}

// "title" and "desc": a text, or a number naming a language-pack string.
std::string schema_text(const gb::json_doc& json, const char* key) {
    double id;
    // The number is tried first, so a numeric member is looked up as a string id and is not shown
    // as digits.
    if (json.get_double(key, id)) return lang_text((long long)id);
    std::string s;
    json.get_string(key, s);
    return s;
}

// The members of an array (or a single value) as value texts.
std::vector<std::string> member_texts(const gb::json_doc& json, const char* key) {
    std::vector<std::string> out;
    gb::json_doc* child = nullptr;
    if (!json.get_child_object(key, child)) return out;
    // The child document is owned here and released on each return path.
    std::unique_ptr<gb::json_doc> holder(child);
    std::string text;
    if (!child->is_array(nullptr) && !child->is_object(nullptr)) {
        if (child->get_value_text(nullptr, text, false)) out.push_back(text);
        return out;
    }
    for (bool ok = child->first_child(text); ok; ok = child->next_child(text)) out.push_back(text);
    return out;
}

std::vector<double> member_numbers(const gb::json_doc& json, const char* key) {
    std::vector<double> out;
    // A member that is not numeric text counts as 0.
    for (const std::string& t : member_texts(json, key)) out.push_back(std::atof(t.c_str()));
    return out;
}

// ---- dependency registration ----

struct expression_visit {
    device_record* device;
    dependency_record* record;
};

// Called by the expression parser with an expression_visit as context. It collects each master
// once, however often the expression names it; the conditions hold just the master's name, while
// the comparisons stay in the expression.
void visit_leaf(const std::string& leaf, void* ctx) {
    expression_visit& v = *static_cast<expression_visit*>(ctx);
    std::string master = leaf_master_name(leaf);
    v.device->add_master(master, false);
    for (const condition& c : v.record->conditions)
        if (c.master == master) return;
    condition c;
    c.master = master;
    v.record->conditions.push_back(c);
}

void register_dependency(device_record* device, const std::string& name, const gb::json_doc& json,
                         const SANE_Option_Descriptor* d) {
    dependency_record record;
    record.option = name;
    // Taken from the finished capabilities, which is why build_option_descriptor calls this last.
    record.active = (d->cap & SANE_CAP_INACTIVE) == 0;
    // If several forms are present, "depend_or" goes before "depend_and", and either goes before
    // the "depend" expression.
    const char* array_key = json.has("depend_or")    ? "depend_or"
                            : json.has("depend_and") ? "depend_and"
                                                     : nullptr;
    if (array_key) {
        record.any_of = std::strcmp(array_key, "depend_or") == 0;
        std::string previous;
        for (const std::string& text : member_texts(json, array_key)) {
            condition c;
            // A member that does not parse ends the list, and the conditions read before it are
            // still registered. `previous` passes the last master's name on to the next parse.
            if (!parse_condition(text.c_str(), c, previous)) break;
            previous = c.master;
            option_record* master = device->find_by_name(c.master);
            // Values compared with a string option are passed through from_default, others stay as
            // written. This needs the master's descriptor to be on the device already, so the
            // order in which options are built matters.
            if (master && master->descriptor && master->descriptor->type == SANE_TYPE_STRING) {
                c.value = from_default(c.value);
                if (!c.value2.empty()) c.value2 = from_default(c.value2);
            }
            // Must come before the push, which moves `c` and its master name away.
            device->add_master(c.master, true);
            record.conditions.push_back(std::move(c));
        }
        if (!record.conditions.empty()) device->dependencies.push_back(std::move(record));
        return;
    }
    std::string text;
    if (!json.get_string("depend", text)) return;
    record.expression.reset(new logic_expression);
    // The visit points at the local record, so the visitor may use it only while parse runs. The
    // record is moved to the device after that.
    expression_visit visit{device, &record};
    int error_pos = 0;
    if (!record.expression->parse(text, error_pos, visit_leaf, &visit)) {
        QS_LOG(CriticalLog, "Invalid logical expression(%d): %s\n", error_pos, text.c_str());
        return;
    }
    device->dependencies.push_back(std::move(record));
}

}  // namespace

namespace {

// Driver option names that front ends take for options of their own (scanimage reads --help
// as its own and would press the button): the SANE name differs, the title stays. The
// layer's own calls by name keep the driver's.
const struct {
    const char* driver;
    const char* sane;
} front_end_names[] = {
    {"help", "open-help"},
};

// For a name outside the table the result points into the argument, so it must be copied before
// that string goes away.
const char* sane_name_of(const std::string& driver_name) {
    for (const auto& n : front_end_names)
        if (driver_name == n.driver) return n.sane;
    return driver_name.c_str();
}

}  // namespace

// The caller owns the result. An unknown type returns before anything is allocated for the
// descriptor or its constraint, so that path has nothing to release.
SANE_Option_Descriptor* build_option_descriptor(device_record* device, const std::string& name,
                                                const gb::json_doc& json) {
    std::string type;
    if (!json.get_string("type", type)) return nullptr;
    std::string title = schema_text(json, "title"), desc = schema_text(json, "desc");

    SANE_Value_Type vt;
    SANE_Constraint_Type ct = SANE_CONSTRAINT_NONE;
    const void* constraint = nullptr;
    size_t longest = 0;
    if (type == "string") {
        vt = SANE_TYPE_STRING;
        std::vector<std::string> items;
        if (json.is_array("range")) {
            for (const std::string& t : member_texts(json, "range")) {
                items.push_back(resolve_string_id(t));
                // Measured on the resolved text, in bytes, since that is what a value will hold;
                // it decides below whether the schema's size is enough.
                if (items.back().size() > longest) longest = items.back().size();
            }
        }
        if (!items.empty()) ct = SANE_CONSTRAINT_STRING_LIST, constraint = make_string_list(items);
    } else if (type == "int" || type == "float") {
        bool is_float = type == "float";
        vt = is_float ? SANE_TYPE_FIXED : SANE_TYPE_INT;
        if (json.has("range")) {
            // A readable "range/min" marks a min/max object; without it the range is read as a
            // list of allowed values.
            bool has_min = is_float ? json.is_number("range/min") : false;
            int imin = 0;
            if (!is_float) has_min = json.get_int("range/min", imin);
            if (has_min) {
                if (is_float) {
                    double min = 0, max = 0, step;
                    json.get_double("range/min", min);
                    json.get_double("range/max", max);
                    // Without a step, a tenth of the span is used: 0 to 5 gives 0.5. It is only a
                    // hint, as constrain_word does not round to it.
                    if (!json.get_double("range/step", step)) step = (max - min) / 10;
                    // The ends in fixed point lie inside the driver's bounds: a minimum of 0.01
                    // cut to 655 (0.0099945) is below it, and the driver answers that value,
                    // or the one it wrote back, as inexact every time.
                    constraint =
                        make_range(SANE_Word(std::ceil(min * 65536)),
                                   SANE_Word(std::floor(max * 65536)), SANE_Word(step * 65536));
                } else {
                    int max = 0, step = 1;
                    json.get_int("range/max", max);
                    json.get_int("range/step", step);
                    constraint = make_range(imin, max, step);
                }
                ct = SANE_CONSTRAINT_RANGE;
            } else {
                std::vector<SANE_Word> words;
                for (double v : member_numbers(json, "range"))
                    words.push_back(is_float ? SANE_Word(v * 65536) : SANE_Word(v));
                if (!words.empty())
                    ct = SANE_CONSTRAINT_WORD_LIST, constraint = make_word_list(words);
            }
        }
    } else if (type == "bool") {
        vt = SANE_TYPE_BOOL;
    } else if (type == "button") {
        vt = SANE_TYPE_BUTTON;
    } else if (type == "group") {
        vt = SANE_TYPE_GROUP;
    } else {
        return nullptr;
    }

    SANE_Option_Descriptor* d = new_descriptor();
    d->name = copy_text(sane_name_of(name));
    d->title = copy_text(title);
    d->desc = copy_text(desc);
    d->type = vt;
    d->unit = SANE_UNIT_NONE;
    // The starting capabilities: settable, readable and automatic. The schema flags below take
    // away from these or add to them, so they have to be applied after this line.
    d->cap = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT | SANE_CAP_AUTOMATIC;
    d->constraint_type = ct;
    // Stored through `range` whatever the kind; constraint_type says which union member is meant.
    d->constraint.range = static_cast<const SANE_Range*>(constraint);

    int size = 0;
    json.get_int("size", size);
    // A string value needs room for its terminator, also when an item fills the whole size.
    if (vt == SANE_TYPE_STRING && size_t(size < 0 ? 0 : size) <= longest && longest) {
        int resized = int(padded4(longest + 4));
        QS_LOG(DebugLog, "Resize size of '%s' from %d to %d", name.c_str(), size, resized);
        size = resized;
    }
    d->size = size;

    // Not initialised: it may be read only after get_bool has reported success, hence the order of
    // the conditions below.
    bool flag;
    // Only an explicit false removes the automatic capability; a schema without "auto" keeps it.
    if (json.get_bool("auto", flag) && !flag) d->cap &= ~SANE_CAP_AUTOMATIC;
    if (json.get_bool("visible", flag)) {
        if (flag)
            d->cap &= ~SANE_CAP_INACTIVE;
        else
            d->cap |= SANE_CAP_INACTIVE;
    }
    // Read-only options lose the right to be set but stay readable.
    if (json.get_bool("readonly", flag) && flag) {
        d->cap &= ~(SANE_CAP_SOFT_SELECT | SANE_CAP_HARD_SELECT);
        d->cap |= SANE_CAP_SOFT_DETECT;
    }
    std::string text;
    if (json.get_string("unit", text)) {
        if (text == "mm")
            d->unit = SANE_UNIT_MM;
        else if (text == "dpi")
            d->unit = SANE_UNIT_DPI;
        else if (text == "microsec")
            d->unit = SANE_UNIT_MICROSECOND;
    }
    if (json.get_string("cat", text) && text == "advanced") d->cap |= SANE_CAP_ADVANCED;
    // These names fix the unit whatever the schema says, so the check has to follow the "unit"
    // member. It uses the driver's name, not the one given to SANE.
    if (name == "resolution") d->unit = SANE_UNIT_DPI;
    if (name == "tl-x" || name == "br-x" || name == "tl-y" || name == "br-y")
        d->unit = SANE_UNIT_MM;
    // Runs after "visible", so a disabled option is inactive even if it is visible. "enable": true
    // does not bring back an option that "visible" has hidden.
    if (json.get_bool("enable", flag) && !flag) d->cap |= SANE_CAP_INACTIVE;

    if (device) register_dependency(device, name, json, d);
    return d;
}

namespace {

// The position is the id: the first entry is 0x8801, and "resolution", the 24th, is 0x8818.
// Inserting, removing or reordering a name shifts the ids of all names after it, so the order must
// stay as it is.
const char* const fixed_id_run_1[] = {
    "is-multiout", "multiout-type", "mode", "filter", "is-rid-multiout-red",
    "is-rid-answer-sheet-red", "is-erase-bkg", "bkg-color-range", "sharpen", "is-rid-morr",
    "is-rid-grid", "is-err-extension", "is-noise-optimize", "noise-size", "paper", "is-custom-area",
    "tl-x", "br-x", "tl-y", "br-y", "is-size-check", "page", "blank-sensitivity", "resolution",
    "image-quality", "is-exchange", "is-split", "is-anti-skew", "is-custom-gamma", "brightness",
    "contrast", "gamma", "is-erase-black-frame", "is-dark-sample", "text-threshold",
    "anti-noise-level", "margin", "bkg-fill-mode", "is-anti-permeate", "permeate-level",
    "is-rid-hole", "search-hole-range", "is-fill-color", "is-ultrosonic", "is-staple", "scan-mode",
    "scan-count", "direction", "is-rotate-bkg-180", "is-check-dog-ear", "dog-ear-size",
    "is-check-askew", "askew-range", "threshold", "is-photo-mode", "double-feed", "is-wait-scan",
    "feed-strength", "time-to-sleep", "is-auto-strength", "feed-strength-value", "reverse-bw",
    // 0x883F onwards
    "is-rid-hole-l", "search-hole-range-l", "is-rid-hole-r", "search-hole-range-r", "is-rid-hole-t",
    "search-hole-range-t", "is-rid-hole-b", "search-hole-range-b", "fold-type", "color-correction"};

// Ids with gaps between them, which a position cannot give, so each is written out. set_value
// tests for 0x885C by number, so "language" must keep that id.
const struct {
    const char* name;
    int id;
} fixed_id_singles[] = {
    {"language", 0x885C},
    {"initial-boot-time", 0x8866},
    {"discardblank", 0x8867},
    {"is-lens-dirty", 0x8868},
    {"maxsize-collect-height", 0x8871},
    {"blank-edge-width", 0x8872},
    {"source", 0x8874},
    {"shadow-correction", 0x887C},
    {"negative", 0x887E},
    {"auto-contrast", 0x887F},
    {"auto-threshold", 0x8880},
    {"remove-line", 0x8881},
    {"background-fill-color", 0x8882},
    {"background-fill-red", 0x8883},
    {"background-fill-green", 0x8884},
    {"background-fill-blue", 0x8885},
};

}  // namespace

// When the name has no fixed id, the map and *fixed_id are left untouched, so a caller has to set
// its own starting value.
int option_fixed_id_by_name(const std::string& name, int sane_number, std::map<int, int>* fixed_ids,
                            int* fixed_id) {
    int id = 0;
    for (size_t i = 0; i < sizeof(fixed_id_run_1) / sizeof(*fixed_id_run_1) && !id; ++i)
        if (name == fixed_id_run_1[i]) id = 0x8801 + int(i);
    for (const auto& s : fixed_id_singles)
        if (!id && name == s.name) id = s.id;
    if (!id) return 0;
    // A second option with the same fixed id replaces the number entered earlier.
    if (fixed_ids) (*fixed_ids)[id] = sane_number;
    if (fixed_id) *fixed_id = id;
    return id;
}

}  // namespace qarn::sane
