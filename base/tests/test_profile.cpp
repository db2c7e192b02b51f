// The ini profile store: the parser's and writer's quirks, missing and unreadable files, the
// atomic rewrite under a writer killed mid-write, and writers in several processes.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../src/library_log.h"
#include "qarnbase/profile.h"
#include "temp_folders.h"
#include "test_thread_log_sandbox.h"  // the store's error lines go to a temporary log folder

namespace {

constexpr uid_t kOrdinaryUser = 65534;  // nobody

// Runs `body` in a child process as an ordinary user and returns its exit code: file modes bind
// an ordinary user, while the super-user's rights ignore them. Under the super-user the child
// becomes nobody (as setpriv would make it); 255 when it cannot.
int as_ordinary_user(const std::function<int()>& body) {
    pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) ||
             setresuid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) != 0))
            _exit(255);
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 254;
    return WEXITSTATUS(status);
}

// A child process that takes something (`hold`, as the ordinary user when `other_user` and this
// is the super-user) and keeps it until release(); held() tells whether it could take it.
class Holder {
public:
    Holder(bool other_user, const std::function<bool()>& hold) {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release[1]);
            if (other_user && geteuid() == 0 &&
                (setgroups(0, nullptr) != 0 ||
                 setresgid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) != 0 ||
                 setresuid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) != 0))
                _exit(255);
            const char took = hold() ? 1 : 0;
            if (write(ready[1], &took, 1) != 1) _exit(1);
            char end;
            while (read(release[0], &end, 1) < 0 && errno == EINTR) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        if (pid_ > 0 && read(ready[0], &held_, 1) != 1) held_ = 0;
        close(ready[0]);
    }
    ~Holder() { release(); }
    bool held() const { return held_ == 1; }
    void release() {
        if (release_ >= 0) close(release_);
        release_ = -1;
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    char held_ = 0;
};

