// The registry stand-in: the one file of machine settings ($QARN_REGISTRY, else
// /etc/qarn/registry.ini), whose values name programs to run, libraries and folders to load
// code from, and hosts to talk to. Read here for every program, with one trust rule: the file,
// like every folder and file code is loaded from, counts only when nobody but its owner may
// change it - owned by root or the effective user, writable by neither group nor others.
#ifndef QARNBASE_CORE_REGISTRY_H
#define QARNBASE_CORE_REGISTRY_H

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qarn::base {

// Why the file or folder may not choose what runs ("missing", "owned by another user",
// "writable by others", or the folder on the way that fails: "folder owned by another user:
// /x"); empty when it may. The path is judged as it resolves, link by link: every folder a name
// is looked up in must be root's or this user's and writable by nobody else (a sticky folder
// open to all, as /tmp, only when the entry below it is root's or ours), and the file or
// folder reached root's or ours and writable by nobody else. No other user can then change
// what the path names, so opening it again after the check opens what was checked. "missing"
// too is said only when no other user may make the name appear (a missing name in a shared
// folder is not "missing"): a caller may keep a missing path named, and must not test for it
// apart from this call (a stat that fails may be another user's swap of a folder on the way).
std::string distrust_reason(const std::string& path);

// What the rule says of a path before anything is loaded, run or read from it.
enum class path_verdict {
    usable,   // it passes the rule
    absent,   // missing where no other user may make the name: nothing there, nothing refused
    refused,  // anything else, a name missing in a shared folder too
};

// Where a road writes a refusal: its log, at the level its failures are written (the default
// log shows them).
using refusal_log = std::function<void(const std::string& line)>;

// The one question every road asks before it loads code, runs a program or reads settings
// from a path a setting, a search or its own folder names; it asks nothing before (a stat or
// an access that fails may be another user's swap of a folder on the way). An absent file
// stays absent, so a road may go on as without it or keep it named (loading then fails). A
// refusal is written once through log, as "<what> <path> not loaded: <reason>", and its reason
// put in *why when asked.
path_verdict judge_path(const std::string& path, const char* what, const refusal_log& log,
                        std::string* why = nullptr);

// Why the data read from a folder a setting names may not be read: the folder, or one of the
// files given by their names inside it ("eng.traineddata", "configs/pdf"), fails the rule
// above; empty when all pass. A missing file fails too.
std::string data_distrust_reason(const std::string& folder, const std::vector<std::string>& files);

// $QARN_REGISTRY when set, else /etc/qarn/registry.ini.
std::string registry_file();

// The value of the key in the registry's section (names without regard to case, blanks around
// keys and values cut, the first match); none when the file is missing, unreadable or
// untrusted (why then says why, when asked), or has no such key.
std::optional<std::string> registry_value(std::string_view section, std::string_view key,
                                          std::string* why = nullptr);

}  // namespace qarn::base

#endif
