/*
 * Makes uniquely named folders with mkdtemp and deletes trees with nftw. A folder from
 * make_temp_folder is its caller's to remove. One from make_program_temp_folder goes on a static
 * list that an exit handler, registered on first use, passes to remove_tree.
 */
#include "temp_folders.h"

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace qarn::test {

std::string temp_parent() {
    const char* tmp = getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as unset.
    return tmp && *tmp ? tmp : "/tmp";
}

std::string make_temp_folder(const std::string& stem) {
    return make_temp_folder(temp_parent(), stem);
}

std::string make_temp_folder(const std::string& parent, const std::string& stem) {
    const std::string pattern = parent + "/" + stem + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp replaces the X's in place, so it needs a writable, NUL-terminated copy.
    name.push_back('\0');
    const char* made = mkdtemp(name.data());
    return made ? made : std::string();
}

void remove_tree(const std::string& path) {
    if (path.empty()) return;
    // FTW_DEPTH visits contents before their folder, since remove() fails on a non-empty one; a
    // failed remove ends the walk.
    nftw(
        path.c_str(),
        [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

namespace {

// The folders made, removed at the program's exit whatever its tests gave (not at a forked
// child's).
std::vector<std::string>& program_temp_folders() {
    static std::vector<std::string>* folders = [] {
        static std::vector<std::string> list;
        static const pid_t maker = getpid();
        // Registered after the list is built, so it runs before the list's destructor.
        std::atexit([] {
            if (getpid() == maker)
                for (const std::string& f : list) remove_tree(f);
        });
        return &list;
    }();
    return *folders;
}

}  // namespace

std::string make_program_temp_folder(const std::string& stem) {
    std::vector<std::string>& made = program_temp_folders();
    const std::string folder = make_temp_folder(stem);
    if (folder.empty())
        throw std::runtime_error("no folder " + stem + "-XXXXXX could be made in " + temp_parent());
    made.push_back(folder);
    return folder;
}

}  // namespace qarn::test
