/*
 * Builds one manager on first use from the built-in pack and a folder of .pak files, then serves
 * lookups, translations and language switches through it. A switch finds the pack for the wanted
 * code page, reads its file, swaps table and code page together and then calls the registered
 * callbacks. Translation goes through ids: the text is found in one table and its id is looked up
 * in the other. Tables sit in a process-wide store that never frees them, so lookups can return
 * bare pointers. switch_mutex_ spans a whole switch and is taken before mutex_, which is held only
 * briefly.
 */
#include "lang_mgr.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <thread>

#include "builtin_pack.h"
#include "locale_code_page.h"
#include "pak_reader.h"

namespace qarn::lang {
namespace {

// A lookup sleeps at most 102 times 10 ms, so it gives up after at least 1020 ms.
constexpr int kLoadWaitStepMs = 10;
constexpr int kLoadWaitSteps = 102;
constexpr int kSwitchPauseMs = 50;
const char kEmptyText[] = "";

// Every table texts were handed out of, kept for the life of the process. A table is known by
// its file, size and checksum, so switching back and forth between packs reuses the tables
// already read instead of piling up copies.
class table_store {
public:
    // The lock covers both the search and the insertion, so two threads asking for the same pack
    // get one table. A file changed on disk no longer matches by size and checksum and gets its
    // own entry, while the older table stays for texts already handed out.
    const text_table* keep(const std::string& path, const pak_contents& pak) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const stored& s : tables_)
            if (s.path == path && s.size == pak.size && s.checksum == pak.checksum)
                return s.table.get();
        tables_.push_back(
            {path, pak.size, pak.checksum, std::make_unique<text_table>(pak.storage, pak.texts)});
        return tables_.back().table.get();
    }

private:
    struct stored {
        std::string path;
        uint32_t size;
        uint32_t checksum;
        std::unique_ptr<text_table> table;
    };
    std::mutex mutex_;
    std::deque<stored> tables_;
};

// Deliberately never destroyed: texts and managers must outlive every thread that may still
// hold them while the process exits.
table_store& tables() {
    static table_store* store = new table_store;
    return *store;
}

// Guards building and detaching the manager, and the list of managers.
std::mutex g_instance_mutex;
std::atomic<lang_mgr*> g_instance{nullptr};
// Holds every manager ever built, so a reference from instance() stays usable in a thread that is
// still inside a call when destroy() runs.
std::vector<lang_mgr*>& all_managers() {
    static std::vector<lang_mgr*>* managers = new std::vector<lang_mgr*>;
    return *managers;
}

// Clears the loading flag however the switch ends.
class loading_scope {
public:
    explicit loading_scope(std::atomic<bool>& flag) : flag_(flag) { flag_ = true; }
    ~loading_scope() { flag_ = false; }

private:
    std::atomic<bool>& flag_;
};

// Skips plain spaces only, not tabs or full-width blanks. The text must not be null; callers test
// that first.
const char* skip_blanks(const char* text) {
    while (*text == ' ') ++text;
    return text;
}

bool has_pak_extension(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // of a UTF-8 name can be where char is signed.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".pak";
}

