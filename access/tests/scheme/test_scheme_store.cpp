// Schemes and the scheme store of a scanner: values against the device defaults, edits, naming,
// the .cfg file text (round trip of the fixtures byte for byte), the old single-scheme file, bad
// files and saving through a temporary file.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "schemes/scanner_cfg.h"

using namespace qarn::sane::gb;
namespace fs = std::filesystem;

namespace {

const unsigned char one[4] = {1, 0, 0, 0};
const unsigned char zero[4] = {0, 0, 0, 0};

std::string fixture(const char* name) {
    std::string text;
    EXPECT_EQ(read_whole_file(std::string(QARN_SCHEME_FIXTURES) + "/" + name, text), 0) << name;
    return text;
}

// A store released at the end of the test; its list is emptied first, since every scheme holds a
// reference of its store.
struct store {
    store() : cfg(new scanner_cfg()) {}
    ~store() {
        cfg->clear_schemes();
        cfg->release();
    }
    scanner_cfg* operator->() const { return cfg; }
    scanner_cfg* cfg;
};

struct temp_folder {
    temp_folder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/schemes-XXXXXX";
        path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~temp_folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        // The stores' lock file stays, as the folder's own.
        for (const auto& e : fs::directory_iterator(path))
            if (e.path().filename() != ".rewrite.lock")
                names.push_back(e.path().filename().string());
        return names;
    }
    std::string path;
};

void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string values_of(sane_config_schm* scheme) { return scheme->to_text(false); }

}  // namespace

TEST(ConfigScheme, StoresOnlyValuesThatDifferFromTheDefault) {
    store s;
    s->add_option_info(7, "x", "X", zero, 4, 1);
    auto* scheme = new sane_config_schm(s.cfg);
    scheme->set_value("x", one, 4, false);
    scheme->set_value("x", one, 4, true);
    EXPECT_EQ(values_of(scheme), "{\"x\":\"01000000\",\"x_data\":\"01000000\"}");
    scheme->set_value("x", zero, 4, false);  // the default drops the value and its extra data
    EXPECT_EQ(values_of(scheme), "{}");
    scheme->set_value("x", zero, 4, true);  // extra data is kept even when equal to the default
    EXPECT_EQ(values_of(scheme), "{\"x_data\":\"00000000\"}");
    scheme->set_value_by_id(7, one, 4, false);
    scheme->set_value_by_id(8, one, 4, false);  // not in the catalogue
    EXPECT_EQ(values_of(scheme), "{\"x_data\":\"00000000\",\"x\":\"01000000\"}");
    EXPECT_EQ(scheme->get_option_id("x"), 7);
    EXPECT_EQ(scheme->get_option_id("y"), -1);
    scheme->release();

    auto* lone = new sane_config_schm(nullptr);  // no owner: nothing is a default
    lone->set_value("x", zero, 4, false);
    EXPECT_EQ(values_of(lone), "{\"x\":\"00000000\"}");
    lone->release();
}

TEST(ConfigScheme, EditsCanBeCancelledAndChangesAreSeen) {
    auto* scheme = new sane_config_schm(nullptr);
    scheme->set_value("a", one, 4, false);
    scheme->set_value("b", one, 4, false);

    scheme->begin_setting(false);
    EXPECT_FALSE(scheme->has_changed());
    scheme->set_value("a", one, 4, false);  // the same text again
    EXPECT_FALSE(scheme->has_changed());
    scheme->set_value("c", one, 4, false);
    int count = 0;
    EXPECT_TRUE(scheme->has_changed(&count));
    EXPECT_EQ(count, 3);
    scheme->end_setting(true);
    EXPECT_EQ(values_of(scheme), "{\"a\":\"01000000\",\"b\":\"01000000\"}");

    scheme->begin_setting(false);
    scheme->values()->remove("b");  // only a removal
    EXPECT_TRUE(scheme->has_changed());
    scheme->end_setting(false);
    EXPECT_EQ(values_of(scheme), "{\"a\":\"01000000\"}");

    scheme->begin_setting(true);
    scheme->end_setting(false);
    EXPECT_EQ(values_of(scheme), "{}");
    EXPECT_FALSE(scheme->in_setting());

    EXPECT_FALSE(scheme->load_from_text("not json", false));
    EXPECT_EQ(scheme->to_text(true), "");
    std::string name, value;
    EXPECT_FALSE(scheme->first_item(name, value));
    scheme->release();
}

