/*
 * Builds the scanner's settings window from its option descriptors and keeps the stored schemes in
 * step with what the user does there. set_config decides which scheme records changes: a temporary
 * one when the scanner's values are not those of a stored scheme, else the store's current one.
 * on_init makes a page per option group, and the pages ask for the recording scheme by message.
 * Before OK, Scan, Restore or a switch of scheme goes ahead, check_scheme_change settles pending
 * edits. When the window is destroyed, the store is written to its file. Scheme pointers are
 * counted references that their holder releases.
 */
#include "dialogs/dlg_setting.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/layer_log.h"
#include "common/texts.h"
#include "dialogs/dlg_page.h"
#include "dialogs/dlg_prompts.h"
#include "dialogs/templates.h"
#include "schemes/scanner_cfg.h"

namespace qarn::sane::dialogs {

namespace {

constexpr int button_scan = 1007, button_restore = 1008, button_help = 1009;
constexpr int button_manager = 1010, button_menu = 1011, tab_id = 1234;
// A screen the back end cannot name counts as the smallest one the windows are made for.
constexpr int smallest_screen_height = 768;
// What the window's title bar and frame take beside its client area.
constexpr int frame_allowance = 60;

// The tallest client area the screen leaves the window; taller pages scroll inside it.
int tallest_client() {
    // A screen height of 1080 leaves 1020; a height of 0 counts as 768 and leaves 708.
    const int screen = kit::screen_area().height;
    return (screen > 0 ? screen : smallest_screen_height) - frame_allowance;
}

// Has the form of the callback that describe_scheme takes: to_user turns text from the default
// language into the user's, false turns it back. The last parameter is not used.
std::string language_converter(const std::string& text, bool to_user, void*) {
    return to_user ? from_default(text) : to_default(text);
}

// Reads an option into a zeroed buffer that is extra bytes longer than the descriptor's size. The
// spare zeros end a string that fills its whole size, and a read that writes nothing leaves zeros.
// A negative size counts as 0.
std::vector<char> read_value(const SaneEntryTable& t, SANE_Handle h, int option,
                             const SANE_Option_Descriptor* d, int extra) {
    std::vector<char> value(size_t(std::max(0, int(d->size))) + size_t(extra), 0);
    t.control_option(h, option, SANE_ACTION_GET_VALUE, value.data(), nullptr);
    return value;
}

}  // namespace

// The entry table is copied, so table must not be null but need not outlive this call. The pages
// are later given the address of the copy.
dlg_setting::dlg_setting(window_handle parent, const SaneEntryTable* table, SANE_Handle handle,
                         bool with_scan, const std::string& device_name)
    : dlg_base(parent, template_settings),
      table_(*table),
      handle_(handle),
      with_scan_(with_scan),
      device_name_(device_name) {
    delete_on_destroy_ = true;
}

dlg_setting::~dlg_setting() {
    if (temporary_) temporary_->release();
    if (store_) store_->release();
}

// Takes its own reference on the store. temporary_flag remains the caller's and is read and
// written through the pointer as long as the window works, so it must live that long. When it is
// true on entry, the scanner's present values are gathered into temporary_, which then records the
// changes.
void dlg_setting::set_config(gb::scanner_cfg* store, const std::string& file, apply_callback apply,
                             bool* temporary_flag) {
    if (store_) store_->release();
    store_ = store;
    if (store_) store_->add_ref();
    file_ = file;
    apply_ = std::move(apply);
    temporary_flag_ = temporary_flag;
    // Without a flag, with a flag that is false or without a store there is nothing to gather:
    // edits go to the store's current scheme, if it has one.
    if (!temporary_flag_ || !*temporary_flag_ || !store_) {
        if (store_) {
            if (gb::sane_config_schm* current = store_->find_scheme(nullptr)) {
                current->begin_setting(false);
                current->release();
            }
        }
        return;
    }
    // The scanner's values are not those of a stored scheme: they become a scheme of their own.
    temporary_ = new gb::sane_config_schm(store_);
    // Option 0 of a SANE device holds the number of options, so the walk starts at 1. The first
    // missing descriptor ends it.
    for (int n = 1; n < option_count_limit(); ++n) {
        const SANE_Option_Descriptor* d = table_.get_option_descriptor(handle_, n);
        if (!d) break;
        // Buttons and groups carry no value that a scheme could hold.
        if (d->type == SANE_TYPE_BUTTON || d->type == SANE_TYPE_GROUP) continue;
        std::vector<char> value = read_value(table_, handle_, n, d, 8);
        if (d->type == SANE_TYPE_STRING) {
            // Strings enter a scheme in the default language; language_converter and the scheme
            // manager turn them back for display.
            const std::string stored = to_default(value.data());
            temporary_->set_value_by_id(n, stored.c_str(), stored.size(), false);
        } else {
            temporary_->set_value_by_id(n, value.data(), 4, false);
        }
    }
    // Counted before the user can touch a control, so the logged number covers only the values
    // gathered by the loop above.
    int count = 0;
    temporary_->has_changed(&count);
    gb::describe_scheme(temporary_, language_converter, nullptr, true);
    temporary_->begin_setting(false);
    if (count)
        QS_LOG(InfoLog, "TWAIN-app has changed %d setting(s) after we applied stored scheme '%s",
               count, store_->get_current_name().c_str());
}

std::vector<std::string> dlg_setting::scheme_names() const {
    std::vector<std::string> names;
    if (store_) store_->get_scheme_names(names);
    return names;
}

dlg_page* dlg_setting::page_at(size_t index) const {
    return index < pages_.size() ? pages_[index] : nullptr;
}

// Adds the tab item and the page together, so an index in pages_ is also the item's index in the
// tab control, which select_page relies on. A page without a window is deleted and null returned;
// on_init then skips the options of that group.
dlg_page* dlg_setting::add_page(const char* title) {
    dlg_page* page = new dlg_page(hwnd(), title, &table_, handle_);
    if (!page->hwnd()) {
        delete page;
        return nullptr;
    }
    // The tab control comes with the first page. A scanner without groups gets none, which is why
    // tab_ is tested before use elsewhere.
    if (!tab_) {
        const int h = kit::text_extent(title ? title : "").height + 6;
        tab_ = kit::create_control(hwnd(), kit::control_kind::tab, tab_id, "pages", {0, 0, 100, h});
    }
    kit::add_item(tab_, title ? title : "");
    page->hide_page();
    pages_.push_back(page);
    return page;
}

// Shows one page and hides the others; an index past the end hides them all.
void dlg_setting::select_page(size_t index) {
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (i == index)
            pages_[i]->show_page();
        else
            pages_[i]->hide_page();
    }
    current_page_ = index;
    if (tab_) kit::set_selection(tab_, int(index));
}

