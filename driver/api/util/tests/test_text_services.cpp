/*
 * Checks text conversion from wide strings, the path of the running program, the translator hook,
 * and the private temporary folder and files. The folder tests point TMPDIR at a fresh folder and
 * then prepare the expected name in awkward ways, as a link or with open permissions. The file
 * tests do the same with names that are already taken.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "api/util/text_services.h"
#include "support/util_test_support.h"

using namespace qarn;
using namespace qarn::test;

namespace {

TEST(WideText, ConvertsToUtf8AndCodePages) {
    // Covers each UTF-8 length: A takes 1 byte, U+00E9 takes 2, U+4E2D takes 3 and U+1F600 takes
    // 4.
    EXPECT_EQ(utf8_from_wide(L"A\u4e2d\u00e9\U0001F600"), "A\xe4\xb8\xad\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(utf8_from_wide(nullptr), "");
    EXPECT_EQ(wide_to_code_page_text(L"\u4e2d\u6587", 936), "\xd6\xd0\xce\xc4");
    EXPECT_EQ(wide_to_code_page_text(L"\u4e2d", 65001), "\xe4\xb8\xad");
    // Code page 20127 is plain ASCII, so a character it lacks becomes a question mark and its
    // neighbours stay.
    EXPECT_EQ(wide_to_code_page_text(L"a\u4e2db", 20127), "a?b");
    EXPECT_EQ(wide_to_code_page_text(L"caf\u00e9", 1252), "caf\xe9");
    EXPECT_EQ(wide_to_code_page_text(nullptr, 936), "");
    // An unknown code page gives an empty text, just as a null pointer does.
    EXPECT_EQ(wide_to_code_page_text(L"x", 999999), "");
}

TEST(ProgramPaths, FolderAndFileNameOfTheRunningProgram) {
    // The name starts with other contents to show that it is overwritten. The folder comes back
    // without a slash at its end, and the name may be left out by passing null.
    std::string folder, name = "unchanged";
    module_folder(folder, &name);
    // Ties the test to the name of its program; renaming the test binary means changing this text.
    EXPECT_EQ(name, "driver_util_text_services");
    EXPECT_EQ(folder + "/" + name, executable_path());
    std::string only;
    module_folder(only, nullptr);
    EXPECT_EQ(only, folder);
}

TEST(DefaultLanguage, TranslatorIsUsedWhenSet) {
    EXPECT_EQ(from_default_language("内存不足"), "内存不足");
    auto previous = set_default_text_translator([](const std::string&) { return "out of memory"; });
    EXPECT_EQ(from_default_language("内存不足"), "out of memory");
    // The translator is shared by the process, so the earlier one is put back for later tests.
    set_default_text_translator(previous);
}

// lstat looks at the entry itself, so a link to a private folder does not count as one. The owner
// must be the effective user and the mode exactly 0700.
bool is_private_dir(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 0777) == 0700;
}

TEST(PrivateTemp, FolderIsTheBaseLibrarysAndPassedByWhenItTurnsIntoALink) {
    temp_folder tmp;
    scoped_env env("TMPDIR", tmp.path().c_str());
    const std::string folder = temp_folder_name();
    EXPECT_EQ(folder, tmp.path() + "/qarn-" + std::to_string(::geteuid()));
    EXPECT_TRUE(is_private_dir(folder));

    // Someone swaps the folder for a link to a folder of theirs: a private folder of the user's
    // own elsewhere, never theirs.
    temp_folder elsewhere;
    // rmdir removes only empty folders, so this also relies on temp_folder_name leaving nothing
    // inside.
    ASSERT_EQ(::rmdir(folder.c_str()), 0);
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), folder.c_str()), 0);
    const std::string other = temp_folder_name();
    EXPECT_NE(other, folder);
    EXPECT_EQ(other.find(elsewhere.path()), std::string::npos) << other;
    EXPECT_TRUE(is_private_dir(other)) << other;
    ASSERT_EQ(::unlink(folder.c_str()), 0);
    // The choice is made again at each call: the fallback folder is not remembered.
    EXPECT_EQ(temp_folder_name(), folder);  // made afresh once the name is free again
}

TEST(PrivateTemp, FolderOpenToOthersIsClosed) {
    temp_folder tmp;
    scoped_env env("TMPDIR", tmp.path().c_str());
    const std::string expected = tmp.path() + "/qarn-" + std::to_string(::geteuid());
    ASSERT_EQ(::mkdir(expected.c_str(), 0777), 0);
    // The umask may take bits away from the mode given to mkdir, so chmod sets 0777 for certain.
    // The folder belongs to the user, so it is kept and narrowed to 0700 instead of being passed
    // by.
    ASSERT_EQ(::chmod(expected.c_str(), 0777), 0);
    EXPECT_EQ(temp_folder_name(), expected);
    EXPECT_TRUE(is_private_dir(expected));
}

TEST(PrivateTemp, NewFilesRefuseExistingFilesAndLinks) {
    temp_folder tmp;
    const std::string path = tmp.path() + "/device.log";
    const int fd = create_private_file(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(create_private_file(path), -1);
    // errno has to be read right after the failed call, before another call can change it.
    EXPECT_EQ(errno, EEXIST);

    const std::string link = tmp.path() + "/link.log";
    // The link points to a file that does not exist. A plain creating open would follow it and
    // make the target, which is why the target's absence is checked as well.
    ASSERT_EQ(::symlink((tmp.path() + "/target.log").c_str(), link.c_str()), 0);
    EXPECT_EQ(open_private_file(link), nullptr);
    EXPECT_FALSE(file_exists(tmp.path() + "/target.log"));

    FILE* f = open_private_file(tmp.path() + "/new.log");
    ASSERT_NE(f, nullptr);
    std::fputs("abc", f);
    // Closing writes out the buffered text; before that, read_file could find the file empty.
    std::fclose(f);
    EXPECT_EQ(read_file(tmp.path() + "/new.log"), "abc");
}

}  // namespace
