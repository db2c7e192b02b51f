// A fresh temporary folder below TMPDIR, removed with everything in it when the object goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qarn::test {

class temp_folder {
public:
    explicit temp_folder(const std::string& stem = "driver-test");
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    const std::string& path() const { return path_; }
    // Writes the file <folder>/<relative> (making its sub-folders) and gives its full path.
    std::string write(const std::string& relative, const std::string& content) const;
    std::string write(const std::string& relative, const std::vector<uint8_t>& bytes) const;

private:
    std::string path_;
};

}  // namespace qarn::test
