/*
 * Keeps a scanner's option schemes in memory as JSON objects of hexadecimal text and moves them to
 * and from one Base64 file. A store owns a "global" object with the version and current index, an
 * ordered list of named schemes, and a default scheme outside that list. Loading parses the file,
 * fills the list, then lifts the default scheme out of it and corrects the current index. Saving
 * first takes in schemes that others added to the file since the last read, then writes
 * everything. The last part builds such stores from the older file that covered all devices.
 */
#include "schemes/scanner_cfg.h"

#include <cjson/cJSON.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "qarnbase_core/file_rewrite.h"
#include "schemes/scheme_log.h"

namespace qarn::twainui::gb {

// Doubles as a key: to_text writes the default scheme under the hexadecimal form of these bytes,
// and load_mem finds it again by comparing with them. Changing the text would make the default
// scheme of existing files load as an ordinary named one.
const char default_scheme_internal_name[] = "默认设置";
const char scheme_version[] = "4.61";

namespace {

const char global_member[] = "global";
// Appended to an option's name to form the key of its companion item, so "x" and "x_data" are two
// separate members of the same object.
const char data_suffix[] = "_data";

// Members of a scheme's items are looked up by their exact name: names come from files and
// need not be free of "/".
cJSON* member(const json* doc, const std::string& name) {
    cJSON* root = doc ? doc->root() : nullptr;
    if (!cJSON_IsObject(root)) return nullptr;
    return cJSON_GetObjectItemCaseSensitive(root, name.c_str());
}

bool member_string(const json* doc, const std::string& name, std::string& out) {
    cJSON* node = member(doc, name);
    if (!cJSON_IsString(node) || !node->valuestring) return false;
    out = node->valuestring;
    return true;
}

// A document whose root is not an object is reset to "{}" first, which is how a fresh json() such
// as defaults_ gets its object on the first write.
void set_member_string(json* doc, const std::string& name, const std::string& text) {
    if (!cJSON_IsObject(doc->root())) doc->set_text("{}");
    cJSON* root = doc->root();
    cJSON* value = cJSON_CreateString(text.c_str());
    if (cJSON* old = cJSON_GetObjectItemCaseSensitive(root, name.c_str()))
        replace_member(root, old, value);
    else
        cJSON_AddItemToObject(root, name.c_str(), value);
}

void remove_member(json* doc, const std::string& name) {
    cJSON* root = doc->root();
    if (!cJSON_IsObject(root)) return;
    if (cJSON* node = cJSON_GetObjectItemCaseSensitive(root, name.c_str()))
        cJSON_Delete(cJSON_DetachItemViaPointer(root, node));
}

// A document holding a deep copy of the node.
json* copy_of(const cJSON* node) {
    // The copy is made by printing and parsing again, so it shares no nodes with the source. A
    // null node gives a document without a root, which callers such as begin_setting must fill.
    // The caller owns the one reference.
    auto* doc = new json();
    char* printed = node ? cJSON_PrintUnformatted(node) : nullptr;
    if (printed) doc->set_text(printed);
    cJSON_free(printed);
    return doc;
}

// Lets unique_ptr give up a counted reference instead of deleting: the destructors of schemes and
// stores are private, and other holders may remain.
struct release_ref {
    void operator()(refer* r) const {
        if (r) r->release();
    }
};
template <typename T>
using ref_ptr = std::unique_ptr<T, release_ref>;

}  // namespace

bool strip_data_suffix(std::string& name) {
    // Only the first occurrence counts. "x_data" matches at 1, and 1 + 5 equals its size of 6, so
    // it becomes "x"; "x_data_data" also matches at 1 but is 11 long, so it is refused and left
    // unchanged.
    const size_t at = name.find(data_suffix);
    if (at == std::string::npos || at + std::strlen(data_suffix) != name.size()) return false;
    name.erase(at);
    return true;
}

std::string sanitised_file_name(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        // The test works on single bytes through an unsigned value, so the bytes of UTF-8
        // characters, all 0x80 or above, pass unchanged and Chinese names survive. Different names
        // can end up the same: "a/b" and "a\b" both give "a_b".
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) c = '_';
    }
    // No hidden file, and never "." or "..".
    if (!out.empty() && out[0] == '.') out[0] = '_';
    return out;
}

