#include "sane/emulated_options.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/layer_log.h"
#include "common/texts.h"
#include "json/json_doc.h"
#include "sane/driver_calls.h"
#include "sane/option_descriptor.h"

namespace qarn::sane {

namespace {

struct paper_row {
    const char* text;
    uint32_t width, height;
};

const paper_row paper_table[] = {
    {"A3", 297, 420},     {"8开", 297, 420},        {"A4横向", 297, 210},
    {"B4", 257, 364},     {"B5横向", 250, 176},     {"A4", 210, 297},
    {"16开", 210, 285},   {"A5横向", 210, 148},     {"B5", 176, 250},
    {"B6横向", 176, 125}, {"A5", 148, 210},         {"A6横向", 148, 105},
    {"B6", 125, 176},     {"A6", 105, 148},         {"16开横向", 285, 210},
    {"Letter", 216, 279}, {"Letter横向", 279, 216}, {"Double Letter", 279, 432},
    {"LEGAL", 216, 356},
};

const char* const single_sided = "单面";
const char* const double_sided = "双面";
const char* const original_size = "匹配原始尺寸";

// The pages that scan one side of each sheet (the families with a front and a back source
// name the side instead of "单面").
bool one_side(const std::string& page) {
    return page == single_sided || page == "正面" || page == "背面";
}

// The values a driver option offers, as texts of the default language.
std::vector<std::string> offered_texts(const SANE_Option_Descriptor* d) {
    std::vector<std::string> out;
    if (d->constraint_type != SANE_CONSTRAINT_STRING_LIST || !d->constraint.string_list) return out;
    for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
        out.push_back(to_default(*s));
    return out;
}

}  // namespace

emulated_options::emulated_options(int option_count) : first_number_(option_count) {}

emulated_options::~emulated_options() { clear(); }

void emulated_options::clear() {
    for (entry& e : entries_) free_descriptor(e.descriptor);
    entries_.clear();
}

emulated_options::entry* emulated_options::find(kind what) {
    for (entry& e : entries_)
        if (e.what == what) return &e;
    return nullptr;
}

const emulated_options::entry* emulated_options::find(int n) const {
    for (const entry& e : entries_)
        if (e.sane_number == n) return &e;
    return nullptr;
}

void emulated_options::add(kind what, int base_number, const SANE_Option_Descriptor* base) {
    static const struct {
        const char *name, *title, *desc;
        SANE_Value_Type type;
        SANE_Unit unit;
        const char* def;
    } rows[] = {
        {"duplex", "Duplex", "扫描每张纸的两面；关闭时只扫描正面。", SANE_TYPE_BOOL, SANE_UNIT_NONE,
         "true"},
        {"page-width", "Page Width", "扫描页面的宽度（毫米），选用与之最接近的纸张尺寸。",
         SANE_TYPE_INT, SANE_UNIT_MM, "210"},
        {"page-height", "Page Height", "扫描页面的高度（毫米），选用与之最接近的纸张尺寸。",
         SANE_TYPE_INT, SANE_UNIT_MM, "297"},
    };
    const auto& r = rows[what];
    SANE_Option_Descriptor* d = new_descriptor();
    d->name = copy_text(r.name);
    d->title = copy_text(r.title);
    // The description in the current language (the rows hold the default language's text).
    d->desc = copy_text(from_default(r.desc));
    d->type = r.type;
    d->unit = r.unit;
    d->size = 4;
    d->cap = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT | SANE_CAP_AUTOMATIC;
    d->constraint_type = SANE_CONSTRAINT_NONE;
    entries_.push_back({d, first_number_ + int(entries_.size()), base->name, base_number,
                        base->size, r.def, what, offered_texts(base)});
}

void emulated_options::add_derived(int n, const SANE_Option_Descriptor* d) {
    if (!d || !d->name) return;
    // Entries stay across reloads (callers hold their descriptors); a base that comes back
    // updates its number and size.
    auto refresh = [&](kind k) {
        entry* e = find(k);
        if (!e) return false;
        e->base_number = n;
        e->base_size = d->size;
        e->offered = offered_texts(d);
        return true;
    };
    if (std::strcmp(d->name, "page") == 0) {
        if (!refresh(duplex)) add(duplex, n, d);
    } else if (std::strcmp(d->name, "paper") == 0) {
        bool known = refresh(page_width);
        refresh(page_height);
        if (!known) {
            add(page_width, n, d);
            add(page_height, n, d);
        }
    }
}

SANE_Option_Descriptor* emulated_options::find_descriptor(int n) const {
    const entry* e = find(n);
    return e ? e->descriptor : nullptr;
}

int emulated_options::number_of(const char* name) const {
    for (const entry& e : entries_)
        if (name && std::strcmp(e.descriptor->name, name) == 0) return e.sane_number;
    return -1;
}

bool emulated_options::has(int n, std::string* base_name) const {
    const entry* e = find(n);
    if (e && base_name) *base_name = e->base_name;
    return e != nullptr;
}

std::string emulated_options::read_base_text(uint64_t handle, int base_number) const {
    unsigned int len = 0;
    const char* key = option_key_arg(uint64_t(base_number));
    int ret = driver().get_parameter(handle, key, nullptr, &len, nullptr);
    if (ret != drv_insufficient_memory) return std::string();
    std::vector<char> buf(size_t(len) + 8, 0);
    unsigned int size = len + 8;
    if (driver().get_parameter(handle, key, buf.data(), &size, nullptr) != drv_ok)
        return std::string();
    buf.back() = 0;
    // The text is the option's name in quotes, a colon and its JSON object.
    const char* p = buf.data();
    const char* brace = std::strchr(p, '{');
    gb::json_doc json(brace ? brace : p);
    std::string cur;
    json.get_value_text("cur", cur, false);
    // The driver keeps a text as its language-pack id.
    return resolve_string_id(cur);
}

void emulated_options::paper_size(const std::string& text, uint32_t& width, uint32_t& height) {
    for (const paper_row& r : paper_table) {
        if (text == r.text) {
            width = r.width, height = r.height;
            return;
        }
    }
    // A paper of no fixed size scans as the driver's fall-back page, A4, in the option's unit.
    paper_known("A4", width, height);
}

bool emulated_options::paper_known(const std::string& text, uint32_t& width, uint32_t& height) {
    for (const paper_row& r : paper_table) {
        if (text == r.text) {
            width = r.width, height = r.height;
            return true;
        }
    }
    return false;
}

std::string emulated_options::match_paper(uint32_t width, uint32_t height,
                                          const std::vector<std::string>& offered) {
    const paper_row* best = nullptr;
    uint32_t best_distance = 41600;
    for (const paper_row& r : paper_table) {
        if (!offered.empty() && std::find(offered.begin(), offered.end(), r.text) == offered.end())
            continue;
        uint32_t dw = width - r.width, dh = height - r.height;
        uint32_t distance = dw * dw + dh * dh;
        if (distance < best_distance) best = &r, best_distance = distance;
    }
    return best ? best->text : original_size;
}

int emulated_options::get_value(uint64_t handle, int n, void* value) {
    const entry* e = find(n);
    if (!e || !value) return drv_invalid_parameter;
    std::string text = read_base_text(handle, e->base_number);
    int32_t v = 0;
    if (e->what == duplex) {
        v = one_side(to_default(text)) ? 0 : 1;
    } else {
        paper_size(to_default(text), width_, height_);
        v = int32_t(e->what == page_width ? width_ : height_);
    }
    std::memcpy(value, &v, 4);
    return drv_ok;
}

int emulated_options::set_value(uint64_t handle, int n, void* value) {
    const entry* e = find(n);
    if (!e || !value) return drv_invalid_parameter;
    int32_t v;
    std::memcpy(&v, value, 4);
    // The value the option holds, set again, leaves its driver option as it is: "duplex" on
    // stays a page that skips blank pages, a width of 210 stays "match the original size".
    const std::string current = to_default(read_base_text(handle, e->base_number));
    std::string text;
    if (e->what == duplex) {
        if ((v == 1) == !one_side(current)) return drv_ok;
        text = from_default(v == 1 ? double_sided : single_sided);
    } else {
        uint32_t width = 0, height = 0;
        paper_size(current, width, height);
        // Nothing asked yet: the other side is the current paper's.
        if (width_ == 0 && height_ == 0) width_ = width, height_ = height;
        (e->what == page_width ? width_ : height_) = uint32_t(v);
        if (width_ == width && height_ == height) return drv_ok;
        text = from_default(match_paper(width_, height_, e->offered));
        QS_LOG(DebugLog, "match paper(%u * %u) to '%s'", width_, height_, text.c_str());
    }
    size_t size = e->base_size > 0 ? size_t(e->base_size) : text.size() + 1;
    if (size < text.size() + 1) size = text.size() + 1;
    std::vector<char> buf(size + 4, 0);
    std::memcpy(buf.data(), text.c_str(), text.size());
    unsigned int len = unsigned(size);
    int ret =
        driver().set_parameter(handle, option_key_arg(uint64_t(e->base_number)), buf.data(), &len);
    if (ret == drv_not_exact) get_value(handle, n, value);
    return ret;
}

void* emulated_options::default_value(int n) const {
    const entry* e = find(n);
    if (!e) return nullptr;
    switch (e->descriptor->type) {
        case SANE_TYPE_BOOL: {
            int32_t* v = static_cast<int32_t*>(std::calloc(1, 4));
            if (v) *v = e->default_text == "true" ? 1 : 0;
            return v;
        }
        case SANE_TYPE_INT: {
            int32_t* v = static_cast<int32_t*>(std::calloc(1, 4));
            if (v) *v = std::atoi(e->default_text.c_str());
            return v;
        }
        case SANE_TYPE_FIXED: {
            int32_t* v = static_cast<int32_t*>(std::calloc(1, 4));
            if (v) *v = int32_t(std::atof(e->default_text.c_str()) * 65536);
            return v;
        }
        case SANE_TYPE_STRING: {
            char* t = static_cast<char*>(
                std::calloc(size_t(e->descriptor->size) + 4 + e->default_text.size(), 1));
            if (t) std::memcpy(t, e->default_text.c_str(), e->default_text.size());
            return t;
        }
        default:
            return nullptr;
    }
}

}  // namespace qarn::sane