// Walks the options in order: a group opens a page, and the options after it go to that page until
// the next group. Then the window is sized around the largest content, the buttons are moved below
// it, and the first page is shown.
void dlg_setting::on_init() {
    kit::set_text(hwnd(), device_name_ + " " + tr("设置"));
    kit::extent need{0, 0};
    dlg_page* page = nullptr;
    for (int n = 1; n < option_count_limit(); ++n) {
        const SANE_Option_Descriptor* d = table_.get_option_descriptor(handle_, n);
        if (!d) break;
        if (d->type == SANE_TYPE_GROUP) {
            // A page is complete only when the next group starts or the list ends. Its columns are
            // therefore aligned and its size taken here, and once more after the loop for the last
            // page.
            if (page) {
                page->align_columns();
                grow_size(need, page->content_size());
            }
            page = add_page(d->title);
        } else if (page) {
            std::vector<char> value = read_value(table_, handle_, n, d, 4);
            page->add_option(n, d, value.data());
        } else if (d->type == SANE_TYPE_BUTTON) {
            // Reached only while no page is open. A button option found there has no page to stand
            // on; these two get a button in the bottom row instead, and their option numbers are
            // kept for on_command.
            const std::string name = d->name ? d->name : "";
            if (name == "open-help") {
                help_option_ = n;
                kit::set_visible(item(button_help), true);
            } else if (name == "restore") {
                restore_option_ = n;
                kit::set_visible(item(button_restore), true);
            }
        }
    }
    if (page) {
        page->align_columns();
        grow_size(need, page->content_size());
    }
    // The template's client area holds the bottom row, and the tab and pages are put above it: the
    // window grows by need.height, and the buttons move down by the same amount.
    if (need.width || need.height || tab_) {
        kit::rect client = kit::bounds(hwnd());
        need.width = std::max(need.width, client.width());
        const int tab_height = tab_ ? kit::bounds(tab_).height() : 0;
        need.height += tab_height;
        if (tab_) kit::set_bounds(tab_, {0, 0, need.width, tab_height});
        const int dx = need.width - client.width();
        kit::rect r = client;
        r.right += dx;
        r.bottom += need.height;
        const int tallest = tallest_client();
        // What exceeds the screen is taken from the pages, not from the bottom row. With a
        // template height of 50, a tab of 20, content of 800 and a limit of 708, the window would
        // be 870 high; the overflow of 162 leaves need.height at 658. The pages then view 638 and
        // scroll, and 658 + 50 fills the 708.
        if (r.height() > tallest) {
            const int overflow = r.height() - tallest;
            r.top = 0;
            r.bottom = tallest;
            need.height -= overflow;
        }
        kit::set_bounds(hwnd(), r);
        for (dlg_page* p : pages_) {
            kit::set_bounds(p->hwnd(), {0, tab_height, need.width, need.height});
            p->set_view_size(need.width, need.height - tab_height);
        }
        // Scan keeps its distance from the left edge, while the others also move by dx and so keep
        // theirs from the right edge.
        move_item(button_scan, 0, need.height);
        for (int id : {button_manager, button_menu, button_help, button_restore, 1})
            move_item(id, dx, need.height);
        kit::set_visible(item(button_manager), true);
        kit::set_visible(item(button_menu), true);
    }
    if (with_scan_) kit::set_visible(item(button_scan), true);
    // The layout has to come last: it measures the texts set here and passes over buttons that are
    // still hidden, so visibility must be settled before it.
    if (!is_default_language()) {
        set_item_text(button_manager, tr("配置管理"));
        set_item_text(button_menu, tr("配置方案"));
        set_item_text(button_scan, tr("扫描"));
        set_item_text(button_restore, tr("恢复默认值"));
        set_item_text(button_help, tr("帮助"));
        set_item_text(1, tr("确定"));
        layout_bottom_row();
    }
    // Every page was hidden when it was added, so one has to be shown explicitly.
    select_page(0);
}

