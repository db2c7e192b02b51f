// The work files of a file transfer.
#ifndef QARN_TWAINDS_FILE_TRANSFER_H
#define QARN_TWAINDS_FILE_TRANSFER_H

#include <string>

namespace qarn::twain {

// The file a conversion writes before it is moved to `name`: "_tmp" inserted before the last
// '.' of the file's own name, or appended when that name has no '.' or ends with one.
std::string conversion_work_name(const std::string& name);

}  // namespace qarn::twain

#endif