// ---------------------------------------------------------------------------------------------
// One scheme.

sane_config_schm::sane_config_schm(scanner_cfg* owner)
    : owner_(owner), items_(json::attach_text("{}")), defaults_(new json()) {}

// owner_ is not released because the link carries no reference. The store holds its default
// scheme, so a counted link back would keep both alive forever.
sane_config_schm::~sane_config_schm() {
    items_->release();
    if (backup_) backup_->release();
    defaults_->release();
}

// Takes over the caller's reference and drops the one on the old items. Since the old document is
// released first, the argument must not be the document already held.
void sane_config_schm::replace_items(json* items) {
    items_->release();
    items_ = items;
}

void sane_config_schm::set_default(int id, const char* name, const void* bytes, size_t length) {
    if (!name) return;
    // Recording another name under the same number redirects set_value_by_id to it, while the
    // default stored under the earlier name stays in defaults_.
    options_[id] = name;
    set_member_string(defaults_, name, to_hex(bytes, bytes ? length : 0));
}

void sane_config_schm::copy_defaults_from(const sane_config_schm* other) {
    // Without the check for itself, the release below could destroy the very document that is
    // about to be copied.
    if (!other || other == this) return;
    options_ = other->options_;
    defaults_->release();
    defaults_ = copy_of(other->defaults_->root());
}

std::string sane_config_schm::option_name(int id) const {
    auto it = options_.find(id);
    return it == options_.end() ? std::string() : it->second;
}

void sane_config_schm::set_value_by_id(int id, const void* bytes, size_t length,
                                       bool is_companion) {
    auto it = options_.find(id);
    // A number without a recorded name is ignored silently, so set_default or copy_defaults_from
    // has to run before values are set by number.
    if (it == options_.end()) return;
    set_value(it->second.c_str(), bytes, length, is_companion);
}

void sane_config_schm::set_value(const char* name, const void* bytes, size_t length,
                                 bool is_companion) {
    if (!name) return;
    const std::string hex = to_hex(bytes, bytes ? length : 0);
    // Companions skip the comparison because defaults are recorded for plain names only. Set the
    // value before its companion: a value equal to the default removes a companion stored earlier.
    if (is_companion) {
        set_member_string(items_, std::string(name) + data_suffix, hex);
        return;
    }
    // Stays empty when no default is recorded, so an empty value then counts as equal and removes
    // the item. With a recorded default of "01", the single byte 0x01 gives "01" and is dropped,
    // while 0x02 is stored as "02".
    std::string recorded;
    member_string(defaults_, name, recorded);
    if (hex != recorded) {
        set_member_string(items_, name, hex);
    } else {
        remove_member(items_, name);
        remove_member(items_, std::string(name) + data_suffix);
    }
}

void sane_config_schm::set_value_raw(const char* name, const void* bytes, size_t length,
                                     bool is_companion) {
    if (!name) return;
    const std::string key = is_companion ? std::string(name) + data_suffix : std::string(name);
    // Nothing is compared, so a value equal to the default, or an empty one, still becomes an
    // item. The legacy conversion uses this because its new schemes have no recorded defaults.
    set_member_string(items_, key, to_hex(bytes, bytes ? length : 0));
}

bool sane_config_schm::get_value(const char* name, std::string& bytes) {
    if (!name) return false;
    std::string hex;
    // Items win over defaults because an item exists where the value was set apart from the
    // default. The caller's bytes are left untouched when both lookups fail.
    if (!member_string(items_, name, hex) && !member_string(defaults_, name, hex)) return false;
    bytes = from_hex(hex);
    return true;
}

bool sane_config_schm::first_item(std::string& name, std::string& bytes) {
    std::string text;
    // The position of the walk belongs to the items document, not to the scheme. After a call that
    // swaps that document, such as load_text, begin_setting or a cancelled end_setting, start
    // again with first_item.
    if (!items_->first_child(text, &name)) return false;
    bytes = from_hex(text);
    return true;
}

bool sane_config_schm::next_item(std::string& name, std::string& bytes) {
    std::string text;
    if (!items_->next_child(text, &name)) return false;
    bytes = from_hex(text);
    return true;
}

void sane_config_schm::remove_value(const char* name) {
    if (name)
        remove_member(items_, name);
    else
        replace_items(json::attach_text("{}"));
}

