// A scriptable stand-in for the OCR host program, steered by the environment:
//   FAKE_HOST_RECORD  a file that gets its arguments, working folder, list file, the code page
//                     and registry stand-in of its environment and, at its end, every byte its
//                     standard input brought
//   FAKE_HOST_STDERR  a file whose bytes it writes to standard error,
//   FAKE_HOST_CHUNK   in writes of this many bytes (default: one write),
//   FAKE_HOST_PAUSE_US with this pause between writes
//   FAKE_HOST_ACTION  after writing: "exit" (default), "wait-stop" (until "STOP" arrives, then
//                     300 ms more of listening), "listen" (300 ms), "hang" (60 s, deaf to
//                     STOP), "chatter" (60 s of a progress line every 50 ms, deaf to STOP),
//                     "kill-self",
//                     "close-stdin" (closes standard input, then 500 ms of quiet)
//   FAKE_HOST_EXIT    its exit code (default 0)
// It always writes a trace line to standard output, as the real host does.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string env(const char* name, const char* fallback = "") {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads standard input for as long as the deadline allows; stops early once "STOP" came and
// stop_early is set.
void listen(std::string* got, std::chrono::milliseconds span, bool stop_early) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
        if (stop_early && got->find("STOP") != std::string::npos) return;
        pollfd watch{0, POLLIN, 0};
        if (poll(&watch, 1, 10) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(0, buffer, sizeof buffer);
        if (n <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        got->append(buffer, size_t(n));
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("fake host trace line\n");
    std::fflush(stdout);
    std::string record;
    for (int i = 0; i < argc; ++i) record += "arg=" + std::string(argv[i]) + "\n";
    char cwd[4096] = "";
    if (getcwd(cwd, sizeof cwd)) record += "cwd=" + std::string(cwd) + "\n";
    if (argc > 2) record += "list=" + read_file(argv[2]) + "\n";
    record += "codepage=" + env("QARN_ANSI_CODE_PAGE") + "\n";
    record += "registry=" + env("QARN_REGISTRY") + "\n";

    const std::string output = read_file(env("FAKE_HOST_STDERR"));
    const size_t chunk = std::strtoul(env("FAKE_HOST_CHUNK", "0").c_str(), nullptr, 10);
    const unsigned pause =
        unsigned(std::strtoul(env("FAKE_HOST_PAUSE_US", "0").c_str(), nullptr, 10));
    for (size_t at = 0; at < output.size();) {
        const size_t n = chunk ? std::min(chunk, output.size() - at) : output.size();
        if (write(2, output.data() + at, n) != ssize_t(n)) break;
        at += n;
        if (pause) usleep(pause);
    }

    const std::string action = env("FAKE_HOST_ACTION", "exit");
    std::string input;
    if (action == "wait-stop") {
        listen(&input, std::chrono::seconds(10), true);
        listen(&input, std::chrono::milliseconds(300), false);
    } else if (action == "listen") {
        listen(&input, std::chrono::milliseconds(300), false);
    } else if (action == "hang") {
        signal(SIGTERM, SIG_IGN);
        std::this_thread::sleep_for(std::chrono::seconds(60));
    } else if (action == "chatter") {
        signal(SIGTERM, SIG_IGN);
        const char line[] = "\nPROGRESS: 1\n";
        for (int i = 0; i < 1200; ++i) {
            if (write(2, line, sizeof line - 1) < 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    } else if (action == "kill-self") {
        raise(SIGKILL);
    } else if (action == "close-stdin") {
        close(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    record += "stdin=" + input + "\n";
    const std::string record_path = env("FAKE_HOST_RECORD");
    if (!record_path.empty()) std::ofstream(record_path, std::ios::binary) << record;
    return std::atoi(env("FAKE_HOST_EXIT", "0").c_str());
}
