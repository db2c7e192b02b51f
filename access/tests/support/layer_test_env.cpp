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

// The folders make_temp_folder made, removed at the program's exit (not at a forked child's).
std::vector<std::string>& made_folders() {
    static std::vector<std::string>* folders = [] {
        static std::vector<std::string> list;
        static const pid_t maker = getpid();
        std::atexit([] {
            std::error_code ec;
            if (getpid() == maker)
                for (const std::string& f : list) std::filesystem::remove_all(f, ec);
        });
        return &list;
    }();
    return *folders;
}

}  // namespace

std::string make_temp_folder(const char* stem) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + "-XXXXXX";
    std::vector<std::string>& made = made_folders();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed: " + pattern);
    made.push_back(pattern);
    return pattern + "/";
}

const std::string& use_temp_local_app_data() {
    static const std::string folder = [] {
        std::string f = make_temp_folder("local");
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
