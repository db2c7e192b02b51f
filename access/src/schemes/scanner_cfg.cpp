/*
 * Keeps the schemes in an ordered list, with the position of the current one as "cur" in a JSON
 * object, and moves both between memory and the scheme file. Loading passes the text to load_mem,
 * which tries two store layouts and then a single-scheme form that it saves again at once. Saving
 * takes the folder lock, merges in schemes that appeared in the file since it was last read, and
 * replaces the file by a rename. The names recorded by remember_read decide what that merge may
 * add, so they are refreshed after a load and after a successful save.
 */
#include "schemes/scanner_cfg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qarnbase_core/file_rewrite.h"

namespace qarn::sane::gb {

const char default_scheme_name[] = "默认设置";

namespace {

const char version_text[] = "4.61";

std::string identity(const std::string& text, bool, void*) { return text; }

// Little-endian; missing bytes count as zero and bytes past the fourth are ignored. The two bytes
// 2C 01 give 0x012C, which is 300.
int32_t le32(const std::string& bytes) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && i < bytes.size(); ++i)
        v |= uint32_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    return static_cast<int32_t>(v);
}

// The value is 16.16 fixed point: 98304 / 65536 is written as "1.500000".
std::string format_fixed(int32_t v) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%f", v / 65536.0);
    return buf;
}

// The type numbers are those given to add_option_info: 0 is a boolean where only 1 counts as true,
// 1 an integer, 2 fixed point, 3 text taken as it is. Any other type, including the -1 of an
// unknown option, gives an empty text.
std::string value_text(const std::string& bytes, int type) {
    switch (type) {
        case 0:
            return le32(bytes) == 1 ? "true" : "false";
        case 1:
            return std::to_string(le32(bytes));
        case 2:
            return format_fixed(le32(bytes));
        case 3:
            return bytes;
        default:
            return {};
    }
}

// The folder part of a path (separator included, either kind); npos when it has none.
size_t last_separator(const std::string& path) { return path.find_last_of("/\\"); }

}  // namespace

scanner_cfg::scanner_cfg() : global_(new json()), catalogue_(new json()) {
    global_->set_string("ver", version_text);
    global_->set_int("cur", -1);
}

scanner_cfg::~scanner_cfg() {
    global_->set_string("ver", "");
    global_->set_int("cur", -1);
    clear_schemes();
    name_.clear();
    global_->release();
    catalogue_->release();
}

void scanner_cfg::set_name_converter(name_converter converter, void* context) {
    converter_ = converter;
    context_ = context;
}

std::string scanner_cfg::convert(const std::string& text, bool to_user) const {
    return (converter_ ? converter_ : identity)(text, to_user, context_);
}

// One option becomes several flat members of the catalogue. With id 5 and name "res" they are "5"
// (holding "res"), "res_id", "res_val", "res_type" and "res_title". describe_scheme and the
// getters build the same suffixed keys, so the suffixes must change together. A null value is
// stored as empty hex, and a second call for the same option overwrites the first.
void scanner_cfg::add_option_info(int id, const char* name, const char* title, const void* value,
                                  size_t length, int type) {
    if (!name) return;
    std::string n = name;
    catalogue_->set_string(std::to_string(id).c_str(), name);
    catalogue_->set_int((n + "_id").c_str(), id);
    catalogue_->set_string((n + "_val").c_str(), hex_encode(value, value ? length : 0).c_str());
    catalogue_->set_int((n + "_type").c_str(), type);
    catalogue_->set_string((n + "_title").c_str(), title ? title : "");
}

std::string scanner_cfg::get_option_title(const char* name) const {
    std::string title;
    if (name) catalogue_->read_string((std::string(name) + "_title").c_str(), title);
    return title;
}

int scanner_cfg::get_option_type(const char* name) const {
    int32_t type = -1;
    if (!name || !catalogue_->read_int((std::string(name) + "_type").c_str(), type)) return -1;
    return type;
}

