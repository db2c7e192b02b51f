/*
 * Moves a file by renaming it, and copies only when rename reports that the paths lie on different
 * file systems. Both paths are normalised first, and a target that is an existing folder gets the
 * source's file name appended, so the later checks see the final path. The copy removes the source
 * last, so a failed read or write leaves it in place.
 */
#include "file_move.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qarn::twain {

namespace {

std::string normalised(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    // Each search restarts from the beginning, so longer runs shrink too: "a///b" becomes "a//b",
    // then "a/b".
    for (std::size_t at = path.find("//"); at != std::string::npos; at = path.find("//"))
        path.erase(at, 1);
    return path;
}

// Copies across file systems; the source goes once the copy is complete.
int copy_then_remove(const std::string& source, const std::string& target) {
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat st {};
    fstat(in, &st);
    int out = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        int error = errno;
        close(in);
        return error;
    }
    char buffer[65536];
    int error = 0;
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        for (ssize_t done = 0; done < n && !error;) {
            ssize_t w = write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0)
                error = errno;
            else
                done += w;
        }
        if (error) break;
    }
    close(in);
    // close can report a write error that write did not, so it is checked before the source goes.
    if (close(out) != 0 && !error) error = errno;
    if (error) {
        unlink(target.c_str());
        return error;
    }
    return unlink(source.c_str()) == 0 ? 0 : errno;
}

}  // namespace

int move_file_quiet(std::string source, std::string target) {
    if (source == target) return 0;
    source = normalised(source);
    target = normalised(target);
    struct stat to {};
    if (stat(target.c_str(), &to) == 0 && S_ISDIR(to.st_mode)) {
        if (target.back() != '/') target += '/';
        // "/tmp/a.bmp" moved to "/out" gives "/out/a.bmp"; without a '/', npos + 1 is 0 and the
        // whole name is taken.
        target += source.substr(source.find_last_of('/') + 1);
    }
    struct stat from {};
    if (stat(source.c_str(), &from) != 0) return errno;
    if (stat(target.c_str(), &to) == 0 && from.st_dev == to.st_dev && from.st_ino == to.st_ino)
        return 0;
    if (rename(source.c_str(), target.c_str()) == 0) return 0;
    if (errno != EXDEV) return errno;
    return copy_then_remove(source, target);
}

}  // namespace qarn::twain