TEST(ScannerCfg, NewStoreText) {
    store s;
    EXPECT_EQ(s->to_text(true), "{\"global\":{\"ver\":\"4.61\",\"cur\":-1}}");
    EXPECT_EQ(s->save(nullptr), 22);  // never loaded a file: no target
}

TEST(ScannerCfg, OneSchemeWritesBothForms) {
    store s;
    auto* scheme = new sane_config_schm(s.cfg);
    scheme->set_value("x", one, 4, false);
    ASSERT_TRUE(s->add_scheme(scheme, "A", false));
    scheme->release();
    s->select_scheme("A");
    EXPECT_EQ(s->to_text(true), fixture("one_scheme.cfg"));
    EXPECT_EQ(s->to_text(false),
              "{\"global\":{\"ver\":\"4.61\",\"cur\":0},\"41\":{\"x\":\"01000000\"}}");
}

TEST(ScannerCfg, FixturesRoundTripByteForByte) {
    for (const char* name : {"one_scheme.cfg", "two_schemes.cfg"}) {
        store s;
        std::string text = fixture(name);
        EXPECT_EQ(s->load_mem(text), 0);
        EXPECT_EQ(s->to_text(true), text) << name;
    }
    store s;
    s->load_mem(fixture("two_schemes.cfg"));
    std::vector<std::string> names;
    s->get_scheme_names(names);
    EXPECT_EQ(names, (std::vector<std::string>{"默认设置", "黑白+分辨率(300)", "256级灰度"}));
    EXPECT_EQ(s->get_current_name(), "256级灰度");
    sane_config_schm* cur = s->find_scheme(nullptr);
    ASSERT_NE(cur, nullptr);
    std::string item, value;
    ASSERT_TRUE(cur->first_item(item, value));
    EXPECT_EQ(item, "mode");
    EXPECT_EQ(value, "256级灰度");
    ASSERT_TRUE(cur->next_item(item, value));
    EXPECT_EQ(item, "is-custom-gamma_data");
    EXPECT_EQ(value, "\x01\x02");
    EXPECT_FALSE(cur->next_item(item, value));
    cur->release();
}

TEST(ScannerCfg, LoadKeepsWhatIsSoundAndSkipsTheRest) {
    struct row {
        std::string text;
        size_t schemes;
        int cur;
    };
    const std::string a = base64_encode("{\"x\":\"01\"}");
    const row rows[] = {
        {"{\"global\":{\"cur\":5},\"41\":\"" + a + "\"}", 1, -1},  // cur out of range
        {"{\"global\":{\"cur\":0},\"41\":\"" + a + "\",\"41\":\"" + a + "\"}", 1,
         0},  // duplicate dropped
        {"{\"global\":{\"cur\":1},\"41\":7,\"42\":\"!!!!\",\"43\":\"" + a + "\"}", 1, -1},
        {"{\"global\":{},\"676C6F62616C\":\"" + a + "\"}", 0, -1},  // the name "global" is refused
        {"{\"global\":{\"cur\":0},\"41\":{\"x\":\"01\"}}", 0, -1},  // not a base64 string
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        store s;
        EXPECT_EQ(s->load_mem(rows[i].text), 0);
        EXPECT_EQ(s->scheme_count(), rows[i].schemes) << rows[i].text;
        EXPECT_EQ(s->current_index(), rows[i].cur) << rows[i].text;
    }
}

TEST(ScannerCfg, BadFilesAreNotRewritten) {
    temp_folder dir;
    const std::string bad[] = {"{\"global\":{\"cur\":0},\"41\":", "\x01\x02\xFF garbage", ""};
    for (const std::string& text : bad) {
        std::string path = dir.path + "/dev.cfg";
        write_file(path, text);
        store s;
        EXPECT_EQ(s->load_file(path), 0);
        EXPECT_EQ(s->scheme_count(), 0u);
        std::string after;
        ASSERT_EQ(read_whole_file(path, after), 0);
        EXPECT_EQ(after, text);
    }
    store s;
    EXPECT_EQ(s->load_file(dir.path + "/missing.cfg"), ENOENT);
    EXPECT_EQ(s->load_file(dir.path), EISDIR);
    EXPECT_TRUE(s->folder().empty());
}

