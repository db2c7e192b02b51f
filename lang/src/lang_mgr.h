// The language manager: the built-in language, the packs found in the folder of packs, the
// current language and the change callbacks. One per process, built by the first call of any
// export.
//
// Thread safety: the manager's state is guarded by one mutex, taken only briefly and never
// while a callback runs. Tables are immutable and are never freed once texts may have been
// handed out of them (a switch retires the old table instead of freeing it; switching back to
// an unchanged pack reuses its table), so a text a caller holds stays valid whatever other
// threads switch.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "QarnYuYanBao.h"
#include "text_table.h"

namespace qarn::lang {

constexpr uint32_t kDefaultCodePage = 936;

// A language: the built-in one or a pack file's header.
struct lang_pack {
    uint32_t id = 0;
    std::vector<uint32_t> code_pages;  // the first is the pack's own
    std::string name;
    std::string path;  // empty for the built-in pack
};

class lang_mgr {
public:
    // The manager, built on first use.
    static lang_mgr& instance();
    // Destroys the manager (the next instance() builds a new one). Texts handed out before stay
    // valid: the old manager and its tables are retired, not freed.
    static void destroy();

    // The folder of packs: $QARN_LANG_DIR when set, else "lang" beside this library.
    static std::string pack_folder();

    uint32_t code_page() const;
    // 0 or LANG_ERR_NO_PACK.
    int set_code_page(uint32_t code_page);
    const lang_pack_info* const* languages() const { return language_ptrs_.data(); }

    const char* load_string(uint32_t id, int* err, bool use_default);
    uint32_t string_id(const char* text, bool use_default) const;
    const char* from_default(const char* text, bool* found) const;
    const char* to_default(const char* text, bool* found) const;

    void register_callback(lang_changed_callback callback, bool add, void* param);
    void refresh();

private:
    struct callback_entry {
        lang_changed_callback callback;
        void* param;
    };

    explicit lang_mgr(const std::string& folder);
    void lang_scan_packs(const std::string& folder);
    void build_language_array();
    const text_table* table(bool use_default) const;
    void notify(uint32_t code_page);

    std::atomic<bool> loading_{false};
    std::mutex switch_mutex_;   // one switch at a time
    mutable std::mutex mutex_;  // guards everything below that changes after the build
    std::vector<callback_entry> callbacks_;
    uint32_t code_page_ = kDefaultCodePage;
    const text_table* current_ = nullptr;  // the default table while 936 is current

    // Fixed once the build is done.
    std::vector<lang_pack> packs_;
    lang_pack default_pack_;
    const text_table* default_ = nullptr;
    std::vector<std::string> language_names_;
    std::vector<lang_pack_info> language_infos_;
    std::vector<const lang_pack_info*> language_ptrs_;
};

}  // namespace qarn::lang
