// The host program over a fake kit: its command line, list file, kit call, lines on standard
// output and standard error, exit codes and the stop that comes on standard input.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct host_run {
    int code = -1;
    std::string out;
    std::string err;
};

std::string folder() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp");
}

std::string host_program() {
    return std::string(std::getenv("QARN_BINARY_DIR")) + "/bin/tests/ocrhost_fake_kit_host";
}

// A file that does not exist reads as an empty string, which the tests take as proof that the kit
// was not called.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string write_file(const std::string& name, const std::string& text) {
    const std::string path = folder() + "/" + name;
    // The unnamed stream is closed at the end of this statement, so the text is in the file before
    // a host is started on it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// FAKE_KIT_ variables of the surrounding environment are dropped, so the fake kit is steered only
// by what the test passes in extra.
std::vector<std::string> environment(const std::map<std::string, std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("FAKE_KIT_", 0) != 0) env.push_back(*e);
    for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
    return env;
}

// The result points into texts, which must outlive it and stay unchanged until the process is
// started. The null at the end is the terminator that argv and envp need.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Runs the host with the arguments after its path; stdin_text goes to its standard input (a
// pipe) once it runs.
host_run run_host(std::vector<std::string> args, const std::map<std::string, std::string>& env,
                  const std::string& stdin_text = "") {
    args.insert(args.begin(), host_program());
    int in[2], out[2], err[2];
    // O_CLOEXEC keeps the pipe ends themselves out of the child; the copies that dup2 makes at 0,
    // 1 and 2 lose the flag and stay open. Without it the child would hold the writing end of its
    // own input.
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<std::string> envs = environment(env);
    std::vector<char*> argv = pointers(args), envp = pointers(envs);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must be closed here: while this process held a writing end of out or err,
    // read would never report the end and the loop below would run into its timeout.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!stdin_text.empty()) {
        // A host that is already done has closed its input: the write then fails, it does not
        // end the test program.
        signal(SIGPIPE, SIG_IGN);
        const ssize_t n = write(in[1], stdin_text.data(), stdin_text.size());
        if (n < 0)
            EXPECT_EQ(errno, EPIPE);
        else
            EXPECT_EQ(n, ssize_t(stdin_text.size()));
    }
    host_run run;
    // Both outputs are drained together, so the host cannot block on one full pipe while the test
    // waits for the other.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0 && poll(fds, 2, 120000) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, size_t(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // The input stays open until the output loop is over, so during the run the host sees a quiet
    // pipe and not a closed one.
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class Host : public ::testing::Test {
protected:
    // Removing the record of an earlier test lets an empty record() mean that this test's host
    // never reached the kit.
    void SetUp() override {
        record_ = folder() + "/kit-record.txt";
        std::remove(record_.c_str());
        list_ = write_file("list.txt", "/scans/a.jpg\n/scans/b.jpg\n");
    }
    std::map<std::string, std::string> kit(std::map<std::string, std::string> more = {}) {
        more["FAKE_KIT_RECORD"] = record_;
        return more;
    }
    std::string record() const { return read_file(record_); }

    std::string record_;
    std::string list_;
};

TEST_F(Host, ListLinesBecomeInputSlotsInOrderWithoutCarriageReturnsOrEmptyLines) {
    const std::string list = write_file("crlf.txt", "/scans/one.jpg\r\n\r\n\n/scans/two.jpg\r\n");
    const host_run run = run_host({"1", list}, kit({{"FAKE_KIT_TEXT", "words"}}));
    EXPECT_EQ(run.code, 0);
    const std::string got = record();
    EXPECT_NE(got.find("count=2\nin=/scans/one.jpg\nin=/scans/two.jpg\n"), std::string::npos)
        << got;
    EXPECT_NE(run.out.find("IN: /scans/one.jpg\nIN: /scans/two.jpg\n"), std::string::npos);
    // The kit gets its data folder and configuration file from the program's own folder.
    const std::string own = std::string(std::getenv("QARN_BINARY_DIR")) + "/bin/tests/";
    EXPECT_NE(got.find("data=" + own + "ocr_data\nconfig=" + own + "ScanPen_PC.cfg\n"),
              std::string::npos)
        << got;
    // The six values are engine, layout, reserved, page mode, page count and angle as the kit
    // receives them; the last two are read through pointers and show that the host starts them at
    // 0.
    EXPECT_NE(got.find("ints=2,0,0,0,0,0\n"), std::string::npos) << got;
}

