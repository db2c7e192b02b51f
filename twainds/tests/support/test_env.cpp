/*
 * Lays out the throwaway files and environment variables that a test runs in, and starts programs
 * inside them. The source_env constructor exports its paths through variables of the whole
 * process, so it has to run before the code under test reads them; run_program hands the same
 * environment to its child. Files are written through write_text, which makes the parent folders
 * first. Reading a record, a log or captured output that cannot be opened gives an empty result
 * and no error.
 */
#include "test_env.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "loader.h"

namespace qarn::twain::test {

void make_parents(const std::string& path) {
    // The search starts at 1 to pass over a leading slash. For /a/b/c.txt this makes /a, then
    // /a/b, and leaves the last part to the caller. Results of mkdir are ignored, so folders that
    // exist already do no harm.
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0700);
}

void write_text(const std::string& path, const std::string& text) {
    make_parents(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // Lines ending in CR LF compare equal to those ending in LF alone.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void copy_file(const std::string& from, const std::string& to) {
    write_text(to, read_text(from));
    struct stat st {};
    if (stat(from.c_str(), &st) == 0) chmod(to.c_str(), st.st_mode & 0777);
}

source_env::source_env() {
    root = make_program_temp_folder("env");
    setenv("LOCALAPPDATA", (root + "/local").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    record_file = root + "/record.txt";
    setenv("QARN_FAKE_ACCESS_RECORD", record_file.c_str(), 1);
    setenv("QARN_FAKE_ACCESS", "", 1);
    registry_file = root + "/registry.ini";
    const char* fake = std::getenv("QARN_FAKE_ACCESS_DIR");
    write_text(registry_file,
               std::string("[Software\\TERVANAScan]\nDriverPath64=") + (fake ? fake : "") + "\n");
    setenv("QARN_REGISTRY", registry_file.c_str(), 1);
}

source_env::~source_env() { unsetenv("QARN_FAKE_ACCESS"); }

void source_env::debug_cfg(const std::string& lines) {
    write_text(root + "/local/TervanaScan/config/debug.cfg", "[twain-app]\n" + lines);
}

void source_env::script(const std::string& text) { setenv("QARN_FAKE_ACCESS", text.c_str(), 1); }

std::vector<std::string> source_env::record() const { return read_lines(record_file); }

std::vector<std::string> source_env::log_lines() const {
    std::string host = host_name();
    return read_lines(root + "/local/TervanaScan/log/" + host + "/twain.log");
}

int count_containing(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace qarn::twain::test

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace qarn::twain::test {

int run_program(const std::vector<std::string>& argv, std::string* output) {
    std::string out_file = make_program_temp_folder("out") + "/stdout.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<char*> args;
    // The pointers lead into argv's own strings, which outlive the spawn.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly, so any value but 0 means that there is no
    // child to wait for.
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    if (output) *output = read_text(out_file);
    // A child ended by a signal has no exit status and also reads as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qarn::twain::test
