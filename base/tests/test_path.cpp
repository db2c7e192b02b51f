// Path pieces, special folders, new names and folder/file calls.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../src/library_log.h"
#include "../src/path_internal.h"
#include "qarnbase/code_page.h"
#include "qarnbase/path.h"
#include "temp_folders.h"
#include "test_thread_log_sandbox.h"

namespace {

using PieceCall = LumoUInt (*)(const char*, char*, LumoUInt);

// One row of the table test. The calls share one signature, so a row can carry the function
// itself, and a single test body serves all of them.
struct PieceCase {
    const char* name;
    PieceCall call;
    const char* path;
    LumoUInt result;
    const char* text;  // expected output when the result is 0
};

// Runs one call on a buffer filled with 'X' and ended by a null. A call that writes nothing
// therefore gives 511 X's, which can't be mistaken for an empty piece.
std::string call_piece(PieceCall call, const char* path, LumoUInt* result) {
    char out[512];
    std::memset(out, 'X', sizeof out);
    out[sizeof out - 1] = 0;
    *result = call(path, out, sizeof out);
    return out;
}

class PathPieces : public ::testing::TestWithParam<PieceCase> {};

TEST_P(PathPieces, GivesTheExpectedPiece) {
    const PieceCase& c = GetParam();
    LumoUInt result = 99;
    std::string text = call_piece(c.call, c.path, &result);
    EXPECT_EQ(result, c.result) << c.path;
    // For a failing row only the result counts; its text in the table is not compared.
    if (c.result == 0) {
        EXPECT_EQ(text, c.text) << c.path;
    }
}

// The rows fix these rules. For name and folder a backslash outranks a slash, even one further
// right: "a\b/c" splits into "a\" and "b/c". A dot counts for suffix and prefix only after the
// last separator, so "/a.d/file" has no suffix and is its own prefix. Standardising turns
// backslashes into slashes and shrinks each run to one, apart from two at the very start, which
// stay for server paths.
const PieceCase kPieceCases[] = {
    {"NameAfterLastSlash", LumoBase_GetFileName, "/home/u/scan.jpg", 0, "scan.jpg"},
    {"NameAfterLastBackslash", LumoBase_GetFileName, "C:\\dir\\file.txt", 0, "file.txt"},
    {"NameUsesBackslashEvenBeforeSlash", LumoBase_GetFileName, "a\\b/c", 0, "b/c"},
    {"NameOfFolderIsEmpty", LumoBase_GetFileName, "/folder/", 0, ""},
    {"NameWithoutSeparatorFails", LumoBase_GetFileName, "plain", 1, ""},
    {"FolderUpToLastSlash", LumoBase_GetFilePath, "/home/u/scan.jpg", 0, "/home/u/"},
    {"FolderUpToLastBackslash", LumoBase_GetFilePath, "C:\\dir\\file.txt", 0, "C:\\dir\\"},
    {"FolderOfMixedPathUsesBackslash", LumoBase_GetFilePath, "a\\b/c", 0, "a\\"},
    {"FolderWithoutSeparatorFails", LumoBase_GetFilePath, "plain", 1, ""},
    {"SuffixAfterLastDot", LumoBase_GetFileSuffix, "/a/b.tar.gz", 0, "gz"},
    {"SuffixOfDottedFolderFails", LumoBase_GetFileSuffix, "/a.d/file", 1, ""},
    {"SuffixOfDottedFolderWithBackslashFails", LumoBase_GetFileSuffix, "C:\\x.y\\z", 1, ""},
    {"SuffixOfLeadingDotName", LumoBase_GetFileSuffix, "/a/.hidden", 0, "hidden"},
    {"SuffixOfTrailingDotIsEmpty", LumoBase_GetFileSuffix, "/a/file.", 0, ""},
    {"SuffixWithoutDotFails", LumoBase_GetFileSuffix, "file", 1, ""},
    {"PrefixBeforeLastDot", LumoBase_GetFilePrefix, "/a/b.tar.gz", 0, "/a/b.tar"},
    {"PrefixOfDottedFolderIsWholePath", LumoBase_GetFilePrefix, "/a.d/file", 0, "/a.d/file"},
    {"PrefixOfBackslashDottedFolder", LumoBase_GetFilePrefix, "C:\\x.y\\z", 0, "C:\\x.y\\z"},
    {"PrefixWithoutDotIsWholePath", LumoBase_GetFilePrefix, "file", 0, "file"},
    {"StandardKeepsTwoLeadingSlashes", LumoBase_StandardiseFileName, "//server//share///x", 0,
     "//server/share/x"},
    {"StandardTurnsBackslashes", LumoBase_StandardiseFileName, "\\\\server\\share\\x.tif", 0,
     "//server/share/x.tif"},
    {"StandardCollapsesTrailingRun", LumoBase_StandardiseFileName, "a\\\\b//c/\\/", 0, "a/b/c/"},
    {"StandardOfEmptyIsEmpty", LumoBase_StandardiseFileName, "", 0, ""},
    {"StandardOfRoot", LumoBase_StandardiseFileName, "/", 0, "/"},
    {"StandardKeepsPlainPath", LumoBase_StandardiseFileName, "/home/u/a.jpg", 0, "/home/u/a.jpg"},
};

// The row's name becomes part of the test's name, so each has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, PathPieces, ::testing::ValuesIn(kPieceCases),
                         [](const ::testing::TestParamInfo<PieceCase>& info) {
                             return info.param.name;
                         });