// The bottom row in a language whose texts are longer than the template's: from the left each
// shown button as wide as its text needs (never narrower than in the template), OK at the
// right; a window too narrow for the row grows to hold it, its pages with it.
void dlg_setting::layout_bottom_row() {
    constexpr int margin = 10, gap = 6;
    auto needed_width = [this](int id) {
        const kit::window_handle c = item(id);
        return std::max(kit::bounds(c).width(),
                        kit::control_extent(kit::kind_of(c), kit::text(c)).width);
    };
    // x is where the next button starts. Shown buttons of 80, 100 and 90 take 10 to 90, 96 to 196
    // and 202 to 292, which leaves x at 298.
    int x = margin;
    for (int id : {button_scan, button_manager, button_menu, button_help, button_restore}) {
        const kit::window_handle c = item(id);
        // A hidden button takes no room, so the row closes up over it.
        if (!c || !kit::visible(c)) continue;
        kit::rect r = kit::bounds(c);
        const int width = needed_width(id);
        r.left = x;
        r.right = x + width;
        kit::set_bounds(c, r);
        x = r.right + gap;
    }
    const int ok_width = needed_width(1);
    kit::rect window = kit::bounds(hwnd());
    // With x at 298 and an OK button of 60 the row needs 368; a window of 350 is 18 short and
    // grows by that much. A negative extra means there is room to spare, and the window keeps its
    // width.
    const int extra = x + ok_width + margin - window.width();
    if (extra > 0) {
        window.right += extra;
        kit::set_bounds(hwnd(), window);
        const int tab_height = tab_ ? kit::bounds(tab_).height() : 0;
        if (tab_) kit::set_bounds(tab_, {0, 0, window.width(), tab_height});
        for (dlg_page* p : pages_) {
            kit::rect r = kit::bounds(p->hwnd());
            r.right += extra;
            kit::set_bounds(p->hwnd(), r);
            p->set_view_size(r.width(), r.height() - tab_height);
        }
    }
    // OK is placed from the right edge, after the window has its final width; its top and bottom
    // stay as they were.
    kit::rect ok = kit::bounds(item(1));
    ok.right = window.width() - margin;
    ok.left = ok.right - ok_width;
    kit::set_bounds(item(1), ok);
}

