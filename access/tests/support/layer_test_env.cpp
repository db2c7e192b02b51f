#include "support/layer_test_env.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "QarnCommonLog.h"
#include "common/layer_log.h"

namespace qarn::sane::test {

namespace {

std::string read_from(const std::string& path, std::size_t offset) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    in.seekg(std::streamoff(offset));
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::size_t size_of(const std::string& path) {
    std::error_code ec;
    auto n = std::filesystem::file_size(path, ec);
    return ec ? 0 : std::size_t(n);
}

}  // namespace

const std::string& use_temp_local_app_data() {
    static const std::string folder = [] {
        std::string f = make_program_temp_folder("local") + "/";
        setenv("LOCALAPPDATA", f.c_str(), 1);
        return f;
    }();
    return folder;
}

void write_text_file(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

log_mark::log_mark() {
    layer_log();
    char folder[4096] = {};
    if (GetLogFileDir(nullptr, "TervanaScan", folder, sizeof(folder)))
        path_ = std::string(folder) + "driver.log";
    offset_ = size_of(path_);
}

std::string log_mark::text() const { return read_from(path_, offset_); }

}  // namespace qarn::sane::test