// Companions are members of their own, so an option stored with its "_data" item counts as two.
size_t sane_config_schm::item_count() const {
    cJSON* root = items_->root();
    return cJSON_IsObject(root) ? static_cast<size_t>(cJSON_GetArraySize(root)) : 0;
}

bool sane_config_schm::load_text(const std::string& text, bool base64) {
    // Loading ends an edit in progress: the backup is dropped and editing_ cleared, so a later
    // end_setting(true) cannot bring back items from before the load.
    if (backup_) backup_->release();
    backup_ = nullptr;
    editing_ = false;
    json* parsed = json::attach_text(base64 ? base64_decode(text).c_str() : text.c_str());
    // Items are an object; anything else leaves the scheme without items.
    if (!cJSON_IsObject(parsed->root())) {
        parsed->release();
        replace_items(json::attach_text("{}"));
        return false;
    }
    replace_items(parsed);
    return true;
}

std::string sane_config_schm::items_text() const { return items_->to_text(); }

void sane_config_schm::begin_setting() {
    if (backup_) backup_->release();
    // The original document becomes the backup and the edits go to a copy. A pointer taken earlier
    // from items() therefore refers to the backup from here on and does not see the edits. A
    // second call without end_setting replaces the backup, so cancelling returns only to the later
    // call.
    backup_ = items_;
    items_ = copy_of(backup_->root());
    if (!items_->has_root()) items_->set_text("{}");
    editing_ = true;
}

void sane_config_schm::end_setting(bool cancel) {
    if (!editing_) return;
    if (cancel && backup_) {
        // The backup's reference moves into items_ and the edited copy is released, so the backup
        // must not be released here as well; the pointer is only cleared below.
        replace_items(backup_);
    } else if (backup_) {
        backup_->release();
    }
    backup_ = nullptr;
    editing_ = false;
}

bool sane_config_schm::equals(const sane_config_schm* a, const sane_config_schm* b) {
    if (!a || !b) return a == b;
    auto collect = [](const sane_config_schm* s) {
        // A sorted map makes the order of the items irrelevant. Names and recorded defaults of the
        // schemes are not compared, and if a name occurs twice in one object, its first value
        // counts.
        std::map<std::string, std::string> items;
        cJSON* root = s->items_->root();
        if (!cJSON_IsObject(root)) return items;
        for (cJSON* m = root->child; m; m = m->next)
            items.emplace(m->string ? m->string : "", json::value_to_text(m));
        return items;
    };
    return collect(a) == collect(b);
}

// ---------------------------------------------------------------------------------------------
// The store.

scanner_cfg::scanner_cfg() : global_(new json()) {
    make_default_scheme();
    set_version();
    reset_current();
}

scanner_cfg::~scanner_cfg() {
    release_list();
    if (default_) default_->release();
    global_->release();
}

void scanner_cfg::make_default_scheme() {
    // The scheme is created with one reference, which default_ keeps; no add_ref is needed.
    default_ = new sane_config_schm(this);
    default_->set_name(default_scheme_internal_name);
}

void scanner_cfg::release_list() {
    for (auto& entry : list_) entry.second->release();
    list_.clear();
}

void scanner_cfg::set_version() { global_->set_string("ver", scheme_version); }
void scanner_cfg::reset_current() { global_->set_number("cur", -1); }

int scanner_cfg::current_index() const {
    int cur = -1;
    if (!global_->get_number("cur", cur)) return -1;
    // A stored index outside the list reads as -1, the default scheme: with two schemes, 0 and 1
    // are valid and 2 gives -1. Callers may therefore index list_ with any result of 0 or more.
    return cur >= 0 && static_cast<size_t>(cur) < list_.size() ? cur : -1;
}

// The default scheme comes first in the displayed names, so -1 becomes 0 and list index 0 becomes
// 1.
int scanner_cfg::current_list_index() const { return current_index() + 1; }

bool scanner_cfg::add_scheme(sane_config_schm* scheme, const char* name) {
    // All refusals come before the first change, so on false the scheme keeps its name and its
    // count of references.
    if (!scheme) return false;
    const std::string n = name ? std::string(name) : scheme->get_name();
    // The default scheme's own name would add an entry that no lookup could reach.
    if (n.empty() || n == global_member || n == default_scheme_internal_name) return false;
    for (const auto& entry : list_)
        if (entry.first == n) return false;
    list_.emplace_back(n, scheme);
    scheme->set_name(n);
    // The list holds a reference of its own. The caller still has to release the one it came with,
    // whether or not the scheme was accepted.
    scheme->add_ref();
    return true;
}

