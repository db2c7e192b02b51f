// Which files of the sources folders are sources, and which folders are searched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "name_swapper.h"
#include "program_log.h"
#include "source_folders.h"

namespace qarn::twain {
namespace {

namespace fs = std::filesystem;

class SourceFolders : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "dsm-folders-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        saved_path_ = getenv_or_null("QARN_TWAIN_DS_PATH");
        saved_registry_ = getenv_or_null("QARN_REGISTRY");
    }
    void TearDown() override {
        restore("QARN_TWAIN_DS_PATH", saved_path_);
        restore("QARN_REGISTRY", saved_registry_);
        fs::remove_all(root_);
    }
    static std::optional<std::string> getenv_or_null(const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    std::string file(const std::string& rel, const std::string& text = "x") {
        fs::path p = root_ / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
        return p.string();
    }
    fs::path root_;
    std::optional<std::string> saved_path_, saved_registry_;
};

TEST_F(SourceFolders, RegularFilesNamedDsRecursivelyWithoutLinks) {
    std::string a = file("one/A.ds");
    std::string b = file("one/deeper/still/B.ds");
    std::string c = file("two/C.ds.old");  // the name contains ".ds"
    file("one/readme.txt");
    file("one/ds");
    fs::create_directories(root_ / "elsewhere");
    std::string hidden = file("elsewhere/D.ds");
    fs::create_symlink(a, root_ / "one/link.ds");
    fs::create_directory_symlink(root_ / "elsewhere", root_ / "one/linked-folder");
    fs::create_directories(root_ / "one/folder.ds");  // a folder is no source

    std::vector<std::string> found =
        find_source_files({(root_ / "one").string(), (root_ / "two").string()});
    EXPECT_EQ(found, (std::vector<std::string>{a, b, c}));
    // The same folder twice, or a file reached through two folders, is listed once.
    found = find_source_files({(root_ / "one").string(), (root_ / "one").string()});
    EXPECT_EQ(found, (std::vector<std::string>{a, b}));
    // Missing folders are no error.
    EXPECT_TRUE(find_source_files({(root_ / "missing").string()}).empty());
    (void)hidden;
}

TEST_F(SourceFolders, SplitDropsEmptyPieces) {
    EXPECT_EQ(split_folder_list("/a::/b:"), (std::vector<std::string>{"/a", "/b"}));
    EXPECT_TRUE(split_folder_list("").empty());
    EXPECT_TRUE(split_folder_list(":::").empty());
}

TEST_F(SourceFolders, EnvironmentThenSettingThenDefaults) {
    std::string registry = file("registry.ini", "[TWAIN]\nSourceFolders=/from/setting:/second\n");
    setenv("QARN_REGISTRY", registry.c_str(), 1);
    setenv("QARN_TWAIN_DS_PATH", "/from/env", 1);
    EXPECT_EQ(source_folders(), (std::vector<std::string>{"/from/env"}));

    unsetenv("QARN_TWAIN_DS_PATH");
    EXPECT_EQ(source_folders(), (std::vector<std::string>{"/from/setting", "/second"}));

    // Neither: the system folder, then the "twain" folder beside the library's code.
    setenv("QARN_REGISTRY", (root_ / "no-such.ini").c_str(), 1);
    std::vector<std::string> folders = source_folders();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0], "/usr/local/lib/twain");
    EXPECT_EQ(fs::path(folders[1]).filename(), "twain");
}

// Sources are code the manager loads as whoever runs it: a folder or a file that others may
// change, or a setting in a file others may change, never decides what loads.
TEST_F(SourceFolders, WhatOthersMayChangeIsNeitherSearchedNorLoaded) {
    std::string kept = file("one/A.ds");
    std::string open_file = file("one/B.ds");
    chmod(open_file.c_str(), 0666);
    file("open/C.ds");
    chmod((root_ / "open").c_str(), 0777);
    std::string below_open = file("one/shared/D.ds");
    chmod((root_ / "one/shared").c_str(), 0775);
    EXPECT_EQ(find_source_files({(root_ / "one").string(), (root_ / "open").string()}),
              std::vector<std::string>{kept});

    std::string registry = file("registry.ini", "[TWAIN]\nSourceFolders=/from/setting\n");
    setenv("QARN_REGISTRY", registry.c_str(), 1);
    unsetenv("QARN_TWAIN_DS_PATH");
    chmod(registry.c_str(), 0666);
    EXPECT_EQ(source_folders().front(), "/usr/local/lib/twain");
    chmod(registry.c_str(), 0644);
    EXPECT_EQ(source_folders().front(), "/from/setting");
    if (geteuid() == 0) {
        // A file of another user is no setting either.
        ASSERT_EQ(chown(registry.c_str(), 65534, 65534), 0);
        EXPECT_EQ(source_folders().front(), "/usr/local/lib/twain");
    }
}

std::size_t times_in_log(const std::string& text, std::size_t from) {
    return qarn::test::times_in_program_log("twaindsm.log", text, from);
}

// Each refusal of a source, a sources folder or the setting is in the default log, once: the
// manager goes on without them, and the log is where the user learns why.
TEST_F(SourceFolders, EachRefusalIsInTheDefaultLogOnce) {
    file("one/A.ds");
    const std::string open_file = file("one/B.ds");
    chmod(open_file.c_str(), 0666);
    file("open/C.ds");
    chmod((root_ / "open").c_str(), 0777);
    file("one/shared/D.ds");
    chmod((root_ / "one/shared").c_str(), 0775);
    const std::string registry = file("registry.ini", "[TWAIN]\nSourceFolders=/from/setting\n");
    chmod(registry.c_str(), 0666);
    setenv("QARN_REGISTRY", registry.c_str(), 1);
    unsetenv("QARN_TWAIN_DS_PATH");
    const std::size_t before = times_in_log("", std::string::npos);
    EXPECT_EQ(find_source_files({(root_ / "one").string(), (root_ / "open").string()}).size(), 1u);
    EXPECT_EQ(source_folders().front(), "/usr/local/lib/twain");
    for (const std::string& refused :
         {"source " + open_file, "sources folder " + (root_ / "open").string(),
          "sources folder " + (root_ / "one/shared").string(), "registry file " + registry})
        EXPECT_EQ(times_in_log(refused + " not loaded: writable by others", before), 1u) << refused;
}

// Another user who exchanges a folder of root's inside his folder with his folder holding his
// source, again and again while the manager searches and opens what it found, never gets his
// source opened.
TEST_F(SourceFolders, ASwapOnTheWayNeverGetsAnotherUsersSourceUsed) {
    if (geteuid() != 0) GTEST_SKIP() << "another user can be played only by root here";
    using qarn::test::other_user;
    const fs::path his = root_ / "his";
    file("his/inner/A.ds", "ours");
    file("his/other/A.ds", "his");
    for (const fs::path& path : {his / "other" / "A.ds", his / "other", his})
        ASSERT_EQ(chown(path.c_str(), other_user, other_user), 0) << path;
    qarn::test::name_swapper swapper(his.string(), "inner", "other");
    ASSERT_TRUE(swapper.started());
    int used = 0;
    for (int run = 0; run < 10000 && used == 0; ++run) {
        for (const std::string& found : find_source_files({(his / "inner").string()})) {
            std::ifstream in(found);
            std::string text;
            in >> text;
            if (text == "his") ++used;
        }
    }
    EXPECT_EQ(used, 0) << "his source was opened " << used << " times";
}

}  // namespace
}  // namespace qarn::twain
