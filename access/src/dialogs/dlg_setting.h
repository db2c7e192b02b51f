// The layer's own settings window: one tab page per option group, the buttons OK, Scan,
// Restore defaults, Help, the scheme manager and the scheme menu, bound to the scheme store.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dialogs/dlg_base.h"

namespace qarn::sane::gb {
class scanner_cfg;
class sane_config_schm;
}  // namespace qarn::sane::gb

namespace qarn::sane::dialogs {

class dlg_page;

inline constexpr int kSaveAsNewCommand = 34952;
inline constexpr int kMenuSeparator = 34953;

class dlg_setting : public dlg_base {
public:
    using apply_callback = std::function<void(gb::sane_config_schm* scheme)>;
    dlg_setting(window_handle parent, const SaneEntryTable* table, SANE_Handle handle,
                bool with_scan, const std::string& device_name);
    ~dlg_setting() override;
    // Before create: the store (a reference is taken), where it is saved, how a scheme reaches
    // the scanner, and the scanner's temporary-scheme flag (may be null).
    void set_config(gb::scanner_cfg* store, const std::string& file, apply_callback apply,
                    bool* temporary_flag);
    // The scheme names for menus and prompts (the default settings' first).
    std::vector<std::string> scheme_names() const;
    // What the scheme menu shows now: its entries, the checked one (-1 none).
    std::vector<std::string> menu_entries(int* checked) const;
    size_t page_count() const { return pages_.size(); }
    dlg_page* page_at(size_t index) const;
    void select_page(size_t index);
    void refresh_all();

protected:
    std::intptr_t handle_message(winmsg::message_id id, std::uintptr_t wparam,
                                 std::intptr_t lparam) override;
    // The frame's close button is Cancel, and the window ends.
    void on_frame_close() override;

private:
    void on_init();
    void layout_bottom_row();
    void on_command(int id, bool from_control);
    // Before OK or Scan (0), a switch (1) or a restore (2): asks what to do with changes. False
    // when the prompt was closed without an answer: the command is dropped.
    bool check_scheme_change(int mode);
    dlg_page* add_page(const char* title);
    gb::sane_config_schm* recording_scheme(bool* create);
    void open_scheme_menu();
    void save_as_new();
    void switch_to(int id);
    void manage();
    int option_count_limit() const { return 1000; }

    SaneEntryTable table_;
    SANE_Handle handle_;
    bool with_scan_;
    int help_option_ = 0;
    int restore_option_ = 0;
    gb::scanner_cfg* store_ = nullptr;
    std::string file_;
    bool* temporary_flag_ = nullptr;
    gb::sane_config_schm* temporary_ = nullptr;
    bool new_scheme_created_ = false;
    std::string device_name_;
    apply_callback apply_;
    std::vector<dlg_page*> pages_;
    window_handle tab_ = nullptr;
    size_t current_page_ = 0;
};

}  // namespace qarn::sane::dialogs
