/*
 * Exercises the settings parser, the choice of the local data folder, the debug.cfg getters, the
 * read-EOF flag, the checksummed override files, the base64 decoder and the resource table. Most
 * tests run a table of cases through one loop. Those that need debug.cfg make a temporary folder,
 * point LOCALAPPDATA at it and write the file below it, so the getters under test read the case's
 * text and not the user's own settings.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "api/util/config_files.h"
#include "api/util/debug_settings.h"
#include "api/util/resource_table.h"
#include "support/util_test_support.h"

using namespace qarn;
using namespace qarn::test;

namespace {

// An empty value stands for a key that is present but empty as well as for a missing section or
// key; the loop below does not tell them apart.
struct lookup_case {
    const char* text;
    const char* section;
    const char* key;
    const char* value;
};

TEST(SettingsText, Lookups) {
    const lookup_case cases[] = {
        {"[a]\nk=v\n", "a", "k", "v"},
        {"[a]\r\n  k  =  v w \t\r\n", "a", "k", "v w"},
        {"[a]\nk=x=y\n", "a", "k", "x=y"},
        {"[a]\nk=\n", "a", "k", ""},
        {"[a]\n=v\n", "a", "", ""},
        {"k=v\n[a]\nj=w\n", "", "k", "v"},  // before the first section: section ""
        {"k=v\n[a]\nj=w\n", "a", "k", ""},
        {"[a]\n# [b]\nk=v\n", "a", "k", "v"},  // a comment that looks like a header
        {"[a]\n  // k=v\n", "a", "k", ""},
        {"[a]\n  #k=v\n", "a", "k", ""},
        {"[a]\nx=1\n[b]\ny=2\n[a]\nz=3\n", "a", "x", "1"},  // a repeated section merges
        {"[a]\nx=1\n[b]\ny=2\n[a]\nz=3\n", "a", "z", "3"},
        {"[a]\nx=1\n[b]\ny=2\n[a]\nz=3\n", "b", "z", ""},
        {"[a]\nK=v\n", "a", "k", ""},  // keys compare exactly
        {"[A]\nk=v\n", "a", "k", ""},
        {"[a] trailing\nk=v\n", "a", "k", "v"},
        {"[a\nk=v\n", "a\n", "k", "v"},  // without "]" the line break is in the name
        {"[a]\nno equals sign\nk=v", "a", "k", "v"},
        {"[a]\nk=first\nk=second\n", "a", "k", "first"},
        {"", "a", "k", ""},
    };
    for (const auto& c : cases) {
        const settings_sections s = parse_settings_text(c.text);
        std::string value;
        auto sec = s.find(c.section);
        // Looked up with find, so that a missing section or key leaves the value empty instead of
        // throwing or adding an entry.
        if (sec != s.end()) {
            auto k = sec->second.find(c.key);
            if (k != sec->second.end()) value = k->second;
        }
        EXPECT_EQ(value, c.value) << "text: " << c.text << " [" << c.section << "] " << c.key;
    }
}

TEST(SettingsText, LinesLongerThan254BytesContinueAsNextLine) {
    const std::string long_value(300, 'v');
    const std::string text = "[a]\nk=" + long_value + "\n";
    const auto s = parse_settings_text(text);
    // The key and equals sign take 2 of the 254 bytes, which leaves 252 for the value. The other
    // 48 bytes become a line without an equals sign and add nothing to the value.
    EXPECT_EQ(s.at("a").at("k"), long_value.substr(0, 252));
    // A key line hidden after the break becomes a line of its own.
    const std::string padded = "[a]\n" + std::string(254, ' ') + "j=1\n";
    // The 254 spaces fill the first piece exactly, so j=1 starts the next one.
    EXPECT_EQ(parse_settings_text(padded).at("a").at("j"), "1");
}

// Backslashes become slashes. With no configured folder the order is LOCALAPPDATA, XDG_DATA_HOME,
// then .local/share under HOME; each block unsets the earlier variables to reach the next, and
// scoped_env restores them when the block ends.
TEST(LocalDataFolder, FromFirstCfgValueOrEnvironment) {
    // No separator is added after the configured folder.
    EXPECT_EQ(local_data_folder_for("\\srv\\Data\\"), "/srv/Data/TervanaScan");
    EXPECT_EQ(local_data_folder_for("\\srv\\Data"), "/srv/DataTervanaScan");
    EXPECT_EQ(local_data_folder_for("/srv/scan/"), "/srv/scan/TervanaScan");
    {
        scoped_env a("LOCALAPPDATA", "/home/a/AppData/Local");
        EXPECT_EQ(local_data_folder_for(""), "/home/a/AppData/Local/TervanaScan");
    }
    {
        scoped_env a("LOCALAPPDATA", nullptr);
        scoped_env x("XDG_DATA_HOME", "/xdg");
        EXPECT_EQ(local_data_folder_for(""), "/xdg/TervanaScan");
    }
    {
        scoped_env a("LOCALAPPDATA", nullptr);
        scoped_env x("XDG_DATA_HOME", nullptr);
        scoped_env h("HOME", "/home/b");
        EXPECT_EQ(local_data_folder_for(""), "/home/b/.local/share/TervanaScan");
    }
}

TEST(LocalDataFolder, NeverTheFileSystemRootOrARelativeFolder) {
    scoped_env h("HOME", "/home/b");
    // With backslashes turned into slashes, the drive path has no leading slash and so counts as
    // relative, and the lone backslash is the root. Both variables get the same unusable value,
    // which leaves HOME as the only source of the expected path.
    for (const char* unusable : {"/", "//", "relative/", "D:\\Data\\", "\\"}) {
        scoped_env a("LOCALAPPDATA", unusable);
        scoped_env x("XDG_DATA_HOME", unusable);
        EXPECT_EQ(local_data_folder_for(""), "/home/b/.local/share/TervanaScan") << unusable;
        // A first.cfg value of the kind counts as none given.
        EXPECT_EQ(local_data_folder_for(unusable), "/home/b/.local/share/TervanaScan") << unusable;
    }
}

TEST(LocalDataFolder, WithoutAnyUsableFolderTheUsersPrivateTemporaryFolderHoldsIt) {
    // A user without a home: no usable variable, and no entry in the user database (a user id
    // that has none, which only the super-user can take on).
    constexpr uid_t k_user_without_entry = 4242421;
    if (::geteuid() != 0 || ::getpwuid(k_user_without_entry) != nullptr)
        GTEST_SKIP() << "needs the super-user to run as a user without an entry";
    temp_folder tmp;
    // The child creates its folder here under another user id, so everyone may write; the sticky
    // bit makes the folder like the usual shared temporary one.
    ASSERT_EQ(::chmod(tmp.path().c_str(), 01777), 0);
    scoped_env t("TMPDIR", tmp.path().c_str());
    scoped_env a("LOCALAPPDATA", "/");
    scoped_env x("XDG_DATA_HOME", "relative");
    scoped_env h("HOME", "/");
    // The ids change in a child because a process that has given up the super-user's ids cannot
    // take them back, and the later tests run in this process.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group ids go first: once the user ids have changed, the process may no longer change
        // its groups.
        if (::setresgid(k_user_without_entry, k_user_without_entry, k_user_without_entry) != 0 ||
            ::setresuid(k_user_without_entry, k_user_without_entry, k_user_without_entry) != 0)
            ::_exit(2);
        // The child reports through its exit code alone: 0 for the expected path, 1 for another, 2
        // when the ids could not be changed. It leaves by _exit so that its copies of the test's
        // objects are not destroyed and the temporary folder stays for the parent to remove.
        const std::string expected =
            tmp.path() + "/qarn-" + std::to_string(k_user_without_entry) + "/TervanaScan";
        ::_exit(local_data_folder_for("") == expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(LocalDataFolder, FirstCfgReadsConstraintsLocalDataPath) {
    temp_folder tmp;
    // A folder without first.cfg reads as an empty value, which local_data_folder_for takes as
    // none configured.
    EXPECT_EQ(read_first_cfg(tmp.path()), "");
    tmp.write("first.cfg",
              "[other]\nlocal_data_path=/no/\n[constraints]\nlocal_data_path = /d/ \n");
    // The same key in the section before it must not be picked up, and the blanks around the value
    // are dropped.
    EXPECT_EQ(read_first_cfg(tmp.path()), "/d/");
    EXPECT_EQ(read_first_cfg(tmp.path() + "/"), "/d/");
}

TEST(LocalDataFolder, DebugCfgIsUnderConfigAndFolderIsCreated) {
    temp_folder tmp;
    scoped_env env("LOCALAPPDATA", tmp.path().c_str());
    EXPECT_EQ(debug_cfg_path(), tmp.path() + "/TervanaScan/config/debug.cfg");
    struct stat st;
    // Nothing but the path was asked for, yet the application folder now exists: working out the
    // path creates it.
    EXPECT_EQ(::stat((tmp.path() + "/TervanaScan").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(read_debug_cfg("func", "extra-eof"), "");
    tmp.write("TervanaScan/config/debug.cfg", "[func]\nextra-eof=0\n");
    EXPECT_EQ(read_debug_cfg("func", "extra-eof"), "0");
    // Read afresh on every lookup.
    tmp.write("TervanaScan/config/debug.cfg", "[func]\nextra-eof=1\n");
    EXPECT_EQ(read_debug_cfg("func", "extra-eof"), "1");
}

// Shows an absent number as "error", so a case can tell text that is no number from a number out
// of range, which gives the default.
std::string opt(const std::optional<int64_t>& v) { return v ? std::to_string(*v) : "error"; }

// The getters return different types, so each case wraps its call in a function that gives text.
// The call runs only after the loop has written that case's file; run while the table is built, it
// would read the wrong settings.
struct key_case {
    const char* content;  // the debug.cfg text (null: no file)
    std::function<std::string()> read;
    const char* expected;
};

// A number out of range is replaced by the default, not moved to the nearest limit: thread-to=500
// gives 2000, while 1000 is accepted, and max-packet=40000 gives 400. Switches compare their text
// exactly: adjust=no turns the adjustment off, but No leaves it on, and extra-eof=no leaves the
// extra EOF on because that key wants 0.
TEST(DebugCfgKeys, DefaultsAndQuirks) {
    const auto b = [](bool v) { return std::string(v ? "on" : "off"); };
    const auto n = [](int64_t v) { return std::to_string(v); };
    // Number parsing differs between keys, and the cases pin it down. thread-to=5000ms is read as
    // 5000, but max_img=12x is an error; a code page of abc becomes 0, while a missing one gives
    // no value at all. discard_img can only switch discarding on: set to 0, it stays on for a host
    // that has it on without a file.
    const key_case cases[] = {
        {nullptr, [&] { return cfg_language_code_page() ? n(*cfg_language_code_page()) : "none"; },
         "none"},
        {"[language]\ncode-page=936\n", [&] { return n(*cfg_language_code_page()); }, "936"},
        {"[language]\ncode-page=abc\n", [&] { return n(*cfg_language_code_page()); }, "0"},
        {"[language]\nTervanaScan.exe=936\n",
         [&] { return n(cfg_language_host_code_page("TervanaScan.exe")); }, "936"},
        // Written without the extension: not found, the default applies.
        {"[language]\nTervanaScan=936\n",
         [&] { return n(cfg_language_host_code_page("TervanaScan.exe")); }, "20127"},
        {nullptr, [&] { return b(cfg_time_adjust()); }, "on"},
        {"[time]\nadjust=no\n", [&] { return b(cfg_time_adjust()); }, "off"},
        {"[time]\nadjust=No\n", [&] { return b(cfg_time_adjust()); }, "on"},
        {"[devs_name]\nname=G100\n", [&] { return cfg_devs_name(); }, "G100"},
        {nullptr, [&] { return n(cfg_thread_start_timeout_ms()); }, "2000"},
        {"[run]\nthread-to=500\n", [&] { return n(cfg_thread_start_timeout_ms()); }, "2000"},
        {"[run]\nthread-to=abc\n", [&] { return n(cfg_thread_start_timeout_ms()); }, "2000"},
        {"[run]\nthread-to=1000\n", [&] { return n(cfg_thread_start_timeout_ms()); }, "1000"},
        {"[run]\nthread-to=5000ms\n", [&] { return n(cfg_thread_start_timeout_ms()); }, "5000"},
        {nullptr, [&] { return b(cfg_no_paper_check()); }, "off"},
        {"[func]\nno-paper-chk=1\n", [&] { return b(cfg_no_paper_check()); }, "on"},
        {"[func]\nno-paper-chk=2\n", [&] { return b(cfg_no_paper_check()); }, "off"},
        {nullptr, [&] { return b(cfg_extra_eof()); }, "on"},
        {"[func]\nextra-eof=0\n", [&] { return b(cfg_extra_eof()); }, "off"},
        {"[func]\nextra-eof=no\n", [&] { return b(cfg_extra_eof()); }, "on"},
        {nullptr, [&] { return n(cfg_wait_paper_freq_ms()); }, "1000"},
        {"[func]\nwait-paper-freq=499\n", [&] { return n(cfg_wait_paper_freq_ms()); }, "1000"},
        {"[func]\nwait-paper-freq=500\n", [&] { return n(cfg_wait_paper_freq_ms()); }, "500"},
        {nullptr, [&] { return n(cfg_wait_paper_recheck_ms()); }, "2000"},
        {"[func]\nwait-paper-recheck=999\n", [&] { return n(cfg_wait_paper_recheck_ms()); },
         "2000"},
        {"[func]\nwait-paper-recheck=3000\n", [&] { return n(cfg_wait_paper_recheck_ms()); },
         "3000"},
        {nullptr, [&] { return b(cfg_discard_image_on_cancel("TervanaScan")); }, "off"},
        {nullptr, [&] { return b(cfg_discard_image_on_cancel("xsane")); }, "on"},
        {"[cancel]\ndiscard_img=1\n", [&] { return b(cfg_discard_image_on_cancel("app")); }, "on"},
        {"[cancel]\ndiscard_img=0\n", [&] { return b(cfg_discard_image_on_cancel("xsane")); },
         "on"},
        {nullptr, [&] { return opt(cfg_max_image_memory_mb()); }, "600"},
        {"[mem]\nmax_img=1024\n", [&] { return opt(cfg_max_image_memory_mb()); }, "1024"},
        {"[mem]\nmax_img=lots\n", [&] { return opt(cfg_max_image_memory_mb()); }, "error"},
        {"[mem]\nmax_img=12x\n", [&] { return opt(cfg_max_image_memory_mb()); }, "error"},
        {nullptr, [&] { return opt(cfg_memory_wait_seconds()); }, "60"},
        {"[mem]\nwait=-1\n", [&] { return opt(cfg_memory_wait_seconds()); }, "60"},
        {"[mem]\nwait=0\n", [&] { return opt(cfg_memory_wait_seconds()); }, "0"},
        {"[mem]\nmax_img=0\n", [&] { return opt(cfg_max_image_memory_mb()); }, "600"},
        {"[mem]\nmax_img=-5\n", [&] { return opt(cfg_max_image_memory_mb()); }, "600"},
        {"[mem]\nmax_img=5000000000\n", [&] { return opt(cfg_max_image_memory_mb()); }, "600"},
        {"[upgrade]\nmax-packet=40000\n", [&] { return opt(cfg_upgrade_max_packet()); }, "400"},
        {"[image]\nline-align=100000\n", [&] { return opt(cfg_line_align()); }, "1"},
        {nullptr, [&] { return opt(cfg_upgrade_max_packet()); }, "400"},
        {"[upgrade]\nmax-packet=0\n", [&] { return opt(cfg_upgrade_max_packet()); }, "400"},
        {"[upgrade]\nmax-packet=-8\n", [&] { return opt(cfg_upgrade_max_packet()); }, "400"},
        {"[upgrade]\nmax-packet=1024\n", [&] { return opt(cfg_upgrade_max_packet()); }, "1024"},
        {nullptr, [&] { return opt(cfg_line_align()); }, "1"},
        {"[image]\nline-align=0\n", [&] { return opt(cfg_line_align()); }, "1"},
        {"[image]\nline-align=4\n", [&] { return opt(cfg_line_align()); }, "4"},
        {"[image]\nline-align=four\n", [&] { return opt(cfg_line_align()); }, "error"},
        {"[debug]\njsonof=/tmp/s.json\n", [&] { return cfg_schema_dump_path(); }, "/tmp/s.json"},
        {nullptr, [&] { return b(cfg_low_power_pc()); }, "off"},
        {"[low_config_pc]\nlow_pc=1\n", [&] { return b(cfg_low_power_pc()); }, "on"},
        {nullptr, [&] { return b(cfg_cpu_advanced()); }, "on"},
        {"[cpu]\nadvanced=0\n", [&] { return b(cfg_cpu_advanced()); }, "off"},
        {"[path]\nfinal_img=D:\\imgs\n", [&] { return cfg_temp_image_folder(); }, "D:/imgs"},
        {nullptr, [&] { return b(cfg_test_packets_error()); }, "off"},
        {"[test]\npackets-err=1\n", [&] { return b(cfg_test_packets_error()); }, "on"},
        {nullptr, [&] { return b(cfg_opencv_speed_first()); }, "off"},
        {"[opencv]\nspeed-first=1\n", [&] { return b(cfg_opencv_speed_first()); }, "on"},
    };
    temp_folder tmp;
    scoped_env env("LOCALAPPDATA", tmp.path().c_str());
    const std::string cfg = "TervanaScan/config/debug.cfg";
    // The file of the previous case goes first, or a case with null content would read it instead
    // of finding none. On the first pass there is nothing to remove, and the failed unlink does no
    // harm.
    for (const auto& c : cases) {
        ::unlink((tmp.path() + "/" + cfg).c_str());
        if (c.content) tmp.write(cfg, c.content);
        EXPECT_EQ(c.read(), c.expected) << (c.content ? c.content : "(no debug.cfg)");
    }
    ::unlink((tmp.path() + "/" + cfg).c_str());
    // Without final_img the images go to a folder of their own below the local data folder.
    EXPECT_EQ(cfg_temp_image_folder(), tmp.path() + "/TervanaScan/imgs");
}

TEST(DebugCfgKeys, ExtraEofOffIsLogged) {
    temp_folder tmp;
    scoped_env env("LOCALAPPDATA", tmp.path().c_str());
    tmp.write("TervanaScan/config/debug.cfg", "[func]\nextra-eof=0\n");
    // Created before the getter runs, since the line is logged during that call.
    log_capture log;
    EXPECT_FALSE(cfg_extra_eof());
    // The text has to match the logged message letter for letter, its spelling included.
    EXPECT_TRUE(log.contains("EOF of image retruned with last data (func/extra-eof=0)."));
}

struct read_eof_case {
    const char* content;
    const char* executable;
    bool expected;
};

// An empty executable name is looked up under the key first and defaults to true. A named
// executable uses its own key and ignores first: without that key the flag is false here, even
// with first=1. A value of yes counts as true, so the test is not for 1 alone.
TEST(ProcessSettings, ReadEofFlag) {
    const read_eof_case cases[] = {
        {nullptr, "", true},
        {"[read_eof]\nfirst=0\n", "", false},
        {"[read_eof]\nfirst=1\n", "", true},
        {nullptr, "TervanaScan", false},  // no host version in this system
        {"[read_eof]\nTervanaScan=1\n", "TervanaScan", true},
        {"[read_eof]\nTervanaScan=0\n", "TervanaScan", false},
        {"[read_eof]\nTervanaScan=yes\n", "TervanaScan", true},
        {"[read_eof]\nfirst=0\n", "TervanaScan", false},
        {"[read_eof]\nfirst=1\n", "TervanaScan", false},
    };
    temp_folder tmp;
    scoped_env env("LOCALAPPDATA", tmp.path().c_str());
    for (const auto& c : cases) {
        ::unlink((tmp.path() + "/TervanaScan/config/debug.cfg").c_str());
        if (c.content) tmp.write("TervanaScan/config/debug.cfg", c.content);
        // A new capture for each case, so that a line logged for an earlier one cannot satisfy the
        // check.
        log_capture log;
        // Has to follow the writing of the file: this call takes the flag from debug.cfg, and the
        // getter below reports what it found.
        init_process_settings("/opt/app", c.executable);
        EXPECT_EQ(process_read_eof(), c.expected)
            << c.executable << " " << (c.content ? c.content : "");
        EXPECT_TRUE(log.contains(std::string("Read image data end with EOF: ") +
                                 (c.expected ? "true" : "false")));
    }
    // Both still hold what the last call in the loop was given.
    EXPECT_EQ(process_host_folder(), "/opt/app");
    EXPECT_EQ(process_executable_name(), "TervanaScan");
}

// The lowest byte comes first whatever the machine's byte order: 0x01020304 gives 04 03 02 01.
std::string le32(uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// An override file around `payload`, valid unless a field is altered.
std::string hsc_file(const std::string& payload, int size_delta = 0, uint32_t check_delta = 0) {
    const uint32_t check = hsc_checksum(payload.data(), payload.size());
    const uint32_t a = 0x5A5A1234u;
    // Fourteen bytes precede the payload: the bytes 1 and 0, then the size of the whole file, a,
    // and a xor the checksum, four bytes each. Xoring the last two gives the checksum back,
    // whatever a is. The braces matter in the first string: they list two characters, where
    // parentheses would mean one zero byte.
    return std::string{1, 0} + le32(static_cast<uint32_t>(payload.size() + 14 + size_delta)) +
           le32(a) + le32(a ^ check ^ check_delta) + payload;
}

TEST(SettingsOverrideFiles, ValidDamagedAndTruncated) {
    temp_folder tmp;
    const std::string text = "[scanner]\nmode=24\n";
    const std::string b64 = "W3NjYW5uZXJdCm1vZGU9MjQK";
    const std::string b64_lines = "W3NjYW5u\r\nZXJdCm1v\nZGU9MjQK\r\n";
    std::string bad_magic = hsc_file(b64);
    bad_magic[1] = 1;
    const std::string valid = hsc_file(b64);
    // The size field must equal the real length. The 24 base64 characters make a file of 38 bytes,
    // so cutting three off or adding one breaks the match. An empty payload is valid with 14 bytes
    // because its field says 14; "header only" has 14 bytes too, but its field still says 38.
    const struct {
        const char* name;
        std::string content;
        int result;
    } cases[] = {
        {"valid", valid, 0},
        {"lines", hsc_file(b64_lines), 0},
        {"padded", hsc_file("YQ=="), 0},
        {"empty payload", hsc_file(""), 0},
        {"13 bytes", valid.substr(0, 13), 9},
        {"header only", valid.substr(0, 14), 9},
        {"truncated", valid.substr(0, valid.size() - 3), 9},
        {"size one too large", hsc_file(b64, 1), 9},
        {"size one too small", hsc_file(b64, -1), 9},
        {"bad check", hsc_file(b64, 0, 1), 9},
        {"bad first bytes", bad_magic, 9},
        {"appended byte", valid + "A", 9},
    };
    for (const auto& c : cases) {
        const std::string path = tmp.write(std::string(c.name) + ".hsc", c.content);
        // A value no file contains, to show that a failed read leaves the caller's string alone.
        std::string out = "untouched";
        EXPECT_EQ(read_hsc_file(path, out), c.result) << c.name;
        if (c.result != 0) {
            EXPECT_EQ(out, "untouched") << c.name;
        }
    }
    // Reads again the files the loop wrote, now for their content: line breaks inside the base64
    // text must not change the result.
    std::string out;
    EXPECT_EQ(read_hsc_file(tmp.path() + "/valid.hsc", out), 0);
    EXPECT_EQ(out, text);
    EXPECT_EQ(read_hsc_file(tmp.path() + "/lines.hsc", out), 0);
    EXPECT_EQ(out, text);
    EXPECT_EQ(read_hsc_file(tmp.path() + "/padded.hsc", out), 0);
    EXPECT_EQ(out, "a");
    // A file that cannot be opened gives the system's error number, not the 9 of a damaged one.
    EXPECT_EQ(read_hsc_file(tmp.path() + "/missing.hsc", out), ENOENT);
    EXPECT_EQ(read_hsc_file(tmp.path(), out), 9);  // a folder
}

// The sum starts with all bits set and xors in four bytes at a time, lowest first; leftover bytes
// form a last word with zeros above them. The bytes 01 to 06 thus give the words 0x04030201 and
// 0x0605, and a single 01 gives the same sum as 01 00 00 00.
TEST(SettingsOverrideFiles, Checksum) {
    const struct {
        std::string bytes;
        uint32_t sum;
    } cases[] = {
        {"", 0xFFFFFFFFu},
        {std::string("\x01\x00\x00\x00", 4), 0xFFFFFFFEu},
        {"\x01", 0xFFFFFFFEu},
        {std::string("\x01\x02\x03\x04\x05\x06", 6), 0xFFFFFFFFu ^ 0x04030201u ^ 0x0605u},
        {std::string("\xff\xff\xff\xff\xff\xff\xff", 7), 0xFFFFFFFFu ^ 0xFFFFFFFFu ^ 0xFFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hsc_checksum(c.bytes.data(), c.bytes.size()), c.sum) << c.bytes.size();
}

TEST(Base64, DecodesGroupsAndLeftovers) {
    base64_table t;
    ASSERT_TRUE(base64_set_alphabet(t, nullptr));
    // Each character carries six bits, and bits that do not fill a byte are dropped. TWE is 19,
    // 22, 4: 18 bits, which give 0x4D and 0x61 with two to spare, so the pad character is not
    // needed to find the end. Line breaks are skipped within a group.
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TWE", "Ma"},
        {"TQ==", "M"},
        {"TQ", "M"},
        {"T", std::string(1, char(19 << 2))},  // a lone value: its six bits at the top
        {"TW\r\nFu", "Man"},
        {"TWFu=TWFu", "Man"},  // stops at the pad character
        {"", ""},
        {"\xff\xff", std::string(1, '\0')},  // bytes outside the table count as 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(base64_decode(t, c.text.data(), c.text.size()), c.bytes) << c.text;
    // Null text gives an empty result even when the length says otherwise.
    EXPECT_EQ(base64_decode(t, nullptr, 4), "");
}

TEST(Base64, AlphabetChoice) {
    base64_table t;
    EXPECT_TRUE(base64_set_alphabet(t, "short"));   // selects the standard alphabet
    EXPECT_FALSE(base64_set_alphabet(t, "short"));  // which the table already holds
    // Null succeeds although the table already holds the standard alphabet, unlike the short text
    // above.
    EXPECT_TRUE(base64_set_alphabet(t, nullptr));
    EXPECT_EQ(t.pad, '=');

    const std::string url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    ASSERT_TRUE(base64_set_alphabet(t, url.c_str()));
    // The last two characters of this alphabet stand for 62 and 63, and 8 for 60: the bits 111110
    // 111111 111100 give 0xFB 0xFF.
    EXPECT_EQ(base64_decode(t, "-_8=", 4), "\xfb\xff");

    std::string with_pad = url;
    // The usual pad character now stands for the value 63, so the table has to pad with another
    // one.
    with_pad[63] = '=';
    ASSERT_TRUE(base64_set_alphabet(t, with_pad.c_str()));
    EXPECT_EQ(t.pad, '!');

    std::string repeated = url;
    // The letter A would stand for both 0 and 10, so the alphabet is refused.
    repeated[10] = 'A';
    EXPECT_FALSE(base64_set_alphabet(t, repeated.c_str()));
}

TEST(ResourceTable, TextsByIdKeepEveryByte) {
    // The array has four bytes with its terminator; resource drops only that one, so the zero in
    // the middle stays. The table holds a view of the array, not a copy.
    static constexpr char with_zero[] = "a\0b";
    const text_resource table[] = {resource(7, "seven"), resource(9, with_zero)};
    EXPECT_EQ(resource_text(table, 2, 7), "seven");
    // The length is given because a string built from the bare literal would end at the zero.
    EXPECT_EQ(resource_text(table, 2, 9), std::string("a\0b", 3));
    EXPECT_TRUE(resource_text(table, 2, 8).empty());
    EXPECT_TRUE(resource_text(table, 2, 0).empty());
    EXPECT_EQ(resource_ids(table, 2), (std::vector<uint16_t>{7, 9}));
}

}  // namespace
