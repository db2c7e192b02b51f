// The user's special folders, worked out in one place for every library: local and roaming
// application data, documents, the home folder and the private temporary folder.
//
// A folder named by an environment variable (or the user database) counts only when it is an
// absolute path other than the file-system root: an empty, relative or "/" value counts as
// unset, so that nothing is ever written at the root or below the current folder. Results have
// no trailing separator.
#ifndef QARNBASE_CORE_USER_FOLDERS_H
#define QARNBASE_CORE_USER_FOLDERS_H

#include <optional>
#include <string>

namespace qarn::base {

// The text as a folder by the rule above, without its trailing separators; none when unusable.
std::optional<std::string> usable_folder(const char* text);

// $HOME, else the user database's home folder.
std::optional<std::string> home_folder();
// $XDG_CONFIG_HOME, else ~/.config.
std::optional<std::string> roaming_app_data_folder();
// $LOCALAPPDATA, else $XDG_DATA_HOME, else ~/.local/share.
std::optional<std::string> local_app_data_folder();
// $XDG_DOCUMENTS_DIR, else ~/Documents.
std::optional<std::string> documents_folder();

// The user's private temporary folder, ($TMPDIR or /tmp)/qarn-<effective uid>: made when
// missing, a real folder owned by the user with no access for others (closed when it was
// open), on a path no other user may change. The name is predictable: when another user or a
// link holds it, $XDG_RUNTIME_DIR/qarn is taken by the same rule, else a fresh private folder
// ($TMPDIR or /tmp)/qarn-<uid>-XXXXXX kept for the process (made again when gone) and removed,
// with what it holds, when the process that made it ends (by exit or a return from main, from
// any thread; an _exit or a kill leaves it). The first call that falls back says so in *note
// (for the caller's log). None when not even that can be made, or when the process made eight
// already (no more could be removed).
std::optional<std::string> user_temp_folder(std::string* note = nullptr);

}  // namespace qarn::base

#endif
