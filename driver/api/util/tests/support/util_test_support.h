// Helpers of the driver utility tests: a temporary folder removed afterwards, environment
// variables set for one test, and a capture of driver log lines.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "api/util/driver_log.h"

class temp_folder {
public:
    temp_folder();
    ~temp_folder();
    const std::string& path() const { return path_; }
    // Writes `content` to <folder>/<relative> (creating sub-folders) and gives the full path.
    std::string write(const std::string& relative, const std::string& content) const;

private:
    std::string path_;
};

class scoped_env {
public:
    scoped_env(const char* name, const char* value);  // null value unsets
    ~scoped_env();

private:
    std::string name_;
    std::string old_;
    bool had_;
};

class log_capture {
public:
    log_capture();
    ~log_capture();
    std::vector<std::string> lines();
    bool contains(const std::string& text);

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
    driver_log_sink previous_;
};

std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
