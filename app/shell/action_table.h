// The main window's actions as data: object name, translation key, shortcut, check state and
// whether their handler exists yet. Actions of later work stay disabled until it comes.
#ifndef QARN_APP_SHELL_ACTION_TABLE_H
#define QARN_APP_SHELL_ACTION_TABLE_H

#include <cstddef>

namespace qarn::app {

struct ActionRow {
    const char* name;      // object name; the slot is on_<name>_triggered
    const char* key;       // translation key in context "MainWindow"
    const char* shortcut;  // "" for none
    int check;             // 0 not checkable, 1 checkable unchecked, 2 checkable checked
    bool handled;          // false: its handler is later work, the action stays disabled
};

extern const ActionRow kActionRows[];
extern const std::size_t kActionRowCount;

// The actions whose shortcuts are taken away while a scan started by Scan or Rescan runs.
extern const char* const kScanShortcutActions[];
extern const std::size_t kScanShortcutActionCount;

const ActionRow* findActionRow(const char* name);

}  // namespace qarn::app

#endif