// Each call is first run with ample room to learn its answer, then with exactly enough and with
// one byte too few. For the file name, "name.ext" has 8 characters, so 9 bytes succeed and 8 fail.
TEST(PathPiecesBuffers, TextIsCopiedOnlyWhenItFitsWhole) {
    const PieceCall calls[] = {LumoBase_GetFileName, LumoBase_GetFilePath, LumoBase_GetFileSuffix,
                               LumoBase_GetFilePrefix, LumoBase_StandardiseFileName};
    for (PieceCall call : calls) {
        LumoUInt result = 0;
        std::string whole = call_piece(call, "/dir/name.ext", &result);
        ASSERT_EQ(result, 0u);
        std::vector<char> exact(whole.size() + 1, 'X');
        EXPECT_EQ(call("/dir/name.ext", exact.data(), static_cast<LumoUInt>(exact.size())), 0u);
        EXPECT_EQ(std::string(exact.data()), whole);
        std::vector<char> shortBy1(whole.size(), 'X');
        EXPECT_EQ(call("/dir/name.ext", shortBy1.data(), static_cast<LumoUInt>(shortBy1.size())),
                  1u);
        // Compared by length, since the untouched buffer holds no ending null; all X's prove that
        // no part of the text was copied.
        EXPECT_EQ(std::string(shortBy1.begin(), shortBy1.end()), std::string(whole.size(), 'X'));
        char out[8];
        EXPECT_EQ(call(nullptr, out, sizeof out), 3u);
        EXPECT_EQ(call("/a.b", nullptr, sizeof out), 3u);
        // A size of zero is an invalid argument (3), unlike a buffer that is merely too small (1).
        EXPECT_EQ(call("/a.b", out, 0), 3u);
    }
}

TEST(PathPiecesCodePage, DoubleByteTrailIsNoSeparatorForSuffixAndPrefix) {
    // 0xD5 0x5C is one character under the Simplified Chinese code page; its second byte has the
    // code of a backslash.
    const char* path = "/d/x.a\xD5\x5Cz";
    // The code page is a setting for the whole process, so the test has to put back 65001, which
    // it does halfway through.
    ASSERT_EQ(LumoBase_SetAnsiCodePage(936), 0u);
    LumoUInt result = 0;
    // Read as a double-byte character, the pair is no separator, so the last dot still lies in the
    // file name and everything after it is the suffix.
    EXPECT_EQ(call_piece(LumoBase_GetFileSuffix, path, &result), "a\xD5\x5Cz");
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(call_piece(LumoBase_GetFilePrefix, path, &result), "/d/x");
    EXPECT_EQ(call_piece(LumoBase_GetFileName, path, &result), "z");  // single bytes
    EXPECT_EQ(result, 0u);

    // In UTF-8 the byte 0x5C is a backslash on its own. The dot then stands before the last
    // separator, so there is no suffix and the prefix is the whole path.
    ASSERT_EQ(LumoBase_SetAnsiCodePage(65001), 0u);
    call_piece(LumoBase_GetFileSuffix, path, &result);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(call_piece(LumoBase_GetFilePrefix, path, &result), path);
}

