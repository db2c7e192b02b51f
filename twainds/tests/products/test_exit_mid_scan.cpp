// A TWAIN application that calls exit() while a source is in the middle of a session, on each of
// the five sources through the manager (ours, and the reference one in the *_reference run):
// with the scan feeding, after MSG_RESET and MSG_DISABLEDS without MSG_CLOSEDS, and after the
// last image of the feeder before its MSG_ENDXFER, from a helper thread or a signal's handler
// during a feed; indicators on and off. Each run is a child
// program of its own (exit_child/twain_exit_child.cpp), the five products at once, each on its
// own simulated device; every run ends with status 0, its exit within what a host accepts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/twain_app.h"

extern char** environ;

using namespace qarn::twain::products;

namespace {

constexpr int runs_per_road = 20;
// From the child's exit() to its end, as long as a host's user waits for a program to go: a few
// seconds beyond the normal, which is about a second, four under ASan on a loaded machine. A
// source that leaves its scanner feeding into the unload takes up to ten seconds more.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long long exit_bound_ns = 8'000'000'000LL;
#else
constexpr long long exit_bound_ns = 4'000'000'000LL;
#endif

struct child_run {
    pid_t pid = -1;
    std::string label, output;
    bool ended = false;
    int status = 0;
    long long ended_ns = 0;  // the monotonic clock when its end was seen
};

long long monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The time of the child's exit() call it printed, -1 without one.
long long exit_called_ns(const std::string& output) {
    const std::string mark = "exit called at ";
    const size_t at = output.rfind(mark);
    if (at == std::string::npos) return -1;
    return std::strtoll(output.c_str() + at + mark.size(), nullptr, 10);
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits for the children to end until `deadline`, each end seen within a few milliseconds;
// those still running then (hung exits) are killed.
void wait_for_ends(std::vector<child_run>& runs, std::chrono::steady_clock::time_point deadline) {
    while (true) {
        bool running = false;
        for (child_run& run : runs) {
            if (run.pid <= 0 || run.ended) continue;
            const pid_t got = waitpid(run.pid, &run.status, WNOHANG);
            if (got == run.pid || got < 0) {
                run.ended = got == run.pid;
                run.ended_ns = monotonic_ns();
                if (got < 0) run.pid = -1;
            } else {
                running = true;
            }
        }
        if (!running) return;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (child_run& run : runs) {
        if (run.pid <= 0 || run.ended) continue;
        kill(run.pid, SIGKILL);
        waitpid(run.pid, &run.status, 0);
    }
}

class ExitMidScan : public ::testing::Test {
protected:
    void SetUp() override {
        const char* named = std::getenv("QARN_TEST_TWAIN_DSM");
        if (named && *named && access(named, R_OK) != 0)
            GTEST_SKIP() << "the reference TWAIN manager was not built (no ../shared/peers): "
                         << named;
        start_simulator();
        // Five children open their sources at once on a busy machine: the driver may take
        // longer to find its device than the products' tests allow.
        std::ofstream(std::string(std::getenv("LOCALAPPDATA")) + "/TervanaScan/config/debug.cfg")
            << "[twain-app]\nwait-ds-times=2000\n";
        child_ = std::getenv("QARN_TWAIN_EXIT_CHILD") ? std::getenv("QARN_TWAIN_EXIT_CHILD") : "";
        ASSERT_FALSE(child_.empty()) << "QARN_TWAIN_EXIT_CHILD not set";
    }

    child_run spawn(const product& p, const std::string& road, bool indicators) {
        child_run run;
        run.label = std::string(p.folder) + " " + road + (indicators ? " indicators" : "");
        run.output = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                     "/exit-child-" + p.folder + ".log";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.push_back(*e);
        // The child shares this program's simulator; the indicators need a Qt platform.
        env.push_back("QARN_PRODUCTS_CHILD=1");
        env.push_back("QT_QPA_PLATFORM=offscreen");
        std::vector<std::string> args = {child_, p.folder, road, indicators ? "on" : "off"};
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, run.output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&run.pid, child_.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            run.pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }

    // `runs_per_road` runs of the road: rounds of one child per product, the indicators on in
    // every other round; the runs that did not end with status 0, with what they printed.
    // `allowance`: what the exit may take beyond the bound.
    void exit_many_times(const std::string& road, int sheets, long long allowance_ns = 0) {
        for (int round = 0; round * int(all_products().size()) < runs_per_road; ++round) {
            std::vector<child_run> runs;
            for (const product& p : all_products()) {
                ASSERT_TRUE(simulator_command(std::string("send ") + p.device + " load " +
                                              std::to_string(sheets)));
                runs.push_back(spawn(p, road, round % 2 == 0));
            }
            // Only a hung child meets this bound, far above a round's few seconds: the session
            // before the exit may take long on a loaded machine, the exit itself is bounded below.
            wait_for_ends(runs, std::chrono::steady_clock::now() + std::chrono::minutes(3));
            for (child_run& run : runs) {
                const int status = run.status;
                if (run.pid <= 0) {
                    ADD_FAILURE() << run.label << ": the child did not start";
                    continue;
                }
                const std::string output = read_all(run.output);
                if (!run.ended) {
                    ADD_FAILURE() << run.label << ": did not end within 3 minutes\n" << output;
                    continue;
                }
                unlink(run.output.c_str());
                if (WIFSIGNALED(status)) {
                    ADD_FAILURE() << run.label << ": signal " << WTERMSIG(status) << "\n" << output;
                } else if (WEXITSTATUS(status) != 0) {
                    ADD_FAILURE() << run.label << ": exit " << WEXITSTATUS(status) << "\n"
                                  << output;
                } else {
                    const long long called = exit_called_ns(output);
                    if (called < 0)
                        ADD_FAILURE() << run.label << ": no exit call seen\n" << output;
                    else if (run.ended_ns - called > exit_bound_ns + allowance_ns)
                        ADD_FAILURE() << run.label << ": the exit took "
                                      << (run.ended_ns - called) / 1000000 << " ms, more than "
                                      << (exit_bound_ns + allowance_ns) / 1000000 << " ms\n"
                                      << output;
                }
            }
            if (HasFailure()) return;
        }
    }

    std::string child_;
};

// The scan still feeds a full feeder when the application ends.
TEST_F(ExitMidScan, WhileTheSourceIsEnabledAndFeeding) { exit_many_times("feeding", 30); }

TEST_F(ExitMidScan, AfterResetAndDisableWithoutClose) { exit_many_times("disabled", 30); }

TEST_F(ExitMidScan, AfterTheLastImageBeforeItsEndTransfer) { exit_many_times("last-image", 1); }

// An exit from elsewhere than the TWAIN thread's own session finds calls of the source under way
// on other threads (the scan's start, an event into the indicators): the layer's end lets them
// finish for up to ten seconds before it leaves everything to the process's end.
constexpr long long calls_finish_ns = 10'000'000'000LL;

// Another thread than the TWAIN one ends the process 0, 100 or 300 ms after MSG_ENABLEDS of a
// three-sheet feed, while the TWAIN thread goes on with the session: the exit work never frees
// the driver under the source's scan.
TEST_F(ExitMidScan, AHelperThreadExitsDuringTheFeed) {
    for (const char* road : {"helper-0", "helper-100", "helper-300"}) {
        SCOPED_TRACE(road);
        exit_many_times(road, 3, calls_finish_ns);
        if (HasFailure()) return;
    }
}

// A SIGTERM handler calls exit() on the TWAIN thread at those moments of the feed, wherever the
// signal finds it in the source.
TEST_F(ExitMidScan, ASignalHandlerExitsDuringTheFeed) {
    for (const char* road : {"signal-0", "signal-100", "signal-300"}) {
        SCOPED_TRACE(road);
        exit_many_times(road, 3, calls_finish_ns);
        if (HasFailure()) return;
    }
}

}  // namespace
