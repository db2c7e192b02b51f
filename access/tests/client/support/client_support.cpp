/*
 * Test support that starts the usbsim program on pipes, runs front ends as child processes and
 * collects the pages, logs and errors they leave. A simulator works in a temporary folder of its
 * own, and a front end is pointed at it through QARN_USBSIM_DIR in the environment changes a test
 * passes. Scans take one of two roads: run_program spawns a program such as scanimage, while
 * start_sane_session forks and loads libsane in the child, so the test process keeps no SANE
 * state. reference_scan joins these pieces, keeping one batch of pages against which later pages
 * are looked up.
 */
#include "support/client_support.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sane/sane.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "temp_folders.h"

extern char** environ;

namespace qarn::sane::test {

namespace {

// This process's environment with `changes` applied.
std::vector<std::string> changed_environment(const std::vector<std::string>& changes) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& c : changes)
            replaced = replaced || c.substr(0, c.find('=')) == name;
        if (!replaced) out.push_back(entry);
    }
    out.insert(out.end(), changes.begin(), changes.end());
    return out;
}

}  // namespace

std::string binary_dir() {
    const char* bin = std::getenv("QARN_BINARY_DIR");
    return bin ? bin : ".";
}

temp_folder::temp_folder() : path_(qarn::test::make_temp_folder("qarnsane")) {}

temp_folder::~temp_folder() { qarn::test::remove_tree(path_); }

// The simulator is ended and reaped before its folder is removed, so it can't write into a tree
// that is being deleted. A pid_ of 0 must never reach kill, where it would mean the whole process
// group of the test.
simulator::~simulator() {
    if (to_sim_ >= 0) close(to_sim_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int st;
        waitpid(pid_, &st, 0);
    }
    if (from_sim_ >= 0) close(from_sim_);
    qarn::test::remove_tree(dir_);
}

