// A whole scan through the SANE road, per family: the simulator program plays the scanner with 50
// duplex A4 sheets, a SANE client (this program again, in a process of its own so that its peak
// memory is the scan's alone) scans them at 300 dpi colour through SANE's dll loader and our
// backend, as scanimage does, reading every page and keeping none. Reports the client's peak
// resident memory against three raw sheets, sheets per minute, the client's CPU per sheet (the
// driver's share of a sheet) and the simulator's CPU per sheet with the pace its busiest thread
// leaves.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <sane/sane.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int sheets = 50;
constexpr int dpi = 300;
// One raw A4 side at 300 dpi colour, and the memory goal of three raw sheets.
constexpr double raw_side_mib = 2480.0 * 3508 * 3 / (1 << 20);
constexpr double goal_mib = 6 * raw_side_mib;
const char child_flag[] = "--sane-client";

std::string self_path() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

// The build tree: this program lives in its bin/ folder.
std::string build_dir() {
    std::string p = self_path();
    p = p.substr(0, p.find_last_of('/'));
    return p.substr(0, p.find_last_of('/'));
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// The client: scans every page of the device given and prints "pages seconds" on its standard
// output; a failure prints what failed and exits with 1.
int run_client(const char* device) {
    SANE_Int version = 0;
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) return std::puts("init failed"), 1;
    SANE_Handle h = nullptr;
    if (sane_open(device, &h) != SANE_STATUS_GOOD) return std::puts("open failed"), 1;
    // A value given as text, set in the option's own type.
    auto set = [h](const char* name, const std::string& text) {
        const SANE_Option_Descriptor* d;
        for (SANE_Int i = 1; (d = sane_get_option_descriptor(h, i)) != nullptr; ++i) {
            if (!d->name || std::strcmp(d->name, name) != 0) continue;
            SANE_Word word = 0;
            std::vector<char> chars(text.begin(), text.end());
            chars.resize(std::max<size_t>(chars.size() + 1, size_t(d->size)), 0);
            void* value = chars.data();
            if (d->type == SANE_TYPE_INT) value = &(word = std::atoi(text.c_str()));
            if (d->type == SANE_TYPE_FIXED) value = &(word = SANE_FIX(std::atof(text.c_str())));
            return sane_control_option(h, i, SANE_ACTION_SET_VALUE, value, nullptr) ==
                   SANE_STATUS_GOOD;
        }
        return false;
    };
    if (!set("resolution", std::to_string(dpi)) || !set("source", "ADF Duplex"))
        return std::puts("options refused"), 1;
    std::vector<SANE_Byte> buffer(32 * 1024);  // scanimage's read size
    int pages = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (;;) {
        SANE_Status s = sane_start(h);
        if (s == SANE_STATUS_NO_DOCS) break;
        if (s != SANE_STATUS_GOOD) return std::printf("start: %s\n", sane_strstatus(s)), 1;
        SANE_Int got = 0;
        while ((s = sane_read(h, buffer.data(), SANE_Int(buffer.size()), &got)) ==
               SANE_STATUS_GOOD) {
        }
        if (s != SANE_STATUS_EOF) return std::printf("read: %s\n", sane_strstatus(s)), 1;
        ++pages;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    sane_cancel(h);
    sane_close(h);
    sane_exit();
    std::printf("%d %f\n", pages, seconds);
    return 0;
}

// The simulator program with one device of the family, sheets loaded; "ready" once plugged.
struct simulator {
    pid_t pid = 0;
    int to = -1, from = -1;
    bool start(const std::string& dir, const std::string& model) {
        const std::string program = build_dir() + "/bin/usbsim";
        std::vector<std::string> args = {
            program, "--dir", dir,
            model + ":" + model + ",sheets=" + std::to_string(sheets) + ",variety=2"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return false;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        close(out[1]);
        to = in[1];
        from = out[0];
        if (rc != 0) return pid = 0, false;
        std::string line;
        char c;
        while (read(from, &c, 1) == 1 && c != '\n') line += c;
        return line.rfind("ready", 0) == 0;
    }
    // CPU seconds of its threads so far, by thread.
    void sample_threads(std::map<std::string, double>& by_thread) const {
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        DIR* d = opendir(tasks.c_str());
        if (!d) return;
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            const double cpu = cpu_seconds(tasks + "/" + e->d_name + "/stat");
            double& kept = by_thread[e->d_name];
            kept = std::max(kept, cpu);
        }
        closedir(d);
    }
    double cpu_seconds() const { return cpu_seconds("/proc/" + std::to_string(pid) + "/stat"); }
    static double cpu_seconds(const std::string& stat) {
        std::ifstream in(stat);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const size_t close = text.rfind(')');
        if (close == std::string::npos) return 0;
        std::istringstream fields(text.substr(close + 2));
        std::string f;
        double user = 0, system = 0;
        for (int i = 3; i <= 15 && fields >> f; ++i) {
            if (i == 14) user = std::atof(f.c_str());
            if (i == 15) system = std::atof(f.c_str());
        }
        return (user + system) / double(sysconf(_SC_CLK_TCK));
    }
    ~simulator() {
        if (to >= 0) close(to);
        if (from >= 0) close(from);
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

void BM_SaneScan50DuplexA4Colour(benchmark::State& state, const char* model, const char* device) {
    char pattern[] = "/tmp/bench-sane-XXXXXX";
    const std::string root = mkdtemp(pattern) ? pattern : "";
    if (root.empty()) return state.SkipWithError("no temporary folder");
    std::ofstream(root + "/dll.conf") << "qarnsane\n";
    mkdir((root + "/usb").c_str(), 0700);
    setenv("LOCALAPPDATA", root.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("HOME", root.c_str(), 1);
    setenv("QARN_USBSIM_DIR", (root + "/usb").c_str(), 1);
    setenv("SANE_CONFIG_DIR", root.c_str(), 1);
    const char* old_path = getenv("LD_LIBRARY_PATH");
    setenv("LD_LIBRARY_PATH",
           (build_dir() + "/lib" + (old_path ? std::string(":") + old_path : "")).c_str(), 1);
    double seconds = 0, client_cpu = 0, sim_cpu = 0, sim_thread_cpu = 0, peak_kib = 0;
    int pages = 0;
    for (auto _ : state) {
        simulator sim;
        if (!sim.start(root + "/usb", model)) {
            state.SkipWithError("the simulator did not start");
            break;
        }
        const std::string program = self_path();
        std::vector<std::string> args = {program, child_flag, device};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return state.SkipWithError("no pipe");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        pid_t pid = 0;
        const double sim_before = sim.cpu_seconds();
        const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        // While the scan runs, the simulator's threads are sampled: the busiest one bounds the
        // pace it can play sheets at.
        std::map<std::string, double> by_thread;
        std::string answer;
        for (bool open = rc == 0; open;) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                char piece[256];
                const ssize_t n = read(out[0], piece, sizeof piece);
                if (n <= 0) open = false;
                if (n > 0) answer.append(piece, size_t(n));
            }
            sim.sample_threads(by_thread);
        }
        close(out[0]);
        double busiest = 0;
        for (const auto& t : by_thread) busiest = std::max(busiest, t.second);
        sim_thread_cpu += busiest;
        int status = 0;
        rusage usage{};
        if (rc != 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError(("the client failed: " + answer).c_str());
            break;
        }
        sim_cpu += sim.cpu_seconds() - sim_before;
        int n = 0;
        double s = 0;
        std::sscanf(answer.c_str(), "%d %lf", &n, &s);
        pages += n;
        seconds += s;
        client_cpu += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        peak_kib = std::max(peak_kib, double(usage.ru_maxrss));
    }
    const double runs = double(state.iterations());
    if (pages != int(2 * sheets * runs)) state.SkipWithError("not every side came out");
    const double all_sheets = sheets * runs;
    state.counters["peak_rss_mib"] = peak_kib / 1024;
    state.counters["goal_mib"] = goal_mib;
    state.counters["sheets_per_minute"] = seconds > 0 ? all_sheets * 60 / seconds : 0;
    state.counters["client_cpu_s_per_sheet"] = client_cpu / all_sheets;
    state.counters["sim_cpu_s_per_sheet"] = sim_cpu / all_sheets;
    // The simulator's busiest thread plays every sheet: it cannot go faster than this.
    state.counters["sim_pace_spm"] = sim_thread_cpu > 0 ? all_sheets * 60 / sim_thread_cpu : 0;
    nftw(root.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

BENCHMARK_CAPTURE(BM_SaneScan50DuplexA4Colour, t72, "t72", "qarnsane:Tervana Scanner T7200")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SaneScan50DuplexA4Colour, t74, "t74", "qarnsane:Tervana Scanner T7400")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SaneScan50DuplexA4Colour, t81, "t81", "qarnsane:Tervana Scanner T8100")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SaneScan50DuplexA4Colour, t86, "t86", "qarnsane:Tervana Scanner T8640")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], child_flag) == 0) return run_client(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
