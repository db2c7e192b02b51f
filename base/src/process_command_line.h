// Splitting a command line into its program and arguments by the Windows quoting rules, so that
// a command line can be started without a shell.
#ifndef QARNBASE_PROCESS_COMMAND_LINE_H
#define QARNBASE_PROCESS_COMMAND_LINE_H

#include <string>
#include <vector>

namespace qarn::base {

// The first token is the program (quotes group, backslashes are plain characters); the rest
// follow the C run-time rules: 2n backslashes before a quote give n and the quote groups,
// 2n+1 give n and a literal quote, "" inside quotes gives a literal quote.
std::vector<std::string> split_command_line(const std::string& commandLine);

}  // namespace qarn::base

#endif