// The folder of the file this library was loaded from, with a trailing '/'.
std::string own_folder() {
    Dl_info info{};
    std::string path;
    if (dladdr(reinterpret_cast<const void*>(&own_folder), &info) && info.dli_fname)
        path = info.dli_fname;
    if (path.find('/') == std::string::npos) {
        // Linked into the program itself: dladdr names the program only as it was started.
        char buf[4096];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        // readlink writes no terminating zero, so the length has to come from n.
        path = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }
    const size_t slash = path.rfind('/');
    // "/opt/app/libx.so" gives "/opt/app/"; an empty path gives "./".
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace

lang_mgr& lang_mgr::instance() {
    if (lang_mgr* m = g_instance.load(std::memory_order_acquire)) return *m;
    std::lock_guard<std::mutex> lock(g_instance_mutex);
    // Another thread may have built the manager while this one waited for the lock. Relaxed order
    // is enough here, since the mutex already orders the two.
    lang_mgr* m = g_instance.load(std::memory_order_relaxed);
    if (!m) {
        m = new lang_mgr(pack_folder());
        all_managers().push_back(m);
        // Published only once fully constructed; the release pairs with the acquire load above, so
        // the path without a lock never sees a half-built manager.
        g_instance.store(m, std::memory_order_release);
    }
    return *m;
}

void lang_mgr::destroy() {
    std::lock_guard<std::mutex> lock(g_instance_mutex);
    g_instance.store(nullptr, std::memory_order_release);
}

std::string lang_mgr::pack_folder() {
    const char* dir = std::getenv("QARN_LANG_DIR");
    // A variable set to nothing counts as unset. A folder given here is used without checking that
    // it exists.
    if (dir && *dir) return dir;
    std::string beside = own_folder() + "lang";
#ifdef QARN_LANG_INSTALLED_DIR
    // An installed library keeps its packs in the data folder, not beside itself.
    struct stat st {};
    if (stat(beside.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return QARN_LANG_INSTALLED_DIR;
#endif
    return beside;
}

lang_mgr::lang_mgr(const std::string& folder) {
    loading_scope loading(loading_);
    // These values stand if the built-in image does not parse. code_pages must never be empty,
    // because build_language_array() takes its front().
    default_pack_.id = 1;
    default_pack_.code_pages = {kDefaultCodePage};
    default_pack_.name = "中文（简体）";
    if (std::optional<pak_contents> builtin = parse_pak(builtin_pack_data(), builtin_pack_size())) {
        default_pack_.id = builtin->pack_id;
        default_pack_.code_pages = builtin->code_pages;
        default_pack_.name = builtin->name;
        default_ = tables().keep(std::string(), *builtin);
    } else {
        // An empty table keeps default_ non-null, so lookups need no null test and simply find
        // nothing.
        default_ = tables().keep(std::string(), pak_contents{});
    }
    // The order matters: the scan may replace default_pack_ and default_, so the language array
    // and current_ are set after it.
    lang_scan_packs(folder);
    build_language_array();
    code_page_ = kDefaultCodePage;
    current_ = default_;
}

void lang_mgr::lang_scan_packs(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;  // no folder: only the built-in language
    std::vector<std::string> names;
    while (const dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (has_pak_extension(name)) names.push_back(std::move(name));
    }
    closedir(dir);
    // readdir's order is arbitrary; name order makes "the last 936 pack wins" repeatable.
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat st {};
        // stat follows links, so a link to a regular file is accepted, while a folder named
        // "x.pak" is skipped.
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::optional<pak_contents> pak = read_pak_file(path);
        if (!pak) continue;  // bad, truncated or tampered packs are skipped silently
        lang_pack record{pak->pack_id, pak->code_pages, pak->name, path};
        // Only the first code page decides. A pack that lists 936 later on is kept as an ordinary
        // pack.
        if (record.code_pages.front() == kDefaultCodePage) {
            // Replaces the built-in language; of several such packs the last one wins.
            default_pack_ = std::move(record);
            default_ = tables().keep(path, *pak);
        } else {
            packs_.push_back(std::move(record));  // header only; texts are read on a switch
        }
    }
}

void lang_mgr::build_language_array() {
    std::vector<const lang_pack*> list{&default_pack_};
    for (const lang_pack& p : packs_) list.push_back(&p);
    language_names_.reserve(list.size());
    language_infos_.reserve(list.size());
    for (const lang_pack* p : list) {
        language_names_.push_back(p->name);
        language_infos_.push_back({p->code_pages.front(), p->id, nullptr});
    }
    // Pointers are taken only now that both vectors are full, since growing them would move the
    // strings and records. Two extra packs give four pointers: the default, the two packs and the
    // closing null.
    for (size_t i = 0; i < list.size(); ++i) {
        language_infos_[i].name = language_names_[i].c_str();
        language_ptrs_.push_back(&language_infos_[i]);
    }
    language_ptrs_.push_back(nullptr);
}

uint32_t lang_mgr::code_page() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return code_page_;
}

int lang_mgr::set_code_page(uint32_t code_page) {
    if (code_page == 0) code_page = lang_code_page_from_locale();
    std::unique_lock<std::mutex> switching(switch_mutex_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Already current: no file is read and no callback runs.
        if (code_page == code_page_) return 0;
        if (code_page == kDefaultCodePage) {
            current_ = default_;
            code_page_ = kDefaultCodePage;
        }
    }
    if (code_page == kDefaultCodePage) {
        switching.unlock();
        notify(kDefaultCodePage);
        return 0;
    }

    auto serves = [code_page](const lang_pack& p) {
        return std::find(p.code_pages.begin(), p.code_pages.end(), code_page) != p.code_pages.end();
    };
    // packs_ is filled during construction and only read here, so mutex_ is not needed. When
    // several packs serve the page, the first in name order is taken.
    auto pack = std::find_if(packs_.begin(), packs_.end(), serves);
    if (pack == packs_.end()) return LANG_ERR_NO_PACK;

    const uint32_t old_code_page = this->code_page();
    uint32_t new_code_page = old_code_page;
    {
        // Makes load_string() wait. The scope must end before notify(), or a callback loading a
        // string would wait out its full limit on this very thread and get "".
        loading_scope loading(loading_);
        std::this_thread::sleep_for(std::chrono::milliseconds(kSwitchPauseMs));
        std::optional<pak_contents> pak = read_pak_file(pack->path);
        // A pack that can no longer be read (or now claims the built-in language) leaves the
        // language as it was.
        if (pak && pak->code_pages.front() != kDefaultCodePage) {
            const text_table* loaded = tables().keep(pack->path, *pak);
            // Both change under one lock, so that from_default() and to_default() never pair the
            // new table with the old code page.
            std::lock_guard<std::mutex> lock(mutex_);
            current_ = loaded;
            // The pack's first page becomes current, not the requested one. With a pack listing
            // 950 and then 951, asking for 951 sets 950; asking for 951 again reads the file once
            // more, but old and new are equal and nobody is notified.
            code_page_ = new_code_page = pak->code_pages.front();
        }
    }
    // Released before the callbacks run, because one of them may switch again and this mutex is
    // not recursive.
    switching.unlock();
    if (new_code_page != old_code_page) notify(new_code_page);
    return 0;
}

const text_table* lang_mgr::table(bool use_default) const {
    // default_ is set only during construction, so it is read without the lock.
    if (use_default) return default_;
    std::lock_guard<std::mutex> lock(mutex_);
    return current_;
}

const char* lang_mgr::load_string(uint32_t id, int* err, bool use_default) {
    // Lookups in the default table wait here as well.
    for (int sleeps = 0; loading_.load(); ++sleeps) {
        if (sleeps == kLoadWaitSteps) return kEmptyText;
        std::this_thread::sleep_for(std::chrono::milliseconds(kLoadWaitStepMs));
    }
    if (const char* text = table(use_default)->find(id)) {
        if (err) *err = 0;
        return text;
    }
    if (err) *err = LANG_ERR_NO_STRING;
    return kEmptyText;
}

uint32_t lang_mgr::string_id(const char* text, bool use_default) const {
    if (!text) return kNoStringId;
    return table(use_default)->id_of(skip_blanks(text));
}

const char* lang_mgr::from_default(const char* text, bool* found) const {
    const text_table* current;
    uint32_t code_page;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        current = current_;
        code_page = code_page_;
    }
    bool hit = false;
    const char* result = text;
    // With the default language current, any non-null text counts as found, even one that is in no
    // table.
    if (text && code_page == kDefaultCodePage) {
        hit = true;
    } else if (text) {
        // Leading blanks serve only the search: a translation comes back without them, an unknown
        // text with them.
        const uint32_t id = default_->id_of(skip_blanks(text));
        if (const char* translated = id == kNoStringId ? nullptr : current->find(id)) {
            hit = true;
            result = translated;
        }
    }
    if (found) *found = hit;
    return result;
}

