// What the process writes to standard error (file descriptor 2) while the object lives, read by
// text(); the descriptor is given back when the object goes.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace qarn::test {

class stderr_capture {
public:
    stderr_capture() : file_(std::tmpfile()) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        if (file_ && saved_ >= 0) ::dup2(::fileno(file_), 2);
    }
    ~stderr_capture() {
        restore();
        if (file_) std::fclose(file_);
    }
    stderr_capture(const stderr_capture&) = delete;
    stderr_capture& operator=(const stderr_capture&) = delete;

    // Gives back the descriptor and returns everything written to it meanwhile.
    std::string text() {
        restore();
        std::string out;
        if (!file_) return "(standard error could not be captured)";
        std::rewind(file_);
        char chunk[512];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file_)) > 0;) out.append(chunk, n);
        return out;
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }

    std::FILE* file_;
    int saved_ = -1;
};

}  // namespace qarn::test