// Reads one byte at a time so that nothing beyond the line break is taken from the pipe; the next
// answer stays there for the next call. Blocks until a line is complete, and returns what it has
// so far when the simulator's output ends.
std::string simulator::read_line() {
    std::string line;
    char c;
    while (read(from_sim_, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

// One t72 device: the settings "sheets=1" become the model argument "t72:t72,sheets=1", and empty
// settings leave "t72:t72" without a comma.
bool simulator::start(const std::string& settings) {
    return start_devices({"t72:t72" + (settings.empty() ? std::string() : "," + settings)});
}

bool simulator::start_devices(const std::vector<std::string>& models) {
    dir_ = qarn::test::make_temp_folder("qarnsane-sim");
    if (dir_.empty()) return false;
    std::string program = binary_dir() + "/bin/usbsim";
    std::vector<std::string> args = {program, "--dir", dir_};
    args.insert(args.end(), models.begin(), models.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change between here and the spawn.
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // Commands go to its standard input, answers come from its standard output.
    int in[2], out[2];
    if (pipe(in) != 0) return false;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    // The child drops the test's ends of both pipes. If it kept the write end of its own input, it
    // would never see that input end when the test closes to_sim_.
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    int rc = posix_spawn(&pid_, program.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The test drops the child's ends in turn: with out[1] still open here, read_line would wait
    // forever on a simulator that died instead of seeing the end of its output.
    close(in[0]);
    close(out[1]);
    to_sim_ = in[1];
    from_sim_ = out[0];
    if (rc != 0) {
        // After a failed spawn the value of pid_ is unspecified; 0 keeps the destructor from
        // signalling or waiting for a process that isn't ours.
        pid_ = 0;
        return false;
    }
    // "ready DIR" once the device is plugged.
    return read_line().rfind("ready", 0) == 0;
}

// One line out, one line back: the call blocks until the simulator answers, so commands and
// answers stay paired. Failures on this side come back as text starting with "error:".
std::string simulator::command(const std::string& line) {
    if (to_sim_ < 0) return "error: not started";
    std::string text = line + "\n";
    if (write(to_sim_, text.data(), text.size()) != ssize_t(text.size())) return "error: write";
    return read_line();
}

// A file that can't be opened gives an empty string, the same as an empty file;
// reference_scan::take relies on this to find the end of a batch.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

program_result run_program(const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const std::string& out_file,
                           const std::function<void(pid_t)>& meanwhile) {
    // Output goes to files rather than pipes, so a child that writes a lot can't block while this
    // process sits in waitpid. With an out_file the output stays there and result.out is left
    // empty. The exit code is set only for a normal exit, not when a signal ended the child.
    program_result result;
    temp_folder scratch;
    const std::string out_path = out_file.empty() ? scratch.file("out") : out_file;
    const std::string err_path = scratch.file("err");
    std::vector<std::string> arg_copy = args, env_copy = changed_environment(env);
    std::vector<char*> argv, envp;
    for (auto& a : arg_copy) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    for (auto& e : env_copy) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // No search of PATH takes place, so args[0] has to be a path. The error is the return value,
    // not errno.
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        result.err = std::string("cannot run ") + argv[0] + ": " + std::strerror(rc);
        return result;
    }
    // Runs before the wait, so the pid still belongs to this child even if it has already ended.
    if (meanwhile) meanwhile(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (out_file.empty()) result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

// WNOWAIT leaves the child to be reaped, so a later waitpid still gets its status. The zeroed info
// keeps si_pid at 0 while the child runs; a failed waitid, as for a child already reaped, counts
// as ended.
bool child_ended(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid;
}

// Under a sanitizer the backend needs the sanitizer's run-time, which an uninstrumented
// front end does not load itself.
std::string sanitizer_preload() {
    std::vector<std::string> found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* param) {
            std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/libasan.so") != std::string::npos ||
                name.find("/libubsan.so") != std::string::npos)
                static_cast<std::vector<std::string>*>(param)->push_back(name);
            return 0;
        },
        &found);
    // With libubsan found before libasan, out is first "ubsan" and then "asan:ubsan"; in the other
    // order the second name is appended, with the same result.
    std::string out;
    for (const std::string& n : found) {
        // The address sanitizer's run-time goes first.
        if (n.find("/libasan.so") != std::string::npos)
            out = n + (out.empty() ? "" : ":" + out);
        else
            out += (out.empty() ? "" : ":") + n;
    }
    return out;
}

// Leaves env alone when this process has no sanitizer loaded. Leak detection is switched off
// because blocks the front end itself still holds at its exit could be reported and change its
// exit status.
void preload_sanitizer(std::vector<std::string>& env) {
    const std::string preload = sanitizer_preload();
    if (preload.empty()) return;
    env.push_back("LD_PRELOAD=" + preload);
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
}

// Skips the header so that images can be compared by pixels alone. P4 has only width and height,
// the other formats a maximum value as well: "P5\n# x\n2 1\n255\nAB" gives "AB". A header that
// can't be read gives an empty string.
std::string pixels_of(const std::string& pnm) {
    std::istringstream in(pnm);
    std::string magic;
    in >> magic;
    const int numbers = magic == "P4" ? 2 : 3;
    for (int n = 0; n < numbers; ++n) {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        int value = 0;
        if (!(in >> value)) return std::string();
    }
    // Exactly one byte is taken: skipping all white space would also eat leading pixels whose
    // value happens to be a blank or a line break.
    in.get();  // the one blank before the pixels
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The parent gets the child's pid, or -1 when fork fails, and has to reap it. The child never
// returns: it leaves by _exit, so the test program's exit handlers and inherited stdio buffers
// don't run or get flushed a second time. Status 2 means libsane or an entry is missing, 3 that
// init or open failed, 0 that the body returned; the body may leave with a status of its own.
pid_t start_sane_session(const std::string& device, const std::vector<std::string>& env,
                         const std::function<void(const sane_calls&, SANE_Handle)>& body) {
    const pid_t child = fork();
    if (child != 0) return child;
    // putenv keeps the pointer it is given, so each entry is a copy that is deliberately never
    // freed.
    for (const std::string& e : env) putenv(strdup(e.c_str()));
    void* sane = dlopen("libsane.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!sane) _exit(2);
    auto sym = [sane](const char* name) { return dlsym(sane, name); };
    sane_calls calls{};
    calls.init = reinterpret_cast<decltype(calls.init)>(sym("sane_init"));
    calls.open = reinterpret_cast<decltype(calls.open)>(sym("sane_open"));
    calls.descriptor =
        reinterpret_cast<decltype(calls.descriptor)>(sym("sane_get_option_descriptor"));
    calls.control = reinterpret_cast<decltype(calls.control)>(sym("sane_control_option"));
    calls.parameters = reinterpret_cast<decltype(calls.parameters)>(sym("sane_get_parameters"));
    calls.start = reinterpret_cast<decltype(calls.start)>(sym("sane_start"));
    calls.read = reinterpret_cast<decltype(calls.read)>(sym("sane_read"));
    calls.strstatus = reinterpret_cast<decltype(calls.strstatus)>(sym("sane_strstatus"));
    calls.cancel = reinterpret_cast<decltype(calls.cancel)>(sym("sane_cancel"));
    calls.close = reinterpret_cast<decltype(calls.close)>(sym("sane_close"));
    calls.exit = reinterpret_cast<decltype(calls.exit)>(sym("sane_exit"));
    if (!calls.init || !calls.open || !calls.descriptor || !calls.control || !calls.parameters ||
        !calls.start || !calls.read || !calls.strstatus || !calls.cancel || !calls.close ||
        !calls.exit)
        _exit(2);
    SANE_Int version = 0;
    SANE_Handle h = nullptr;
    if (calls.init(&version, nullptr) != SANE_STATUS_GOOD || calls.open(device.c_str(), &h) != 0)
        _exit(3);
    body(calls, h);
    calls.close(h);
    calls.exit();
    _exit(0);
}

// The child hands its pages over through an unnamed temporary file, one record per start: a 4-byte
// status, an 8-byte size and the page. A page of 100 bytes takes 112 bytes. Raw writes are used
// because _exit would drop anything still in a stdio buffer.
std::vector<std::pair<int, std::string>> pages_of_one_session(
    const std::string& device, int starts, const std::vector<std::string>& env,
    const std::function<void(pid_t)>& meanwhile) {
    FILE* results = std::tmpfile();
    const int file = fileno(results);
    const pid_t child = start_sane_session(device, env, [&](const sane_calls& sane, SANE_Handle h) {
        std::vector<SANE_Byte> chunk(256 * 1024);
        for (int n = 0; n < starts; ++n) {
            int32_t status = sane.start(h);
            std::string page;
            if (status == SANE_STATUS_GOOD) {
                SANE_Int got = 0;
                SANE_Status s;
                while ((s = sane.read(h, chunk.data(), SANE_Int(chunk.size()), &got)) ==
                       SANE_STATUS_GOOD)
                    page.append(reinterpret_cast<const char*>(chunk.data()), size_t(got));
                // A page cut short is reported as an I/O error, but the bytes read until then are
                // still recorded.
                if (s != SANE_STATUS_EOF) status = SANE_STATUS_IO_ERROR;
            }
            sane.cancel(h);
            const uint64_t size = page.size();
            if (write(file, &status, sizeof status) != sizeof status ||
                write(file, &size, sizeof size) != sizeof size ||
                write(file, page.data(), page.size()) != ssize_t(page.size()))
                _exit(6);
            // The empty feeder is itself recorded, so the last entry can be a status with no
            // pixels.
            if (status == SANE_STATUS_NO_DOCS) break;
        }
    });
    if (meanwhile && child > 0) meanwhile(child);
    int status = -1;
    waitpid(child, &status, 0);
    // An expectation, not an assertion: the records a failed child managed to write are still
    // returned.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    std::vector<std::pair<int, std::string>> out;
    // Parent and child share one file offset across the fork, and the child's writes have moved it
    // to the end.
    lseek(file, 0, SEEK_SET);
    int32_t code = 0;
    uint64_t size = 0;
    while (::read(file, &code, sizeof code) == sizeof code &&
           ::read(file, &size, sizeof size) == sizeof size) {
        std::string page(size, '\0');
        if (size && ::read(file, &page[0], size) != ssize_t(size)) break;
        out.emplace_back(code, page);
    }
    std::fclose(results);
    return out;
}

// The text of every log file under a folder.
std::string logs_under(const std::string& folder) {
    std::string text;
    DIR* d = opendir(folder.c_str());
    if (!d) return text;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        if (e->d_type == DT_DIR)
            text += logs_under(path);
        else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0)
            text += read_file(path);
    }
    closedir(d);
    return text;
}

// The lines of a text that hold a word.
std::string lines_with(const std::string& text, const std::string& word) {
    std::string out;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(begin, end - begin);
        if (line.find(word) != std::string::npos) out += line + "\n";
        begin = end + 1;
    }
    return out;
}

// The assertions return from this function only, so a caller has to check for a fatal failure
// before using the pages. The folder must hold no ref-N.pnm from an earlier batch, since files are
// read in number order until one is missing or empty.
void reference_scan::take(const std::string& model, const std::string& device, int sheets,
                          const std::string& sane_config, const temp_folder& files,
                          const std::string& settings) {
    pages_.clear();
    pixels_.clear();
    simulator sim;
    ASSERT_TRUE(
        sim.start_devices({model + ":" + model + ",sheets=" + std::to_string(sheets) + settings}));
    std::vector<std::string> env = {"SANE_CONFIG_DIR=" + sane_config,
                                    "LD_LIBRARY_PATH=" + binary_dir() + "/lib",
                                    "QARN_USBSIM_DIR=" + sim.dir()};
    preload_sanitizer(env);
    const program_result r = run_program(
        {"/usr/bin/scanimage", "-d", device, "--format=pnm", "--batch=" + files.file("ref-%d.pnm")},
        env);
    for (int n = 1;; ++n) {
        const std::string page = read_file(files.file("ref-" + std::to_string(n) + ".pnm"));
        if (page.empty()) break;
        pages_.push_back(page);
        pixels_.push_back(pixels_of(page));
    }
    // A batch runs until the feeder is empty, which scanimage may report as a failure; that
    // message is therefore accepted in place of exit code 0.
    ASSERT_TRUE(r.exit_code == 0 || r.err.find("out of documents") != std::string::npos) << r.err;
    // Both sides of a sheet are expected, so 3 sheets must give 6 pages. All have to differ in
    // their pixels, or index_of_pixels couldn't tell which page it was given.
    ASSERT_EQ(pages_.size(), size_t(2 * sheets));
    for (size_t i = 0; i < pixels_.size(); ++i)
        for (size_t j = i + 1; j < pixels_.size(); ++j)
            ASSERT_NE(pixels_[i], pixels_[j]) << "pages " << i << " and " << j;
}

// Compares the whole file, header included, where index_of_pixels ignores the header; both return
// a position from 0, or -1 for a page that isn't in the batch.
int reference_scan::index_of(const std::string& page) const {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i] == page) return int(i);
    return -1;
}

int reference_scan::index_of_pixels(const std::string& pixels) const {
    for (size_t i = 0; i < pixels_.size(); ++i)
        if (pixels_[i] == pixels) return int(i);
    return -1;
}

}  // namespace qarn::sane::test
