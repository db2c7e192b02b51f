// The log-file management calls that take no lock: the log folder text and the lists of
// modules and of one module's files.
#ifndef QARNLOG_LOG_FILES_H
#define QARNLOG_LOG_FILES_H

#include <string>
#include <vector>

namespace qarn::commonlog {

// The module a log file name belongs to ("app" for app.log and app.1.log); empty when the
// name is not a log file's.
std::string LogModuleOfFileName(const std::string& fileName);

// Module names of the files in the folder, in enumeration order, each once.
std::vector<std::string> LogListModules(const std::string& folder);

// A null-terminated array of copies of the texts, allocated with malloc; null when empty or
// out of memory.
char** LogMakeStringList(const std::vector<std::string>& texts);
void LogFreeStringList(char** list);

}  // namespace qarn::commonlog

#endif
