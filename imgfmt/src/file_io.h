// File access shared by the formats: caller paths with either separator, the existence and open
// checks of the load calls, and files that replace an existing one only when complete.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "QarnImgFmt.h"

namespace qarn::imgfmt {

// The caller's path with every "\" turned into "/".
std::string native_path(const char* path);
bool file_exists(const std::string& path);
// 9 when the file is missing, 4 when it cannot be opened; else 0 and the open stream.
LumoUInt open_for_reading(const std::string& path, FILE** file);

// Closes the stream it holds.
class scoped_file {
public:
    scoped_file() = default;
    explicit scoped_file(FILE* file) : file_(file) {}
    ~scoped_file() {
        if (file_) std::fclose(file_);
    }
    scoped_file(const scoped_file&) = delete;
    scoped_file& operator=(const scoped_file&) = delete;
    FILE* get() const { return file_; }
    FILE** out() { return &file_; }

private:
    FILE* file_ = nullptr;
};

// A new file written under a temporary name in the target's folder and renamed over the target
// by commit(), so that a save that fails halfway never destroys the file that was there. Without
// a commit the temporary file is removed.
class replacing_file {
public:
    replacing_file() = default;
    ~replacing_file();
    replacing_file(const replacing_file&) = delete;
    replacing_file& operator=(const replacing_file&) = delete;

    // false (errno set) when the temporary file cannot be made.
    bool create(const std::string& target);
    int fd() const { return fd_; }
    // A buffered stream on the file, made at the first call; null when it cannot be made.
    FILE* stream();
    // For a library that closed the descriptor itself (libtiff).
    void descriptor_closed() { fd_ = -1; }
    // Flushes, syncs and closes the file and renames it over the target: 0, or 4 on any write
    // error (the temporary file is then removed and the target left as it was).
    LumoUInt commit();

private:
    void discard();

    std::string target_;
    std::string temp_;
    int fd_ = -1;
    FILE* stream_ = nullptr;
};

}  // namespace qarn::imgfmt
