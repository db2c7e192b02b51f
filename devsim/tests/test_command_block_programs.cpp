// The usbsim program playing a command-block family (t72, t81): --family and --sheets plug one
// device named after the family, a script of simulator commands arms its conditions, and a
// client scans from it.
#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "usbsim/client.h"

extern char** environ;

namespace {

// Called by nftw for each entry. With FTW_DEPTH a folder comes after its contents, so remove()
// finds it empty.
int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// Finds the program relative to the running test: /b/tests/t loses two path parts and gives
// /b/usbsim. Empty if the link cannot be read.
std::string program_path() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return {};
    // readlink writes no terminator, so the string is built from the returned length.
    const std::string self(buf, size_t(n));
    const std::string tests_dir = self.substr(0, self.find_last_of('/'));
    return tests_dir.substr(0, tests_dir.find_last_of('/')) + "/usbsim";
}

struct family_case {
    const char* family;
    const char* version;  // the version text the device answers (empty: not asked)
};

class CommandBlockProgram : public ::testing::TestWithParam<family_case> {};

TEST_P(CommandBlockProgram, FamilyAndSheetsPlugTheDeviceAndTheScriptArmsItsConditions) {
    const std::string family = GetParam().family;
    const std::string version_text = GetParam().version;
    const char* tmp = getenv("TMPDIR");
    std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + family + "prog-XXXXXX";
    // mkdtemp fills in the X's of root itself, so dir and script can only be derived from it
    // afterwards.
    ASSERT_NE(mkdtemp(&root[0]), nullptr);
    const std::string dir = root + "/usb";
    const std::string script = root + "/jam.txt";
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before the program starts.
    std::ofstream(script) << "# a jam at the first sheet\nsend " << family << " condition jam 1\n";

    int in[2], out[2];
    // With O_CLOEXEC the child keeps only the copies made by dup2 on 0 and 1. If it inherited
    // in[1] as well, closing the pipe here would never give it an end of stdin.
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    const std::string path = program_path();
    std::vector<std::string> args = {path,       "--dir", dir,        "--family", family,
                                     "--sheets", "3",     "--script", script};
    // The pointers lead into the strings of args, so args must not change until the spawn is done.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    // Reads one byte at a time so that nothing of a following answer is swallowed. At the end of
    // the stream it returns what it has so far.
    auto line = [&] {
        std::string s;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') s.push_back(c);
        return s;
    };
    // Sends one line and takes one line as its answer. A failed write gives an empty string, which
    // matches none of the expected answers.
    auto command = [&](const std::string& text) {
        const std::string l = text + "\n";
        if (::write(in[1], l.data(), l.size()) != ssize_t(l.size())) return std::string();
        return line();
    };
    // This line has to be taken first, or each later command would be paired with the answer
    // before its own. It also holds the client back until the program reports itself ready.
    EXPECT_EQ(line(), "ready " + dir);
    EXPECT_EQ(command("list"), "ok " + family + "=" + family + ":plugged");
    // The first 20 characters end inside the word after loaded=3, so the rest of the status line
    // can change without breaking the test.
    EXPECT_EQ(command("send " + family + " status").substr(0, 20), "ok fed=0 loaded=3 po");

    qarn::usbsim::device_handle h(dir + "/" + family + ".usb");
    ASSERT_EQ(h.open(), qarn::usbsim::success);
    // A command block is three 32-bit words, 12 bytes in the host's byte order, written to the
    // bulk OUT endpoint.
    auto send = [&](uint32_t c, uint32_t d, uint32_t l) {
        uint32_t b[3] = {c, d, l};
        int moved = 0;
        return h.bulk_transfer(0x02, reinterpret_cast<uint8_t*>(b), 12, &moved, 1000);
    };
    // Sends command 1 and reads three words back: the second is returned, the third goes to
    // length. The transfers are not checked here, but a failed read leaves zeros, which match
    // neither value expected below.
    auto status = [&](uint32_t& length) {
        uint32_t b[3] = {};
        int moved = 0;
        send(1, 0, 0);
        h.bulk_transfer(0x81, reinterpret_cast<uint8_t*>(b), 12, &moved, 1000);
        length = b[2];
        return b[1];
    };
    if (!version_text.empty()) {
        // The version text: the family, then the date code.
        uint8_t version[10] = {};
        int moved = 0;
        ASSERT_EQ(send(7, 10, 0), qarn::usbsim::success);
        ASSERT_EQ(h.bulk_transfer(0x81, version, 10, &moved, 1000), qarn::usbsim::success);
        // "T81A240325" fills all ten bytes and leaves no terminator, so the length comes from
        // moved.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(version), size_t(moved)), version_text);
    }
    ASSERT_EQ(send(4, 0xFFFF, 0), qarn::usbsim::success);
    uint32_t length = 0;
    EXPECT_EQ(status(length), 8u);  // the jam of the script
    // The same query answers 8 first and 70 next, so these two reads must keep their order with no
    // other status query between them.
    EXPECT_EQ(status(length), 70u);
    h.close();

    ::close(in[1]);  // the end of stdin quits the program
    int st = 0;
    // Blocks until the program has ended, so stdin must be closed before this.
    EXPECT_EQ(::waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    ::close(out[0]);
    nftw(root.c_str(), remove_entry, 8, FTW_DEPTH | FTW_PHYS);
}

INSTANTIATE_TEST_SUITE_P(Families, CommandBlockProgram,
                         ::testing::Values(family_case{"t72", ""},
                                           family_case{"t81", "T81A240325"}),
                         [](const ::testing::TestParamInfo<family_case>& info) {
                             // Names each instance after its family, so a failure shows t72 or t81
                             // instead of an index.
                             return std::string(info.param.family);
                         });

}  // namespace