sane_config_schm* scanner_cfg::find_scheme(const char* name) {
    sane_config_schm* found = nullptr;
    if (!name || !*name) {
        const int cur = current_index();
        found = cur >= 0 ? list_[static_cast<size_t>(cur)].second : default_;
    } else if (std::strcmp(name, default_scheme_internal_name) == 0) {
        found = default_;
    } else {
        for (const auto& entry : list_)
            if (entry.first == name) {
                found = entry.second;
                break;
            }
    }
    // The one place where the reference for the caller is added, covering the list entries and the
    // default scheme alike.
    if (found) found->add_ref();
    return found;
}

sane_config_schm* scanner_cfg::find_scheme_or_default(const char* name) {
    if (sane_config_schm* found = find_scheme(name)) return found;
    default_->add_ref();
    return default_;
}

bool scanner_cfg::select_scheme(const char* name) {
    // The default scheme is not in the list, so its internal name ends up as -1 too, which is
    // exactly how the default is selected. The result is true even for an unknown name.
    int index = -1;
    if (name)
        for (size_t i = 0; i < list_.size(); ++i)
            if (list_[i].first == name) {
                index = static_cast<int>(i);
                break;
            }
    global_->set_number("cur", index);
    return true;
}

bool scanner_cfg::remove_scheme(const char* name) {
    if (!name) return false;
    for (size_t i = 0; i < list_.size(); ++i) {
        if (list_[i].first != name) continue;
        list_[i].second->release();
        list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(i));
        int cur = -1;
        if (global_->get_number("cur", cur)) {
            const int removed = static_cast<int>(i);
            // Keeps "cur" on the same scheme after the later entries move down: with cur 2,
            // removing entry 0 gives 1, removing entry 2 gives -1 (the default scheme), and
            // removing entry 3 changes nothing.
            if (cur == removed)
                global_->set_number("cur", -1);
            else if (cur > removed)
                global_->set_number("cur", cur - 1);
        }
        return true;
    }
    return false;
}

void scanner_cfg::remove_all_schemes() {
    release_list();
    default_->remove_value(nullptr);
}

std::string scanner_cfg::current_scheme_name() const {
    const int cur = current_index();
    return cur >= 0 ? list_[static_cast<size_t>(cur)].first : default_scheme_name();
}

void scanner_cfg::clear() {
    // An empty version makes the next to_text record the current one, unless a loaded "global"
    // object brings its own. The folder and the default scheme stay.
    global_->set_string("ver", "");
    global_->set_number("cur", -1);
    release_list();
    file_name_.clear();
}

std::string scanner_cfg::file_path() const {
    if (folder_.empty() && file_name_.empty()) return {};
    return folder_ + file_name_ + ".cfg";
}

namespace {

// The scheme a member of the file holds, named; null when it holds none.
sane_config_schm* scheme_of_member(const cJSON* m) {
    // Starts without an owner, so owner() is null for schemes read from a file. The caller
    // receives the only reference.
    auto* scheme = new sane_config_schm();
    bool taken = false;
    if (cJSON_IsObject(m)) {
        json* items = copy_of(m);
        taken = scheme->load_text(items->to_text(), false);
        items->release();
    } else if (cJSON_IsString(m) && m->valuestring) {
        // The access layer writes each scheme as the Base64 text of its items.
        taken = scheme->load_text(m->valuestring, true);
    }
    if (!taken) {
        scheme->release();
        return nullptr;
    }
    // Member keys are the hexadecimal form of the scheme name, so any name can be a key without
    // JSON escaping.
    scheme->set_name(from_hex(m->string ? m->string : ""));
    return scheme;
}

// The file's document in either form (Base64 of the JSON, or the JSON itself); null when none.
cJSON* parse_store_text(const std::string& text) {
    cJSON* root = cJSON_Parse(base64_decode(text).c_str());
    if (cJSON_IsObject(root)) return root;
    cJSON_Delete(root);
    root = cJSON_Parse(text.c_str());
    // Plain JSON is accepted only with a "global" object inside, which tells a store apart from
    // other JSON. The cJSON calls accept a null root, so a failed parse needs no branch of its
    // own. The caller deletes the returned tree.
    if (cJSON_IsObject(cJSON_GetObjectItemCaseSensitive(root, global_member))) return root;
    cJSON_Delete(root);
    return nullptr;
}

}  // namespace

