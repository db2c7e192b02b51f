// Libraries loaded at run time by full path.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../src/library_log.h"
#include "name_swapper.h"
#include "qarnbase/path.h"
#include "test_thread_log_sandbox.h"

namespace {

// The full path of the loaded maths library, found through the address of one of its exports.
std::string maths_library_path() {
    // RTLD_DEFAULT searches the objects this process has already loaded, so the address lies in
    // whichever library really supplies the cosine and no file name has to be assumed.
    void* cosine = dlsym(RTLD_DEFAULT, "cos");
    char out[4096] = {};
    // Either failure becomes an empty string, which the caller asserts against before it tries to
    // load anything.
    if (!cosine || LumoBase_GetModuleName(cosine, out, sizeof out) != 0) return std::string();
    return out;
}

TEST(BaseLibrary, LoadsByFullPathAndFindsExports) {
    const std::string path = maths_library_path();
    ASSERT_FALSE(path.empty());
    LumoDll dll = nullptr;
    ASSERT_EQ(LumoBase_CreateDll(path.c_str(), &dll), 0u);
    ASSERT_NE(dll, nullptr);
    void* proc = nullptr;
    ASSERT_EQ(LumoBase_GetDllProcAddress(dll, "cos", &proc), 0u);
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(reinterpret_cast<double (*)(double)>(proc)(0.0), 1.0);

    // The pointer starts out at a real function, so the null check below proves that a failed
    // lookup clears the output instead of leaving the old value in place.
    proc = reinterpret_cast<void*>(&maths_library_path);
    EXPECT_EQ(LumoBase_GetDllProcAddress(dll, "no_such_export_here", &proc), 1u);
    EXPECT_EQ(proc, nullptr);
    EXPECT_EQ(LumoBase_DestroyDll(dll), 0u);
}

TEST(BaseLibrary, RefusesMissingAndRelativeLibrariesWithTen) {
    std::vector<std::string> lines;
    qarn::base::set_error_line_watcher([&](const std::string& line) { lines.push_back(line); });
    LumoDll dll = nullptr;
    EXPECT_EQ(LumoBase_CreateDll("/nonexistent/libnothing.so", &dll), 10u);
    EXPECT_EQ(LumoBase_CreateDll("libm.so.6", &dll), 10u);  // only full paths
    // The watcher holds a reference to the local vector, so it is taken off before the ASSERT
    // below can leave the test.
    qarn::base::set_error_line_watcher(nullptr);
    EXPECT_EQ(dll, nullptr);
    ASSERT_EQ(lines.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // check; the error number after the equals sign stays open.
    EXPECT_EQ(
        lines[0].rfind(
            "LumoBase_CreateDll: LoadLibraryExA fail, /nonexistent/libnothing.so GetLastError=", 0),
        0u)
        << lines[0];
}

// An empty path counts as a bad argument (3), not as a library that failed to load (10).
TEST(BaseLibrary, NullArgumentsGiveInvalidArgument) {
    LumoDll dll = nullptr;
    void* proc = nullptr;
    EXPECT_EQ(LumoBase_CreateDll(nullptr, &dll), 3u);
    EXPECT_EQ(LumoBase_CreateDll("", &dll), 3u);
    EXPECT_EQ(LumoBase_CreateDll("/lib/x.so", nullptr), 3u);
    EXPECT_EQ(LumoBase_GetDllProcAddress(nullptr, "cos", &proc), 3u);
    EXPECT_EQ(LumoBase_DestroyDll(nullptr), 3u);
}

// Where code is loaded from, another user may have put his library (a file of his in our
// folder, ours open to all, a link to his, his in a folder all may write) or may swap a folder
// of his on the way: it is refused with the reason logged, and never runs. Ours in our folder
// loads.
TEST(BaseLibrary, ALibraryAnotherUserMayChangeOrSwapNeverRuns) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's files can be made only by root here";
    namespace fs = std::filesystem;
    using qarn::test::other_user;
    std::string t = fs::temp_directory_path().string() + "/planted-XXXXXX";
    // mkdtemp replaces the XXXXXX inside the string itself, so every path built from it has to
    // come after this call.
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    // The smart pointer owns the folder on disk, not the string: its deleter runs on every way out
    // of the test, including a failed ASSERT, and the string, declared earlier, is still alive
    // then.
    const std::unique_ptr<const std::string, void (*)(const std::string*)> removed(
        &t, [](const std::string* folder) {
            // With an error code the removal reports failure without throwing, which matters
            // because the deleter runs from a destructor.
            std::error_code ec;
            std::filesystem::remove_all(*folder, ec);
            unsetenv("QARN_PLANTED_MARKER");
        });
    ASSERT_EQ(chmod(t.c_str(), 0755), 0);
    const std::string marker = t + "/ran.txt";
    setenv("QARN_PLANTED_MARKER", marker.c_str(), 1);
    const auto folder = [](const std::string& path, mode_t mode, uid_t owner) {
        ASSERT_EQ(mkdir(path.c_str(), mode), 0) << path;
        // mkdir's mode is cut by the umask: 01777 under umask 022 would come out as 01755. chmod
        // sets the exact bits the cases depend on.
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        ASSERT_EQ(chown(path.c_str(), owner, owner), 0);
    };
    const auto plant = [](const char* built, const std::string& to, mode_t mode, uid_t owner) {
        fs::copy_file(built, to);
        ASSERT_EQ(chmod(to.c_str(), mode), 0);
        ASSERT_EQ(chown(to.c_str(), owner, owner), 0);
    };
    // Gives the whole marker file, or an empty string while no such file exists. Nothing in the
    // test clears the file between cases.
    const auto ran = [&marker] {
        std::ifstream in(marker);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    folder(t + "/ours", 0755, 0);
    folder(t + "/his", 0755, other_user);
    folder(t + "/shared", 01777, 0);
    plant(QARN_PLANTED_OURS, t + "/ours/libOurs.so", 0755, 0);
    plant(QARN_PLANTED_HIS, t + "/ours/libGiven.so", 0755, other_user);
    // Root owns this one and its folder, so the write bits of 0666 are the sole ground for
    // refusing it.
    plant(QARN_PLANTED_HIS, t + "/ours/libOpen.so", 0666, 0);
    plant(QARN_PLANTED_HIS, t + "/his/libHis.so", 0755, other_user);
    // The link is root's and lies in root's folder; only its target belongs to the other user, so
    // the refusal shows that the target is what gets judged.
    ASSERT_EQ(symlink((t + "/his/libHis.so").c_str(), (t + "/ours/libLink.so").c_str()), 0);
    plant(QARN_PLANTED_HIS, t + "/shared/libPlanted.so", 0755, other_user);
    // Owner and mode are fine here, which leaves the folder open to all as the reason.
    plant(QARN_PLANTED_HIS, t + "/shared/libMine.so", 0755, 0);

    const struct {
        std::string path;
        const char* why;  // null: loads
    } cases[] = {
        {t + "/ours/libOurs.so", nullptr},
        {t + "/ours/libGiven.so", "owned by another user"},
        {t + "/ours/libOpen.so", "writable by others"},
        {t + "/ours/libLink.so", "owned by another user"},
        {t + "/shared/libPlanted.so", "owned by another user"},
        {t + "/shared/libMine.so", "folder writable by others"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        qarn::base::set_error_line_watcher([&](const std::string& line) { lines.push_back(line); });
        LumoDll dll = nullptr;
        const LumoUInt rc = LumoBase_CreateDll(c.path.c_str(), &dll);
        qarn::base::set_error_line_watcher(nullptr);
        // Closes the handle in refused cases too, should one have been handed out, so that no
        // library stays loaded into the next case.
        if (dll) LumoBase_DestroyDll(dll);
        if (!c.why) {
            EXPECT_EQ(rc, 0u) << c.path;
            EXPECT_EQ(ran(), "ours\n") << c.path;
            continue;
        }
        EXPECT_EQ(rc, 10u) << c.path;
        // The first case has already left "ours" in the marker, so the refused cases look for
        // "his" instead of expecting an empty file.
        EXPECT_EQ(ran().find("his"), std::string::npos) << c.path << " ran";
        ASSERT_EQ(lines.size(), 1u) << c.path;
        EXPECT_EQ(lines[0].rfind("LumoBase_CreateDll: " + c.path + " not loaded: " + c.why, 0), 0u)
            << lines[0];
    }

    // Our folder inside his, which he exchanges again and again with his folder holding his
    // library under the same name.
    folder(t + "/his/inner", 0755, 0);
    // Both folders hold the same file name, so exchanging the folders changes which library one
    // unchanged path leads to.
    plant(QARN_PLANTED_OURS, t + "/his/inner/libSwapped.so", 0755, 0);
    folder(t + "/his/other", 0755, other_user);
    plant(QARN_PLANTED_HIS, t + "/his/other/libSwapped.so", 0755, other_user);
    {
        qarn::test::name_swapper swapper(t + "/his", "inner", "other");
        ASSERT_TRUE(swapper.started());
        qarn::base::set_error_line_watcher([](const std::string&) {});
        // A round may load our library or be refused, depending on when the exchange falls; both
        // are accepted, and the marker read after the loop decides.
        for (int i = 0; i < 300; ++i) {
            LumoDll dll = nullptr;
            if (LumoBase_CreateDll((t + "/his/inner/libSwapped.so").c_str(), &dll) == 0)
                LumoBase_DestroyDll(dll);
        }
        qarn::base::set_error_line_watcher(nullptr);
    }
    EXPECT_EQ(ran().find("his"), std::string::npos) << "his library ran";
}

}  // namespace
