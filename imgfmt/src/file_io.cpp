/*
 * Converts caller paths, opens files for reading, and writes new files so that the target changes
 * only by a final rename. A replacing_file goes through create(), then writing by fd() or
 * stream(), then commit(). A non-empty temp_ means that a temporary file is still there to be
 * renamed or removed.
 */
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace qarn::imgfmt {

std::string native_path(const char* path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

bool file_exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

LumoUInt open_for_reading(const std::string& path, FILE** file) {
    // A directory counts as missing too, and so does a symbolic link that leads nowhere, because
    // stat follows links.
    if (!file_exists(path)) return LUMO_ERR_NOT_FOUND;
    *file = std::fopen(path.c_str(), "rb");
    return *file ? LUMO_OK : LUMO_ERR_FILE_ACCESS;
}

namespace {

// The process's file-creation mask, read without changing it (umask() would, for every thread).
mode_t creation_mask() {
    FILE* status = std::fopen("/proc/self/status", "r");
    mode_t mask = 022;
    if (!status) return mask;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "Umask:", 6) == 0) {
            mask = mode_t(std::strtoul(line + 6, nullptr, 8));
            break;
        }
    }
    std::fclose(status);
    return mask;
}

// A symbolic link is replaced through: the file it names gets the new content.
std::string resolved_target(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char buffer[PATH_MAX];
        if (::realpath(path.c_str(), buffer)) return buffer;
    }
    return path;
}

}  // namespace

replacing_file::~replacing_file() { discard(); }

bool replacing_file::create(const std::string& target) {
    target_ = resolved_target(target);
    size_t slash = target_.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::vector<char> pattern(folder.begin(), folder.end());
    // For "out/a.png" the pattern is "out/.a.png.XXXXXX"; staying in the target's folder keeps the
    // rename within one file system.
    std::string stem = "." + name + ".XXXXXX";
    pattern.insert(pattern.end(), stem.begin(), stem.end());
    pattern.push_back('\0');
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) return false;
    temp_ = pattern.data();
    struct stat st;
    // mkstemp makes the file with mode 0600, so the final mode is set here: the existing target's
    // bits, or 0666 less the mask, which is 0644 for 022.
    mode_t mode =
        ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~creation_mask());
    ::fchmod(fd_, mode);
    return true;
}

FILE* replacing_file::stream() {
    if (!stream_ && fd_ >= 0) stream_ = ::fdopen(fd_, "wb");
    return stream_;
}

LumoUInt replacing_file::commit() {
    bool ok = !temp_.empty();
    if (stream_) {
        // Buffered data must reach the kernel before fsync can write it out. fclose runs even
        // after an error, and closes fd_ too.
        ok = std::fflush(stream_) == 0 && !std::ferror(stream_) && ok;
        if (ok) ok = ::fsync(fd_) == 0;
        ok = std::fclose(stream_) == 0 && ok;
        stream_ = nullptr;
        fd_ = -1;
    } else if (fd_ >= 0) {
        ok = ::fsync(fd_) == 0 && ok;
        ok = ::close(fd_) == 0 && ok;
        fd_ = -1;
    }
    if (ok && ::rename(temp_.c_str(), target_.c_str()) == 0) {
        temp_.clear();
        return LUMO_OK;
    }
    discard();
    return LUMO_ERR_FILE_ACCESS;
}

void replacing_file::discard() {
    // fclose also closes the descriptor under the stream, so only one of the two is closed here.
    if (stream_)
        std::fclose(stream_);
    else if (fd_ >= 0)
        ::close(fd_);
    stream_ = nullptr;
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

}  // namespace qarn::imgfmt
