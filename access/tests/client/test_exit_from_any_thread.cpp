// A SANE front end whose process ends while another of its threads is inside the backend: a
// worker thread scanning page after page while the main thread calls exit(), the main thread in
// sane_start or sane_read while a helper thread calls exit(), and a SIGTERM handler that calls
// exit() with the signal sent to the process during the init, the start or the reads. Each run
// is a child program of its own (exit_child/sane_exit_child.cpp), one per family at once, each
// on its own simulated device; every run ends with status 0, none by a signal, none hung, and
// each child's exit within a bound (the child's alarm).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/client_support.h"

extern char** environ;

namespace {

using qarn::sane::test::binary_dir;
using qarn::sane::test::read_file;
using qarn::sane::test::simulator;
using qarn::sane::test::temp_folder;

struct family {
    const char* model;
    const char* device;
};
const family families[] = {{"t72", "Tervana Scanner T7200"},
                           {"t74", "Tervana Scanner T7400"},
                           {"t81", "Tervana Scanner T8100"},
                           {"t86", "Tervana Scanner T8640"}};

constexpr int sheets = 40;

struct child {
    pid_t pid = -1;
    std::string label, err;
};

// How a run ended: "" for status 0, else what went wrong. A run still going at `deadline` is
// killed.
std::string outcome(const child& c, std::chrono::steady_clock::time_point deadline) {
    int status = 0;
    for (;;) {
        const pid_t got = waitpid(c.pid, &status, WNOHANG);
        if (got == c.pid) break;
        if (got < 0) return "lost";
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(c.pid, SIGKILL);
            waitpid(c.pid, &status, 0);
            return "hung";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0) return "exit " + std::to_string(WEXITSTATUS(status));
    return "";
}

class ExitFromAnyThread : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(config_.path().empty());
        std::ofstream(config_.file("dll.conf")) << "qarnsane\n";
        std::vector<std::string> models;
        for (const family& f : families)
            models.push_back(std::string(f.model) + ":" + f.model +
                             ",sheets=" + std::to_string(sheets));
        ASSERT_TRUE(sim_.start_devices(models));
    }

    child spawn(const family& f, const char* loader, const std::string& road, int after) {
        child c;
        c.label = std::string(f.model) + " " + loader + " " + road + " " + std::to_string(after);
        c.err = config_.file(std::string("err-") + f.model);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string inherited = *e;
            // A handler's exit may interrupt an allocation: the leak check at exit would wait on
            // the allocator's lock that the interrupted call holds.
            if (road == "signal" && inherited.rfind("ASAN_OPTIONS=", 0) == 0)
                inherited += ":detect_leaks=0";
            env.push_back(inherited);
        }
        env.push_back("SANE_CONFIG_DIR=" + config_.path());
        env.push_back("LD_LIBRARY_PATH=" + binary_dir() + "/lib");
        env.push_back("QARN_SANE_LIBRARY=" + binary_dir() + "/lib/libQarnSaneXY.so");
        env.push_back("QARN_USBSIM_DIR=" + sim_.dir());
        const std::string device =
            std::string(loader) == "dll" ? std::string("qarnsane:") + f.device : f.device;
        std::vector<std::string> args = {binary_dir() + "/bin/tests/access_sane_exit_child", loader,
                                         device, road};
        if (road != "event") args.push_back(std::to_string(after));
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, c.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            c.pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return c;
    }

    // Rounds of one child per family, at each moment of `moments` and through both loaders;
    // every round under one bound far above its few seconds.
    void exit_at(const std::string& road, const std::vector<int>& moments,
                 const std::vector<const char*>& loaders = {"dll", "direct"}) {
        int run = 0;
        for (int after : moments) {
            for (const char* loader : loaders) {
                std::vector<child> round;
                for (const family& f : families) {
                    sim_.command(std::string("send ") + f.model + " load " +
                                 std::to_string(sheets));
                    round.push_back(spawn(f, loader, road, after > 0 ? after + run++ % 3 : after));
                }
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
                for (const child& c : round) {
                    if (c.pid <= 0) {
                        ADD_FAILURE() << c.label << ": did not start";
                        continue;
                    }
                    const std::string fault = outcome(c, deadline);
                    if (!fault.empty())
                        ADD_FAILURE() << c.label << ": " << fault << "\n" << read_file(c.err);
                }
                if (HasFailure()) return;
            }
        }
    }

    temp_folder config_;
    simulator sim_;
};

// The moments, in the scanning thread's reads: 0 as it calls sane_start, then within the first
// page and pages later (each run of a round a read or two further).
TEST_F(ExitFromAnyThread, MainThreadExitsWhileAWorkerScans) {
    exit_at("worker", {0, 1, 4, 12, 40});
}

TEST_F(ExitFromAnyThread, HelperThreadExitsWhileTheMainThreadScans) {
    exit_at("helper", {0, 1, 4, 12, 40});
}

// -1: the signal comes as the main thread calls sane_init. At each moment the signal waits until
// the main thread sleeps in a wait: one that interrupts the main thread in an allocation (the
// log's set-up, a frame's buffer) or inside another library's locked work leaves the C library's
// or that library's lock held, and any exit work, the C library's own included, waits on it for
// ever. That is the host's risk, which no backend can take away; it is left out.
TEST_F(ExitFromAnyThread, SignalHandlerExitsDuringTheScan) {
    exit_at("signal", {-1, 0, 1, 4, 12, 40});
}

// sane_exit from inside an event (the host's callback, on the driver's thread), then exit() from
// the main thread: the library's unload still ends the layer, no thread of it left running.
TEST_F(ExitFromAnyThread, AnExitFromAnEventLeavesTheEndToTheUnload) {
    exit_at("event", {0}, {"direct"});
}

}  // namespace
