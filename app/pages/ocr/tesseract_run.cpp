#include "ocr/tesseract_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "qarnbase_core/registry.h"
#include "qarnbase_core/tessdata_files.h"

extern char** environ;

namespace {

constexpr char kSection[] = "SOFTWARE\\WOW6432Node\\Tervana\\Tervana OCR Engine V1";
constexpr char kKey[] = "InstallPath_Fast";

// The program appends ".pdf" to the base it is given, so only such a name is its output.
bool endsWithPdf(const QString& path) { return path.endsWith(".pdf") && path.size() > 4; }

bool regularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The process environment with PATH and TESSDATA_PREFIX as the program needs them.
std::vector<std::string> childEnvironment(const std::string& folder) {
    std::vector<std::string> env;
    std::string path;
    bool havePath = false;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("PATH=", 0) == 0) {
            path = entry.substr(5);
            havePath = true;
        } else if (entry.rfind("TESSDATA_PREFIX=", 0) != 0) {
            env.push_back(entry);
        }
    }
    if (path.find(folder) == std::string::npos) path = havePath ? path + ":" + folder : folder;
    env.push_back("PATH=" + path);
    env.push_back("TESSDATA_PREFIX=" + folder + "/tessdata_f");
    return env;
}

// Whether the file the program would read is root's or this user's alone, or missing where no
// other user may put it (the rule says "missing" only then; a test of its own for a missing file
// would let a swap of a folder on the way pass it).
bool readTrusted(const std::string& file) {
    return qarn::base::judge_path(file, nullptr, nullptr) != qarn::base::path_verdict::refused;
}

// The data folder, when there is one, and every file the program may read from it: the
// languages' data, the PDF font and the "pdf" settings (from configs/, else tessconfigs/, else
// a "pdf" of the current folder; all three judged, whichever is there now). The program obeys
// the settings they hold.
bool dataTrusted(const std::string& folder, const char* language) {
    const std::string data = folder + "/tessdata_f";
    switch (qarn::base::judge_path(data, nullptr, nullptr)) {
        case qarn::base::path_verdict::absent:
            return true;  // the program finds no data and fails
        case qarn::base::path_verdict::refused:
            return false;
        case qarn::base::path_verdict::usable:
            break;
    }
    std::vector<std::string> files;
    for (const std::string& name : qarn::base::tessdata_language_files(language))
        files.push_back(data + "/" + name);
    files.push_back(data + "/" + qarn::base::tessdata_pdf_font);
    files.push_back(data + "/configs/pdf");
    files.push_back(data + "/tessconfigs/pdf");
    files.push_back("pdf");
    for (const std::string& file : files)
        if (!readTrusted(file)) return false;
    return true;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Reads and drops the program's messages until it ends, is stopped or runs out of time.
// The exit status, or -1 when it was ended here.
int drainAndWait(pid_t pid, int fd, const TesseractRunControl& control) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::seconds(control.timeLimitSeconds);
    bool open = true;
    char chunk[4096];
    for (;;) {
        const bool stopped = control.stop && control.stop->load();
        const bool late = control.timeLimitSeconds > 0 && clock::now() >= deadline;
        if (stopped || late) {
            kill(pid, SIGKILL);
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return -1;
        }
        if (open) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                const ssize_t n = read(fd, chunk, sizeof chunk);
                if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) open = false;
            }
            continue;
        }
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0 && errno != EINTR) return -1;
        usleep(20 * 1000);
    }
}

}  // namespace

QString tesseractInstallPath() {
    const std::optional<std::string> value = qarn::base::registry_value(kSection, kKey);
    if (!value) return QString();
    QString folder = QString::fromStdString(*value).replace('\\', '/');
    while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
    return folder;
}

bool runTesseractOcr(const QString& input, const QString& output, const char* language,
                     const TesseractRunControl& control) {
    if (!endsWithPdf(output) || input.isEmpty() || !language || !*language) return false;
    const QString install = tesseractInstallPath();
    if (install.isEmpty() || !install.startsWith('/')) return false;
    const std::string folder = install.toStdString();
    // The program runs as this user with the folder on its search path and its data below it:
    // none of them may be another's to change.
    if (qarn::base::judge_path(folder + "/tesseract", nullptr, nullptr) !=
            qarn::base::path_verdict::usable ||
        !dataTrusted(folder, language))
        return false;
    const std::string outputPath = output.toStdString();
    unlink(outputPath.c_str());

    std::vector<std::string> args = {folder + "/tesseract",
                                     input.toStdString(),
                                     outputPath.substr(0, outputPath.size() - 4),
                                     "-l",
                                     language,
                                     "--psm",
                                     "3",
                                     "--oem",
                                     "3",
                                     "pdf"};
    std::vector<std::string> env = childEnvironment(folder);
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return false;
    }
    const int code = drainAndWait(pid, fds[0], control);
    close(fds[0]);
    return code == 0 && regularFile(outputPath);
}