// Reads each option back from the scanner and hands it to the pages. It is used after a scheme or
// the defaults were applied, since setting one option can change others.
void dlg_setting::refresh_all() {
    for (int n = 1; n < option_count_limit(); ++n) {
        const SANE_Option_Descriptor* d = table_.get_option_descriptor(handle_, n);
        if (!d) break;
        std::vector<char> value = read_value(table_, handle_, n, d, 8);
        // The first page that answers true ends the search for that option.
        for (dlg_page* p : pages_)
            if (p->refresh_option(n, d, value.data())) break;
    }
}

// Gives the scheme that records changes, as a reference the caller must release, or null when the
// default settings are in force and none was made. A temporary scheme goes before the store's
// current one. create asks for a new scheme when none is found, and is left true only if one was
// made; null means look up only.
gb::sane_config_schm* dlg_setting::recording_scheme(bool* create) {
    gb::sane_config_schm* scheme = nullptr;
    if (temporary_) {
        temporary_->add_ref();
        scheme = temporary_;
    } else if (store_) {
        scheme = store_->find_scheme(nullptr);
    }
    if (create) {
        // A scheme that already exists, no wish for a new one, or no store: in each case none is
        // made, and the caller learns it through false.
        if (scheme || !*create || !store_) {
            *create = false;
        } else {
            scheme = store_->create_scheme(true);
            if (scheme) {
                scheme->begin_setting(false);
                // Lets check_scheme_change keep this scheme's changes without a prompt, because it
                // was made just to hold them.
                new_scheme_created_ = true;
                QS_LOG(InfoLog, "Create a new config scheme for recording user settings.");
            } else {
                *create = false;
            }
        }
    }
    QS_LOG(InfoLog, "Return scheme '%s' to user.", scheme ? scheme->get_name().c_str() : "default");
    return scheme;
}