// Starts from the default, so an earlier test in the same process has to have restored it.
TEST(AnsiCodePage, IsUtf8UntilSetAndTakesOnlyConvertibleCodePages) {
    LumoUInt codePage = 0;
    ASSERT_EQ(LumoBase_GetAnsiCodePage(&codePage), 0u);
    EXPECT_EQ(codePage, 65001u);
    EXPECT_EQ(LumoBase_GetAnsiCodePage(nullptr), 3u);
    // 65001 comes last, so the loop itself ends on the default that later tests and the final
    // check expect.
    for (LumoUInt supported : {936u, 950u, 1252u, 1258u, 20127u, 65001u}) {
        EXPECT_EQ(LumoBase_SetAnsiCodePage(supported), 0u) << supported;
        ASSERT_EQ(LumoBase_GetAnsiCodePage(&codePage), 0u);
        EXPECT_EQ(codePage, supported);
    }
    // Zero is an invalid argument (3), while a number with no usable code page behind it gives a
    // different code (7).
    EXPECT_EQ(LumoBase_SetAnsiCodePage(0), 3u);
    EXPECT_EQ(LumoBase_SetAnsiCodePage(999999), 7u);
    ASSERT_EQ(LumoBase_GetAnsiCodePage(&codePage), 0u);
    EXPECT_EQ(codePage, 65001u);  // unchanged by the refused ones
}

// Sets the folder variables for one test and puts them back afterwards.
class PathFolders : public ::testing::Test {
protected:
    // Clears every listed variable so that the environment of whoever runs the tests can't change
    // the expected folders. Only variables that were set are remembered, which lets TearDown tell
    // an empty one from a missing one.
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            if (value) saved_[name] = value;
            unsetenv(name);
        }
        // In the test's own temp folder, as it was before the variables were cleared.
        auto tmp = saved_.find("TMPDIR");
        root_ = qarn::test::make_temp_folder(
            tmp != saved_.end() && !tmp->second.empty() ? tmp->second : "/tmp", "qarn-path");
        // When this fails, the test body is skipped but TearDown still runs; with an empty root
        // the removal ends at its first lstat.
        ASSERT_FALSE(root_.empty());
        // The folder itself is not created; it gives the fallbacks under the home folder a known
        // place to point to.
        setenv("HOME", (root_ + "/home").c_str(), 1);
    }
    void TearDown() override {
        for (const char* name : kVariables) {
            auto found = saved_.find(name);
            if (found != saved_.end())
                setenv(name, found->second.c_str(), 1);
            else
                unsetenv(name);
        }
        // Takes everything a test left behind, so the tests needn't delete their own files and
        // folders.
        remove_tree(root_);
    }
    // Works depth first, because rmdir accepts only an empty folder. lstat makes a link count as a
    // link: it is unlinked, and the folder it points to is not entered through it.
    static void remove_tree(const std::string& path) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0) return;
        if (S_ISDIR(info.st_mode)) {
            if (DIR* dir = opendir(path.c_str())) {
                while (struct dirent* entry = readdir(dir)) {
                    std::string name = entry->d_name;
                    // Without this check the walk would enter the same folder again through "."
                    // and climb out of the test's root through "..".
                    if (name != "." && name != "..") remove_tree(path + "/" + name);
                }
                closedir(dir);
            }
            rmdir(path.c_str());
        } else {
            unlink(path.c_str());
        }
    }
    // Calls one of the folder functions and checks its result, success unless told otherwise. The
    // zeroed buffer makes a call that writes nothing give an empty string.
    static std::string folder(LumoUInt (*call)(char*, LumoUInt), LumoUInt expected = 0) {
        char out[1024] = {};
        EXPECT_EQ(call(out, sizeof out), expected);
        return out;
    }
    static std::string program_base() {
        std::string name;
        EXPECT_TRUE(qarn::base::program_base_name(&name));
        return name;
    }

    // Both SetUp and TearDown walk this list. A test that sets a variable missing from it would
    // leak the value into the tests after it.
    static constexpr const char* kVariables[] = {
        "HOME",   "XDG_CONFIG_HOME", "XDG_DATA_HOME",  "LOCALAPPDATA", "XDG_DOCUMENTS_DIR",
        "TMPDIR", "LUMO_FONT_PATH",  "XDG_RUNTIME_DIR"};
    std::map<std::string, std::string> saved_;
    std::string root_;
};

