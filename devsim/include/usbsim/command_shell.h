// The simulator's command language, shared by the program's stdin, its control socket and its
// script files. One command per line, one reply line per command ("ok ..." or "error: ...").
//
//   plug <model> <name> [key=value...]   make a device and plug it in
//   unplug <name>  /  replug <name>      the socket vanishes / comes back (same device)
//   fault <name> <kind> [ep=..] [count=..] [ms=..] [length=..] [error=..]
//                                        kinds: delay timeout short partial error stall unplug
//   clear-faults <name>
//   hide-descriptor <name> <type> [index]    hide-pipe <name> <ep>
//   send <name> <model command...>       e.g. "send e1 interrupt 0102 0x83"
//   list                                 "ok name=model:plugged|unplugged ..."
//   models                               "ok echo ..."
//   help                                 "ok commands:" and the list below it, indented
//   quit
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "usbsim/server.h"

namespace qarn::usbsim {

class command_shell {
public:
    explicit command_shell(server& s) : server_(s) {}

    std::string run(const std::string& line);
    // The commands this shell reads, one indented line each (the text `help` answers).
    static std::string command_list();
    bool quit_requested() const;
    // Runs every line of a script file (blank lines and "#" comments skipped); stops at the
    // first failing line. True on success, else `error` names the line.
    bool run_script(const std::string& path, std::string& error);
    // A device given on the command line: "MODEL[:NAME][,key=value...]".
    std::string plug_spec(const std::string& spec);

private:
    std::string run_words(const std::vector<std::string>& words);
    std::shared_ptr<device> known(const std::string& name);

    server& server_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<device>> devices_;
    bool quit_ = false;
};

}  // namespace qarn::usbsim
