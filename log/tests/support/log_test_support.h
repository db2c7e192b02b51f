// Helpers of the log service's tests: a temporary root folder that stands in for the local
// application-data folder, and file readers.
#ifndef QARNLOG_TESTS_LOG_TEST_SUPPORT_H
#define QARNLOG_TESTS_LOG_TEST_SUPPORT_H

#include <string>
#include <vector>

namespace qarn::commonlog::test {

// A fresh temporary folder, set as $LOCALAPPDATA while the object lives; removed afterwards.
class TempRoot {
public:
    TempRoot();
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    // The folder, ending with "/".
    const std::string& path() const { return path_; }
    // <root><app>/log/<program>/
    std::string LogFolder(const std::string& app) const;
    // Writes <root><app>/config/log.ini.
    void WriteSettings(const std::string& app, const std::string& text) const;

private:
    std::string path_;
    std::string savedLocalAppData_;
    bool hadLocalAppData_ = false;
};

// The running test program's name without extension.
std::string ProgramName();
bool FileExists(const std::string& path);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
// The file's lines, split at "\r\n" (the last, unterminated piece is dropped).
std::vector<std::string> ReadLines(const std::string& path);
// Creates the folder and its missing parents.
void MakeFolders(const std::string& path);

}  // namespace qarn::commonlog::test

#endif
