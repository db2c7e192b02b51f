// The settings window's prompts: the question what to do with a changed scheme, the input of a
// new value (a scheme name) and the scheme manager. All run modally on the settings window's
// thread and are owned by their caller.
#pragma once

#include <string>
#include <vector>

#include "dialogs/dlg_base.h"

namespace qarn::sane::gb {
class scanner_cfg;
}

namespace qarn::sane::dialogs {

// Why a scheme name cannot be taken: "" when it can. The store could not load back an empty
// name, the name of its global member, the default scheme's name or one already used.
// "“name”已经存在，请重新输入。" in the user's language.
std::string taken_name_text(const std::string& name);
std::string refuse_scheme_name(const std::string& name, const std::vector<std::string>& existing,
                               const std::string& default_name);

class dlg_save_scheme : public dlg_base {
public:
    enum choice_bits { allow_discard = 1, allow_overwrite = 2, allow_save_new = 4 };
    enum choice_value { discard = 0, overwrite = 1, save_new = 2 };
    dlg_save_scheme(window_handle parent, std::string default_name);
    void set_info(const std::string& scheme, const std::vector<std::string>& existing, int allowed,
                  const std::string* proposed);
    int choice() const { return choice_; }
    const std::string& name() const { return name_; }

protected:
    std::intptr_t handle_message(winmsg::message_id id, std::uintptr_t wparam,
                                 std::intptr_t lparam) override;

private:
    std::vector<std::string> existing_;
    std::string name_;
    std::string default_name_;
    int choice_ = discard;
};

class dlg_input : public dlg_base {
public:
    dlg_input(window_handle parent, const std::string& initial, std::string default_name);
    void set_existing(const std::vector<std::string>& existing) { existing_ = existing; }
    const std::string& value() const { return value_; }

protected:
    std::intptr_t handle_message(winmsg::message_id id, std::uintptr_t wparam,
                                 std::intptr_t lparam) override;

private:
    std::vector<std::string> existing_;
    std::string value_;
    std::string default_name_;
};

class dlg_cfg_mgr : public dlg_base {
public:
    dlg_cfg_mgr(gb::scanner_cfg* store, window_handle parent);

protected:
    std::intptr_t handle_message(winmsg::message_id id, std::uintptr_t wparam,
                                 std::intptr_t lparam) override;

private:
    void fill_list();
    void show_content(int item);
    void delete_selected();
    void on_rename(int item, const char* text);
    gb::scanner_cfg* store_;
    std::string old_name_;
};

}  // namespace qarn::sane::dialogs