void scanner_cfg::load_members(cJSON* root) {
    if (!cJSON_IsObject(root)) return;
    for (cJSON* m = root->child; m; m = m->next) {
        const std::string key = m->string ? m->string : "";
        if (key == global_member) {
            // Only an object can carry "ver" and "cur"; anything else keeps a fresh global.
            if (cJSON_IsObject(m)) {
                global_->release();
                global_ = copy_of(m);
            }
            continue;
        }
        if (sane_config_schm* scheme = scheme_of_member(m))
            list_.emplace_back(scheme->get_name(), scheme);
    }
}

void scanner_cfg::remember_read(const std::string& path) {
    read_from_ = path;
    names_read_.clear();
    // The default scheme is not among these names; the merge on saving excludes it by its own
    // name.
    for (const auto& entry : list_) names_read_.push_back(entry.first);
}

void scanner_cfg::take_schemes_added_since_read(const std::string& path) {
    std::string text;
    // A file that is missing or cannot be read or parsed adds nothing, and the save goes on with
    // this store's content alone.
    if (read_whole_file(path, text) != 0) return;
    cJSON* root = parse_store_text(text);
    if (!root) return;
    for (cJSON* m = root->child; m; m = m->next) {
        const std::string name = from_hex(m->string ? m->string : "");
        // The schemes this store knew stay as they are here (kept, changed or removed).
        if (!m->string || m->string == std::string(global_member) ||
            name == default_scheme_internal_name ||
            std::find(names_read_.begin(), names_read_.end(), name) != names_read_.end())
            continue;
        if (sane_config_schm* scheme = scheme_of_member(m)) {
            // When both sides added the same name, add_scheme refuses the one from the file and
            // this store's scheme stays. The release below drops the local reference in either
            // case.
            add_scheme(scheme, name.c_str());
            scheme->release();
        }
    }
    cJSON_Delete(root);
}

int scanner_cfg::load_mem(const std::string& text, bool base64) {
    const std::string decoded = base64 ? base64_decode(text) : text;
    cJSON* root = cJSON_Parse(decoded.c_str());
    if (base64 && !cJSON_IsObject(root)) {
        // The access layer's form of the same file: the JSON text itself, not encoded.
        cJSON* plain = cJSON_Parse(text.c_str());
        // The plain tree replaces the decoded one only if it has a "global" object; otherwise the
        // result of the decoding stands, be it null or JSON of another type.
        if (cJSON_IsObject(cJSON_GetObjectItemCaseSensitive(plain, global_member))) {
            cJSON_Delete(root);
            root = plain;
        } else {
            cJSON_Delete(plain);
        }
    }
    // This exit lies before clear(), which is why a failed load leaves the store as it was. Only
    // text that does not parse ends here: valid JSON that is not an object goes on and leaves an
    // empty store.
    if (!root) {
        if (folder_.empty()) {
            scheme_log("scheme text of %zu bytes is not JSON; nothing loaded", decoded.size());
        } else {
            const std::string copy = folder_ + "err_cfg.txt";
            const int err = write_file_atomically(copy, decoded);
            scheme_log("scheme text of %zu bytes is not JSON; copied to %s (%d)", decoded.size(),
                       copy.c_str(), err);
        }
        return 22;
    }
    clear();
    load_members(root);
    cJSON_Delete(root);
    if (!cJSON_IsObject(global_->root())) global_->set_text("{}");

    // The old default scheme goes together with its recorded option defaults. The one that
    // replaces it has none until set_default or copy_defaults_from is called on it.
    default_->release();
    default_ = nullptr;
    for (size_t i = 0; i < list_.size(); ++i) {
        if (list_[i].first != default_scheme_internal_name) continue;
        // The list's reference moves to default_ and the entry is erased, so the count stays
        // unchanged.
        default_ = list_[i].second;
        list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(i));
        // "cur" counts the schemes as the file lists them.
        int cur = -1;
        // If the file lists A, the default scheme and B with cur 2, the default is entry 1 and B
        // moves down to index 1, so cur becomes 1. With cur 1 the default itself was current,
        // which is stored as -1.
        if (global_->get_number("cur", cur) && cur >= static_cast<int>(i))
            global_->set_number("cur", cur == static_cast<int>(i) ? -1 : cur - 1);
        break;
    }
    if (!default_) make_default_scheme();
    default_->set_name(default_scheme_internal_name);
    return 0;
}

