// A TWAIN application that ends right after an open that failed for want of a scanner, while the
// source's notice about it is still being put up: by exit() and by closing the manager and
// returning from main, on an X display (a private Xvfb), on one that resets when its last client
// leaves, on Qt's offscreen platform and on platforms Qt cannot start (the notice is then not
// shown, the process goes on), through the manager (ours, and the reference one in the
// *_reference run). Each run is a child program of its own (exit_child/twain_exit_child.cpp);
// many at once, each ends with status 0, none by a signal, none hung. The notice alone, too, put
// up while another thread exits as its GUI thread still sets Qt up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/twain_app.h"

extern char** environ;

using namespace qarn::twain::products;

namespace {

constexpr int children_per_product = 6;

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_env,
            const std::string& output) {
    // The variables given take the place of the inherited ones of their names.
    std::vector<std::string> env = extra_env;
    for (char** e = environ; *e; ++e) {
        const std::string inherited = *e;
        bool replaced = false;
        for (const std::string& x : extra_env)
            replaced =
                replaced || inherited.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
        if (!replaced) env.push_back(inherited);
    }
    std::vector<std::string> argv_copy = args;
    std::vector<char*> argv, envp;
    for (std::string& a : argv_copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// How a child ended: "" for status 0; one still running at `deadline` is killed.
std::string outcome(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    int status = 0;
    for (;;) {
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid) break;
        if (got < 0) return "lost";
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return "hung";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0) return "exit " + std::to_string(WEXITSTATUS(status));
    return "";
}

// A private X server; its display name once it is listening, "" when there is none.
class x_server {
public:
    enum class kind { no_reset, resets };
    explicit x_server(kind k = kind::no_reset) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // No reset when its last client leaves, as a desktop's server: a reset refuses the
        // clients that come meanwhile. A plain Xvfb resets.
        std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp"};
        if (k == kind::no_reset) args.push_back("-noreset");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        // The server writes its display number once it accepts clients.
        char number[32] = {};
        size_t got = 0;
        while (pid_ > 0 && got < sizeof number - 1) {
            const ssize_t n = read(fds[0], number + got, 1);
            if (n <= 0 || number[got] == '\n') break;
            ++got;
        }
        close(fds[0]);
        number[got] = 0;
        if (got) display_ = std::string(":") + number;
    }
    ~x_server() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    x_server(const x_server&) = delete;
    x_server& operator=(const x_server&) = delete;
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

class ExitAfterFailedOpen : public ::testing::Test {
protected:
    void SetUp() override {
        const char* named = std::getenv("QARN_TEST_TWAIN_DSM");
        if (named && *named && access(named, R_OK) != 0)
            GTEST_SKIP() << "the reference TWAIN manager was not built (no ../shared/peers): "
                         << named;
        // The folders of the session; the children look for scanners in an empty folder.
        start_simulator();
        child_ = std::getenv("QARN_TWAIN_EXIT_CHILD") ? std::getenv("QARN_TWAIN_EXIT_CHILD") : "";
        ASSERT_FALSE(child_.empty()) << "QARN_TWAIN_EXIT_CHILD not set";
        const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
        no_scanners_ = tmp + "/no-scanners";
        mkdir(no_scanners_.c_str(), 0700);
    }
    void TearDown() override { rmdir(no_scanners_.c_str()); }

    // One round: every product's children at once, all under one bound far above the round's
    // few seconds.
    void end_many_times(const std::string& how, const std::vector<std::string>& platform,
                        int per_product = children_per_product) {
        struct child {
            pid_t pid;
            std::string label, output;
        };
        std::vector<child> round;
        const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
        std::vector<std::string> env = platform;
        env.push_back("QARN_PRODUCTS_CHILD=1");
        env.push_back("QARN_USBSIM_DIR=" + no_scanners_);
        for (const product& p : all_products()) {
            for (int n = 0; n < per_product; ++n) {
                const std::string output =
                    tmp + "/failed-open-" + p.folder + "-" + std::to_string(n) + ".log";
                round.push_back({spawn({child_, p.folder, "failed-open", how}, env, output),
                                 std::string(p.folder) + " " + how + " " + platform.back(),
                                 output});
            }
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        for (const child& c : round) {
            const std::string fault = c.pid > 0 ? outcome(c.pid, deadline) : "did not start";
            if (!fault.empty())
                ADD_FAILURE() << c.label << ": " << fault << "\n" << read_all(c.output);
            unlink(c.output.c_str());
        }
    }

    std::string child_, no_scanners_;
};

// A source another application holds is "in use" to every other one, however loaded the machine:
// many applications at once open it while this one holds it, each a fresh process whose driver
// is still finding the devices, each with the settings a user gets (no debug.cfg of the test's),
// each refused with MaxConnections, none told there is no scanner.
TEST_F(ExitAfterFailedOpen, ASourceHeldByAnotherApplicationIsInUseToEveryOther) {
    const product& p = all_products().front();
    twain_app holder(p);
    ASSERT_TRUE(holder.open()) << holder.failure();
    const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    const std::string defaults = tmp + "/user-defaults";
    mkdir(defaults.c_str(), 0700);
    const std::vector<std::string> env = {"QARN_PRODUCTS_CHILD=1", "LOCALAPPDATA=" + defaults,
                                          "DISPLAY=", "QT_QPA_PLATFORM=offscreen"};
    struct child {
        pid_t pid;
        std::string output;
    };
    std::vector<child> round;
    // The simulator stalls while they start, as a device does that is slow to answer on a
    // machine under load: each driver sees the device and meets it only after the stall.
    ASSERT_EQ(kill(simulator_pid(), SIGSTOP), 0);
    for (int n = 0; n < 16; ++n) {
        const std::string output = tmp + "/held-open-" + std::to_string(n) + ".log";
        round.push_back({spawn({child_, p.folder, "held-open", "-"}, env, output), output});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(simulator_pid(), SIGCONT);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    for (const child& c : round) {
        const std::string fault = c.pid > 0 ? outcome(c.pid, deadline) : "did not start";
        EXPECT_EQ(fault, "") << read_all(c.output);
        unlink(c.output.c_str());
    }
    std::filesystem::remove_all(defaults);
}

TEST_F(ExitAfterFailedOpen, OnAnXDisplay) {
    const x_server x;
    if (x.display().empty()) GTEST_SKIP() << "no Xvfb to run an X display";
    for (const char* how : {"exit", "return"})
        end_many_times(how, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.display()});
}

// Each client of the source asks the server before Qt connects: between a check that let go and
// Qt's own connection the server could reset and refuse Qt, which then ends the process.
TEST_F(ExitAfterFailedOpen, OnAnXServerThatResetsWhenItsLastClientLeaves) {
    const x_server x(x_server::kind::resets);
    if (x.display().empty()) GTEST_SKIP() << "no Xvfb to run an X display";
    // The server resets only while it has no client: the rounds are small and many.
    for (int round = 0; round < 8; ++round)
        for (const char* how : {"exit", "return"})
            end_many_times(how, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.display()}, 1);
}

// Qt would end the process on a platform it cannot start: the source shows nothing and goes on.
TEST_F(ExitAfterFailedOpen, OnAPlatformQtCannotStart) {
    const std::vector<std::vector<std::string>> platforms = {
        {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=wayland"},
        {"DISPLAY=", "WAYLAND_DISPLAY=wayland-0", "QT_QPA_PLATFORM=wayland"},
        {"DISPLAY=", "QT_QPA_PLATFORM=nonexistent"},
        {"DISPLAY=", "QT_QPA_PLATFORM=", "XDG_SESSION_TYPE=wayland"},
    };
    for (const std::vector<std::string>& platform : platforms) end_many_times("exit", platform);
}

TEST_F(ExitAfterFailedOpen, OnQtsOffscreenPlatform) {
    for (const char* how : {"exit", "return"})
        end_many_times(how, {"DISPLAY=", "QT_QPA_PLATFORM=offscreen"});
}

// The notice put up while another thread exits, the kit's GUI thread still setting Qt up and the
// caller waiting for it: the exit waits for the set-up to get out of Qt, which stops there;
// nothing of Qt is torn down under it, and no event loop is entered that nobody ends.
TEST_F(ExitAfterFailedOpen, AnExitWhileTheNoticesGuiThreadSetsItselfUp) {
    const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::vector<std::pair<pid_t, std::string>> round;
    for (int n = 0; n < 24; ++n) {
        const std::string output = tmp + "/notice-exit-" + std::to_string(n) + ".log";
        round.emplace_back(spawn({child_, "-", "notice", "exit-while-starting"},
                                 {"DISPLAY=", "QT_QPA_PLATFORM=offscreen"}, output),
                           output);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    for (const auto& [pid, output] : round) {
        EXPECT_EQ(pid > 0 ? outcome(pid, deadline) : "did not start", "") << read_all(output);
        unlink(output.c_str());
    }
}

}  // namespace