// Settles pending edits before a command goes ahead. True lets the caller continue; false means
// the prompt was closed or a name refused, and the caller must stop. Mode 0 is OK or Scan, where a
// newly saved scheme also becomes the current one; mode 1 is a switch of scheme and mode 2
// Restore, where the selection is left to the caller.
bool dlg_setting::check_scheme_change(int mode) {
    if (!store_) return true;
    const std::vector<std::string> names = scheme_names();
    if (temporary_flag_ && mode != 0) *temporary_flag_ = false;
    bool answered = true;
    if (temporary_) {
        if (temporary_->has_changed()) {
            dlg_save_scheme prompt(hwnd(), store_->converted_default_name());
            const std::string proposed =
                gb::describe_scheme(temporary_, language_converter, nullptr, false);
            // Overwrite is not offered, because a temporary scheme has no stored one behind it.
            prompt.set_info(temporary_->get_name(), names,
                            dlg_save_scheme::allow_discard | dlg_save_scheme::allow_save_new,
                            &proposed);
            if (prompt.run_modal(hwnd()) != 1) {
                // Closed without an answer: the command waits, the scheme stays as it is.
                answered = false;
            } else if (prompt.choice() == dlg_save_scheme::save_new) {
                if (store_->add_scheme(temporary_, prompt.name().c_str(), false)) {
                    temporary_->end_setting(false);
                    if (mode == 0) {
                        store_->select_scheme(prompt.name().c_str());
                        // The scanner's values now belong to a stored and selected scheme, so they
                        // no longer count as temporary.
                        if (temporary_flag_) *temporary_flag_ = false;
                    }
                } else {
                    QS_LOG(WarnLog, "Scheme '%s' was not added; nothing else changed.",
                           prompt.name().c_str());
                    message_box(taken_name_text(prompt.name()), tr("错误"), kit::box_icon::error);
                    answered = false;
                }
            }
        }
        // Saved, discarded or never changed, the temporary scheme has served its purpose. Without
        // an answer it stays and goes on recording.
        if (answered) {
            temporary_->release();
            temporary_ = nullptr;
        }
    } else if (gb::sane_config_schm* current = store_->find_scheme(nullptr)) {
        if (current->has_changed()) {
            // Changes in a scheme made by recording_scheme are kept without asking.
            if (new_scheme_created_) {
                current->end_setting(false);
            } else {
                dlg_save_scheme prompt(hwnd(), store_->converted_default_name());
                const std::string proposed =
                    gb::describe_scheme(current, language_converter, nullptr, false);
                prompt.set_info(current->get_name(), names,
                                dlg_save_scheme::allow_discard | dlg_save_scheme::allow_overwrite |
                                    dlg_save_scheme::allow_save_new,
                                &proposed);
                if (prompt.run_modal(hwnd()) != 1) {
                    answered = false;
                } else if (prompt.choice() == dlg_save_scheme::save_new) {
                    // The edits go to the new scheme through a clone. In this method
                    // end_setting(false) keeps the edits and end_setting(true) drops them.
                    gb::sane_config_schm* copy = current->clone();
                    copy->end_setting(false);
                    if (store_->add_scheme(copy, prompt.name().c_str(), false)) {
                        // The original drops its edits only after the store has accepted the copy;
                        // the other order would lose them when the name is refused.
                        current->end_setting(true);
                        if (mode == 0) store_->select_scheme(prompt.name().c_str());
                    } else {
                        // The stored scheme keeps its edits: nothing is lost by a refusal.
                        QS_LOG(WarnLog, "Scheme '%s' was not added; nothing else changed.",
                               prompt.name().c_str());
                        message_box(taken_name_text(prompt.name()), tr("错误"),
                                    kit::box_icon::error);
                        answered = false;
                    }
                    copy->release();
                } else if (prompt.choice() == dlg_save_scheme::overwrite) {
                    current->end_setting(false);
                } else {
                    current->end_setting(true);
                    // The scanner still holds the discarded values, which now match no stored
                    // scheme. The flag tells the caller so, and a flag that is true at set_config
                    // leads to a temporary scheme.
                    if (mode == 0 && temporary_flag_) {
                        QS_LOG(InfoLog,
                               "User discard the changes on scheme '%s' and will quit UI, set "
                               "temporary scheme flag!",
                               current->get_name().c_str());
                        *temporary_flag_ = true;
                    }
                }
            }
        }
        current->release();
    }
    if (answered) {
        new_scheme_created_ = false;
        // The window may stay open (Scan): later changes are edits of the current scheme again.
        if (gb::sane_config_schm* current = store_->find_scheme(nullptr)) {
            // A scheme without changes was never ended above and is still in setting, so it is not
            // started a second time.
            if (!current->in_setting()) current->begin_setting(false);
            current->release();
        }
    }
    return answered;
}

// Gives the scheme names in menu order and, through checked, the index of the current one. It is
// -1 while the values are temporary, without a store, or when no name matches.
std::vector<std::string> dlg_setting::menu_entries(int* checked) const {
    std::vector<std::string> names = scheme_names();
    if (checked) {
        *checked = -1;
        if (temporary_flag_ && !*temporary_flag_ && store_) {
            const std::string current = store_->get_current_name();
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == current) *checked = int(i);
        }
    }
    return names;
}

void dlg_setting::open_scheme_menu() {
    // The menu opens upwards over its button: its entries are the button's items, whose
    // positions are the commands' offsets from kSaveAsNewCommand; the back end shows them and
    // hands the chosen one back as a menu command.
    window_handle button = item(button_menu);
    int checked = -1;
    const std::vector<std::string> names = menu_entries(&checked);
    kit::clear_items(button);
    kit::add_item(button, tr("当前配置另存为"));
    kit::add_item(button, "-");
    for (const std::string& name : names) kit::add_item(button, name);
    // Two items stand before the names, so names[1] is item 3 and its command is kSaveAsNewCommand
    // + 3. switch_to takes the same 2 off again.
    kit::set_selection(button, checked >= 0 ? checked + 2 : -1);
    kit::open_menu(button, kSaveAsNewCommand);
}