// Runs the change in a child process with a time bound: a change that waits without limit ends
// with SIGALRM there instead of hanging the test. Its result, or -1.
int bounded(const std::function<LumoUInt()>& change) {
    pid_t child = fork();
    if (child == 0) {
        alarm(30);
        _exit(int(change()));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class ProfileStore : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = qarn::test::make_temp_folder("qarn-profile");
        ASSERT_FALSE(dir_.empty());
        path_ = dir_ + "/config.ini";
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }

    void write_file(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string read_file() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The ordinary user of as_ordinary_user owns the folder or file.
    static void give_to_ordinary_user(const std::string& path) {
        if (geteuid() == 0) {
            ASSERT_EQ(chown(path.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
        }
    }
    bool exists() const {
        struct stat st;
        return stat(path_.c_str(), &st) == 0;
    }
    std::string get(const char* section, const char* key, LumoUInt* rc = nullptr) {
        char buf[256];
        LumoUInt r =
            LumoBase_GetProfileString(path_.c_str(), section, key, "<def>", buf, sizeof buf);
        if (rc != nullptr) *rc = r;
        return r == LUMO_OK || r == LUMO_ERR_NOT_FOUND || r == LUMO_ERR_FILE_ACCESS ? buf : "<err>";
    }

    std::string dir_;
    std::string path_;
};

const char kSample[] =
    "orphan=before any section\n"
    "[sec]\n"
    "a=1\n"
    "b = 2\n"
    "c=x=y\n"
    ";comment=1\n"
    "\n"
    "d=val;not a comment\n"
    "noeq\n"
    "[sec]\n"
    "a=second\n"
    "t=in the second\n"
    "[tail] text\n"
    "u=1\n"
    "[num]\n"
    "lead=12abc\n"
    "letters=abc\n"
    "big=99999999999\n"
    "small=-99999999999\n"
    "neg=  -42\n"
    "plus=+7\n";

TEST_F(ProfileStore, LookupsFollowTheLineRules) {
    write_file(kSample);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"sec", "a", "1"},                  // first section of the name, first key
        {"sec", "b", "<def>"},              // blanks stay in the key...
        {"sec", "b ", " 2"},                // ...and in the value
        {"sec", "c", "x=y"},                // the first "=" splits
        {"sec", ";comment", "<def>"},       // comment line
        {"sec", "d", "val;not a comment"},  // ";" later in a line is text
        {"sec", "noeq", ""},                // a line without "=" is a key with no value
        {"sec", "t", "<def>"},              // only the first section of a name is searched
        {"sec", "orphan", "<def>"},         // pairs before any section belong to none
        {"tail", "u", "<def>"},             // text after "]" is part of the name
        {"tail] text", "u", "<def>"},       // which the bracketing cannot reproduce
        {"SEC", "a", "<def>"},              // case-sensitive
        {"missing", "a", "<def>"},
    };
    for (const Case& c : cases) {
        LumoUInt rc = 99;
        EXPECT_EQ(get(c.section, c.key, &rc), c.expected) << c.section << "/" << c.key;
        EXPECT_EQ(rc, LUMO_OK) << c.section << "/" << c.key;
    }
    EXPECT_EQ(LumoBase_SearchProfileConfig(path_.c_str(), "sec", "noeq"), LUMO_OK);
    EXPECT_EQ(LumoBase_SearchProfileConfig(path_.c_str(), "sec", "t"), LUMO_ERR_FAIL);
}

TEST_F(ProfileStore, IntegersParseLikeTheDecimalReader) {
    write_file(kSample);
    struct Case {
        const char* key;
        LumoInt expected;
    } cases[] = {{"lead", 12}, {"letters", 0}, {"big", INT_MAX}, {"small", INT_MIN},
                 {"neg", -42}, {"plus", 7},    {"missing", 555}};
    for (const Case& c : cases) {
        LumoInt v = 0;
        EXPECT_EQ(LumoBase_GetProfileInt(path_.c_str(), "num", c.key, 555, &v), LUMO_OK) << c.key;
        EXPECT_EQ(v, c.expected) << c.key;
    }
    LumoInt v = 0;
    std::string none = dir_ + "/none.ini";
    EXPECT_EQ(LumoBase_GetProfileInt(none.c_str(), "num", "lead", -3, &v), LUMO_ERR_NOT_FOUND);
    EXPECT_EQ(v, -3);
}

TEST_F(ProfileStore, ReadsCrLfLinesAndSplitsOverlongOnes) {
    std::string longValue(3000, 'v');
    write_file("[s]\r\nk=v\r\nlong=" + longValue + "\n");
    EXPECT_EQ(get("s", "k"), "v");
    // The first 2047 bytes make one pair; the rest is a line of its own: a key without "=".
    char buf[4096];
    ASSERT_EQ(LumoBase_GetProfileString(path_.c_str(), "s", "long", "", buf, sizeof buf), LUMO_OK);
    EXPECT_EQ(std::string(buf), std::string(2047 - 5, 'v'));
    std::string rest(3000 - (2047 - 5), 'v');
    EXPECT_EQ(LumoBase_SearchProfileConfig(path_.c_str(), "s", rest.c_str()), LUMO_OK);
}

TEST_F(ProfileStore, RewriteKeepsOnlyWhatTheParserRead) {
    write_file(kSample);
    ASSERT_EQ(LumoBase_SetProfileString(path_.c_str(), "sec", "a", "changed"), LUMO_OK);
    EXPECT_EQ(read_file(),
              "[sec]\na=changed\nb = 2\nc=x=y\nd=val;not a comment\nnoeq=\n"
              "[sec]\na=second\nt=in the second\n"
              "[tail] text\nu=1\n"
              "[num]\nlead=12abc\nletters=abc\nbig=99999999999\nsmall=-99999999999\n"
              "neg=  -42\nplus=+7\n");
}

TEST_F(ProfileStore, ChangesWorkOnTheFirstMatchAndRewriteWhole) {
    write_file("[a]\nk=1\n[b]\nk=2\n[a]\nk=3\n");
    ASSERT_EQ(LumoBase_SetProfileString(path_.c_str(), "a", "new", "x"), LUMO_OK);
    ASSERT_EQ(LumoBase_SetProfileInt(path_.c_str(), "c", "n", -5), LUMO_OK);
    EXPECT_EQ(read_file(), "[a]\nk=1\nnew=x\n[b]\nk=2\n[a]\nk=3\n[c]\nn=-5\n");

    ASSERT_EQ(LumoBase_RemoveProfileConfig(path_.c_str(), "a", "k"), LUMO_OK);
    ASSERT_EQ(LumoBase_RemoveProfileConfig(path_.c_str(), "c", "n"), LUMO_OK);  // section stays
    EXPECT_EQ(read_file(), "[a]\nnew=x\n[b]\nk=2\n[a]\nk=3\n[c]\n");

    ASSERT_EQ(LumoBase_RemoveProfileSection(path_.c_str(), "a"), LUMO_OK);
    EXPECT_EQ(read_file(), "[b]\nk=2\n[a]\nk=3\n[c]\n");

    ASSERT_EQ(LumoBase_RenameProfileSection(path_.c_str(), "b", "a"), LUMO_OK);  // no merge
    EXPECT_EQ(read_file(), "[a]\nk=2\n[a]\nk=3\n[c]\n");
    EXPECT_EQ(get("a", "k"), "2");

    // Nothing to remove or rename: the file is rewritten all the same.
    write_file("; comment\n[a]\nk=2\n");
    ASSERT_EQ(LumoBase_RenameProfileSection(path_.c_str(), "zz", "yy"), LUMO_OK);
    EXPECT_EQ(read_file(), "[a]\nk=2\n");
}

TEST_F(ProfileStore, MissingFiles) {
    char buf[16] = "untouched";
    EXPECT_EQ(LumoBase_GetProfileString(path_.c_str(), "s", "k", "dflt", buf, sizeof buf),
              LUMO_ERR_NOT_FOUND);
    EXPECT_STREQ(buf, "dflt");
    EXPECT_EQ(LumoBase_SearchProfileConfig(path_.c_str(), "s", "k"), LUMO_ERR_FAIL);
    EXPECT_FALSE(exists());

    ASSERT_EQ(LumoBase_RemoveProfileConfig(path_.c_str(), "s", "k"), LUMO_OK);
    EXPECT_TRUE(exists());
    EXPECT_EQ(read_file(), "");
    unlink(path_.c_str());

    ASSERT_EQ(LumoBase_SetProfileString(path_.c_str(), "s", "k", "v"), LUMO_OK);
    EXPECT_EQ(read_file(), "[s]\nk=v\n");

    // The store never creates folders; the failed create is logged.
    std::vector<std::string> lines;
    qarn::base::set_error_line_watcher([&](const std::string& line) { lines.push_back(line); });
    std::string deep = dir_ + "/no/such/config.ini";
    EXPECT_EQ(LumoBase_SetProfileString(deep.c_str(), "s", "k", "v"), LUMO_ERR_FILE_ACCESS);
    EXPECT_EQ(LumoBase_RemoveProfileSection(deep.c_str(), "s"), LUMO_ERR_FILE_ACCESS);
    qarn::base::set_error_line_watcher({});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "IniWriteValue: fopen fail " + deep + " errno=" + std::to_string(ENOENT));
}