TEST_F(PathFolders, ConfigAndCacheFollowXdgConfigHome) {
    const std::string base = program_base();
    // Ties the test to the name of its executable: built under another name, it fails here.
    EXPECT_EQ(base, "base_path");
    setenv("XDG_CONFIG_HOME", (root_ + "/cfg").c_str(), 1);
    EXPECT_EQ(folder(LumoBase_GetConfigPath), root_ + "/cfg/" + base + "/Cfg/");
    EXPECT_EQ(folder(LumoBase_GetCacheFilePath), root_ + "/cfg/" + base + "/Cache/");
    // Slashes at the end of the variable are dropped, so the result is the same as without them.
    setenv("XDG_CONFIG_HOME", (root_ + "/cfg///").c_str(), 1);
    EXPECT_EQ(folder(LumoBase_GetConfigPath), root_ + "/cfg/" + base + "/Cfg/");
}

TEST_F(PathFolders, ConfigFallsBackToDotConfigUnderHome) {
    const std::string expected = root_ + "/home/.config/" + program_base() + "/Cfg/";
    EXPECT_EQ(folder(LumoBase_GetConfigPath), expected);
    // An empty value, a relative path and a bare root are each passed over as if the variable were
    // not set.
    for (const char* unusable : {"", "relative/cfg", "/", "//"}) {
        setenv("XDG_CONFIG_HOME", unusable, 1);
        EXPECT_EQ(folder(LumoBase_GetConfigPath), expected) << "XDG_CONFIG_HOME=" << unusable;
    }
}

TEST_F(PathFolders, LocalConfigPrefersLocalAppDataThenXdgDataHome) {
    EXPECT_EQ(folder(LumoBase_GetLocalConfigPath),
              root_ + "/home/.local/share/TervanaScan/config/");
    // The variables are added from the weakest to the strongest and none is cleared in between, so
    // each new result proves that the new one outranks those already set.
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    EXPECT_EQ(folder(LumoBase_GetLocalConfigPath), root_ + "/data/TervanaScan/config/");
    setenv("LOCALAPPDATA", (root_ + "/local").c_str(), 1);
    EXPECT_EQ(folder(LumoBase_GetLocalConfigPath), root_ + "/local/TervanaScan/config/");
}

TEST_F(PathFolders, DocumentsFollowXdgDocumentsDir) {
    EXPECT_EQ(folder(LumoBase_GetDocumentsPath), root_ + "/home/Documents/");
    // The value is taken as the documents folder itself; nothing is appended but the closing
    // slash.
    setenv("XDG_DOCUMENTS_DIR", (root_ + "/docs").c_str(), 1);
    EXPECT_EQ(folder(LumoBase_GetDocumentsPath), root_ + "/docs/");
}

TEST_F(PathFolders, FolderTextsAreCopiedOnlyWhenTheyFit) {
    setenv("XDG_DOCUMENTS_DIR", "/docs", 1);
    // "/docs/" has 6 characters and needs 7 bytes with its null: size 6 has to fail and leave the
    // X's alone, size 7 just fits.
    char out[7];
    std::memset(out, 'X', sizeof out);
    EXPECT_EQ(LumoBase_GetDocumentsPath(out, 6), 1u);
    EXPECT_EQ(out[0], 'X');
    EXPECT_EQ(LumoBase_GetDocumentsPath(out, 7), 0u);
    EXPECT_STREQ(out, "/docs/");
    EXPECT_EQ(LumoBase_GetDocumentsPath(nullptr, 7), 3u);
    EXPECT_EQ(LumoBase_GetDocumentsPath(out, 0), 3u);
}