// Standard error is compared whole, so a failing run must leave it empty even if the kit has put
// text in the result. The row with kit result 5 shows that only 1 counts as success, and mode 4
// shows that an unknown mode fails although the list was read.
TEST_F(Host, ModesReportOnStandardErrorOnlyWhatTheirCallerReads) {
    struct row {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        int code;
        std::string err;
    };
    const std::vector<row> rows = {
        {{"1", list_}, {{"FAKE_KIT_TEXT", "two\nlines"}}, 0, "\nRESULT: two\nlines\n"},
        {{"3", list_}, {{"FAKE_KIT_ANGLE", "90"}}, 0, "\nANGLE: 90\n"},
        {{"1", list_}, {{"FAKE_KIT_RESULT", "0"}, {"FAKE_KIT_TEXT", "x"}}, 3, ""},
        {{"3", list_}, {{"FAKE_KIT_RESULT", "5"}}, 3, ""},
        {{"2", list_, "/out/x.pdf", "pdf"}, {}, 0, ""},
        {{"2", list_, "/out/x.pdf", "pdf"}, {{"FAKE_KIT_RESULT", "0"}}, 3, ""},
        {{"4", list_}, {}, 3, ""},
        {{"1", list_},
         {{"FAKE_KIT_PROGRESS", "0,50,100"}, {"FAKE_KIT_TEXT", "t"}},
         0,
         "\nPROGRESS: 0\n\nPROGRESS: 50\n\nPROGRESS: 100\n\nRESULT: t\n"},
    };
    for (const row& r : rows) {
        const host_run run = run_host(r.args, kit(r.env));
        EXPECT_EQ(run.code, r.code) << r.args[0];
        EXPECT_EQ(run.err, r.err) << r.args[0];
    }
}

TEST_F(Host, FileModePutsThePathIntoTheOneArgumentOfItsFormat) {
    for (const char* format : {"pdf", "txt", "doc", "xls", "ofd", "xml", "html", "csv", "ppt"}) {
        const host_run run = run_host({"2", list_, "/out/doc file", format}, kit());
        EXPECT_EQ(run.code, 0) << format;
        const std::string got = record();
        EXPECT_NE(got.find(std::string("out=") + format + ":/out/doc file\n"), std::string::npos)
            << got;
        // Searching again one character past the first hit finds a second out= line if the kit got
        // more than one path.
        EXPECT_EQ(got.find("out=", got.find("out=") + 1), std::string::npos) << got;
        EXPECT_NE(run.out.find("OUT: /out/doc file\nCALL: Ymocr_lumo\nocrRet=1\n"),
                  std::string::npos)
            << run.out;
    }
}

// The match is exact: upper case, an unknown name, a trailing space and an empty name each leave
// the call unmade, and the trace shows -1.
TEST_F(Host, AFormatNameThatMatchesNoneIsRefusedWithoutCallingTheKit) {
    for (const char* format : {"PDF", "rtf", "pdf ", ""}) {
        const host_run run = run_host({"2", list_, "/out/x", format}, kit());
        EXPECT_EQ(run.code, 3) << format;
        EXPECT_NE(run.out.find("ocrRet=-1\n"), std::string::npos) << run.out;
        EXPECT_EQ(record(), "") << format;
    }
}

// With no list argument the host tries an empty path, so the first two cases fail in the same way
// as a missing file. The whole output is compared, so no path may be echoed before the error.
TEST_F(Host, NoReadableListGivesNoInputFile) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"1"}, {"1", folder() + "/missing.txt"}}) {
        const host_run run = run_host(args, kit());
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.out, "ERROR: No Input File\n");
        EXPECT_EQ(run.err, "");
    }
}

