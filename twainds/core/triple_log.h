// The triplet log: every triplet the source receives, with the state before it and its result,
// written to a log file of the source's own (or to the log service), for diagnosing TWAIN
// applications. Switched on by debug.cfg [twain-app] "log-all-triple" = 1 when the module loads;
// "log-triple-method" = 2 sends the lines to the log service instead of the file. Repeats of one
// triplet from one thread in one state fold into one line and a count.
#ifndef QARN_TWAINDS_TRIPLE_LOG_H
#define QARN_TWAINDS_TRIPLE_LOG_H

#include <qarn_twain/kit.h>
#include <qarn_twain/twain.h>

#include <string>
#include <string_view>

namespace qarn::twain {

// Logs one triplet (result null: Success/Success) under a tag ("Entry", "Exception",
// "notifyApp", ...). Does nothing while the log is off.
void triple_log_hook(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data, TW_UINT16 state,
                     const Result* result, const char* tag);

// Reads the switches and opens the log; run once when the module loads.
void triple_log_setup();
// Writes the closing lines and closes the log; run when the module unloads.
void triple_log_exit();

// The file name without its number and ".log": <folder>/<host>/triples_<module>_ (the folder
// made when missing); the user's temporary folder when `folder` is empty.
std::string triple_log_file_name(std::string folder);
// The part of a line that decides whether it repeats the one before: from its first "(" up to
// the third "," after it; empty when the line has no such part.
std::string triple_repeat_key(std::string_view line);

namespace test {
// The current log file (empty when the log is off or goes to the log service).
std::string triple_log_file();
}  // namespace test

}  // namespace qarn::twain

#endif
