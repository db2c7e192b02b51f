/*
 * Runs the three modal prompts of the settings window: what to do with a changed scheme, a name
 * for a new one, and the management of stored schemes. The first two only collect an answer: the
 * caller hands over the names in use before run_modal, and reads the choice or the name once the
 * result is 1. The manager works on the store directly, so its deletions and renames take effect
 * while it is still open. Wherever a name is typed, it is first cut to max_name_bytes and then put
 * to refuse_scheme_name.
 */
#include "dialogs/dlg_prompts.h"

#include <algorithm>
#include <cstdio>

#include "common/layer_log.h"
#include "common/texts.h"
#include "dialogs/templates.h"
#include "schemes/scanner_cfg.h"

namespace qarn::sane::dialogs {

namespace {

constexpr int radio_discard = 1035, radio_overwrite = 1036, radio_new = 1037, edit_name = 1038;
constexpr int edit_value = 1033;
constexpr int label_list = 1003, button_delete = 1012, list_schemes = 1020,
              button_delete_all = 1032;
constexpr int edit_content = 1033, label_content = 1034;
// Longest scheme name kept: longer texts are cut on a character boundary.
constexpr size_t max_name_bytes = 255;

}  // namespace

std::string taken_name_text(const std::string& name) {
    return "\xE2\x80\x9C" + name + "\xE2\x80\x9D" + tr("已经存在，请重新输入。");
}

// Names are compared byte for byte: with "Photo" in existing, "Photo" is refused and "photo"
// passes. Callers test whether the result is empty, and some show a text of their own instead of
// the returned one.
std::string refuse_scheme_name(const std::string& name, const std::vector<std::string>& existing,
                               const std::string& default_name) {
    if (name.empty()) return tr("请输入新配置方案名称。");
    // The default scheme goes by two names, the caller's default_name and the store's own
    // constant. Both are barred, so neither form can be given to a stored scheme.
    if (name == "global" || name == default_name || name == gb::default_scheme_name ||
        std::find(existing.begin(), existing.end(), name) != existing.end())
        return taken_name_text(name);
    return "";
}

// --- The save prompt ---------------------------------------------------------------------------

dlg_save_scheme::dlg_save_scheme(window_handle parent, std::string default_name)
    : dlg_base(parent, template_save_scheme), default_name_(std::move(default_name)) {
    if (!create(false)) return;
    kit::set_text(hwnd(), tr("当前配置已经更改，请选择保存方式"));
    set_item_text(radio_discard, tr("不保存，仅用于该次扫描或放弃更改"));
    set_item_text(radio_overwrite, tr("覆盖现有方案"));
    set_item_text(radio_new, tr("保存为新方案"));
    fit_item_to_text(radio_discard);
    fit_item_to_text(radio_overwrite);
    // The name edit moves by the width this button gained and gives up the same width, which keeps
    // its right edge in place. With a gain of 40 an edit of 120 shrinks to 80; from a gain of 60
    // on it keeps its width, and the window is widened below if it has to be.
    const int gain = fit_item_to_text(radio_new);
    const int edit_width = kit::bounds(item(edit_name)).width();
    move_item(edit_name, gain, 0);
    if (gain < edit_width / 2) resize_item(edit_name, -gain, 0);
    kit::rect r = kit::bounds(hwnd());
    int need = 0;
    for (int id : {radio_discard, radio_overwrite, edit_name})
        need = std::max(need, kit::bounds(item(id)).right + 10);
    // OK moves by half of what the window gains, so it keeps its place relative to the middle: a
    // width of 300 with a need of 340 widens by 40 and moves OK by 20.
    if (r.width() < need) {
        const int widen = need - r.width();
        r.right += widen;
        kit::set_bounds(hwnd(), r);
        move_item(1, widen / 2, 0);
    }
    set_item_text(1, tr("确定"));
}

// Call it before run_modal, as it sets which answers are open. name_ starts as the given scheme's
// name and changes only when a new name is accepted, so after discard or overwrite name() still
// gives that scheme. proposed only fills the edit; null puts the scheme's own name there.
void dlg_save_scheme::set_info(const std::string& scheme, const std::vector<std::string>& existing,
                               int allowed, const std::string* proposed) {
    name_ = scheme;
    existing_ = existing;
    set_item_text(edit_name, proposed ? *proposed : scheme);
    set_item_text(radio_overwrite, tr("覆盖现有方案") + " - '" + scheme + "'");
    fit_item_to_text(radio_overwrite);
    kit::rect r = kit::bounds(hwnd());
    const int need = kit::bounds(item(radio_overwrite)).width() + 10;
    if (r.width() < need) {
        const int widen = need - r.width();
        r.right += widen;
        kit::set_bounds(hwnd(), r);
        move_item(1, widen / 2, 0);
    }
    const int ids[3] = {radio_discard, radio_overwrite, radio_new};
    bool chosen = false;
    kit::set_enabled(item(edit_name), false);
    // Bit i of allowed stands for choice value i and for ids[i], so the three orders must agree.
    // The first open answer is preset: allowed 5 opens discard and save_new and presets discard,
    // while allowed 4 presets save_new and opens the edit with it. With no bit set choice_ keeps
    // its earlier value.
    for (int i = 0; i < 3; ++i) {
        const bool on = (allowed & (1 << i)) != 0;
        kit::set_enabled(item(ids[i]), on);
        kit::set_checked(item(ids[i]), false);
        if (on && !chosen) {
            chosen = true;
            choice_ = i;
            kit::set_checked(item(ids[i]), true);
            if (i == save_new) kit::set_enabled(item(edit_name), true);
        }
    }
}

std::intptr_t dlg_save_scheme::handle_message(winmsg::message_id id, std::uintptr_t wparam,
                                              std::intptr_t lparam) {
    if (id == kit::kInitDialog) {
        kit::set_checked(item(radio_discard), true);
        return 1;
    }
    if (id == kit::kNotify) return 1;
    if (id != kit::kCommand || kit::command_code(wparam) != kit::kClicked) return 0;
    const int from = kit::command_id(wparam);
    // A click closes the edit first; only the choice of save_new, or a refused name further down,
    // opens it again.
    kit::set_enabled(item(edit_name), false);
    if (from == radio_discard) choice_ = discard;
    if (from == radio_overwrite) choice_ = overwrite;
    if (from == radio_new) {
        choice_ = save_new;
        kit::set_enabled(item(edit_name), true);
        kit::set_focus(item(edit_name));
    }
    // The radio buttons just move choice_; the prompt ends with OK.
    if (from != 1) return 0;
    if (choice_ == save_new) {
        // The cut comes before the check, so the name checked is the name handed out. For example,
        // 86 characters of three bytes are 258 bytes and are cut to 85 characters, 255 bytes.
        const std::string typed = cut_utf8(item_text(edit_name), max_name_bytes);
        const std::string refused = refuse_scheme_name(typed, existing_, default_name_);
        if (!refused.empty()) {
            message_box(refused, tr("错误"), kit::box_icon::error);
            kit::set_enabled(item(edit_name), true);
            kit::set_focus(item(edit_name));
            return 0;
        }
        name_ = typed;
    }
    QS_LOG(InfoLog,
           choice_ == discard ? "Discard changes on scheme '%s'." : "Save changes to scheme '%s'.",
           name_.c_str());
    // Callers take any result but 1 as no answer, so it is set only when choice_ and name_ are
    // final.
    set_result(1);
    return 0;
}

// --- The input of a new value ------------------------------------------------------------------

dlg_input::dlg_input(window_handle parent, const std::string& initial, std::string default_name)
    : dlg_base(parent, template_text_input),
      value_(initial),
      default_name_(std::move(default_name)) {
    if (!create(false)) return;
    kit::set_text(hwnd(), tr("请输入新值"));
    set_item_text(edit_value, value_);
    set_item_text(1, tr("确定"));
    set_item_text(2, tr("取消"));
}

// OK ends the input with 1 and Cancel with 2. value_ is replaced only by an accepted name; until
// then it stays the initial text, and a refused name leaves the prompt open.
std::intptr_t dlg_input::handle_message(winmsg::message_id id, std::uintptr_t wparam,
                                        std::intptr_t lparam) {
    if (id == kit::kInitDialog) return 1;
    if (id != kit::kCommand) return 0;
    if (kit::command_code(wparam) != kit::kClicked) return 1;
    const int from = kit::command_id(wparam);
    if (from == 2) {
        set_result(2);
    } else if (from == 1) {
        const std::string typed = cut_utf8(item_text(edit_value), max_name_bytes);
        // An empty name is tested apart, although refuse_scheme_name refuses it too: the branch
        // below would report it as already existing.
        if (typed.empty()) {
            message_box(tr("请重新输入"), tr("没有输入内容"), kit::box_icon::error);
            kit::set_focus(item(edit_value));
        } else if (!refuse_scheme_name(typed, existing_, default_name_).empty()) {
            message_box(typed + " " + tr("已经存在"), tr("请重新输入"), kit::box_icon::information);
            kit::set_focus(item(edit_value));
        } else {
            value_ = typed;
            set_result(1);
        }
    }
    return 1;
}

// --- The scheme manager ------------------------------------------------------------------------

dlg_cfg_mgr::dlg_cfg_mgr(gb::scanner_cfg* store, window_handle parent)
    : dlg_base(parent, template_scheme_manager), store_(store) {
    if (!create(false)) return;
    kit::set_text(hwnd(), tr("配置管理"));
    set_item_text(label_list, tr("配置方案"));
    set_item_text(button_delete, tr("删除选中项"));
    set_item_text(button_delete_all, tr("全部删除"));
    set_item_text(label_content, tr("配置内容"));
    set_item_text(1, tr("确定"));
    fit_item_to_text(label_list);
    fit_item_to_text(label_content);
    // This button grows to the left: moving it back by its gain keeps its right edge where it was.
    const int change = fit_item_to_text(button_delete);
    move_item(button_delete, -change, 0);
    fit_item_to_text(button_delete_all);
    fill_list();
}

// Rebuilds the list from the store; with one name or none the list ends up empty.
void dlg_cfg_mgr::fill_list() {
    std::vector<std::string> names;
    store_->get_scheme_names(names);
    window_handle list = item(list_schemes);
    kit::clear_items(list);
    // The first name is the default settings, which are not managed here.
    for (size_t i = 1; i < names.size(); ++i) kit::add_item(list, names[i]);
}

// Walks the scheme's items and shows them as numbered text. The scheme found is a counted
// reference and is released after the walk; a name the store does not find leaves the content
// empty.
void dlg_cfg_mgr::show_content(int index) {
    // The item names its scheme whole: a cut name would find another scheme, or none.
    const std::string name = kit::item_text(item(list_schemes), index);
    std::string content;
    if (gb::sane_config_schm* scheme = store_->find_scheme(name.c_str())) {
        std::string option, value;
        int n = 1;
        for (bool more = scheme->first_item(option, value); more;
             more = scheme->next_item(option, value), ++n) {
            // Types 0 to 2 are SANE's boolean, integer and fixed-point values; 3 is a string,
            // which schemes hold in the default language. Another type leaves the text empty, but
            // the option keeps its numbered entry.
            const int type = store_->get_option_type(option.c_str());
            std::string text;
            if (type >= 0 && type <= 2)
                text = gb::scheme_value_to_text(value.data(), value.size(), type);
            else if (type == 3)
                text = from_default(value);
            content += std::to_string(n) + " - " + store_->get_option_title(option.c_str()) +
                       "\r\n    " + text + "\r\n\r\n";
        }
        scheme->release();
    }
    set_item_text(edit_content, content);
}

void dlg_cfg_mgr::delete_selected() {
    window_handle list = item(list_schemes);
    // Runs from the last item to the first, because a removal shifts the items after it: with 1
    // and 3 selected, 3 goes first and 1 is still at its place. An item the store does not remove
    // stays listed.
    for (int i = kit::item_count(list) - 1; i >= 0; --i) {
        if (!kit::item_selected(list, i)) continue;
        if (store_->remove_scheme(kit::item_text(list, i).c_str())) kit::remove_item(list, i);
    }
}

// Finishes a label edit whose start put the former name in old_name_. Null text or an unchanged
// name leaves the scheme as it is.
void dlg_cfg_mgr::on_rename(int index, const char* typed) {
    window_handle list = item(list_schemes);
    if (!typed) return;
    const std::string text = cut_utf8(typed, max_name_bytes);
    if (text == old_name_) return;
    std::vector<std::string> names;
    store_->get_scheme_names(names);
    std::vector<std::string> others;
    for (size_t i = 1; i < names.size(); ++i)
        if (names[i] != old_name_) others.push_back(names[i]);
    const bool refused =
        !refuse_scheme_name(text, others, store_->converted_default_name()).empty();
    // The store is asked only for a name that passed the check, and its refusal is handled the
    // same way: the item returns to old_name_, so list and store still agree.
    if (refused || !store_->rename_scheme(old_name_.c_str(), text.c_str())) {
        message_box(text + " " + tr("已经存在"), tr("请重新输入"), kit::box_icon::information);
        kit::set_item_text(list, index, old_name_);
        return;
    }
    // Written back because the cut may have left the name shorter than what was typed into the
    // label.
    kit::set_item_text(list, index, text);
}

std::intptr_t dlg_cfg_mgr::handle_message(winmsg::message_id id, std::uintptr_t wparam,
                                          std::intptr_t lparam) {
    switch (id) {
        case kit::kInitDialog:
            return 1;
        case kit::kNotify: {
            const auto* h = reinterpret_cast<const kit::notify_header*>(lparam);
            if (!h || h->id != list_schemes) return 1;
            if (h->code == kit::kBeginLabelEdit) {
                const auto* n = reinterpret_cast<const kit::notify_text*>(lparam);
                // Taken before the label changes, since on_rename needs the former name to address
                // the scheme in the store.
                old_name_ = kit::item_text(h->from, n->item);
            } else if (h->code == kit::kEndLabelEdit) {
                const auto* n = reinterpret_cast<const kit::notify_text*>(lparam);
                on_rename(n->item, n->text);
            } else if (h->code == kit::kItemChanged) {
                const auto* n = reinterpret_cast<const kit::notify_item*>(lparam);
                // The notice that an item lost its selection is ignored, so only a newly selected
                // one loads its content.
                if (n->selected) show_content(n->item);
            }
            return 1;
        }
        case kit::kCommand: {
            if (kit::command_code(wparam) != kit::kClicked) return 1;
            const int from = kit::command_id(wparam);
            // Both ways out just close the manager: what was deleted or renamed is already done in
            // the store, and 2 takes nothing back.
            if (from == 1 || from == 2) set_result(from);
            if (from == button_delete) delete_selected();
            if (from == button_delete_all) {
                store_->clear_schemes();
                kit::clear_items(item(list_schemes));
                set_item_text(edit_content, "");
            }
            return 1;
        }
        default:
            return 0;
    }
}

}  // namespace qarn::sane::dialogs
