// The process's file-creation mask, read without changing it: umask() can only be read by
// setting it, which for a moment changes it for every thread of the process.
#ifndef QARNBASE_CORE_FILE_MODE_H
#define QARNBASE_CORE_FILE_MODE_H

#include <sys/types.h>

namespace qarn::base {

// The mask as the kernel reports it; 022 when that cannot be read.
mode_t current_umask();

}  // namespace qarn::base

#endif