TEST_F(ProfileStore, BackslashesSeparateFolders) {
    std::string windowsStyle = dir_ + "\\config.ini";
    ASSERT_EQ(LumoBase_SetProfileString(windowsStyle.c_str(), "s", "k", "v"), LUMO_OK);
    EXPECT_EQ(read_file(), "[s]\nk=v\n");
    EXPECT_EQ(get("s", "k"), "v");
}

TEST_F(ProfileStore, UnreadableFileIsNeverReplaced) {
    // A folder where the file should be: it exists but reads fail.
    ASSERT_EQ(mkdir(path_.c_str(), 0700), 0);
    EXPECT_EQ(get("s", "k"), "<def>");
    LumoUInt rc = 0;
    get("s", "k", &rc);
    EXPECT_EQ(rc, LUMO_ERR_FILE_ACCESS);
    EXPECT_EQ(LumoBase_SetProfileString(path_.c_str(), "s", "k", "v"), LUMO_ERR_FILE_ACCESS);
    EXPECT_EQ(LumoBase_RemoveProfileSection(path_.c_str(), "s"), LUMO_ERR_FILE_ACCESS);
    struct stat st;
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    rmdir(path_.c_str());

    // A file its user may not read.
    give_to_ordinary_user(dir_);
    write_file("[s]\nk=old\n");
    give_to_ordinary_user(path_);
    chmod(path_.c_str(), 0200);
    EXPECT_EQ(as_ordinary_user(
                  [&] { return int(LumoBase_SetProfileString(path_.c_str(), "s", "k", "new")); }),
              int(LUMO_ERR_FILE_ACCESS));
    chmod(path_.c_str(), 0600);
    EXPECT_EQ(read_file(), "[s]\nk=old\n");
}

