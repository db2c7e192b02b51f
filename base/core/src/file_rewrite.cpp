#include "qarnbase_core/file_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace qarn::base {

std::string folder_of_file(const std::string& path) {
    const size_t sep = path.find_last_of('/');
    return sep == std::string::npos ? std::string("./") : path.substr(0, sep + 1);
}

folder_lock::folder_lock(const std::string& file) {
    fd_ = ::open(folder_of_file(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    int rc;
    while ((rc = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (rc != 0) error_ = errno;
}

folder_lock::~folder_lock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

void remove_stale_temporaries(const std::string& file) {
    const std::string folder = folder_of_file(file);
    // The name without its folder (npos + 1 is 0 for a bare name), and the dot of mkstemp's.
    const std::string prefix = file.substr(file.find_last_of('/') + 1) + ".";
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
