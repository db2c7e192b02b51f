// The special-folder rules every library shares: which texts count as a folder, and the order
// of the variables for the local application data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "qarnbase_core/user_folders.h"
#include "run_as_user.h"

namespace {

// Sets (or, for null, clears) a variable for the scope.
class scoped_env {
public:
    // The old value is copied into old_ before the variable changes, because the pointer getenv
    // returns may not stay valid after setenv or unsetenv.
    scoped_env(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (old) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // Puts back what the constructor found. Nested scopes on one variable unwind correctly because
    // locals are destroyed in reverse order.
    ~scoped_env() { had_ ? setenv(name_.c_str(), old_.c_str(), 1) : unsetenv(name_.c_str()); }

private:
    std::string name_, old_;
    // Tells a variable that was set to "" from one that was not set; old_ is empty in both cases.
    bool had_ = false;
};

TEST(UserFolders, OnlyAbsoluteFoldersOtherThanTheRootCount) {
    const struct {
        const char* text;
        const char* folder;  // null: unusable
    } cases[] = {
        {"/home/a", "/home/a"}, {"/home/a//", "/home/a"}, {"/x", "/x"},    {nullptr, nullptr},
        {"", nullptr},          {"/", nullptr},           {"//", nullptr}, {"relative", nullptr},
        {"./here", nullptr},    {"C:\\Users", nullptr},
    };
    for (const auto& c : cases) {
        auto folder = qarn::base::usable_folder(c.text);
        // Checks only whether there is a folder. A null text is printed as "null", since a null
        // char pointer must not be streamed.
        EXPECT_EQ(folder.has_value(), c.folder != nullptr) << (c.text ? c.text : "null");
        if (folder && c.folder) {
            EXPECT_EQ(*folder, c.folder);
        }
    }
}

TEST(UserFolders, LocalAppDataSkipsUnusableVariables) {
    // Gives the last block below a known home to build on, and stays in force across all three
    // blocks.
    scoped_env home("HOME", "/h");
    {
        // Both variables are usable here, so the result shows that LOCALAPPDATA comes first and
        // that its trailing slash is dropped.
        scoped_env local("LOCALAPPDATA", "/l/");
        scoped_env data("XDG_DATA_HOME", "/d");
        EXPECT_EQ(qarn::base::local_app_data_folder(), "/l");
    }
    {
        scoped_env local("LOCALAPPDATA", "/");
        scoped_env data("XDG_DATA_HOME", "/d");
        EXPECT_EQ(qarn::base::local_app_data_folder(), "/d");
    }
    {
        // A relative path and an empty text are both passed over, which leaves HOME: "/h" gives
        // "/h/.local/share".
        scoped_env local("LOCALAPPDATA", "rel");
        scoped_env data("XDG_DATA_HOME", "");
        EXPECT_EQ(qarn::base::local_app_data_folder(), "/h/.local/share");
    }
}

// The default temporary folder's name is predictable: when another user made it first, or a
// link holds it, the user gets a private folder of his own all the same ($XDG_RUNTIME_DIR/qarn,
// else a fresh one), and the first fall-back says which.
TEST(UserFolders, ATemporaryFolderAnotherUserMadeFirstCostsNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's folder can be made only by root here";
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the X's in place, so the string must be writable and holds the real name
    // afterwards.
    std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/squat-XXXXXX";
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    // Used as a scope guard: the pointer does not own the string, and its deleter removes the tree
    // on every way out, a failed ASSERT included. It is declared after root, so it runs while root
    // still exists. The error_code overload keeps a failed removal from throwing.
    const std::unique_ptr<const std::string, void (*)(const std::string*)> removed(
        &root, [](const std::string* folder) {
            std::error_code ec;
            std::filesystem::remove_all(*folder, ec);
        });
    // mkdtemp makes the folder 0700; this gives it the mode /tmp usually has, where everyone may
    // create names but not rename or remove those of others.
    ASSERT_EQ(chmod(root.c_str(), 01777), 0);
    const std::string squatted = root + "/qarn-" + std::to_string(geteuid());
    ASSERT_EQ(mkdir(squatted.c_str(), 0777), 0);
    ASSERT_EQ(chown(squatted.c_str(), 65534, 65534), 0);
    const std::string runtime = root + "/runtime";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    // Set only after root was built from the outer TMPDIR. From here the default folder is
    // root/qarn-<uid>, the name just given to user 65534.
    scoped_env tmpdir("TMPDIR", root.c_str());
    // lstat judges the name itself, so a link to a private folder does not pass. The mask 077
    // demands that group and others have no permission at all.
    const auto is_private = [](const std::string& folder) {
        struct stat st {};
        return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
               (st.st_mode & 077) == 0;
    };
    {
        scoped_env xdg("XDG_RUNTIME_DIR", runtime.c_str());
        std::string note;
        const auto folder = qarn::base::user_temp_folder(&note);
        ASSERT_TRUE(folder.has_value());
        EXPECT_EQ(*folder, runtime + "/qarn");
        EXPECT_TRUE(is_private(*folder));
        // The note must name both the folder passed over and the one used instead.
        EXPECT_NE(note.find(squatted), std::string::npos) << note;
        EXPECT_NE(note.find(runtime + "/qarn"), std::string::npos) << note;
    }
    {
        // With no runtime folder left, the answer must be a fresh folder, named after the held one
        // plus "-" and a suffix. The runtime folder returned in the block above must not be reused
        // here.
        scoped_env xdg("XDG_RUNTIME_DIR", nullptr);
        const auto folder = qarn::base::user_temp_folder();
        ASSERT_TRUE(folder.has_value());
        EXPECT_EQ(folder->rfind(squatted + "-", 0), 0u) << *folder;
        EXPECT_TRUE(is_private(*folder));
        EXPECT_EQ(qarn::base::user_temp_folder(), folder) << "one fresh folder for the process";
    }
}

// The default temporary folder is taken only when the rule trusts it, as a user who is not
// root: one another user made (closed or open to all), or one of ours in a temp folder where
// others may rename it or that is another user's, is passed over for the runtime folder.
TEST(UserFolders, ADefaultTemporaryFolderOthersMayChangeIsPassedOver) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's folder can be made only by root here";
    constexpr uid_t user = 65534, other = 1;  // nobody; daemon
    const char* tmp = std::getenv("TMPDIR");
    std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/squat-XXXXXX";
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    const std::unique_ptr<const std::string, void (*)(const std::string*)> removed(
        &root, [](const std::string* folder) {
            std::error_code ec;
            std::filesystem::remove_all(*folder, ec);
        });
    // mkdtemp's 0700 would keep the unprivileged user from reaching anything below root.
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    // The mode is set by chmod because the one passed to mkdir is cut by the umask. An ASSERT in
    // here returns from the lambda only, not from the test.
    const auto folder = [](const std::string& path, mode_t mode, uid_t owner) {
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
        ASSERT_EQ(chown(path.c_str(), owner, owner), 0) << path;
        ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
    };
    const struct {
        const char* name;
        mode_t temp_mode;
        uid_t temp_owner;
        std::optional<std::pair<mode_t, uid_t>> held;  // qarn-<uid> there before
        bool taken;
    } cases[] = {
        {"a sticky temp folder", 01777, 0, std::nullopt, true},
        {"ours there before", 01777, 0, std::make_pair(mode_t(0700), user), true},
        {"another user's", 01777, 0, std::make_pair(mode_t(0700), other), false},
        {"another user's, open to all", 01777, 0, std::make_pair(mode_t(0777), other), false},
        {"ours in a temp folder all may write", 0777, 0, std::make_pair(mode_t(0700), user), false},
        {"ours in another user's temp folder", 0755, other, std::make_pair(mode_t(0700), user),
         false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string temp = root + "/temp" + std::to_string(n);
        // The increment comes with the second name, so each case gets a matching pair, such as
        // temp0 and run0.
        const std::string runtime = root + "/run" + std::to_string(n++);
        const std::string held = temp + "/qarn-" + std::to_string(user);
        folder(temp, 0755, 0);
        if (c.held) folder(held, c.held->first, c.held->second);
        ASSERT_EQ(chown(temp.c_str(), c.temp_owner, c.temp_owner), 0);
        ASSERT_EQ(chmod(temp.c_str(), c.temp_mode), 0);
        folder(runtime, 0700, user);
        const std::optional<std::string> taken = qarn::test::run_as_user(user, [&] {
            setenv("TMPDIR", temp.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            return qarn::base::user_temp_folder().value_or("none");
        });
        // For "another user's", the third case, temp2/qarn-65534 belongs to user 1, so run2/qarn
        // is expected. An empty optional or "none" equals neither path and fails too.
        EXPECT_EQ(taken, c.taken ? held : runtime + "/qarn") << c.name;
    }
}

// While a link holds the default temporary folder and no runtime folder is usable, each
// process's fresh folder goes when the process ends, with what it holds (a link in it removed,
// not followed), whichever thread ends it; a forked child's end leaves its parent's folder.
TEST(UserFolders, AFreshTemporaryFolderGoesWithTheProcess) {
    const char* tmp = std::getenv("TMPDIR");
    enum class end { main_thread, other_thread, after_a_child_ended };
    for (const end how : {end::main_thread, end::other_thread, end::after_a_child_ended}) {
        std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/squat-XXXXXX";
        ASSERT_NE(mkdtemp(root.data()), nullptr);
        const std::unique_ptr<const std::string, void (*)(const std::string*)> removed(
            &root, [](const std::string* folder) {
                std::error_code ec;
                std::filesystem::remove_all(*folder, ec);
            });
        const std::string held = root + "/qarn-" + std::to_string(geteuid());
        // The target is never created: the link alone is enough to occupy the default name.
        ASSERT_EQ(symlink((root + "/elsewhere").c_str(), held.c_str()), 0);
        // The child's folder will hold a link back to root, so this file would disappear if the
        // clean-up followed links.
        std::ofstream(root + "/kept") << "kept";
        // The fresh folder's suffix is known only to the child, which sends the full path back
        // through this pipe.
        int said[2];
        ASSERT_EQ(pipe(said), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(said[0]);
            setenv("TMPDIR", root.c_str(), 1);
            unsetenv("XDG_RUNTIME_DIR");
            const auto folder = qarn::base::user_temp_folder();
            // Builds a nested folder with a link in it, so that removal has to descend. Each _exit
            // code in the child marks a different failed step, and _exit skips the exit handlers.
            if (!folder || mkdir((*folder + "/below").c_str(), 0700) != 0 ||
                symlink(root.c_str(), (*folder + "/below/root").c_str()) != 0)
                _exit(2);
            std::ofstream(*folder + "/below/file") << "made";
            const std::string line = *folder + "\n";
            if (write(said[1], line.data(), line.size()) != ssize_t(line.size())) _exit(3);
            if (how == end::after_a_child_ended) {
                // The grandchild inherits the parent's state and ends through std::exit, so its
                // exit handlers run too. Waiting for it first makes the check for the file
                // meaningful.
                const pid_t grandchild = fork();
                if (grandchild == 0) std::exit(0);
                int status = 0;
                if (grandchild < 0 || waitpid(grandchild, &status, 0) != grandchild ||
                    !std::filesystem::exists(*folder + "/below/file"))
                    _exit(4);
            }
            if (how == end::other_thread) {
                // std::exit on this thread ends the whole process, so join does not return; code 5
                // would show that it did.
                std::thread([] { std::exit(0); }).join();
                _exit(5);
            }
            std::exit(0);
        }
        // The parent's copy of the write end must go, or the read loop would never see the end of
        // the pipe if the child ended without sending a line.
        close(said[1]);
        std::string folder;
        char c;
        while (read(said[0], &c, 1) == 1 && c != '\n') folder += c;
        close(said[0]);
        int status = 0;
        // The child must have ended before root is listed, as its folder goes only then.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << int(how) << ": " << status;
        EXPECT_EQ(folder.rfind(held + "-", 0), 0u) << int(how) << ": " << folder;
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(root))
            left.push_back(entry.path().filename().string());
        // directory_iterator gives no fixed order, and the expected list is in sorted order.
        std::sort(left.begin(), left.end());
        // The file and the link holding the default name remain; the fresh folder would show up as
        // a third name.
        EXPECT_EQ(left, (std::vector<std::string>{"kept", "qarn-" + std::to_string(geteuid())}))
            << int(how);
    }
}

}  // namespace
