// The trust rule for code and data a setting names: the path is judged as it resolves, every
// folder on the way included, so that another user who may change no name on it can neither be
// taken in by a layout nor swap his file in between the check and the open.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "name_swapper.h"
#include "qarnbase_core/registry.h"
#include "run_as_user.h"

namespace {

using qarn::test::other_user;

class scratch {
public:
    scratch() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/trust-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
        chmod(path_.c_str(), 0755);
    }
    ~scratch() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void write_file(const std::string& path, const std::string& text, mode_t mode = 0644) {
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void make_folder(const std::string& path, mode_t mode, uid_t owner = 0) {
    mkdir(path.c_str(), 0755);
    chmod(path.c_str(), mode);
    if (owner) {
        EXPECT_EQ(chown(path.c_str(), owner, owner), 0) << path;
    }
}

void give(const std::string& path, uid_t to = other_user) {
    EXPECT_EQ(lchown(path.c_str(), to, to), 0) << path;
}

// What the rule says of each path as the user, from the folder given, so that relative paths
// resolve from there.
std::vector<std::string> reasons_as(uid_t user, const std::string& folder,
                                    const std::vector<std::string>& paths) {
    const std::optional<std::string> all = qarn::test::run_as_user(user, [&] {
        std::string reasons;
        if (chdir(folder.c_str()) != 0) return reasons;
        for (const std::string& path : paths) reasons += qarn::base::distrust_reason(path) + '\n';
        return reasons;
    });
    std::vector<std::string> reasons;
    for (std::size_t start = 0, end; all && (end = all->find('\n', start)) != std::string::npos;
         start = end + 1)
        reasons.push_back(all->substr(start, end - start));
    return reasons;
}

// Each layout with what the rule says of it: empty (trusted) or the start of the reason, as
// root and as a user who is not (whose own files count, and root's). Without root no other
// user's file can be made: the rows that need one are left out then.
TEST(PathTrust, EveryFolderOnTheResolvedWayIsJudged) {
    struct run {
        uid_t user, his;  // his 0: nobody else's files can be made
    };
    std::vector<run> runs{{geteuid(), 0}};
    if (geteuid() == 0) runs = {{0, other_user}, {other_user, 1}};
    for (const run& r : runs) {
        scratch s;
        const std::string t = s.path();
        const bool his = r.his != 0;
        make_folder(t + "/ours", 0755);
        write_file(t + "/ours/file", "ours");
        write_file(t + "/ours/open", "ours", 0666);
        symlink((t + "/ours/file").c_str(), (t + "/ours/link").c_str());
        symlink("loop-b", (t + "/ours/loop-a").c_str());
        symlink("loop-a", (t + "/ours/loop-b").c_str());
        make_folder(t + "/shared", 01777);
        make_folder(t + "/shared/ours", 0755);
        write_file(t + "/shared/ours/file", "ours");
        write_file(t + "/shared/file", "ours");
        make_folder(t + "/group", 0775);
        make_folder(t + "/group/ours", 0755);
        write_file(t + "/group/ours/file", "ours");
        make_folder(t + "/open-data", 01777);
        if (his) {
            write_file(t + "/ours/his", "his");
            give(t + "/ours/his", r.his);
            make_folder(t + "/his", 0755, r.his);
            make_folder(t + "/his/inner", 0755);  // root's folder inside his
            write_file(t + "/his/inner/file", "ours");
            symlink((t + "/his/inner/file").c_str(), (t + "/ours/link-through-his").c_str());
            symlink((t + "/ours").c_str(), (t + "/shared/his-link").c_str());
            give(t + "/shared/his-link", r.his);
            make_folder(t + "/shared/his-folder", 0755, r.his);
        }

        // What root made is the running user's own.
        if (r.user != 0) {
            give(t, r.user);
            for (const auto& entry : std::filesystem::recursive_directory_iterator(t)) {
                struct stat st {};
                if (lstat(entry.path().c_str(), &st) == 0 && st.st_uid == 0)
                    give(entry.path().string(), r.user);
            }
        }

        const struct {
            std::string path;
            std::string reason;
            bool needs_his = false;
        } cases[] = {
            {t + "/ours/file", ""},
            {t + "/ours/link", ""},
            {t + "/ours", ""},
            {t + "/ours/../ours/file", ""},
            {"file", ""},  // relative paths, from t/ours
            {"../ours/link", ""},
            {"open", "writable by others"},
            {"../group/ours/file", "folder writable by others: " + t + "/group"},
            {"../his/inner/file", "folder owned by another user: " + t + "/his", true},
            {"loop-a", "too many links"},
            {t + "/ours/loop-a/x", "too many links"},
            {t + "/ours/his", "owned by another user", true},
            {t + "/ours/open", "writable by others"},
            {t + "/his/inner/file", "folder owned by another user: " + t + "/his", true},
            {t + "/his/inner", "folder owned by another user: " + t + "/his", true},
            {t + "/ours/link-through-his", "folder owned by another user: " + t + "/his", true},
            {t + "/shared/ours/file", ""},
            {t + "/shared/file", "folder writable by others"},
            {t + "/shared/his-link/file", "owned by another user in a shared folder", true},
            {t + "/shared/his-folder/x", "owned by another user in a shared folder", true},
            {t + "/group/ours/file", "folder writable by others: " + t + "/group"},
            {t + "/open-data", "writable by others"},
            {t + "/ours/none", "missing"},
            {t + "/shared/none", "missing in a shared folder"},
            {t + "/his/none", "folder owned by another user: " + t + "/his", true},
            {t + "/ours/file/below", "missing"},
            {"", "missing"},
        };
        std::vector<std::string> paths;
        for (const auto& c : cases)
            if (his || !c.needs_his) paths.push_back(c.path);
        const std::vector<std::string> reasons = reasons_as(r.user, t + "/ours", paths);
        ASSERT_EQ(reasons.size(), paths.size()) << "as " << r.user;
        std::size_t i = 0;
        for (const auto& c : cases) {
            if (!his && c.needs_his) continue;
            const std::string& why = reasons[i++];
            if (c.reason.empty())
                EXPECT_EQ(why, "") << "as " << r.user << ": " << c.path;
            else
                EXPECT_EQ(why.rfind(c.reason, 0), 0u)
                    << "as " << r.user << ": " << c.path << ": " << why;
        }
    }
}

// The one question of every road: a path that passes is usable; one missing where nobody else
// may make the name is absent, with nothing refused; anything else is refused, and the refusal
// is written once through the road's log with its reason.
TEST(PathTrust, EveryRoadHearsAVerdictAndARefusalOnce) {
    scratch s;
    const std::string t = s.path();
    make_folder(t + "/ours", 0755);
    write_file(t + "/ours/file", "ours");
    write_file(t + "/ours/open", "ours", 0666);
    make_folder(t + "/shared", 01777);
    using qarn::base::path_verdict;
    const struct {
        std::string path;
        path_verdict verdict;
        std::string reason;
    } cases[] = {
        {t + "/ours/file", path_verdict::usable, ""},
        {t + "/ours/none", path_verdict::absent, ""},
        {t + "/ours/file/below", path_verdict::absent, ""},
        {t + "/ours/open", path_verdict::refused, "writable by others"},
        {t + "/shared/none", path_verdict::refused, "missing in a shared folder: " + t},
        {t + "/shared", path_verdict::refused, "writable by others"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        std::string why;
        const path_verdict verdict = qarn::base::judge_path(
            c.path, "library", [&lines](const std::string& line) { lines.push_back(line); }, &why);
        EXPECT_EQ(int(verdict), int(c.verdict)) << c.path;
        if (c.verdict != path_verdict::refused) {
            EXPECT_TRUE(lines.empty()) << c.path << ": " << lines.front();
            EXPECT_EQ(why, "") << c.path;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.path;
        EXPECT_EQ(lines[0].rfind("library " + c.path + " not loaded: " + c.reason, 0), 0u)
            << lines[0];
        EXPECT_EQ(why.rfind(c.reason, 0), 0u) << why;
    }
}

// The roads that check a path and open it again: another user exchanges two names on the way
// (his file for root's, or a folder of his for a folder of root's inside his) again and again
// while a reader checks and reads many times. What the rule lets through is never his file. A
// folder all may write, sticky, is no way in: he may exchange his own names there, not ours.
TEST(PathTrust, ASwapOnTheWayNeverGetsAnotherUsersFileRead) {
    if (geteuid() != 0) GTEST_SKIP() << "another user can be played only by root here";
    scratch s;
    const std::string t = s.path();
    make_folder(t + "/data", 0755);
    make_folder(t + "/his", 0755, other_user);
    write_file(t + "/his/model", "root's");  // root's file in his folder
    write_file(t + "/his/swap", "his");
    give(t + "/his/swap");
    symlink((t + "/his/model").c_str(), (t + "/data/eng.traineddata").c_str());
    make_folder(t + "/his/inner", 0755);  // root's folder in his folder
    write_file(t + "/his/inner/eng.traineddata", "root's");
    make_folder(t + "/his/other", 0755, other_user);
    write_file(t + "/his/other/eng.traineddata", "his");
    give(t + "/his/other/eng.traineddata");
    make_folder(t + "/shared", 01777);
    make_folder(t + "/shared/ours", 0755);
    write_file(t + "/shared/ours/eng.traineddata", "root's");
    make_folder(t + "/shared/his-a", 0755, other_user);
    make_folder(t + "/shared/his-b", 0755, other_user);

    const struct {
        const char* name;
        std::string folder, swapped_in, first, second;
        bool trusted;  // read when nobody swaps
    } roads[] = {
        {"a link to root's model in his folder", t + "/data", t + "/his", "model", "swap", false},
        {"root's folder inside his", t + "/his/inner", t + "/his", "inner", "other", false},
        {"our folder in a shared one", t + "/shared/ours", t + "/shared", "his-a", "his-b", true},
    };
    constexpr int runs = 5000;
    for (const auto& road : roads) {
        qarn::test::name_swapper swapper(road.swapped_in, road.first, road.second);
        ASSERT_TRUE(swapper.started()) << road.name;
        int read = 0, his = 0;
        for (int i = 0; i < runs; ++i) {
            const std::string file = road.folder + "/eng.traineddata";
            if (!qarn::base::data_distrust_reason(road.folder, {"eng.traineddata"}).empty())
                continue;
            ++read;
            if (read_file(file) == "his") ++his;
        }
        EXPECT_EQ(his, 0) << road.name << ": his file was read " << his << " of " << runs;
        EXPECT_EQ(read, road.trusted ? runs : 0) << road.name;
    }
}

}  // namespace
