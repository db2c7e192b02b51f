// Files that several programs rewrite through a temporary file beside them (".<file>.rewrite.
// XXXXXX" renamed over the file): an exclusive lock for one read-change-write cycle of the
// folder's files, so that no program loses another's change, and the removal of the
// temporaries that writers killed in the middle left behind.
#ifndef QARNBASE_CORE_FILE_REWRITE_H
#define QARNBASE_CORE_FILE_REWRITE_H

#include <chrono>
#include <string>

namespace qarn::base {

// How long a writer waits for another to finish its cycle (each holds the lock for one read
// and one write of a small file).
constexpr std::chrono::milliseconds kRewriteLockWait{5000};

// Opens a lock file that no other user may open, and so none can hold: made 0600 when missing,
// this user's own regular file (not a link), its bits for group and others cleared. The
// descriptor (close-on-exec), or -1 with errno set (EPERM for a file of another user's, a link or
// no regular file).
int open_own_lock_file(const std::string& path);

// Holds an exclusive advisory lock on the lock file of the file's folder while it lives:
// ".rewrite.lock", 0600 and this user's, which no other user may open and so none can hold.
// The folder itself is not locked: anyone who may read it could hold that lock.
class folder_lock {
public:
    explicit folder_lock(const std::string& file,
                         std::chrono::milliseconds wait = kRewriteLockWait);
    ~folder_lock();
    folder_lock(const folder_lock&) = delete;
    folder_lock& operator=(const folder_lock&) = delete;
    // 0 when the lock is held, else why not: the errno of opening the lock file (ENOENT or
    // ENOTDIR for a missing folder), EPERM for a lock file of another user's, ETIMEDOUT when
    // another writer held it for the whole wait.
    int error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

// The folder of a path, with its trailing separator; "./" for a bare name.
std::string folder_of_file(const std::string& path);

// The mkstemp template of the file's temporaries: ".<file name>.rewrite.XXXXXX" beside it, a
// name no one else gives a file.
std::string temporary_template(const std::string& file);

// Removes the file's temporaries (temporary_template's names) beside it. Call only under the
// folder lock, when no writer of the file can be in the middle of a rewrite.
void remove_stale_temporaries(const std::string& file);

}  // namespace qarn::base

#endif
