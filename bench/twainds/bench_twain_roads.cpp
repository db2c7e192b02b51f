// The three roads out of one scanner, each scanning the same simulated feed (a t72 with 30 duplex
// A4 sheets, scanned in colour at 300 dpi) in a process of its own: the SANE road (Debian's
// scanimage through SANE's dll loader and our backend, every page written as a PNM file), and a
// TWAIN application (twain-probe under our manager, the T5516 source) by native transfer (BMP
// files) and by memory transfer (PNM files). Each reports the client process's peak resident
// memory, pages per second from its start to its exit and, steady, from the first page written
// to the last; the TWAIN roads also report each against the SANE road's figures of the same run
// (rss_vs_sane below 1 and the speeds above 1 are better). TMPDIR=/dev/shm keeps the disk's
// write-back, which other programs share, out of the pace.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int k_sheets = 30;

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

std::string build_dir() {
    char exe[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path(exe, n > 0 ? size_t(n) : 0);
    path = path.substr(0, path.rfind('/'));  // build/bin
    return path.substr(0, path.rfind('/'));  // build
}

// The pages in a folder and the seconds from the first one written to the last.
struct pages_written {
    size_t count = 0;
    double seconds = 0;
};

pages_written pages_in(const std::string& folder) {
    pages_written pages;
    double first = 0, last = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            struct stat st {};
            if (e->d_name[0] == '.' || stat((folder + "/" + e->d_name).c_str(), &st) != 0) continue;
            const double at = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) * 1e-9;
            if (pages.count == 0 || at < first) first = at;
            if (pages.count == 0 || at > last) last = at;
            ++pages.count;
        }
        closedir(d);
    }
    pages.seconds = last - first;
    return pages;
}

// A folder of its own for one run: the simulator's sockets, the device locks, the settings,
// logs and the pages; removed with everything in it.
class run_folder {
public:
    run_folder() {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/bench-roads-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) root_ = buf.data();
        if (root_.empty()) return;
        for (const char* sub : {"/usb", "/local", "/config", "/sane", "/pages"})
            mkdir((root_ + sub).c_str(), 0700);
        if (FILE* f = std::fopen((root_ + "/sane/dll.conf").c_str(), "w")) {
            std::fputs("qarnsane\n", f);
            std::fclose(f);
        }
    }
    ~run_folder() {
        if (!root_.empty()) nftw(root_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    }
    run_folder(const run_folder&) = delete;
    run_folder& operator=(const run_folder&) = delete;
    const std::string& root() const { return root_; }
    std::string pages() const { return root_ + "/pages"; }

    // The environment of every process of the run: nothing of the machine's own settings.
    std::vector<std::string> environment(const std::string& build) const {
        std::vector<std::string> env = {
            "HOME=" + root_,
            "LOCALAPPDATA=" + root_ + "/local",
            "XDG_CONFIG_HOME=" + root_ + "/config",
            "XDG_RUNTIME_DIR=" + root_,
            "TMPDIR=" + root_,
            "QARN_USBSIM_DIR=" + root_ + "/usb",
            "QARN_REGISTRY=" + root_ + "/no-registry.ini",
            "QARN_TWAIN_DS_PATH=" + build + "/lib/twain",
            "SANE_CONFIG_DIR=" + root_ + "/sane",
            "LD_LIBRARY_PATH=" + build + "/lib",
            "PATH=/usr/bin:/bin",
        };
        return env;
    }

private:
    std::string root_;
};

struct spawned {
    pid_t pid = -1;
    int stdin_fd = -1;  // the simulator quits when its standard input closes
};

spawned spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
              const std::string& log, bool with_stdin) {
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    spawned s;
    int pipe_fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (with_stdin && pipe2(pipe_fds, O_CLOEXEC) == 0) {
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&s.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) s.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pipe_fds[0] >= 0) close(pipe_fds[0]);
    s.stdin_fd = pipe_fds[1];
    return s;
}