TEST_F(PathFolders, TempFolderIsAPrivateFolderOfTheUser) {
    setenv("TMPDIR", root_.c_str(), 1);
    // The user id in the name gives each user a folder of his own under a shared temp folder; for
    // id 1000 it ends in "/qarn-1000/".
    const std::string expected = root_ + "/qarn-" + std::to_string(getuid()) + "/";
    EXPECT_EQ(folder(LumoBase_GetTmpPath), expected);
    struct stat info;
    ASSERT_EQ(lstat(expected.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The folder now exists but is open to all. The next call has to keep it and bring its mode
    // back to 0700, so the mode is checked on every call and not just on creation.
    chmod(expected.c_str(), 0777);
    EXPECT_EQ(folder(LumoBase_GetTmpPath), expected);
    ASSERT_EQ(lstat(expected.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// The name is predictable: a link planted there is passed by for a fresh private folder of the
// user's, never followed.
TEST_F(PathFolders, TempFolderPlantedAsALinkIsPassedBy) {
    setenv("TMPDIR", root_.c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    const std::string planted = root_ + "/qarn-" + std::to_string(getuid());
    ASSERT_EQ(mkdir((root_ + "/elsewhere").c_str(), 0700), 0);
    // The link takes the very name the library would choose first and leads to a folder that does
    // exist.
    ASSERT_EQ(symlink((root_ + "/elsewhere").c_str(), planted.c_str()), 0);
    const std::string fresh = folder(LumoBase_GetTmpPath);
    // The replacement keeps the planned name and adds a dash and an ending of its own, so it can
    // be told from the planted link.
    EXPECT_EQ(fresh.rfind(planted + "-", 0), 0u) << fresh;
    struct stat info;
    ASSERT_EQ(lstat(fresh.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    char name[300];
    // A file name asked for afterwards has to lie in the same replacement folder, so the library
    // must not go back to the planted name or pick yet another folder.
    EXPECT_EQ(LumoBase_GetTmpFileName("tmp", name, sizeof name), 0u);
    EXPECT_EQ(std::string(name).rfind(fresh, 0), 0u) << name;
}

TEST_F(PathFolders, TempFileNamesAreNewGuidsInTheTempFolder) {
    setenv("TMPDIR", root_.c_str(), 1);
    // The folder is fetched first because every length and prefix below is measured against it.
    const std::string tempFolder = folder(LumoBase_GetTmpPath);
    char first[300], second[300], bare[300];
    ASSERT_EQ(LumoBase_GetTmpFileName("jpg", first, sizeof first), 0u);
    ASSERT_EQ(LumoBase_GetTmpFileName("jpg", second, sizeof second), 0u);
    ASSERT_EQ(LumoBase_GetTmpFileName("", bare, sizeof bare), 0u);
    EXPECT_NE(std::string(first), std::string(second));
    for (const char* name : {first, second}) {
        std::string text(name);
        // 32 hex digits for the GUID and 4 characters for ".jpg" follow the folder, which already
        // ends with a slash.
        ASSERT_EQ(text.size(), tempFolder.size() + 32 + 4);
        EXPECT_EQ(text.substr(0, tempFolder.size()), tempFolder);
        EXPECT_EQ(text.substr(text.size() - 4), ".jpg");
    }
    EXPECT_EQ(std::string(bare).size(), tempFolder.size() + 32);
    // Without a suffix the dot is left out as well; a null suffix below is treated like an empty
    // one.
    EXPECT_EQ(std::string(bare).find('.'), std::string::npos);
    char nullSuffix[300];
    EXPECT_EQ(LumoBase_GetTmpFileName(nullptr, nullSuffix, sizeof nullSuffix), 0u);
    EXPECT_EQ(std::string(nullSuffix).size(), tempFolder.size() + 32);
    // A suffix of 300 characters can't fit into 300 bytes together with the folder and the GUID,
    // so the call reports a buffer that is too small.
    EXPECT_EQ(LumoBase_GetTmpFileName(std::string(300, 'x').c_str(), first, sizeof first), 1u);
}

TEST_F(PathFolders, FontFileFollowsLumoFontPathOrTheProgramFolder) {
    char out[1024];
    ASSERT_EQ(mkdir((root_ + "/fonts").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((root_ + "/fonts/font").c_str(), 0700), 0);
    const std::string ours = root_ + "/fonts/font/MiSans-Normal.ttf";
    // An empty file is enough, as only its presence matters to the lookup; creat returns an open
    // descriptor, which is closed straight away.
    close(creat(ours.c_str(), 0600));
    setenv("LUMO_FONT_PATH", (root_ + "/fonts").c_str(), 1);
    // A null name asks for the default font.
    ASSERT_EQ(LumoBase_GetFontFileName(nullptr, out, sizeof out), 0u);
    EXPECT_EQ(std::string(out), ours);
    // The slash at the end of the variable must not be doubled in the result.
    setenv("LUMO_FONT_PATH", (root_ + "/fonts/").c_str(), 1);
    ASSERT_EQ(LumoBase_GetFontFileName("Serif", out, sizeof out), 0u);
    // No such file was created: for a font asked for by name the path is put together without
    // requiring the file to exist.
    EXPECT_EQ(std::string(out), root_ + "/fonts/font/Serif.ttf");
    unlink(ours.c_str());
}

// A program folder without the default font (as the package installs it) gets the font the
// package depends on, found through fontconfig; a font asked for by name is never replaced.
TEST_F(PathFolders, TheDefaultFontComesFromTheSystemWhenTheProgramFolderHasNone) {
    char out[1024];
    // An empty value counts as not set, so the lookup starts from the program's own folder.
    setenv("LUMO_FONT_PATH", "", 1);
    std::string program;
    ASSERT_TRUE(qarn::base::program_path(&program));
    const std::string folder = program.substr(0, program.rfind('/') + 1);
    // A precondition: with the default font beside the test program, the lookup would end there
    // and the system font would not be reached.
    ASSERT_EQ(access((folder + "font/MiSans-Normal.ttf").c_str(), F_OK), -1);
    ASSERT_EQ(LumoBase_GetFontFileName("", out, sizeof out), 0u);
    EXPECT_EQ(std::string(out), "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")
        << "fonts-wqy-microhei is needed";
    ASSERT_EQ(LumoBase_GetFontFileName("Serif", out, sizeof out), 0u);
    EXPECT_EQ(std::string(out), folder + "font/Serif.ttf");
}

TEST_F(PathFolders, CurrentFolderCanBeChangedAndEndsWithSeparator) {
    // The current folder belongs to the whole process, so it is remembered here and set back in
    // the last line. That also moves the process out of the root before TearDown deletes it.
    char before[4096];
    ASSERT_EQ(LumoBase_GetCurrentDir(before, sizeof before), 0u);
    EXPECT_EQ(before[std::strlen(before) - 1], '/');
    EXPECT_EQ(LumoBase_SetCurrentDir(root_.c_str()), 0u);
    char now[4096];
    ASSERT_EQ(LumoBase_GetCurrentDir(now, sizeof now), 0u);
    // The system reports the current folder with links resolved, so the expected path has to be
    // resolved too, in case the temp folder is reached through a link.
    char resolved[4096];
    ASSERT_NE(realpath(root_.c_str(), resolved), nullptr);
    EXPECT_EQ(std::string(now), std::string(resolved) + "/");
    EXPECT_EQ(LumoBase_SetCurrentDir((root_ + "/missing").c_str()), 1u);
    EXPECT_EQ(LumoBase_SetCurrentDir(nullptr), 3u);
    EXPECT_EQ(LumoBase_SetCurrentDir(before), 0u);
}

TEST_F(PathFolders, CreateDirMakesParentsAndAcceptsAnExistingFolderSilently) {
    std::vector<std::string> lines;
    qarn::base::set_error_line_watcher([&](const std::string& line) { lines.push_back(line); });
    const std::string nested = root_ + "/a/b/c";
    // None of the three levels exists yet, so one call has to create them all.
    EXPECT_EQ(LumoBase_CreateDir(nested.c_str()), 0u);
    struct stat info;
    EXPECT_EQ(stat(nested.c_str(), &info), 0);
    // The folder exists by now and the path ends with a slash; neither is an error, and no line
    // may be logged.
    EXPECT_EQ(LumoBase_CreateDir((nested + "/").c_str()), 0u);
    EXPECT_TRUE(lines.empty());

    // Backslashes separate folders here as well. Were they kept as ordinary characters, a single
    // oddly named folder would appear beside the root and the stat below would fail.
    std::string backslashed = root_ + "\\x\\y";
    EXPECT_EQ(LumoBase_CreateDir(backslashed.c_str()), 0u);
    EXPECT_EQ(stat((root_ + "/x/y").c_str(), &info), 0);

    // A plain file in the middle of a path can't hold a subfolder, which gives the first of the
    // two failures; the relative path gives the second.
    FILE* file = fopen((root_ + "/plain").c_str(), "w");
    ASSERT_NE(file, nullptr);
    fclose(file);
    EXPECT_EQ(LumoBase_CreateDir((root_ + "/plain/sub").c_str()), 4u);
    EXPECT_EQ(LumoBase_CreateDir("relative/folder"), 4u);
    // The watcher writes into a local vector, so it is removed before the ASSERT that could end
    // the test. The null argument is tried after that, so its logging plays no part in the count.
    qarn::base::set_error_line_watcher(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1],
              "LumoBase_CreateDir: SHCreateDirectoryExA fail, relative/folder GetLastError=22");
    EXPECT_EQ(LumoBase_CreateDir(nullptr), 3u);
}

TEST_F(PathFolders, DeleteDirRemovesOnlyEmptyFoldersAndDeleteFileOnlyFiles) {
    const std::string folderPath = root_ + "/f";
    ASSERT_EQ(mkdir(folderPath.c_str(), 0700), 0);
    const std::string filePath = folderPath + "/file.txt";
    FILE* file = fopen(filePath.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fclose(file);
    // The order matters: the folder is refused while it holds the file, and the same call succeeds
    // once the file is gone. Repeating each deletion shows that a missing target is an error (1),
    // not a quiet success.
    EXPECT_EQ(LumoBase_DeleteDir(folderPath.c_str()), 1u);   // not empty
    EXPECT_EQ(LumoBase_DeleteFile(folderPath.c_str()), 1u);  // a folder
    EXPECT_EQ(LumoBase_DeleteFile(filePath.c_str()), 0u);
    EXPECT_EQ(LumoBase_DeleteFile(filePath.c_str()), 1u);
    EXPECT_EQ(LumoBase_DeleteDir(folderPath.c_str()), 0u);
    EXPECT_EQ(LumoBase_DeleteDir(folderPath.c_str()), 1u);
    EXPECT_EQ(LumoBase_DeleteDir(nullptr), 3u);
    EXPECT_EQ(LumoBase_DeleteFile(nullptr), 3u);
}

TEST(PathNames, UuidIsThirtyTwoLowerCaseHexDigits) {
    char out[64];
    // 32 digits need 33 bytes with the null, so 32 is one too few.
    EXPECT_EQ(LumoBase_GetUuid(out, 32), 1u);
    EXPECT_EQ(LumoBase_GetUuid(out, 0), 3u);
    EXPECT_EQ(LumoBase_GetUuid(nullptr, 33), 3u);
    ASSERT_EQ(LumoBase_GetUuid(out, 33), 0u);
    std::string first(out);
    ASSERT_EQ(first.size(), 32u);
    for (char c : first)
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) && !std::isupper(c)) << c;
    // The version digit of a GUID follows its first 8 and next 4 digits, which puts it at index 12
    // once the dashes are left out.
    EXPECT_EQ(first[12], '4');  // a random GUID
    ASSERT_EQ(LumoBase_GetUuid(out, sizeof out), 0u);
    EXPECT_NE(std::string(out), first);
}

TEST(PathNames, ModuleNameIsTheProgramOrTheSharedObject) {
    std::string program;
    ASSERT_TRUE(qarn::base::program_path(&program));
    char out[4096];
    // A null address stands for the program itself.
    ASSERT_EQ(LumoBase_GetModuleName(nullptr, out, sizeof out), 0u);
    EXPECT_EQ(std::string(out), program);
    // Any address inside a module will do, here that of a library function; the answer is the file
    // that contains it.
    ASSERT_EQ(
        LumoBase_GetModuleName(reinterpret_cast<const void*>(&LumoBase_GetUuid), out, sizeof out),
        0u);
    EXPECT_EQ(std::string(out), program);  // the tests link the base library's objects

    void* cosine = dlsym(RTLD_DEFAULT, "cos");
    ASSERT_NE(cosine, nullptr);
    ASSERT_EQ(LumoBase_GetModuleName(cosine, out, sizeof out), 0u);
    EXPECT_EQ(out[0], '/');
    // Only part of the file name is checked, because its folder and version ending differ between
    // systems.
    EXPECT_NE(std::string(out).find("libm"), std::string::npos) << out;
    EXPECT_EQ(LumoBase_GetModuleName(nullptr, out, 4), 1u);
}

TEST(PathNames, ProcessNameIsTheProgramWithoutFolderAndExtension) {
    char out[64];
    ASSERT_EQ(LumoBase_GetProcessName(out, sizeof out), 0u);
    EXPECT_STREQ(out, "base_path");
    // "base_path" has 9 characters and needs 10 bytes, so 9 is one too few.
    EXPECT_EQ(LumoBase_GetProcessName(out, 9), 1u);
    EXPECT_EQ(LumoBase_GetProcessName(nullptr, 9), 3u);
}

}  // namespace