int scanner_cfg::load_file(const std::string& path) {
    // A bare file name leaves the folder from an earlier load in place.
    if (path.find_first_of("/\\") != std::string::npos) folder_ = folder_of(path);
    std::string name = file_name_of(path);
    const size_t dot = name.rfind('.');
    // Only the last extension is cut: "a.b.cfg" gives "a.b". file_path adds ".cfg" again, so a
    // file loaded under another extension has a different path as the store's own file.
    file_name_ = dot == std::string::npos ? name : name.substr(0, dot);
    std::string content;
    if (read_whole_file(path, content) == 0) {
        // load_mem empties the file name with the rest of the old content.
        const std::string keep = file_name_;
        // The result is ignored: when the content is not JSON, the store keeps its earlier
        // schemes, and those are the names remembered below.
        load_mem(content, true);
        file_name_ = keep;
    }
    // What this store read (nothing, for a missing file), so that a save keeps what others
    // add meanwhile.
    remember_read(path);
    return 0;
}

std::string scanner_cfg::to_text(bool base64) {
    std::string ver;
    // Printing repairs the stored state first, which is why this method is not const: a missing
    // version is filled in and a "cur" outside the list becomes -1.
    if (!global_->get_string("ver", ver) || ver.empty()) set_version();
    int cur = -1;
    if (!global_->get_number("cur", cur) || cur < 0 || static_cast<size_t>(cur) >= list_.size())
        reset_current();
    std::string text = std::string("{\"") + global_member + "\":" + global_->to_text();
    // The pieces can be joined as text because hexadecimal keys need no escaping and items_text is
    // already JSON.
    for (const auto& entry : list_)
        text += ",\"" + to_hex(entry.first) + "\":" + entry.second->items_text();
    // The default scheme is written last, so the positions of the named schemes in the file equal
    // their list indices and "cur" needs no correction on reading.
    text += ",\"" + to_hex(std::string(default_scheme_internal_name)) +
            "\":" + default_->items_text() + "}";
    return base64 ? base64_encode(text) : text;
}

int scanner_cfg::save(const char* path) {
    if (!path && folder_.empty() && file_name_.empty()) return 22;
    const std::string target = path ? std::string(path) : file_path();
    // Another program may have saved the file since this store read it: under the folder lock
    // its new schemes are taken in, then the whole is written.
    qarn::base::folder_lock lock(target);
    if (lock.error()) return lock.error();
    qarn::base::remove_stale_temporaries(target);
    // Merging applies only to the file last read or saved. For any other target names_read_ says
    // nothing about its schemes, and the file is written from this store alone.
    if (target == read_from_) take_schemes_added_since_read(target);
    // to_text has to run after the merge, or the schemes just taken in would be missing from the
    // file.
    const int err = write_locked_file(target, to_text(true), false);
    // Schemes taken in now count as known, so removing one here later lasts through the next save.
    // After a failed write the old names stay; schemes already merged are then refused as
    // duplicates on the next try.
    if (err == 0) remember_read(target);
    return err;
}

// ---------------------------------------------------------------------------------------------
// The older single file of every device.