const char* lang_mgr::to_default(const char* text, bool* found) const {
    const text_table* current;
    uint32_t code_page;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        current = current_;
        code_page = code_page_;
    }
    bool hit = false;
    const char* result = text;
    if (text && code_page == kDefaultCodePage) {
        hit = true;
    } else if (text) {
        // When ids 5 and 9 share one translated text, the lower id wins, so the original of 9
        // comes back as that of 5.
        const uint32_t id = current->id_of(skip_blanks(text));
        if (const char* original = id == kNoStringId ? nullptr : default_->find(id)) {
            hit = true;
            result = original;
        }
    }
    if (found) *found = hit;
    return result;
}

void lang_mgr::register_callback(lang_changed_callback callback, bool add, void* param) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The function alone identifies an entry, so one callback cannot be registered twice with
    // different user pointers. Replacing the pointer keeps its place in the calling order.
    auto it = std::find_if(callbacks_.begin(), callbacks_.end(),
                           [callback](const callback_entry& e) { return e.callback == callback; });
    if (it != callbacks_.end()) {
        if (add)
            it->param = param;
        else
            callbacks_.erase(it);
    } else if (add) {
        callbacks_.push_back({callback, param});
    }
}

void lang_mgr::refresh() { notify(code_page()); }

void lang_mgr::notify(uint32_t code_page) {
    std::vector<callback_entry> callbacks;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Callbacks run from this copy, so a change to the list made meanwhile takes effect from
        // the next notification; one just removed may still be called once with its old pointer.
        callbacks = callbacks_;
    }
    // Called without the lock, so a callback may look texts up (or even switch again).
    for (const callback_entry& e : callbacks)
        if (e.callback) e.callback(code_page, e.param);
}

}  // namespace qarn::lang
