// Helpers of the access layer's client tests: the simulator program with one t72, and running
// a program (a SANE front end, a file checker) with its standard output and error caught.
#pragma once

#include <sys/types.h>

#include <string>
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
program_result run_program(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, const std::string& out_file = "");

std::string read_file(const std::string& path);

// Under a sanitizer the backend needs the sanitizer's run-time, which an uninstrumented front
// end does not load itself: the run-time libraries this process runs with, for LD_PRELOAD
// (empty without a sanitizer).
std::string sanitizer_preload();

}  // namespace qarn::sane::test