namespace {

// Old device names: a Chinese brand prefix, then after a marker the model code.
struct legacy_model {
    const char* code;
    const char* text;
};
// One row per brand: the prefix selects the row, and the text after the marker is looked up in
// models. A code not found there goes through the pattern, so code X5 with "Scanner %s" gives
// "Scanner X5" after the ASCII prefix.
struct legacy_brand {
    const char* prefix;
    const char* ascii_prefix;
    const char* marker;
    const legacy_model* models;
    size_t model_count;
    const char* pattern;  // for every other model code
};
constexpr legacy_model tervana_models[] = {
    {"G100", "Scanner T7200"},
    {"G200", "Scanner T8100"},
    {"G300", "Scanner T8610"},
};
constexpr legacy_brand legacy_brands[] = {
    {"特瓦纳", "Tervana ", "-", tervana_models, sizeof tervana_models / sizeof tervana_models[0],
     "Scanner %s"},
};

// The file named by an option's "extra", when it lies inside the folder (links resolved).
bool extra_path_inside(const std::string& extra, const std::string& folder, std::string& out) {
    std::string path = extra;
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.empty()) return false;
    // Relative names are joined to the folder directly, so the folder is expected to end with "/".
    if (path[0] != '/') path = folder + path;
    char real_folder[PATH_MAX];
    char real_path[PATH_MAX];
    if (!::realpath(folder.empty() ? "." : folder.c_str(), real_folder)) return false;
    // realpath resolves links and ".." and fails for a path that does not exist, so a missing
    // extra file also returns false.
    if (!::realpath(path.c_str(), real_path)) return false;
    std::string inside = real_folder;
    // The closing slash keeps sibling folders out: "/a/set2/x" starts with "/a/set" but not with
    // "/a/set/". A folder of "/" already ends with one.
    if (inside.empty() || inside.back() != '/') inside += '/';
    if (std::strncmp(real_path, inside.c_str(), inside.size()) != 0) return false;
    out = real_path;
    return true;
}

// Returns a separate tree that the caller deletes, or null when the node's text is not JSON.
cJSON* parse_value(const cJSON* node) { return cJSON_Parse(json::value_to_text(node).c_str()); }

std::string string_member(const cJSON* object, const char* name, bool& found) {
    const cJSON* node = cJSON_GetObjectItemCaseSensitive(object, name);
    // Tells a missing member from an empty string, since both return empty text.
    found = cJSON_IsString(node) && node->valuestring;
    return found ? std::string(node->valuestring) : std::string();
}

// Reads one option object of an old scheme into the scheme; the extra file's path is added to
// `extras` when it was read.
void convert_option(const cJSON* option, const std::string& folder,
                    const scheme_converter& converter, sane_config_schm* scheme,
                    std::vector<std::string>& extras) {
    cJSON* parsed = parse_value(option);
    bool has_name = false;
    bool has_value = false;
    const std::string title = string_member(parsed, "name", has_name);
    std::string value = string_member(parsed, "value", has_value);
    // An option without a text name and a text value is skipped, and the rest of the scheme is
    // still converted.
    if (has_name && has_value) {
        const std::string name =
            converter.option_name ? converter.option_name(title, converter.user) : title;
        // The callback gets the converted option name, not the stored title, and changes the value
        // in place. The result is stored by its size, so it may contain zero bytes.
        if (converter.option_value) converter.option_value(name, value, converter.user);
        scheme->set_value_raw(name.c_str(), value.data(), value.size(), false);
        bool has_extra = false;
        const std::string extra = string_member(parsed, "extra", has_extra);
        std::string path;
        std::string content;
        if (!extra.empty() && extra_path_inside(extra, folder, path)) {
            if (read_whole_file(path, content) == 0) {
                scheme->set_value_raw(name.c_str(), content.data(), content.size(), true);
                // Records the resolved path, and only after a successful read, so that
                // convert_legacy_device renames just the files whose content it took.
                extras.push_back(path);
            }
        } else if (!extra.empty()) {
            scheme_log("legacy option %s: extra file outside the scheme folder skipped",
                       name.c_str());
        }
    }
    cJSON_Delete(parsed);
}

}  // namespace

std::string legacy_device_name(const std::string& name) {
    for (const legacy_brand& brand : legacy_brands) {
        if (name.compare(0, std::strlen(brand.prefix), brand.prefix) != 0) continue;
        const size_t at = name.find(brand.marker);
        if (at == std::string::npos) return {};
        // Everything after the first marker is the code, including later markers, and it must
        // match a table entry exactly.
        const std::string code = name.substr(at + std::strlen(brand.marker));
        for (size_t i = 0; i < brand.model_count; ++i)
            if (code == brand.models[i].code)
                return brand.ascii_prefix + std::string(brand.models[i].text);
        char text[256];
        // snprintf cuts a name that does not fit the buffer, so a long code gives a shortened
        // name.
        std::snprintf(text, sizeof text, brand.pattern, code.c_str());
        return brand.ascii_prefix + std::string(text);
    }
    return {};
}