int scanner_cfg::index_of(const char* name) const {
    if (!name) return -1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// -1 means that no listed scheme is current and the default settings apply. The stored number is
// checked against the list on each call, because it can come from a file or outlive clear_schemes.
int scanner_cfg::current_index() const {
    int32_t cur = -1;
    if (!global_->read_int("cur", cur) || cur < 0 || static_cast<size_t>(cur) >= entries_.size())
        return -1;
    return cur;
}

// On success the list holds its own reference, so the caller still has to release its own. A null
// name takes the one the scheme already carries. Empty, duplicate and "global" names are refused
// before anything is changed, which keeps names unique for index_of.
bool scanner_cfg::add_scheme(sane_config_schm* scheme, const char* name, bool auto_named) {
    if (!scheme) return false;
    std::string n = name ? std::string(name) : scheme->get_name();
    if (n.empty() || n == "global" || has_name(n)) return false;
    scheme->add_ref();
    scheme->set_name(n);
    entries_.push_back({n, auto_named, scheme});
    return true;
}

bool scanner_cfg::remove_scheme(const char* name) {
    int index = index_of(name);
    if (index < 0) return false;
    entries_[static_cast<size_t>(index)].scheme->release();
    entries_.erase(entries_.begin() + index);
    // "cur" is a position, so it must follow the erase. With cur 2, removing entry 0 makes it 1,
    // removing entry 2 makes it -1, and removing entry 3 leaves it alone.
    int32_t cur = -1;
    global_->read_int("cur", cur);
    if (index == cur)
        global_->set_int("cur", -1);
    else if (index < cur)
        global_->set_int("cur", cur - 1);
    return true;
}

// The default name is refused because it stands for the built-in settings, not for a list entry.
// Renaming a scheme to the name it already has also returns false, since has_name finds the scheme
// itself.
bool scanner_cfg::rename_scheme(const char* name, const char* new_name) {
    if (!new_name || converted_default_name() == new_name || has_name(new_name)) return false;
    int index = index_of(name);
    if (index < 0) return false;
    entry& e = entries_[static_cast<size_t>(index)];
    e.name = new_name;
    // Without this, to_text would replace the chosen name with one made from the contents.
    e.auto_named = false;
    e.scheme->set_name(new_name);
    return true;
}

// An unknown or null name, such as the default one, stores -1 and so selects the default settings;
// the result is true in that case too.
bool scanner_cfg::select_scheme(const char* name) {
    global_->set_int("cur", index_of(name));
    return true;
}

// A null or empty name asks for the current scheme. The result carries a reference for the caller
// to release; it is null when the name is unknown or the default settings are current.
sane_config_schm* scanner_cfg::find_scheme(const char* name) const {
    int index = name && *name ? index_of(name) : current_index();
    if (index < 0) return nullptr;
    sane_config_schm* scheme = entries_[static_cast<size_t>(index)].scheme;
    scheme->add_ref();
    return scheme;
}

std::string scanner_cfg::get_current_name() const {
    int index = current_index();
    return index < 0 ? converted_default_name() : entries_[static_cast<size_t>(index)].name;
}

// The default settings come first, so a scheme's place among the names added here is its index
// plus one. The list is appended to, not cleared.
void scanner_cfg::get_scheme_names(std::vector<std::string>& list) const {
    list.push_back(converted_default_name());
    for (const entry& e : entries_) list.push_back(e.name);
}

// The copy is not added to the store. The default name, or none, yields a fresh scheme without a
// list entry behind it; an unknown name yields null.
sane_config_schm* scanner_cfg::copy_scheme(const char* name) {
    std::string def = converted_default_name();
    if (!name || !*name || def == name) {
        auto* scheme = new sane_config_schm(this);
        scheme->set_name(def);
        return scheme;
    }
    int index = index_of(name);
    return index < 0 ? nullptr : entries_[static_cast<size_t>(index)].scheme->clone();
}

// Takes the first free number after the default name, as in "-1", then "-2". The scheme is added
// as auto-named, so this name lasts only until to_text derives one from the contents. The list and
// the caller each hold a reference.
sane_config_schm* scanner_cfg::create_scheme(bool select) {
    auto* scheme = new sane_config_schm(this);
    std::string stem = converted_default_name() + "-";
    std::string name;
    for (unsigned n = 1;; ++n) {
        name = stem + std::to_string(n);
        if (!has_name(name)) break;
    }
    add_scheme(scheme, name.c_str(), true);
    if (select) select_scheme(name.c_str());
    return scheme;
}

void scanner_cfg::clear_schemes() {
    for (entry& e : entries_) e.scheme->release();
    entries_.clear();
}

int scanner_cfg::load_file(const std::string& path) {
    std::string text;
    int err = read_whole_file(path, text);
    if (err == ENOENT) remember_read(path);  // a file others make meanwhile is taken in too
    if (err) return err;
    size_t sep = last_separator(path);
    std::string file = path;
    // folder_ and name_ must be set before load_mem, which may call save(nullptr) and build its
    // target from them. "/a/b/x.cfg" gives "/a/b/" and "x".
    if (sep != std::string::npos) {
        folder_ = path.substr(0, sep + 1);
        file = path.substr(sep + 1);
    }
    size_t dot = file.rfind('.');
    name_ = dot == std::string::npos ? file : file.substr(0, dot);
    err = load_mem(text);
    // What this store read, so that a save keeps what others add meanwhile.
    remember_read(path);
    return err;
}

// The root of a store text and its "global" object, when it has one.
static json* store_root(const std::string& text, json*& global) {
    // Text that does not parse leaves an empty root, so global is null and the caller can try the
    // next form. The caller releases the root, and global when it is set.
    json* root = new json(text.c_str());
    global = root->find_child("global", false);
    if (global && global->type() != json::object) {
        global->release();
        global = nullptr;
    }
    return root;
}

void scanner_cfg::load_members(json* root, json* global, bool as_objects,
                               const std::vector<std::string>* known) {
    int32_t cur = -1;
    if (!global->read_int("cur", cur)) cur = -1;
    const std::string default_hex =
        hex_encode(default_scheme_name, std::strlen(default_scheme_name));
    // Each member arrives with a reference of its own, released at the end of the pass. The scheme
    // is released there too, whether or not add_scheme kept it.
    for (json* m = root->first_member(); m; m = root->next_member()) {
        auto* scheme = new sane_config_schm(this);
        bool loaded = false;
        if (as_objects && m->type() == json::object) {
            loaded = scheme->load_from_text(m->to_text(), false);
            // The settings UI writes its default scheme last; an empty one holds nothing to keep.
            if (loaded && m->key() == default_hex && m->size() == 0) loaded = false;
        } else if (!as_objects && m->type() == json::string) {
            std::string value;
            // The member is itself the string, so this lookup finds no child and falls back to the
            // node's own key.
            m->read_string(m->key().c_str(), value);
            loaded = scheme->load_from_text(value, true);
        }
        // Keys are scheme names in hex. "global" starts with a letter that is no hex digit, so it
        // decodes to an empty name and add_scheme refuses it; that keeps the store's own object
        // out of the list when schemes are objects.
        const std::string name = hex_decode(m->key());
        // Taking in another program's schemes: the ones this store knew (kept, changed or
        // removed here) stay as they are here.
        if (known && std::find(known->begin(), known->end(), name) != known->end()) loaded = false;
        if (loaded) add_scheme(scheme, name.c_str(), false);
        scheme->release();
        m->release();
    }
    if (known) return;
    if (cur < 0 || static_cast<size_t>(cur) >= entries_.size()) cur = -1;
    global_->set_int("cur", cur);
}

// The result is 0 even when no form matches; the store then just gains no scheme.
int scanner_cfg::load_mem(const std::string& text) {
    json* global = nullptr;
    json* root = store_root(text, global);
    if (global) {
        load_members(root, global, false);
    } else {
        // The settings UI's form: the same document base64-encoded as a whole, schemes as objects.
        // Taken before the old single-scheme form, which would read such a file as one odd scheme.
        root->release();
        root = store_root(base64_decode(text), global);
        if (global) {
            load_members(root, global, true);
        } else {
            auto* scheme = new sane_config_schm(this);
            if (scheme->load_from_text(text, true)) {
                scheme->values()->remove("ver");
                describe_scheme(scheme, converter_, context_, true);
                // With a null name the scheme is listed under the name describe_scheme has just
                // given it.
                add_scheme(scheme, nullptr, false);
                select_scheme(scheme->get_name().c_str());
                // Rewrites the old form in the store layout. The result is ignored: for text
                // loaded without a file there is no target, and the scheme stays in memory only.
                save(nullptr);
            }
            scheme->release();
        }
    }
    if (global) global->release();
    root->release();
    return 0;
}

std::string scanner_cfg::to_text(bool values_as_base64) {
    std::string ver;
    if (!global_->read_string("ver", ver) || ver.empty()) global_->set_string("ver", version_text);
    // Writes -1 in place of a position that no longer fits the list.
    global_->set_int("cur", current_index());

    std::string text = "{\"global\":" + global_->to_text();
    for (entry& e : entries_) {
        // Automatic names are settled here, once, when the contents are known. Clearing the flag
        // keeps the name stable if the settings change later.
        if (e.auto_named) {
            e.name = describe_scheme(e.scheme, converter_, context_, true);
            e.auto_named = false;
        }
        // Hex keeps the key plain ASCII whatever bytes the name has: "v3" becomes "7633".
        // load_members reverses it.
        text += ",\"" + hex_encode(e.name.data(), e.name.size()) + "\":";
        if (values_as_base64)
            text += "\"" + e.scheme->to_text(true) + "\"";
        else
            text += e.scheme->to_text(false);
    }
    text += '}';
    return text;
}

int scanner_cfg::save(const char* path) {
    if (!path && folder_.empty() && name_.empty()) return 22;
    std::string target = path ? std::string(path) : folder_ + name_ + ".cfg";
    // Another program may have saved the file since this store read it: under the folder lock
    // its new schemes are taken in, then the whole is written.
    qarn::base::folder_lock lock(target);
    if (lock.error()) return lock.error();
    qarn::base::remove_stale_temporaries(target);
    // Merging applies only to the file last read or saved. Any other target is overwritten with
    // this store's schemes alone.
    if (target == read_from_) take_schemes_added_since_read(target);
    // The lock is already held here, so this calls the variant that does not take it.
    int err = write_locked_file(target, to_text(true));
    // After a failed write the old names stay, so the next save still compares with what was
    // really read.
    if (err == 0) remember_read(target);
    return err;
}

void scanner_cfg::remember_read(const std::string& path) {
    read_from_ = path;
    names_read_.clear();
    for (const entry& e : entries_) names_read_.push_back(e.name);
}

// An unreadable file adds nothing and does not stop the save. If A and B were read, B was removed
// here and another program added C, the file holds A, B and C: A and B are known and skipped, so
// only C is added and B does not come back.
void scanner_cfg::take_schemes_added_since_read(const std::string& path) {
    std::string text;
    if (read_whole_file(path, text) != 0) return;
    json* global = nullptr;
    json* root = store_root(text, global);
    bool as_objects = false;
    if (!global) {
        root->release();
        root = store_root(base64_decode(text), global);
        as_objects = true;
    }
    if (global) load_members(root, global, as_objects, &names_read_);
    if (global) global->release();
    root->release();
}

int write_file_atomically(const std::string& path, const std::string& text) {
    qarn::base::folder_lock lock(path);
    if (lock.error()) return lock.error();
    qarn::base::remove_stale_temporaries(path);
    return write_locked_file(path, text);
}

int write_locked_file(const std::string& path, const std::string& text) {
    std::string temp = qarn::base::temporary_template(path);
    // mkostemp replaces the pattern in temp with the real name, which the rename and unlink below
    // rely on.
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    // Keep the old file's permissions; a new one is the user's own.
    struct stat st {};
    mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
    int err = ::fchmod(fd, mode) == 0 ? 0 : errno;
    // write may take only part of the text, so the loop goes on from done. A result of 0 is turned
    // into EIO, as it would otherwise loop forever.
    for (size_t done = 0; !err && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            err = n < 0 ? errno : EIO;
        else
            done += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (!err && ::fsync(fd) != 0) err = errno;
    // A close error counts only when nothing failed earlier, so the first cause is the one
    // reported.
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(temp.c_str());
        return err;
    }
    size_t sep = last_separator(path);
    std::string folder = sep == std::string::npos ? "." : path.substr(0, sep + 1);
    // Syncing the folder makes the rename itself last through a crash. A failure here is not
    // reported, since the new file is already in place.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

// Joins at most four items with "+". A text option shows its converted value, any other its title
// and value: bytes 2C 01 00 00 of type 1 with title "T" give "T(300)". A scheme without items gets
// the default name. The scheme itself changes only when rename is true.
std::string describe_scheme(sane_config_schm* scheme, name_converter converter, void* context,
                            bool rename) {
    if (!converter) converter = identity;
    json* catalogue = scheme->catalogue();
    std::string text;
    std::string name;
    std::string value;
    int count = 0;
    for (bool ok = scheme->first_item(name, value); ok && count < 4;
         ok = scheme->next_item(name, value), ++count) {
        int32_t type = -1;
        catalogue->read_int((name + "_type").c_str(), type);
        std::string word;
        if (type == 3) {
            word = converter(value, true, context);
        } else {
            std::string title;
            catalogue->read_string((name + "_title").c_str(), title);
            word = title + "(" + value_text(value, type) + ")";
        }
        if (count) text += "+";
        text += word;
    }
    if (text.empty()) text = converter(default_scheme_name, true, context);
    scanner_cfg* owner = scheme->owner();
    // A name already in the owner's list gets a number: "abc" becomes "abc(1)", then "abc(2)" if
    // that is taken too.
    if (owner && owner->has_name(text)) {
        std::string base = text;
        for (unsigned n = 1;; ++n) {
            text = base + "(" + std::to_string(n) + ")";
            if (!owner->has_name(text)) break;
        }
    }
    if (rename) scheme->set_name(text);
    return text;
}

std::string scheme_value_to_text(const void* value, size_t length, int type) {
    if (!value) return {};
    return value_text(std::string(static_cast<const char*>(value), length), type);
}

}  // namespace qarn::sane::gb