// Stores the recorded values under a name the user types and makes that scheme the current one.
// The source is the temporary scheme, else the current one, else a copy from the store. is_new
// marks a source that is not in the store yet and can be added itself; a stored one is cloned
// first.
void dlg_setting::save_as_new() {
    gb::sane_config_schm* scheme = temporary_;
    bool is_new = scheme != nullptr;
    temporary_ = nullptr;
    if (!scheme) scheme = store_->find_scheme(nullptr);
    if (!scheme) {
        scheme = store_->copy_scheme(nullptr);
        is_new = true;
    }
    if (!scheme) return;
    dlg_input input(hwnd(), scheme->get_name(), store_->converted_default_name());
    input.set_existing(scheme_names());
    if (input.run_modal(hwnd()) == 1) {
        gb::sane_config_schm* adding = scheme;
        if (!is_new) adding = scheme->clone();
        adding->end_setting(false);
        if (store_->add_scheme(adding, input.value().c_str(), false)) {
            // The edits live on in the clone, so the stored source goes back to its values from
            // before them.
            if (!is_new) scheme->end_setting(true);
            store_->select_scheme(input.value().c_str());
            // The window stays open, so the scheme just added starts recording the next changes at
            // once.
            adding->begin_setting(false);
        } else {
            QS_LOG(WarnLog, "Scheme '%s' was not added; nothing else changed.",
                   input.value().c_str());
            message_box(taken_name_text(input.value()), tr("错误"), kit::box_icon::error);
            // A refused temporary scheme stays the one that records changes.
            if (is_new && scheme == adding && !temporary_) {
                adding->begin_setting(false);
                temporary_ = adding;
                // Balances the release at the end of the method, so that temporary_ holds a
                // reference of its own.
                adding->add_ref();
            }
        }
        // A clone brought its own reference; without one, adding is scheme itself and is released
        // just below.
        if (adding != scheme) adding->release();
    } else if (is_new && !temporary_ && scheme->owner() && !scheme->in_setting()) {
        // Cancelled: nothing changes.
    }
    scheme->release();
}

// Makes the scheme of a menu command current and applies it to the scanner. Positions 0 and 1 are
// the save command and the separator, so position 4 means names[2]; anything outside the names is
// ignored.
void dlg_setting::switch_to(int id) {
    const int position = id - kSaveAsNewCommand;
    const std::vector<std::string> names = scheme_names();
    if (position < 2 || size_t(position - 2) >= names.size()) return;
    // The menu item names its scheme whole: a cut name would pick another one.
    const std::string name = names[size_t(position - 2)];
    QS_LOG(InfoLog, "Select scheme %s on scheme menu", name.c_str());
    // The name was taken before this call on purpose: saving in the prompt may add a scheme, and
    // the position could then mean another name.
    if (!check_scheme_change(1)) return;
    store_->select_scheme(name.c_str());
    gb::sane_config_schm* scheme = store_->find_scheme(nullptr);
    // scheme may be null here, so the callback has to cope with null.
    if (apply_) apply_(scheme);
    if (scheme) {
        scheme->begin_setting(false);
        scheme->release();
    }
    // Comes after apply_, so the pages show the values the scanner really took.
    refresh_all();
}

void dlg_setting::manage() {
    dlg_cfg_mgr manager(store_, hwnd());
    // This reference keeps the former scheme alive even if the manager deletes it. The comparison
    // below then cannot meet a new scheme at the same address, and the log can still read its
    // name.
    gb::sane_config_schm* before = store_->find_scheme(nullptr);
    manager.run_modal(hwnd());
    gb::sane_config_schm* after = store_->find_scheme(nullptr);
    // Only a change of the current scheme concerns the scanner; renaming it or deleting others
    // leaves its values alone.
    if (before != after) {
        QS_LOG(InfoLog, "Current scheme has changed from '%s' to '%s' in management UI",
               before ? before->get_name().c_str() : "default",
               after ? after->get_name().c_str() : "default");
        if (apply_) apply_(after);
        if (after) after->begin_setting(false);
        refresh_all();
    }
    if (before) before->release();
    if (after) after->release();
}