// Asked for help, the host prints its usage and exits with success, calling no kit.
TEST_F(Host, HelpPrintsTheUsageAndSucceeds) {
    for (const char* option : {"--help", "-h"}) {
        const host_run run = run_host({option}, kit());
        EXPECT_EQ(run.code, 0) << option;
        EXPECT_EQ(run.out.rfind("Usage: OcrHost MODE LIST_FILE", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("Exit status"), std::string::npos) << run.out;
        // It offers the formats the kit writes, and none that end in failure.
        EXPECT_NE(run.out.find("FORMAT is pdf, txt or ofd\n"), std::string::npos) << run.out;
        // The name doc is searched for with a comma beside it because the usage text contains the
        // word document.
        for (const char* unwritten : {"doc,", ", doc", "xls", "xml", "html", "csv", "ppt"})
            EXPECT_EQ(run.out.find(unwritten), std::string::npos) << unwritten;
        EXPECT_EQ(run.err, "") << option;
        EXPECT_EQ(record(), "") << option;
    }
}

TEST_F(Host, AnEmptyListCallsTheKitWithNoPaths) {
    const std::string list = write_file("empty.txt", "\n\r\n");
    const host_run run = run_host({"1", list}, kit({{"FAKE_KIT_TEXT", ""}}));
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(record().find("count=0\n"), std::string::npos);
}

TEST_F(Host, APathTooLongForItsSlotIsRefusedWhole) {
    // One line is one path, however long; one that does not fit its 512-byte slot is refused
    // rather than cut or spilled.
    for (size_t length : {511u, 512u, 600u, 5000u}) {
        const std::string path = "/" + std::string(length - 1, 'p');
        const std::string list = write_file("long.txt", "/scans/a.jpg\n" + path + "\n");
        // The pass with 511 leaves a record, which would make the empty-record check of the next
        // pass fail.
        std::remove(record_.c_str());
        const host_run run = run_host({"1", list}, kit({{"FAKE_KIT_TEXT", "t"}}));
        if (length < 512) {
            EXPECT_EQ(run.code, 0);
            EXPECT_NE(record().find("count=2\n"), std::string::npos);
            EXPECT_NE(record().find("in=" + path + "\n"), std::string::npos);
        } else {
            EXPECT_EQ(run.code, 3) << length;
            EXPECT_EQ(record(), "") << length;
            EXPECT_EQ(run.err, "");
        }
    }
}

TEST_F(Host, StopAmongOtherBytesOnAPipeCancelsTheKit) {
    const auto begin = std::chrono::steady_clock::now();
    const host_run run =
        run_host({"1", list_}, kit({{"FAKE_KIT_WAIT_CANCEL", "1"}}), "noise STOP more\n");
    // Well before the kit would give up waiting, even on a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30));
    // If the stop were lost, the fake kit would return 1 after its wait and the host 0, so 3 shows
    // that the cancel arrived.
    EXPECT_EQ(run.code, 3);
    EXPECT_EQ(run.err, "");
    // The fake kit lingers 100 ms after the first cancel, so one STOP counted twice would show
    // here as 2.
    EXPECT_NE(record().find("cancels=1\n"), std::string::npos) << record();
}

// A newline between STO and P breaks the word: the watcher matches only four consecutive bytes.
TEST_F(Host, BytesWithoutStopLeaveTheRunAlone) {
    const host_run run = run_host({"1", list_}, kit({{"FAKE_KIT_TEXT", "t"}}), "STO\nP go on\n");
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(record().find("cancels=0\n"), std::string::npos) << record();
}

TEST_F(Host, QOnATerminalStopsTheRunAndTheTerminalIsRestored) {
    for (const char key : {'q', 'Q'}) {
        std::remove(record_.c_str());
        int terminal = -1;
        std::vector<std::string> args = {host_program(), "1", list_};
        std::vector<std::string> envs = environment(kit({{"FAKE_KIT_WAIT_CANCEL", "1"}}));
        std::vector<char*> argv = pointers(args), envp = pointers(envs);
        // forkpty gives the child a new terminal as input, output and error, so the host takes its
        // terminal path and both outputs arrive mixed in seen.
        const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execve(argv[0], argv.data(), envp.data());
            // _exit leaves the test program's exit handlers and buffers alone in the child; 127
            // cannot be mistaken for the expected 3.
            _exit(127);
        }
        termios before{};
        ASSERT_EQ(tcgetattr(terminal, &before), 0);
        // Wait until the watcher has switched the terminal to single keys (a bound that only
        // guards a host that never does: a busy machine starts it slowly).
        bool single_keys = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!single_keys && std::chrono::steady_clock::now() < until) {
            termios now{};
            tcgetattr(terminal, &now);
            single_keys = !(now.c_lflag & ICANON);
            if (!single_keys) usleep(10000);
        }
        EXPECT_TRUE(single_keys) << "the host never switched its terminal to single keys";
        ASSERT_EQ(write(terminal, &key, 1), 1);
        std::string seen;
        char buffer[1024];
        pollfd watch{terminal, POLLIN, 0};
        while (poll(&watch, 1, 10000) > 0) {
            const ssize_t n = read(terminal, buffer, sizeof buffer);
            // Once the host's side is closed, read on this side fails, which ends the loop.
            // Draining before waitpid keeps the host from blocking on a full terminal buffer.
            if (n <= 0) break;
            seen.append(buffer, size_t(n));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        termios after{};
        const bool readable = tcgetattr(terminal, &after) == 0;
        close(terminal);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 3) << seen;
        EXPECT_NE(record().find("cancels=1\n"), std::string::npos) << record();
        if (readable) {
            // These are the two flags the watcher clears; the check is skipped when the settings
            // can no longer be read after the host's exit.
            EXPECT_EQ(after.c_lflag & (ICANON | ECHO), before.c_lflag & (ICANON | ECHO));
        }
    }
}

}  // namespace
