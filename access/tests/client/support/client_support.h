// Helpers of the access layer's client tests: the simulator program with one t72, and running
// a program (a SANE front end, a file checker) with its standard output and error caught.
#pragma once

#include <sane/sane.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qarn::sane::test {

// The folder of the build tree ($QARN_BINARY_DIR).
std::string binary_dir();

// A folder under the temp folder, removed with what it holds at destruction.
class temp_folder {
public:
    temp_folder();
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The simulator program playing one t72 named "t72" (or the devices given), in a folder of its
// own.
class simulator {
public:
    simulator() = default;
    ~simulator();
    simulator(const simulator&) = delete;
    simulator& operator=(const simulator&) = delete;
    // `settings`: the t72's settings after its name, "sheets=2,unplug=2"; true once plugged.
    bool start(const std::string& settings);
    // Several devices, or none: each a MODEL[:NAME][,key=value...] of the simulator's command line.
    bool start_devices(const std::vector<std::string>& models);
    const std::string& dir() const { return dir_; }
    // One command of the simulator's command language ("send t72 load 1"); its answer line.
    std::string command(const std::string& line);
    // The simulator program's process (for a test that stops and continues it).
    pid_t pid() const { return pid_; }

private:
    std::string read_line();
    pid_t pid_ = 0;
    int to_sim_ = -1, from_sim_ = -1;
    std::string dir_;
};

struct program_result {
    int exit_code = -1;  // -1: it did not run or was killed
    std::string out, err;
};

// Runs `argv` (argv[0] an absolute path) with the environment of this process changed by
// `env` ("NAME=value" each), its standard output written to `out_file` (or caught when
// empty), its standard error caught.
// `meanwhile`, when given, runs with the program's process id while the program runs (the
// program is reaped after it returns).
program_result run_program(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, const std::string& out_file = "",
                           const std::function<void(pid_t)>& meanwhile = {});

// True once the child `pid` has ended (it is left for its waiter to reap).
bool child_ended(pid_t pid);

// The sanitizer's run-times this process loaded, for LD_PRELOAD of an uninstrumented front end
// that loads the backend (empty without a sanitizer).
std::string sanitizer_preload();
// Adds them to the environment of such a front end, with its own leaks left unreported (they
// are not the backend's); nothing without a sanitizer.
void preload_sanitizer(std::vector<std::string>& env);

// The pixels of a PNM file, after its header.
std::string pixels_of(const std::string& pnm);

// The calls of SANE's dll loader a front end makes.
struct sane_calls {
    SANE_Status (*init)(SANE_Int*, SANE_Auth_Callback);
    SANE_Status (*open)(SANE_String_Const, SANE_Handle*);
    const SANE_Option_Descriptor* (*descriptor)(SANE_Handle, SANE_Int);
    SANE_Status (*control)(SANE_Handle, SANE_Int, SANE_Action, void*, SANE_Int*);
    SANE_Status (*parameters)(SANE_Handle, SANE_Parameters*);
    SANE_Status (*start)(SANE_Handle);
    SANE_Status (*read)(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int*);
    SANE_String_Const (*strstatus)(SANE_Status);
    void (*cancel)(SANE_Handle);
    void (*close)(SANE_Handle);
    void (*exit)();
};

// A front end's session through SANE's own dll loader, in a child process of its own: `env` put
// into its environment, the loader's calls looked up by name in libsane.so.1, sane_init and
// sane_open of `device`, `body`, then sane_close and sane_exit. The child's process id, for its
// waiter: it exits 0 after the session, 2 when the loader does not load, 3 when the device does
// not open, or as the body ends it.
pid_t start_sane_session(const std::string& device, const std::vector<std::string>& env,
                         const std::function<void(const sane_calls&, SANE_Handle)>& body);

// One front end's session through SANE's own dll loader, in a child process with `env`: per page
// a start, reads to the end of the frame, a cancel, until a start finds the feeder empty (at
// most `starts`). Each start's status (a failed read as SANE_STATUS_IO_ERROR) and frame, in
// order. `meanwhile` as for run_program.
std::vector<std::pair<int, std::string>> pages_of_one_session(
    const std::string& device, int starts, const std::vector<std::string>& env,
    const std::function<void(pid_t)>& meanwhile = {});

std::string read_file(const std::string& path);

// The text of every log file (*.log) under a folder and its subfolders.
std::string logs_under(const std::string& folder);
// The lines of a text that hold a word.
std::string lines_with(const std::string& text, const std::string& word);
// Both sides of every sheet of a feeder, scanned by one scanimage --batch from a simulated device
// left alone: what a test that disturbs the device tells the pages it gets apart by.
class reference_scan {
public:
    // The simulated `model` (under its own name) with `sheets` sheets and the further `settings`
    // (",frames=jpeg"), scanned as `device` with the SANE configuration folder `sane_config`, its
    // pages written into `files`. A test failure when the scan fails, gives other than
    // 2 * sheets pages or two pages alike.
    void take(const std::string& model, const std::string& device, int sheets,
              const std::string& sane_config, const temp_folder& files,
              const std::string& settings = "");
    bool taken() const { return !pages_.empty(); }
    // The page's index among them, (sheet - 1) * 2 + side, by a PNM file whole or by a frame's
    // pixels; -1 when it is none of them.
    int index_of(const std::string& page) const;
    int index_of_pixels(const std::string& pixels) const;

private:
    std::vector<std::string> pages_, pixels_;
};

}  // namespace qarn::sane::test