TEST_F(ProfileStore, ReadOnlyFileInAWritableFolderIsNeverReplaced) {
    give_to_ordinary_user(dir_);
    write_file("[s]\nk=old\n");
    give_to_ordinary_user(path_);
    chmod(path_.c_str(), 0444);
    EXPECT_EQ(as_ordinary_user([&] {
                  LumoUInt set = LumoBase_SetProfileString(path_.c_str(), "s", "k", "new");
                  LumoUInt removed = LumoBase_RemoveProfileSection(path_.c_str(), "s");
                  return set == LUMO_ERR_FILE_ACCESS && removed == LUMO_ERR_FILE_ACCESS ? 0 : 1;
              }),
              0);
    EXPECT_EQ(read_file(), "[s]\nk=old\n");
    struct stat st;
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

TEST_F(ProfileStore, NoChangeWithoutTheFolderLock) {
    // The folder's lock file belongs to another user (who could make it in a folder all may
    // write): the lock is theirs, and the change must not go ahead unserialised.
    write_file("[s]\nk=old\n");
    const std::string lock = dir_ + "/.rewrite.lock";
    if (geteuid() == 0) {
        std::ofstream(lock).flush();
        ASSERT_EQ(chown(lock.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
    } else {
        // This user's lock file that cannot be opened.
        std::ofstream(lock).flush();
        ASSERT_EQ(chmod(lock.c_str(), 0), 0);
    }
    EXPECT_EQ(LumoBase_SetProfileString(path_.c_str(), "s", "k", "new"), LUMO_ERR_FILE_ACCESS);
    EXPECT_EQ(read_file(), "[s]\nk=old\n");
}

// Another user who may read the folder (folders are made 0755) holds the folder itself locked,
// and tries the store's lock file: saves go on. Another writer of this user's that holds the
// lock too long makes the change fail with the store's error, the file untouched.
TEST_F(ProfileStore, ALockNoOtherUserCanTakeAndABoundedWait) {
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    write_file("[s]\nk=old\n");
    ASSERT_EQ(LumoBase_SetProfileString(path_.c_str(), "s", "k", "1"), LUMO_OK);
    const std::string lock = dir_ + "/.rewrite.lock";
    struct stat st {};
    ASSERT_EQ(stat(lock.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    if (geteuid() == 0) {
        Holder folder(true, [&] {
            const int fd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
            return fd >= 0 && flock(fd, LOCK_EX) == 0;
        });
        EXPECT_TRUE(folder.held()) << "another user locks the folder itself";
        Holder file(true, [&] { return open(lock.c_str(), O_RDONLY) >= 0; });
        EXPECT_FALSE(file.held()) << "another user opens the lock file";
        EXPECT_EQ(bounded([&] { return LumoBase_SetProfileString(path_.c_str(), "s", "k", "2"); }),
                  int(LUMO_OK));
        EXPECT_EQ(get("s", "k"), "2");
    }

    Holder ours(false, [&] {
        const int fd = open(lock.c_str(), O_RDWR);
        return fd >= 0 && flock(fd, LOCK_EX) == 0;
    });
    ASSERT_TRUE(ours.held());
    std::vector<std::string> lines;
    qarn::base::set_error_line_watcher([&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(LumoBase_SetProfileString(path_.c_str(), "s", "k", "3"), LUMO_ERR_FILE_ACCESS);
    qarn::base::set_error_line_watcher({});
    EXPECT_EQ(lines, std::vector<std::string>{"IniWriteValue: lock fail " + path_ +
                                              " errno=" + std::to_string(ETIMEDOUT)});
    ours.release();
    EXPECT_EQ(get("s", "k"), geteuid() == 0 ? "2" : "1");
}

TEST_F(ProfileStore, RewriteKeepsPermissionsAndLeavesNoTemporaryFile) {
    write_file("[s]\nk=1\n");
    chmod(path_.c_str(), 0640);
    ASSERT_EQ(LumoBase_SetProfileString(path_.c_str(), "s", "k", "2"), LUMO_OK);
    struct stat st;
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // A new file (config.ini holds the login's password hash) is the user's alone, whatever
    // the process's mask.
    for (mode_t mask : {mode_t(022), mode_t(027), mode_t(002)}) {
        mode_t old = umask(mask);
        std::string fresh = dir_ + "/fresh.ini";
        ASSERT_EQ(LumoBase_SetProfileString(fresh.c_str(), "s", "k", "1"), LUMO_OK);
        umask(old);
        ASSERT_EQ(stat(fresh.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << std::oct << mask;
        unlink(fresh.c_str());
    }
    DIR* d = opendir(dir_.c_str());
    ASSERT_NE(d, nullptr);
    while (dirent* e = readdir(d))
        EXPECT_NE(strncmp(e->d_name, ".config.ini.", 12), 0) << e->d_name;
    closedir(d);
}

TEST_F(ProfileStore, AWriteCutShortReplacesNothing) {
    // The file-size limit stops the rewrite halfway (its signal ignored, the write fails with
    // EFBIG): the old file stays byte for byte and the temporary file goes.
    std::string old = "[s]\n";
    for (int i = 0; i < 40; ++i)
        old += "k" + std::to_string(i) + "=" + std::string(1000, 'v') + "\n";
    write_file(old);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16 * 1024, 16 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(254);
        _exit(int(LumoBase_SetProfileString(path_.c_str(), "s", "new", "1")));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), int(LUMO_ERR_FILE_ACCESS));
    EXPECT_TRUE(read_file() == old);
    DIR* d = opendir(dir_.c_str());
    ASSERT_NE(d, nullptr);
    while (dirent* e = readdir(d))
        EXPECT_NE(strncmp(e->d_name, ".config.ini.", 12), 0) << e->d_name;
    closedir(d);
}

TEST_F(ProfileStore, ArgumentChecks) {
    char buf[8];
    LumoInt v;
    const char* p = path_.c_str();
    EXPECT_EQ(LumoBase_GetProfileString(nullptr, "s", "k", "", buf, 8), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_GetProfileString(p, "s", "k", nullptr, buf, 8), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_GetProfileString(p, "s", "k", "", buf, 0), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_GetProfileInt(p, "s", nullptr, 0, &v), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_GetProfileInt(p, "s", "k", 0, nullptr), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_SetProfileString(p, "s", "k", nullptr), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_SetProfileInt(p, nullptr, "k", 1), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_RemoveProfileConfig(p, "s", nullptr), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_RemoveProfileSection(p, nullptr), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_RenameProfileSection(p, "s", nullptr), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_SearchProfileConfig(nullptr, "s", "k"), LUMO_ERR_INVALID_ARG);
    EXPECT_FALSE(exists());

    // Section names of up to 253 characters.
    std::string name253(253, 's'), name254(254, 's');
    EXPECT_EQ(LumoBase_SetProfileString(p, name253.c_str(), "k", "v"), LUMO_OK);
    EXPECT_EQ(LumoBase_SetProfileString(p, name254.c_str(), "k", "v"), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_RenameProfileSection(p, name253.c_str(), name254.c_str()),
              LUMO_ERR_INVALID_ARG);

    // Texts the format cannot carry would change other entries on the next read.
    EXPECT_EQ(LumoBase_SetProfileString(p, "s", "k", "a\n[x]\ny=1"), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_SetProfileString(p, "s", "k=j", "v"), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_SetProfileString(p, "s\r", "k", "v"), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_SetProfileString(p, "s", "[k", "v"), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_SetProfileString(p, "s", ";k", "v"), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(read_file(), "[" + name253 + "]\nk=v\n");
}

TEST_F(ProfileStore, PairsLongerThanALineTheReaderTakesAreRefused) {
    // A pair line of up to 2047 bytes is read whole; a longer one would come back cut, and its
    // rest would turn into a key of its own at the next rewrite.
    const std::string longest(2047 - 2, 'v'), tooLong(2047 - 1, 'v');
    ASSERT_EQ(LumoBase_SetProfileString(path_.c_str(), "s", "k", longest.c_str()), LUMO_OK);
    char buf[4096];
    ASSERT_EQ(LumoBase_GetProfileString(path_.c_str(), "s", "k", "", buf, sizeof buf), LUMO_OK);
    EXPECT_EQ(buf, longest);
    EXPECT_EQ(LumoBase_SetProfileString(path_.c_str(), "s", "k", tooLong.c_str()),
              LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_SetProfileString(path_.c_str(), "s", "kk", longest.c_str()),
              LUMO_ERR_INVALID_ARG);
    ASSERT_EQ(LumoBase_SetProfileString(path_.c_str(), "s", "other", "1"), LUMO_OK);
    EXPECT_TRUE(read_file() == "[s]\nk=" + longest + "\nother=1\n");
}

TEST_F(ProfileStore, TextsThatDoNotFitAreRefused) {
    write_file("[s]\nk=1234567\nbig=" + std::string(300, '1') + "\n");
    char buf[8] = "xxxxxxx";
    EXPECT_EQ(LumoBase_GetProfileString(path_.c_str(), "s", "k", "", buf, 8), LUMO_OK);
    EXPECT_STREQ(buf, "1234567");
    EXPECT_EQ(LumoBase_GetProfileString(path_.c_str(), "s", "k", "", buf, 7), LUMO_ERR_FAIL);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(LumoBase_GetProfileString(path_.c_str(), "s", "none", "long default", buf, 8),
              LUMO_ERR_FAIL);
    LumoInt v = 0;
    EXPECT_EQ(LumoBase_GetProfileInt(path_.c_str(), "s", "big", 17, &v), LUMO_ERR_FAIL);
    EXPECT_EQ(v, 17);
}

// The file a writer produces for generation `gen`: a few hundred lines, so that a kill often
// lands inside a rewrite.
std::string generation_text(int gen) {
    std::string text = "[state]\ngen=" + std::to_string(gen) + "\n[payload]\n";
    for (int i = 0; i < 300; ++i)
        text += "key" + std::to_string(i) + "=" + std::string(40, char('a' + gen % 26)) + "\n";
    return text;
}

TEST_F(ProfileStore, WriterKilledMidRewriteLeavesAWholeFile) {
    write_file(generation_text(0));
    for (int round = 0; round < 20; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Alternates whole files between generations as fast as it can.
            for (int gen = 1;; ++gen) {
                std::string fill(40, char('a' + gen % 26));
                LumoBase_SetProfileInt(path_.c_str(), "state", "gen", gen);
                for (int i = 0; i < 300; i += 37)
                    LumoBase_SetProfileString(path_.c_str(), "payload",
                                              ("key" + std::to_string(i)).c_str(), fill.c_str());
            }
        }
        usleep(useconds_t(2000 + 1500 * round));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        // Whatever the moment of the kill, the file parses completely: every payload key is
        // there, and no line is cut.
        std::string text = read_file();
        ASSERT_FALSE(text.empty());
        ASSERT_EQ(text.back(), '\n');
        for (int i = 0; i < 300; ++i) {
            char buf[64];
            ASSERT_EQ(
                LumoBase_GetProfileString(path_.c_str(), "payload",
                                          ("key" + std::to_string(i)).c_str(), "", buf, sizeof buf),
                LUMO_OK);
            ASSERT_EQ(strlen(buf), 40u) << "round " << round << " key " << i;
        }
        LumoInt gen = -1;
        ASSERT_EQ(LumoBase_GetProfileInt(path_.c_str(), "state", "gen", -1, &gen), LUMO_OK);
        ASSERT_GE(gen, 0);
        // Start each round from a known whole file again.
        write_file(generation_text(0));
    }
    // The next change clears what the killed writers left behind.
    ASSERT_EQ(LumoBase_SetProfileInt(path_.c_str(), "state", "gen", 0), LUMO_OK);
    DIR* d = opendir(dir_.c_str());
    ASSERT_NE(d, nullptr);
    while (dirent* e = readdir(d))
        EXPECT_NE(strncmp(e->d_name, ".config.ini.", 12), 0) << e->d_name;
    closedir(d);
}

TEST_F(ProfileStore, WritersInSeveralProcessesKeepEachOthersKeys) {
    write_file("[s]\n");
    const int kWriters = 3, kWrites = 40;
    pid_t children[kWriters];
    for (int w = 0; w < kWriters; ++w) {
        children[w] = fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            std::string key = "writer" + std::to_string(w);
            for (int i = 1; i <= kWrites; ++i)
                if (LumoBase_SetProfileInt(path_.c_str(), "s", key.c_str(), i) != LUMO_OK) _exit(1);
            _exit(0);
        }
    }
    for (pid_t c : children) {
        int status = 0;
        ASSERT_EQ(waitpid(c, &status, 0), c);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int w = 0; w < kWriters; ++w) {
        LumoInt v = 0;
        std::string key = "writer" + std::to_string(w);
        ASSERT_EQ(LumoBase_GetProfileInt(path_.c_str(), "s", key.c_str(), 0, &v), LUMO_OK);
        EXPECT_EQ(v, kWrites) << key;
    }
}

}  // namespace
