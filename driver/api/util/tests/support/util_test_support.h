// Helpers of the driver utility tests: a temporary folder removed afterwards, environment
// variables set for one test, and a capture of driver log lines.
#pragma once

#include <string>

#include "test_support/log_capture.h"
#include "test_support/temp_folder.h"

namespace qarn::test {

class scoped_env {
public:
    scoped_env(const char* name, const char* value);  // null value unsets
    ~scoped_env();

private:
    std::string name_;
    std::string old_;
    bool had_;
};

std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

}  // namespace qarn::test