// A simulated t72 with the feed, for as long as the object lives.
class simulator {
public:
    simulator(const std::string& build, const run_folder& run, int sheets)
        : usb_(run.root() + "/usb") {
        process_ = spawn(
            {build + "/bin/usbsim", "--dir", usb_, "t72:t72,sheets=" + std::to_string(sheets)},
            run.environment(build), run.root() + "/usbsim.log", true);
        for (int i = 0; i < 400 && process_.pid > 0 && !ready(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ~simulator() {
        if (process_.stdin_fd >= 0) close(process_.stdin_fd);
        if (process_.pid > 0) waitpid(process_.pid, nullptr, 0);
    }
    simulator(const simulator&) = delete;
    simulator& operator=(const simulator&) = delete;
    bool ready() const {
        struct stat st {};
        return stat((usb_ + "/t72.usb").c_str(), &st) == 0;
    }

private:
    std::string usb_;
    spawned process_;
};

struct road_figures {
    double peak_rss_mib = 0;
    double pages_per_second = 0;         // from the client's start to its exit
    double steady_pages_per_second = 0;  // from the first page to the last
};

// The SANE road's figures of this run, the TWAIN roads' anchor.
struct anchor {
    road_figures sum;
    int runs = 0;
} sane_anchor;

enum class road { sane, twain_native, twain_memory };

std::vector<std::string> client_command(road r, const std::string& build, const std::string& out) {
    if (r == road::sane)
        return {"/usr/bin/scanimage", "-d",  "qarnsane:Tervana Scanner T7200",
                "--resolution",       "300", "--batch=" + out + "/page-%03d.pnm"};
    return {build + "/bin/twain-probe",
            "--source",
            "Tervana RV41 Scanner",
            "--timeout-ms",
            "60000",
            "--set-cap",
            "1118=300",
            "--set-cap",
            "1119=300",
            "--out",
            out,
            r == road::twain_native ? "--native" : "--memory",
            "-1"};
}

// One scan of the feed by the road's client: its peak memory and pace, or false.
bool scan_once(road r, road_figures* figures, std::string* error) {
    const std::string build = build_dir();
    run_folder run;
    if (run.root().empty()) {
        *error = "no temporary folder";
        return false;
    }
    simulator sim(build, run, k_sheets);
    if (!sim.ready()) {
        *error = "the simulator did not start";
        return false;
    }
    const auto begin = std::chrono::steady_clock::now();
    spawned client = spawn(client_command(r, build, run.pages()), run.environment(build),
                           run.root() + "/client.log", false);
    if (client.pid <= 0) {
        *error = "the client did not start";
        return false;
    }
    int status = 0;
    rusage usage{};
    if (wait4(client.pid, &status, 0, &usage) != client.pid) {
        *error = "the client was lost";
        return false;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const pages_written written = pages_in(run.pages());
    const size_t pages = written.count;
    // scanimage ends a batch at the empty feeder with status 7 (no documents).
    const bool ended = WIFEXITED(status) &&
                       (WEXITSTATUS(status) == 0 || (r == road::sane && WEXITSTATUS(status) == 7));
    if (!ended || pages != size_t(2 * k_sheets)) {
        *error = "the scan ended with status " + std::to_string(status) + " after " +
                 std::to_string(pages) + " pages (log: " + run.root() + "/client.log)";
        return false;
    }
    figures->peak_rss_mib = double(usage.ru_maxrss) / 1024.0;
    figures->pages_per_second = seconds > 0 ? double(pages) / seconds : 0;
    figures->steady_pages_per_second =
        written.seconds > 0 ? double(pages - 1) / written.seconds : 0;
    return true;
}

void run_road(benchmark::State& state, road r) {
    road_figures sum;
    int runs = 0;
    for (auto _ : state) {
        road_figures f;
        std::string error;
        if (!scan_once(r, &f, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        sum.peak_rss_mib += f.peak_rss_mib;
        sum.pages_per_second += f.pages_per_second;
        sum.steady_pages_per_second += f.steady_pages_per_second;
        ++runs;
    }
    if (runs == 0) return;
    const road_figures mean{sum.peak_rss_mib / runs, sum.pages_per_second / runs,
                            sum.steady_pages_per_second / runs};
    state.counters["peak_rss_mib"] = mean.peak_rss_mib;
    state.counters["pages_per_second"] = mean.pages_per_second;
    state.counters["steady_pages_per_second"] = mean.steady_pages_per_second;
    state.counters["pages"] = double(2 * k_sheets);
    if (r == road::sane) {
        sane_anchor.sum.peak_rss_mib += mean.peak_rss_mib;
        sane_anchor.sum.pages_per_second += mean.pages_per_second;
        sane_anchor.sum.steady_pages_per_second += mean.steady_pages_per_second;
        ++sane_anchor.runs;
    } else if (sane_anchor.runs > 0) {
        const double n = sane_anchor.runs;
        state.counters["rss_vs_sane"] = mean.peak_rss_mib / (sane_anchor.sum.peak_rss_mib / n);
        state.counters["speed_vs_sane"] =
            mean.pages_per_second / (sane_anchor.sum.pages_per_second / n);
        state.counters["steady_speed_vs_sane"] =
            mean.steady_pages_per_second / (sane_anchor.sum.steady_pages_per_second / n);
    }
}

void BM_SaneRoad(benchmark::State& state) { run_road(state, road::sane); }
void BM_TwainNativeTransfer(benchmark::State& state) { run_road(state, road::twain_native); }
void BM_TwainMemoryTransfer(benchmark::State& state) { run_road(state, road::twain_memory); }

// The anchor first: the TWAIN roads compare themselves with it.
BENCHMARK(BM_SaneRoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_TwainNativeTransfer)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_TwainMemoryTransfer)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
