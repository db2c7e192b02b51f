/*
 * Supports rewriting a file by way of a temporary beside it. folder_lock keeps cooperating
 * rewriters of one folder apart through a lock file there, while temporary_template and
 * remove_stale_temporaries share one naming pattern, so a change to it must be made in both.
 */
#include "qarnbase_core/file_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace qarn::base {

namespace {

constexpr char kLockName[] = ".rewrite.lock";
constexpr char kTemporaryMark[] = ".rewrite.";

std::string file_name_of(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);  // npos + 1 is 0 for a bare name
}

}  // namespace

std::string folder_of_file(const std::string& path) {
    const size_t sep = path.find_last_of('/');
    return sep == std::string::npos ? std::string("./") : path.substr(0, sep + 1);
}

int open_own_lock_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A link at the path fails with ELOOP; it is reported as EPERM, like the other refusals
        // below.
        if (errno == ELOOP) errno = EPERM;
        return -1;
    }
    struct stat st {};
    // Checked on the open descriptor, not the path, so the answers are about the very file that
    // will be locked.
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || !S_ISREG(st.st_mode) ||
        ((st.st_mode & 077) && ::fchmod(fd, 0600) != 0)) {
        // A lock file of another's (in a folder others may write) is theirs to hold.
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

// Failure leaves fd_ at -1 and the cause in error_, with ETIMEDOUT when the wait ran out.
folder_lock::folder_lock(const std::string& file, std::chrono::milliseconds wait) {
    fd_ = open_own_lock_file(folder_of_file(file) + kLockName);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // Tried before the deadline is looked at, so a wait of zero still makes one attempt.
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error_ = errno;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error_ = ETIMEDOUT;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(fd_);
    fd_ = -1;
}

folder_lock::~folder_lock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

std::string temporary_template(const std::string& file) {
    // "/a/b.ini" gives "/a/.b.ini.rewrite.XXXXXX"; being in the same folder lets a rename replace
    // the file without crossing file systems.
    return folder_of_file(file) + "." + file_name_of(file) + kTemporaryMark + "XXXXXX";
}

// Goes by name alone and takes no lock: a temporary still in use is removed too, unless the caller
// holds the folder_lock.
void remove_stale_temporaries(const std::string& file) {
    const std::string folder = folder_of_file(file);
    const std::string prefix = "." + file_name_of(file) + kTemporaryMark;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
            ::unlinkat(::dirfd(dir), name.c_str(), 0);
    }
    ::closedir(dir);
}

}  // namespace qarn::base
