// Moving a transferred file into place, without any prompt.
#ifndef QARN_TWAINDS_FILE_MOVE_H
#define QARN_TWAINDS_FILE_MOVE_H

#include <string>

namespace qarn::twain {

// Moves `source` to `target` (into it, when it is an existing folder). "\" is read as "/" and
// doubled separators as one. 0 when moved, or when both name the same file; else the error
// number. Paths that differ only in letter case are different files here.
int move_file_quiet(std::string source, std::string target);

}  // namespace qarn::twain

#endif
