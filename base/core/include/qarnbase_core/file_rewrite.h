// Files that several programs rewrite through a temporary file beside them ("<file>.XXXXXX"
// renamed over the file): an exclusive lock on the folder for one read-change-write cycle, so
// that no program loses another's change, and the removal of the temporaries that writers
// killed in the middle left behind.
#ifndef QARNBASE_CORE_FILE_REWRITE_H
#define QARNBASE_CORE_FILE_REWRITE_H

#include <string>

namespace qarn::base {

// Holds an exclusive advisory lock on the folder of a file while it lives.
class folder_lock {
public:
    explicit folder_lock(const std::string& file);
    ~folder_lock();
    folder_lock(const folder_lock&) = delete;
    folder_lock& operator=(const folder_lock&) = delete;
    // 0 when the lock is held, else the errno of opening or locking the folder.
    int error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

// The folder of a path, with its trailing separator; "./" for a bare name.
std::string folder_of_file(const std::string& path);

// Removes "<file name>.XXXXXX" (six characters) beside the file. Call only under the folder
// lock, when no writer of the folder can be in the middle of a rewrite.
void remove_stale_temporaries(const std::string& file);

}  // namespace qarn::base

#endif
