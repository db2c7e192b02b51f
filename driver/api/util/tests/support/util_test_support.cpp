/*
 * Sets or unsets one environment variable for a scope, and reads or probes files for checks.
 */
#include "util_test_support.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace qarn::test {

scoped_env::scoped_env(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    // Unset and set-but-empty are different states, and the destructor has to restore the right
    // one.
    had_ = old != nullptr;
    if (old) old_ = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

scoped_env::~scoped_env() {
    if (had_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool file_exists(const std::string& path) {
    // lstat does not follow links, so a dangling link exists too.
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace qarn::test
