#include "test_support/program_folders.h"

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace qarn::test {

std::string temp_parent() {
    const char* tmp = getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

std::string make_temp_folder(const std::string& parent, const std::string& stem) {
    const std::string pattern = parent + "/" + stem + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const char* made = mkdtemp(name.data());
    return made ? made : std::string();
}

void remove_tree(const std::string& path) {
    if (path.empty()) return;
    nftw(
        path.c_str(),
        [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

namespace {

// The program folders made, removed at the program's exit whatever its tests gave (not at a
// forked child's).
std::vector<std::string>& program_folders_made() {
    static std::vector<std::string>* folders = [] {
        static std::vector<std::string> list;
        static const pid_t maker = getpid();
        std::atexit([] {
            if (getpid() == maker)
                for (const std::string& f : list) remove_tree(f);
        });
        return &list;
    }();
    return *folders;
}

}  // namespace

std::string make_program_folders(const std::string& stem) {
    std::vector<std::string>& made = program_folders_made();
    const std::string root = make_temp_folder(temp_parent(), stem);
    if (root.empty())
        throw std::runtime_error("no folder " + stem + "-XXXXXX could be made in " + temp_parent());
    made.push_back(root);
    setenv("LOCALAPPDATA", root.c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("HOME", root.c_str(), 1);
    return root;
}

}  // namespace qarn::test