TEST(ScannerCfg, OldSingleSchemeFileIsConvertedAndRewritten) {
    temp_folder dir;
    std::string path = dir.path + "/dev 1234.cfg";
    write_file(path, fixture("single_scheme.cfg"));
    store s;
    s->add_option_info(0x8804, "resolution", "分辨率", "\xC8\0\0\0", 4, 1);
    EXPECT_EQ(s->load_file(path), 0);
    EXPECT_EQ(s->folder(), dir.path + "/");
    EXPECT_EQ(s->name(), "dev 1234");
    EXPECT_EQ(s->get_current_name(), "分辨率(300)");
    std::string after;
    ASSERT_EQ(read_whole_file(path, after), 0);
    EXPECT_EQ(after, s->to_text(true));
    sane_config_schm* cur = s->find_scheme(nullptr);
    ASSERT_NE(cur, nullptr);
    EXPECT_EQ(cur->to_text(false), "{\"resolution\":\"2C010000\"}");  // "ver" dropped
    cur->release();

    // A "global" that is not an object also means the old form.
    store t;
    t->load_mem("{\"global\":\"x\"}");
    EXPECT_EQ(t->scheme_count(), 0u);
}

TEST(ScannerCfg, NamesOfSchemes) {
    store s;
    s->add_option_info(1, "mode", "Mode", "", 0, 3);
    s->add_option_info(2, "dpi", "T", zero, 4, 1);
    sane_config_schm* first = s->create_scheme(false);
    sane_config_schm* second = s->create_scheme(true);
    EXPECT_EQ(first->get_name(), "默认设置-1");
    EXPECT_EQ(second->get_name(), "默认设置-2");
    EXPECT_EQ(s->get_current_name(), "默认设置-2");

    const unsigned char dpi[4] = {0x2C, 0x01, 0, 0};
    first->set_value("mode", "abc", 3, false);
    first->set_value("dpi", dpi, 4, false);
    EXPECT_EQ(describe_scheme(first, nullptr, nullptr, false), "abc+T(300)");
    EXPECT_EQ(describe_scheme(second, nullptr, nullptr, false), "默认设置");
    s->to_text(true);  // auto-named schemes take their description
    EXPECT_EQ(first->get_name(), "abc+T(300)");
    second->set_value("mode", "abc", 3, false);
    second->set_value("dpi", dpi, 4, false);
    EXPECT_EQ(describe_scheme(second, nullptr, nullptr, false), "abc+T(300)(1)");
    first->release();
    second->release();

    EXPECT_FALSE(s->add_scheme(nullptr, "x", false));
    auto* extra = new sane_config_schm(s.cfg);
    EXPECT_FALSE(s->add_scheme(extra, "", false));
    EXPECT_FALSE(s->add_scheme(extra, "global", false));
    EXPECT_FALSE(s->add_scheme(extra, "abc+T(300)", false));
    EXPECT_TRUE(s->add_scheme(extra, "third", false));
    extra->release();
    EXPECT_FALSE(s->rename_scheme("third", "默认设置"));
    EXPECT_FALSE(s->rename_scheme("third", "abc+T(300)"));
    EXPECT_FALSE(s->rename_scheme("none", "fourth"));
    EXPECT_TRUE(s->rename_scheme("third", "fourth"));

    EXPECT_EQ(scheme_value_to_text(one, 4, 0), "true");
    EXPECT_EQ(scheme_value_to_text("\0\0\x01\0", 4, 2), "1.000000");
    EXPECT_EQ(scheme_value_to_text("ab", 2, 3), "ab");
    EXPECT_EQ(scheme_value_to_text("ab", 2, 9), "");
}

