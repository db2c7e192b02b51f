// Folders, files and settings the source's tests lay out: a private local application-data
// folder (so debug.cfg and the logs are the test's own), the registry stand-in and the fake
// access layer's script and record.
#ifndef QARN_TWAINDS_TESTS_TEST_ENV_H
#define QARN_TWAINDS_TESTS_TEST_ENV_H

#include <string>
#include <vector>

#include "temp_folders.h"

namespace qarn::twain::test {

using qarn::test::make_program_temp_folder;
void write_text(const std::string& path, const std::string& text);
std::string read_text(const std::string& path);
std::vector<std::string> read_lines(const std::string& path);
// Makes the folders of a file's path.
void make_parents(const std::string& path);
// Copies a file, keeping its mode bits.
void copy_file(const std::string& from, const std::string& to);

// One test's surroundings: $LOCALAPPDATA and $XDG_CONFIG_HOME point into a fresh folder,
// $QARN_REGISTRY names a registry stand-in whose DriverPath64 is the fake access layer's
// folder, and the fake's record goes into a file of its own.
class source_env {
public:
    source_env();
    ~source_env();
    // debug.cfg [twain-app] text.
    void debug_cfg(const std::string& lines);
    // The fake access layer's script ($QARN_FAKE_ACCESS).
    void script(const std::string& text);
    // The record of the fake (one line per call).
    std::vector<std::string> record() const;
    // The lines the source wrote through the log service.
    std::vector<std::string> log_lines() const;
    std::string root;
    std::string record_file;
    std::string registry_file;
};

// Lines of `lines` that contain `text`.
int count_containing(const std::vector<std::string>& lines, const std::string& text);

}  // namespace qarn::twain::test

#endif

namespace qarn::twain::test {
// Runs a program (no shell) with the test's environment; its standard output into *output.
// The exit status, or -1 when it did not run.
int run_program(const std::vector<std::string>& argv, std::string* output);
}  // namespace qarn::twain::test