// from_control tells the two sources of ids apart: false is a choice in the scheme menu, true a
// click on one of the window's buttons.
void dlg_setting::on_command(int id, bool from_control) {
    if (!from_control) {
        if (id == kSaveAsNewCommand)
            save_as_new();
        else if (id > kMenuSeparator)
            switch_to(id);
        return;
    }
    switch (id) {
        case 1:
            // The event goes out only once the edits are settled; otherwise the window just stays
            // open.
            if (check_scheme_change(0)) notify_ui_event(ui_ok);
            break;
        case button_scan:
            if (check_scheme_change(0)) notify_ui_event(ui_scan);
            break;
        case button_restore: {
            QS_LOG(InfoLog, "Press 'Restore' button to restore settings");
            // Edits are settled first, while the schemes still hold what the user changed. After
            // that the scanner restores itself, the pages read the result, and the store goes back
            // to having no scheme selected.
            if (!check_scheme_change(2)) break;
            SANE_Int zero = 0;
            table_.control_option(handle_, restore_option_, SANE_ACTION_SET_VALUE, &zero, &zero);
            refresh_all();
            if (store_) store_->select_scheme(nullptr);
            break;
        }
        case button_help: {
            SANE_Int zero = 0;
            table_.control_option(handle_, help_option_, SANE_ACTION_SET_VALUE, &zero, &zero);
            break;
        }
        case button_manager:
            if (store_) manage();
            break;
        case button_menu:
            open_scheme_menu();
            break;
        default:
            break;
    }
}

void dlg_setting::on_frame_close() {
    // Closing the frame is Cancel: the scanner hears it, and the window ends with its thread
    // (the scanner forgets it as it goes).
    notify_ui_event(ui_cancel);
    dlg_base::on_frame_close();
}

std::intptr_t dlg_setting::handle_message(winmsg::message_id id, std::uintptr_t wparam,
                                          std::intptr_t lparam) {
    switch (id) {
        case kit::kInitDialog:
            on_init();
            return 1;
        case kit::kCommand:
            // A message without a control in lparam is a menu command and passes whatever its
            // code; from a control only a click counts.
            if (kit::command_code(wparam) == kit::kClicked || lparam == 0)
                on_command(kit::command_id(wparam), lparam != 0);
            return 1;
        case kit::kNotify: {
            const auto* h = reinterpret_cast<const kit::notify_header*>(lparam);
            // Only the window's own tab control switches pages. A selection of -1, meaning none,
            // is taken as page 0.
            if (h && h->from == tab_ && h->code == kit::kItemChanged)
                select_page(size_t(std::max(0, kit::selection(tab_))));
            return 1;
        }
        case kReloadOptions:
            refresh_all();
            return 1;
        case kRecordingScheme: {
            auto** out = reinterpret_cast<gb::sane_config_schm**>(lparam);
            gb::sane_config_schm* scheme = recording_scheme(reinterpret_cast<bool*>(wparam));
            // The reference belongs to whoever receives it; without a receiver it is released
            // here, or it would never be.
            if (out)
                *out = scheme;
            else if (scheme)
                scheme->release();
            return 1;
        }
        case kit::kDestroy:
            // The page windows go first, and pages_ is cleared so that no later call reaches them.
            for (dlg_page* p : pages_)
                if (p->hwnd()) kit::destroy_dialog(p->hwnd());
            pages_.clear();
            if (temporary_) {
                temporary_->release();
                // Cleared because the destructor releases temporary_ too, and a second release
                // would take a reference that is not held.
                temporary_ = nullptr;
            }
            // The schemes are saved here, so it happens whichever way the window is closed.
            // Without a store or a file name nothing is written, and a result other than 0 is
            // logged as a failure.
            if (store_ && !file_.empty()) {
                const int saved = store_->save(file_.c_str());
                if (saved != 0)
                    QS_LOG(ErrorLog, "The schemes were not saved to %s: %d", file_.c_str(), saved);
            }
            return 1;
        default:
            return 0;
    }
}

}  // namespace qarn::sane::dialogs