int convert_legacy_device(const std::string& name, const std::string& text,
                          const std::string& folder, const scheme_converter& converter) {
    // A first byte below 0x80 means the name starts with an ASCII character, so it is taken as a
    // current name and not looked up in the brand table.
    std::string device = !name.empty() && static_cast<unsigned char>(name[0]) < 0x80
                             ? name
                             : legacy_device_name(name);
    // An old name the table does not know keeps its own text: its schemes stay on disk.
    if (device.empty()) device = name;
    if (device.empty()) return 22;

    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> entry(cJSON_Parse(text.c_str()), cJSON_Delete);
    if (!entry) return 22;
    const cJSON* first = entry->child;
    // An entry without members has nothing to convert: it counts as success and no file is
    // written.
    if (!first) return 0;

    int wanted = -1;
    // The first member is a header, not a scheme. A header that parses must hold a numeric
    // "cur_sel"; one that does not parse leaves wanted at -1, and the default scheme stays
    // current.
    if (cJSON* head = parse_value(first)) {
        const cJSON* cur = cJSON_GetObjectItemCaseSensitive(head, "cur_sel");
        const bool ok = cJSON_IsNumber(cur);
        if (ok) wanted = cur->valueint;
        cJSON_Delete(head);
        if (!ok) return 22;
    }

    ref_ptr<scanner_cfg> store(new scanner_cfg());
    std::vector<std::string> extras;
    int counter = 0;
    for (const cJSON* element = first->next; element; element = element->next, ++counter) {
        std::unique_ptr<cJSON, decltype(&cJSON_Delete)> scheme_object(parse_value(element),
                                                                      cJSON_Delete);
        // Leaving here writes nothing, since the file is written only after the loop; the smart
        // pointers release the store and the schemes built so far.
        if (!scheme_object) return 22;
        bool has_name = false;
        const std::string scheme_name = string_member(scheme_object.get(), "scheme", has_name);
        const cJSON* opts = cJSON_GetObjectItemCaseSensitive(scheme_object.get(), "opts");
        if (!has_name || !opts) return 22;
        // This reference ends with each pass of the loop; an accepted scheme lives on through the
        // one add_scheme took.
        ref_ptr<sane_config_schm> scheme(new sane_config_schm());
        for (const cJSON* option = opts->child; option; option = option->next)
            convert_option(option, folder, converter, scheme.get(), extras);
        store->add_scheme(scheme.get(), scheme_name.c_str());
        // Selection goes by name because refused schemes make counter and list index differ. For
        // A, A, B with wanted 2, the second A is refused, B sits at index 1, and selecting it by
        // name stores 1.
        if (counter == wanted) store->select_scheme(scheme_name.c_str());
    }

    const std::string target = folder + sanitised_file_name(device) + ".cfg";
    // A file there already was written later than the old file (by an earlier run of this
    // conversion, or by the user since): it stays.
    const int err = write_file_atomically(target, store->to_text(true), true);
    if (err)
        scheme_log("legacy device %s: %s not written (%d)", device.c_str(), target.c_str(), err);
    for (const std::string& path : extras) ::rename(path.c_str(), (path + "_bk").c_str());
    return 0;
}

bool convert_legacy_schemes(const std::string& path, const scheme_converter& converter) {
    std::string content;
    if (read_whole_file(path, content) != 0) return false;
    // An empty file counts as converted and is left where it is, without the rename.
    if (content.empty()) return true;
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> root(
        cJSON_Parse(base64_decode(content).c_str()), cJSON_Delete);
    if (!root) return false;
    const std::string folder = folder_of(path);
    bool all = true;
    for (const cJSON* device = root->child; device; device = device->next) {
        const std::string name = device->string ? device->string : "";
        // One bad device does not stop the others; it only keeps the old file from being renamed.
        if (convert_legacy_device(name, json::value_to_text(device), folder, converter) != 0)
            all = false;
    }
    // While the old file keeps its name, a later run can try again, and device files written by
    // this run are not replaced then.
    if (all) ::rename(path.c_str(), (path + "_bk").c_str());
    return true;
}

}  // namespace qarn::twainui::gb