TEST(ScannerCfg, RemovingMovesTheCurrentIndex) {
    store s;
    for (const char* n : {"a", "b", "c"}) {
        auto* scheme = new sane_config_schm(s.cfg);
        s->add_scheme(scheme, n, false);
        scheme->release();
    }
    s->select_scheme("c");
    EXPECT_TRUE(s->remove_scheme("a"));
    EXPECT_EQ(s->current_index(), 1);
    EXPECT_TRUE(s->remove_scheme("c"));
    EXPECT_EQ(s->current_index(), -1);
    EXPECT_FALSE(s->remove_scheme("c"));

    sane_config_schm* copy = s->copy_scheme("b");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_name(), "b");
    copy->release();
    sane_config_schm* blank = s->copy_scheme(nullptr);
    EXPECT_EQ(blank->get_name(), "默认设置");
    blank->release();
    EXPECT_EQ(s->copy_scheme("none"), nullptr);
}

TEST(ScannerCfg, SaveReplacesTheFileThroughATemporaryOne) {
    temp_folder dir;
    std::string path = dir.path + "/dev.cfg";
    write_file(path, fixture("two_schemes.cfg"));
    chmod(path.c_str(), 0640);
    store s;
    ASSERT_EQ(s->load_file(path), 0);
    ASSERT_TRUE(s->remove_scheme("256级灰度"));
    EXPECT_EQ(s->save(nullptr), 0);
    std::string after;
    ASSERT_EQ(read_whole_file(path, after), 0);
    EXPECT_EQ(after, s->to_text(true));
    EXPECT_EQ(dir.files(), std::vector<std::string>{"dev.cfg"});  // no temporary left behind
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Failures are reported and leave what was there.
    EXPECT_EQ(s->save((dir.path + "/no/such/dev.cfg").c_str()), ENOENT);
    fs::create_directory(dir.path + "/taken.cfg");
    EXPECT_EQ(s->save((dir.path + "/taken.cfg").c_str()), EISDIR);
    EXPECT_TRUE(fs::is_directory(dir.path + "/taken.cfg"));
    EXPECT_EQ(dir.files().size(), 2u);
    ASSERT_EQ(read_whole_file(path, after), 0);
    EXPECT_EQ(after, s->to_text(true));
}

// A child that locks `path` (a folder, or the stores' lock file), as the user nobody when `other`
// and this is the super-user (as setpriv would make it), and keeps it until the pipe it is given
// closes; the pipe's write end, or -1 when it could not take the lock.
int hold_lock(const std::string& path, bool other, pid_t* pid) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return -1;
    *pid = fork();
    if (*pid == 0) {
        close(ready[0]);
        close(release[1]);
        if (other && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
             setresuid(65534, 65534, 65534) != 0))
            _exit(1);
        const int fd = open(path.c_str(), O_RDONLY);
        const char took = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 1 : 0;
        char end;
        if (write(ready[1], &took, 1) == 1)
            while (read(release[0], &end, 1) < 0 && errno == EINTR) {
            }
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char took = 0;
    if (read(ready[0], &took, 1) != 1) took = 0;
    close(ready[0]);
    if (!took) {
        close(release[1]);
        waitpid(*pid, nullptr, 0);
        return -1;
    }
    return release[1];
}

void end_hold(int release, pid_t pid) {
    close(release);
    waitpid(pid, nullptr, 0);
}

