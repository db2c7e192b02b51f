// The usbsim program: serves devices into a folder and obeys its control channels.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/sim_fixture.h"

// Runs the built simulator as a child process and checks it from outside. A `program` object
// spawns it with pipes on stdin and stdout; when serving, the child prints a "ready" line and then
// answers each command, so a line left unread would shift the replies read after it. `control`
// sends commands over a Unix socket instead, with a new connection for each, while `list_devices`
// and `device_handle` look at the served folder as a client does. Closing stdin ends a serving
// child, and `wait_exit` collects its exit code.
extern char** environ;

using namespace qarn::usbsim;

namespace {

std::string program_path() {
    char buf[PATH_MAX];
    // readlink writes no terminating null, so the returned length is what bounds the string built
    // from the buffer.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return {};
    std::string self(buf, static_cast<size_t>(n));
    // Two path parts are cut off: /b/tests/test_bin gives /b/tests, then /b, and so /b/usbsim. The
    // test binary must therefore sit one folder below the program.
    std::string tests_dir = self.substr(0, self.find_last_of('/'));
    return tests_dir.substr(0, tests_dir.find_last_of('/')) + "/usbsim";
}

// The program with pipes on its stdin and stdout.
class program {
public:
    explicit program(const std::vector<std::string>& args) {
        int in[2], out[2];
        // With O_CLOEXEC the child keeps just the copies made on 0 and 1. If it inherited in[1] as
        // well, it would hold its own stdin open and never see the end that close_stdin() is meant
        // to cause.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        std::string path = program_path();
        std::vector<char*> argv;
        // argv holds bare pointers into `path` and `args`, so both have to stay alive and
        // unchanged until posix_spawn returns.
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // posix_spawn returns an error number instead of setting errno. A pid of -1 makes
        // started() false and keeps the destructor from waiting.
        if (posix_spawn(&pid_, path.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        // The child has its own copies by now. The parent must drop its out[1], or line() would
        // never reach the end of the output after the child exits.
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~program() {
        // The order matters: the end of stdin is what makes a serving child exit, so waiting first
        // would block for good. The output pipe is closed last, while nobody can be writing to it
        // any more.
        close_stdin();
        if (pid_ > 0) wait_exit();
        if (from_ >= 0) ::close(from_);
    }
    bool started() const { return pid_ > 0; }
    // The next line the program wrote ("" at its end).
    std::string line() {
        std::string s;
        char c;
        // Reading one byte at a time takes nothing past the newline, so the next call finds the
        // following line still in the pipe.
        while (::read(from_, &c, 1) == 1) {
            if (c == '\n') return s;
            s.push_back(c);
        }
        // At the end of the output an unfinished last line is returned as it stands. A blank line
        // gives "" too, so callers cannot tell it from the end.
        return s;
    }
    // Reads one line of reply; the rest of a longer reply, such as that of "help", has to be
    // fetched with line().
    std::string command(const std::string& text) {
        std::string l = text + "\n";
        if (::write(to_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) return "";
        return line();
    }
    // Resetting to -1 makes a second call do nothing, which matters when a test closes stdin
    // itself and the destructor follows.
    void close_stdin() {
        if (to_ >= 0) ::close(to_);
        to_ = -1;
    }
    // Blocks until the child ends. A child killed by a signal gives 128 plus its number, so signal
    // 11 gives 139; -1 means there was no child to wait for. The pid is cleared so that a child
    // already collected is not waited for again.
    int wait_exit() {
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
};

// One command over the control socket.
std::string control(const std::string& socket_path, const std::string& text) {
    // The zeroed address supplies the null that ends the path, since memcpy below copies the
    // characters alone.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socket_path.data(), socket_path.size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return "no connection";
    }
    std::string l = text + "\n";
    (void)!::write(fd, l.data(), l.size());
    std::string reply;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') reply.push_back(c);
    ::close(fd);
    return reply;
}

TEST(program, serves_devices_from_arguments_and_script) {
    qarn::usbsim::test::temp_dir dir;
    const std::string script = dir.path() + "/devices.txt";
    {
        std::ofstream f(script);
        f << "# second device\nplug echo e2 vid=0x4321 pid=0x0007\n";
    }
    const std::string ctl = dir.path() + "/control";
    program p({"--dir", dir.path(), "--script", script, "--control", ctl,
               "echo:e1,serial=XYZ-1,vid=0x1a2b"});
    ASSERT_TRUE(p.started());
    // Both devices are listed right after this line with no further wait, so "ready" has to come
    // after they are served.
    ASSERT_EQ(p.line(), "ready " + dir.path());
    auto list = list_devices(dir.path());
    ASSERT_EQ(list.size(), 2u);

    device_handle h(list[0]);
    ASSERT_EQ(h.open(), success);
    EXPECT_EQ(h.info().vendor_id, 0x1A2B);
    std::string serial;
    // String descriptor 3 is the serial number given in the argument.
    ASSERT_EQ(h.get_string_ascii(3, serial), success);
    EXPECT_EQ(serial, "XYZ-1");
    uint8_t data[5] = {1, 2, 3, 4, 5}, back[5] = {};
    int n = 0;
    ASSERT_EQ(h.bulk_transfer(0x02, data, 5, &n, 2000), success);
    ASSERT_EQ(h.bulk_transfer(0x81, back, 5, &n, 2000), success);
    EXPECT_EQ(std::memcmp(data, back, 5), 0);

    // The "ok" also shows that the text from "#" on is dropped from a command, as from a script
    // line.
    EXPECT_EQ(p.command("fault e1 error ep=0x81 error=pipe  # the next read fails"), "ok");
    EXPECT_EQ(h.bulk_transfer(0x81, back, 5, &n, 2000), error_pipe);
    EXPECT_EQ(p.command("send e1 interrupt 0a0b"), "ok");
    ASSERT_EQ(h.interrupt_transfer(0x83, back, 5, &n, 2000), success);
    EXPECT_EQ(n, 2);
    // Checking the prefix alone leaves the wording of errors free. The commands that follow show
    // that a refused one does not end the program.
    EXPECT_EQ(p.command("fault e1 bogus").substr(0, 6), "error:");
    EXPECT_EQ(p.command("frobnicate").substr(0, 6), "error:");

    EXPECT_EQ(control(ctl, "unplug e1"), "ok");
    EXPECT_EQ(list_devices(dir.path()).size(), 1u);
    EXPECT_EQ(h.bulk_transfer(0x02, data, 5, &n, 2000), error_no_device);
    // An unplugged device leaves the folder but stays known to the program, which is why it can be
    // replugged by name.
    EXPECT_EQ(control(ctl, "list"), "ok e1=echo:unplugged e2=echo:plugged");
    EXPECT_EQ(control(ctl, "replug e1").substr(0, 2), "ok");
    EXPECT_EQ(list_devices(dir.path()).size(), 2u);

    p.close_stdin();  // the end of stdin ends the program
    EXPECT_EQ(p.wait_exit(), 0);
    EXPECT_TRUE(list_devices(dir.path()).empty());
}

// Every verb the shell takes, as it must appear in the help listing.
const char* const shell_verbs[] = {"plug",         "unplug",          "replug",    "fault",
                                   "clear-faults", "hide-descriptor", "hide-pipe", "send",
                                   "list",         "models",          "help",      "quit"};

TEST(program, help_lists_the_settings_of_each_scanner_family) {
    std::string text;
    {
        program p({"--help"});
        ASSERT_TRUE(p.started());
        // Stops at the first empty line, be it a blank one or the end, so the settings must come
        // before any blank line in the help.
        for (std::string l = p.line(); !l.empty(); l = p.line()) text += l + "\n";
        EXPECT_EQ(p.wait_exit(), 0);
    }
    const struct {
        const char* family;
        std::vector<const char*> settings;
    } families[] = {
        {"t72",
         {"rollers", "sides", "late=SHEET", "late-ms", "leftover", "corrupt=SHEET",
          "corrupt-back=SHEET"}},
        {"t74",
         {"release", "motor", "count-mode", "clock-length", "upgrade-check", "flat-texts",
          "announce", "double-marked", "drain-unplug", "busy-stop", "corrupt=SHEET",
          "request-timeout=SHEET"}},
        {"t86",
         {"frames (raw|jpeg)", "frame-height", "bad-frames", "corrupt",
          "upgrade (finish|stall|vanish)", "backup (works|fails)", "wrapping-header",
          "distortion (keyed|no-full-resolution|by-dpi)", "chart (0|1)"}},
        {"t81",
         {"rollers", "date-code", "leftover", "corrupt=SHEET", "model", "clock",
          "upgrade (done|refuse|silent|vanish)", "distortion-sheet", "hole", "lens-dirty-stop",
          "stuck"}},
        {"all models'",
         {"late-status=SHEET", "late-image=SHEET", "late-reads=N", "late-part=BYTES"}},
    };
    for (const auto& f : families) {
        SCOPED_TRACE(f.family);
        const size_t at = text.find(std::string(f.family) + " settings:");
        // The 14 skips the heading just found: " settings:" starts 3 characters in for "t72" and
        // 11 for "all models'", so neither is found again as the next one.
        ASSERT_NE(at, std::string::npos) << text;
        // The family's settings run up to the next family's, or the folder line.
        const size_t next = text.find(" settings:", at + 14);
        const std::string part =
            text.substr(at, (next == std::string::npos ? text.find("DIR ", at) : next) - at);
        for (const char* s : f.settings) EXPECT_NE(part.find(s), std::string::npos) << s;
    }
}

TEST(program, help_lists_the_commands_it_reads) {
    std::string text;
    {
        program p({"--help"});
        ASSERT_TRUE(p.started());
        for (std::string l = p.line(); !l.empty() || text.empty(); l = p.line()) {
            if (l.empty()) break;
            text += l + "\n";
        }
        EXPECT_EQ(p.wait_exit(), 0);
    }
    EXPECT_NE(text.find("standard input"), std::string::npos) << text;
    EXPECT_NE(text.find("control"), std::string::npos) << text;
    // The two leading spaces keep "plug" from being satisfied by "unplug" or "replug".
    for (const char* verb : shell_verbs)
        EXPECT_NE(text.find(std::string("  ") + verb + " "), std::string::npos) << verb;

    qarn::usbsim::test::temp_dir dir;
    program p({"--dir", dir.path()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.line(), "ready " + dir.path());
    // This takes just the first line of the reply; the loop below must read the others, or "list"
    // would get a line of the help as its answer.
    EXPECT_EQ(p.command("help"), "ok commands:");
    std::string listing;
    // The bound ends the loop if the program exits early, as line() then returns "" each time.
    for (int i = 0; i < 64; ++i) {
        // The listing's last line is the one of "quit".
        const std::string l = p.line();
        listing += l + "\n";
        if (l.compare(0, 7, "  quit ") == 0) break;
    }
    for (const char* verb : shell_verbs)
        EXPECT_NE(listing.find(std::string("  ") + verb), std::string::npos) << verb;
    EXPECT_EQ(p.command("list"), "ok");  // the replies stay in step after the listing
}

TEST(program, refuses_bad_arguments) {
    qarn::usbsim::test::temp_dir dir;
    struct row {
        std::vector<std::string> args;
        int exit_code;
    };
    // Exit code 1 stands for a device or script that cannot be served, 2 for an unknown option.
    // The vendor id 0x123456 needs more than 16 bits.
    for (const row& r : {row{{"--dir", dir.path(), "nosuchmodel"}, 1},
                         row{{"--dir", dir.path(), "echo:e1,vid=0x123456"}, 1},
                         row{{"--dir", dir.path(), "--script", dir.path() + "/missing"}, 1},
                         row{{"--bogus"}, 2}}) {
        program p(r.args);
        ASSERT_TRUE(p.started());
        // An empty result here means stdout ended without a "ready" line.
        EXPECT_EQ(p.line(), "");
        EXPECT_EQ(p.wait_exit(), r.exit_code) << r.args.back();
    }
}

}  // namespace
