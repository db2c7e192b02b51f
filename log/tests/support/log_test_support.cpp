/*
 * Gives a test its own folder and leads the log service there through $LOCALAPPDATA, with small
 * file helpers to prepare and inspect what lies in it. The constructor saves the variable and the
 * destructor puts it back before it removes the folder. The environment belongs to the whole
 * process, so objects that overlap must be destroyed in the reverse order of their making.
 * ProgramName works out the program's name by itself, so expected paths do not come from the code
 * under test.
 */
#include "log_test_support.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qarn::commonlog::test {

TempRoot::TempRoot() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/qarnlog-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    path_ = std::string(buffer.data()) + "/";
    const char* old = getenv("LOCALAPPDATA");
    // Kept apart from the text, so that a variable that was set but empty is not restored as
    // unset.
    hadLocalAppData_ = old != nullptr;
    if (old) savedLocalAppData_ = old;
    setenv("LOCALAPPDATA", path_.c_str(), 1);
}

TempRoot::~TempRoot() {
    if (hadLocalAppData_) {
        setenv("LOCALAPPDATA", savedLocalAppData_.c_str(), 1);
    } else {
        unsetenv("LOCALAPPDATA");
    }
    // The overload with an error code reports a failed removal without throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempRoot::LogFolder(const std::string& app) const {
    return path_ + app + "/log/" + ProgramName() + "/";
}

void TempRoot::WriteSettings(const std::string& app, const std::string& text) const {
    MakeFolders(path_ + app + "/config");
    WriteFile(path_ + app + "/config/log.ini", text);
}

std::string ProgramName() {
    char path[PATH_MAX + 1];
    ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
    if (length <= 0) return std::string();
    std::string name(path, static_cast<size_t>(length));
    // Without a slash rfind gives npos, and npos + 1 is 0, so nothing is erased.
    name.erase(0, name.rfind('/') + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A missing file reads as "", just like an empty one; FileExists tells the two apart.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces earlier content. The folder must exist already, since a failed open is not reported.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::string text = ReadFile(path);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

void MakeFolders(const std::string& path) { std::filesystem::create_directories(path); }

}  // namespace qarn::commonlog::test