// A save in a child with a time bound: one that waits without limit ends with SIGALRM there.
int bounded_save(const std::string& path) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(30);
        store s;
        s->create_scheme(true)->release();
        _exit(s->save(path.c_str()));
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Another user who may read the folder (folders are made 0755) locks the folder itself and
// cannot open the stores' lock file: saves go on. A writer of this user's that holds the lock
// too long makes a save fail with ETIMEDOUT, the file as it was.
TEST(ScannerCfg, ALockNoOtherUserCanTakeAndABoundedWait) {
    temp_folder dir;
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    const std::string path = dir.path + "/dev.cfg";
    ASSERT_EQ(bounded_save(path), 0);
    const std::string lock = dir.path + "/.rewrite.lock";
    struct stat st {};
    ASSERT_EQ(stat(lock.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string before;
    ASSERT_EQ(read_whole_file(path, before), 0);
    pid_t holder = -1;
    if (geteuid() == 0) {
        const int folder = hold_lock(dir.path, true, &holder);
        EXPECT_GE(folder, 0) << "another user locks the folder itself";
        EXPECT_EQ(bounded_save(path), 0);
        if (folder >= 0) end_hold(folder, holder);
        EXPECT_LT(hold_lock(lock, true, &holder), 0) << "another user takes the lock file";
        ASSERT_EQ(read_whole_file(path, before), 0);
    }
    const int ours = hold_lock(lock, false, &holder);
    ASSERT_GE(ours, 0);
    EXPECT_EQ(bounded_save(path), ETIMEDOUT);
    end_hold(ours, holder);
    std::string after;
    ASSERT_EQ(read_whole_file(path, after), 0);
    EXPECT_EQ(after, before);
}

TEST(ScannerCfg, ANewFileIsTheUsersOwn) {
    temp_folder dir;
    const std::string path = dir.path + "/dev.cfg";
    store s;
    s->create_scheme(true)->release();
    ASSERT_EQ(s->save(path.c_str()), 0);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Two programs adding schemes to one file at once keep each other's schemes, and a save clears
// the temporary file a writer killed in the middle left behind.
TEST(ScannerCfg, WritersAtOnceKeepEachOthersSchemesAndClearStaleTemporaries) {
    temp_folder dir;
    const std::string path = dir.path + "/dev.cfg";
    // A killed writer's temporary goes; the user's own files named like the file stay.
    write_file(dir.path + "/" + ".dev.cfg.rewrite.Ab12Cd", "cut short");
    write_file(path + ".backup", "the user's");
    write_file(path + ".orig01", "the user's");
    const int each = 100;
    auto writer = [&](const std::string& tag) {
        for (int i = 0; i < each; ++i) {
            store s;
            s->load_file(path);
            auto* scheme = new sane_config_schm(s.cfg);
            scheme->set_value("resolution", "\x58\x02\0\0", 4, false);
            s->add_scheme(scheme, (tag + std::to_string(i)).c_str(), false);
            scheme->release();
            if (s->save(path.c_str()) != 0) _exit(1);
        }
        _exit(0);
    };
    const pid_t a = fork();
    if (a == 0) writer("a");
    const pid_t b = fork();
    if (b == 0) writer("b");
    for (pid_t child : {a, b}) {
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    store s;
    ASSERT_EQ(s->load_file(path), 0);
    EXPECT_EQ(s->scheme_count(), size_t(2 * each));
    std::vector<std::string> left = dir.files();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"dev.cfg", "dev.cfg.backup", "dev.cfg.orig01"}));
}

TEST(ScannerCfg, AFailedWriteKeepsTheOldFile) {
    temp_folder dir;
    std::string path = dir.path + "/dev.cfg";
    const std::string old = fixture("two_schemes.cfg");
    write_file(path, old);
    store s;
    ASSERT_EQ(s->load_file(path), 0);
    auto* scheme = s->create_scheme(true);
    scheme->set_value("resolution", "\x58\x02\0\0", 4, false);
    scheme->release();

    // Files may grow to 16 bytes only: the write fails part way.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int result = s->save(nullptr);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(result, EFBIG);
    std::string after;
    ASSERT_EQ(read_whole_file(path, after), 0);
    EXPECT_EQ(after, old);
    EXPECT_EQ(dir.files(), std::vector<std::string>{"dev.cfg"});
    EXPECT_EQ(s->save(nullptr), 0);
    ASSERT_EQ(read_whole_file(path, after), 0);
    EXPECT_EQ(after, s->to_text(true));
}

TEST(ScannerCfg, ReadsTheSettingsInterfaceForm) {
    // The whole document base64-encoded, schemes as objects, the default scheme last.
    const std::string doc =
        "{\"global\":{\"ver\":\"4.61\",\"cur\":0},\"41\":{\"x\":\"01000000\"},"
        "\"E9BB98E8AEA4E8AEBEE7BDAE\":{}}";
    store s;
    EXPECT_EQ(s->load_mem(base64_encode(doc)), 0);
    EXPECT_EQ(s->to_text(true), fixture("one_scheme.cfg"));

    store empty;
    empty->load_mem(base64_encode(
        "{\"global\":{\"ver\":\"4.61\",\"cur\":-1},\"E9BB98E8AEA4E8AEBEE7BDAE\":{}}"));
    EXPECT_EQ(empty->scheme_count(), 0u);
}
