#include "util_test_support.h"

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

temp_folder::temp_folder() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/drvutil-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

temp_folder::~temp_folder() {
    nftw(
        path_.c_str(),
        [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

std::string temp_folder::write(const std::string& relative, const std::string& content) const {
    const std::string full = path_ + "/" + relative;
    for (size_t i = path_.size() + 1; i < full.size(); ++i)
        if (full[i] == '/') ::mkdir(full.substr(0, i).c_str(), 0700);
    std::ofstream(full, std::ios::binary) << content;
    return full;
}

scoped_env::scoped_env(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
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

log_capture::log_capture() {
    previous_ = set_driver_log_sink([this](log_level, const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    });
}

log_capture::~log_capture() { set_driver_log_sink(previous_); }

std::vector<std::string> log_capture::lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

bool log_capture::contains(const std::string& text) {
    for (const auto& l : lines())
        if (l.find(text) != std::string::npos) return true;
    return false;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool file_exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}
