/*
 * Runs one recognition from the command line: OcrHostMain reads the list file, copies its paths
 * into a table of fixed slots, starts a thread that watches standard input, calls the kit and
 * turns the outcome into output lines and an exit code. The kit call blocks the main thread, so a
 * stop reaches it from the watcher thread through ym_cancel, while progress comes back through the
 * OcrHostOnProgress callback. The two threads share one atomic flag, stop, which the main thread
 * sets after the call; it must then join the watcher before the flag goes out of scope.
 */
#include "ocr_host.h"

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "PdfOcr.h"

namespace qarn::ocrhost {

namespace {

// Serves both as poll timeout and as sleep, so it bounds how long a watcher takes to notice the
// stop flag, and with it the wait in the final join.
constexpr int watch_ms = 10;

constexpr char usage_text[] =
    "Usage: OcrHost MODE LIST_FILE [OUTPUT FORMAT]\n"
    "Recognises the images named in LIST_FILE (one path a line).\n"
    "  MODE 1  the recognised text, as a RESULT line on standard error\n"
    "  MODE 2  a document written to OUTPUT; FORMAT is pdf, txt or ofd\n"
    "  MODE 3  the text direction, as an ANGLE line on standard error\n"
    "Standard input: STOP (or q on a terminal) cancels the run.\n"
    "Exit status: 0 done, 2 no input file, 3 any other failure.\n";

// The kit's format arguments in the order the format name is matched.
enum format_slot { pdf, txt, doc, xls, ofd, xml, html, csv, ppt, format_count };
constexpr const char* format_names[format_count] = {"pdf", "txt",  "doc", "xls", "ofd",
                                                    "xml", "html", "csv", "ppt"};

// The folder of the running program, ending with "/".
std::string program_folder() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "./";
    const std::string exe(path, size_t(n));
    const size_t cut = exe.find_last_of("/\\");
    return cut == std::string::npos ? std::string("./") : exe.substr(0, cut + 1);
}

bool wait_readable(int fd) {
    pollfd watch{fd, POLLIN, 0};
    // POLLHUP counts as readable so that the caller goes on to read and learns of the end of
    // input; a timeout or a poll error gives false.
    return poll(&watch, 1, watch_ms) > 0 && (watch.revents & (POLLIN | POLLHUP));
}

// A pipe: "STOP" anywhere in what arrives, also split over two reads.
void watch_pipe(const std::atomic<unsigned char>* stop) {
    std::string tail;
    bool open = true;
    while (!stop->load()) {
        if (!open || !wait_readable(0)) {
            // poll reports a hung-up pipe at once, so after the end of input the loop sleeps
            // instead of spinning.
            if (!open) std::this_thread::sleep_for(std::chrono::milliseconds(watch_ms));
            continue;
        }
        char bytes[256];
        const ssize_t n = read(0, bytes, 255);
        if (n <= 0) {
            open = false;  // the caller closed its end: nothing more will come
            continue;
        }
        std::string text = tail + std::string(bytes, size_t(n));
        for (size_t at = text.find("STOP"); at != std::string::npos; at = text.find("STOP", at + 4))
            ym_cancel();
        // Three bytes are one fewer than the word, enough to join a split one without counting a
        // finished one twice: after "xxST" the tail is "xST", and a following "OP" makes "xSTOP".
        const size_t keep = text.size() >= 3 ? 3 : text.size();
        tail = text.substr(text.size() - keep);
        if (tail.find("STOP") != std::string::npos) tail.clear();
    }
}

// A terminal: single keys without echo, q or Q stops; the terminal's settings come back after.
void watch_terminal(const std::atomic<unsigned char>* stop) {
    termios saved{};
    const bool have = tcgetattr(0, &saved) == 0;
    if (have) {
        termios keys = saved;
        keys.c_lflag &= ~tcflag_t(ICANON | ECHO);
        keys.c_cc[VMIN] = 0;
        keys.c_cc[VTIME] = 0;
        tcsetattr(0, TCSANOW, &keys);
    }
    while (!stop->load()) {
        if (!wait_readable(0)) continue;
        char key = 0;
        const ssize_t n = read(0, &key, 1);
        if (n == 1 && (key == 'q' || key == 'Q')) ym_cancel();
        if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(watch_ms));
    }
    if (have) tcsetattr(0, TCSANOW, &saved);
}

// The kit's call; all output paths null unless one is given for a format slot.
int call_kit(const std::string& data, const std::string& config, const char (*inputs)[512],
             int count, const char* const* outputs, int* angle, char* result) {
    int pages = 0;
    *angle = 0;
    return Ymocr_lumo(data.c_str(), config.c_str(), 2, 0, 0, inputs, count, outputs[pdf],
                      outputs[txt], 0, &pages, outputs[doc], outputs[xls], outputs[ofd],
                      outputs[xml], outputs[html], outputs[csv], outputs[ppt], angle, result,
                      OcrHostOnProgress);
}

}  // namespace

// The count stays -1 until the list is complete, so running out of memory halfway looks the same
// to the caller as an unreadable file. A list of only empty lines gives a non-null array with
// count 0. The caller frees the result with OcrHostFreeList.
char** OcrHostReadListFile(const char* path, int* count) {
    *count = -1;
    FILE* file = path ? std::fopen(path, "r") : nullptr;
    if (!file) return nullptr;
    size_t room = 10;
    int kept = 0;
    char** list = static_cast<char**>(std::malloc(room * sizeof(char*)));
    char* line = nullptr;
    size_t line_room = 0;
    bool failed = !list;
    ssize_t n;
    // A line is one path, however long: the caller decides whether it fits.
    while (!failed && (n = getline(&line, &line_room, file)) >= 0) {
        line[std::strcspn(line, "\r\n")] = '\0';
        if (line[0] == '\0') continue;
        if (size_t(kept) == room) {
            // realloc leaves the old block alone when it fails, so list must keep its value until
            // success for the cleanup below to free it. The first growth, from 10 to 20, comes
            // with the eleventh path.
            char** grown = static_cast<char**>(std::realloc(list, 2 * room * sizeof(char*)));
            if (!grown) {
                failed = true;
                break;
            }
            list = grown;
            room *= 2;
        }
        char* copy = strdup(line);
        if (!copy) {
            failed = true;
            break;
        }
        OcrHostPrintf("%s\n", copy);
        list[kept++] = copy;
    }
    std::free(line);
    std::fclose(file);
    if (failed) {
        OcrHostFreeList(list, kept);
        return nullptr;
    }
    *count = kept;
    return list;
}

void OcrHostFreeList(char** list, int count) {
    if (!list) return;
    for (int i = 0; i < count; ++i) std::free(list[i]);
    std::free(list);
}

void OcrHostCancelWatch(const std::atomic<unsigned char>* stop) {
    struct stat info {};
    if (isatty(0)) {
        watch_terminal(stop);
    } else if (fstat(0, &info) == 0 && S_ISFIFO(info.st_mode)) {
        watch_pipe(stop);
    } else {
        while (!stop->load()) std::this_thread::sleep_for(std::chrono::milliseconds(watch_ms));
    }
}

void OcrHostOnProgress(int progress) {
    std::fprintf(stderr, "\n");
    std::fprintf(stderr, "PROGRESS: %d\n", progress);
}

void OcrHostPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    // Standard output is block-buffered on a pipe; the flush lets the caller see each trace line
    // as it happens.
    std::fflush(stdout);
}

int OcrHostMain(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage_text, stdout);
        return exit_ok;
    }
    // Text that is no number gives mode 0, which no branch below handles, so the run ends in
    // exit_failed; a missing list file is still reported first.
    const int mode = argc > 1 ? std::atoi(argv[1]) : 0;
    const char* list_path = argc > 2 ? argv[2] : "";
    int count = 0;
    char** list = OcrHostReadListFile(list_path, &count);
    if (!list) {
        OcrHostPrintf("ERROR: No Input File\n");
        return exit_no_input;
    }
    // Each path in one slot of the kit's input table; a path too long for its slot is refused
    // rather than cut or spilled into the next.
    auto* inputs = static_cast<char(*)[YMOCR_PATH_SLOT]>(
        std::calloc(size_t(count > 0 ? count : 1), YMOCR_PATH_SLOT));
    // One slot is allocated even for an empty list, since calloc may return null for zero bytes
    // and null here means failure.
    bool fits = inputs != nullptr;
    for (int i = 0; fits && i < count; ++i) {
        // The comparison leaves room for the terminator: 511 characters fit the 512-byte slot, 512
        // do not.
        if (std::strlen(list[i]) >= YMOCR_PATH_SLOT) {
            OcrHostPrintf("ERROR: Path Too Long: %s\n", list[i]);
            fits = false;
            break;
        }
        std::strcpy(inputs[i], list[i]);
        OcrHostPrintf("IN: %s\n", inputs[i]);
    }
    OcrHostFreeList(list, count);
    if (!fits) {
        std::free(inputs);
        return exit_failed;
    }

    // The watcher starts only after the early returns above, so none of them leaves a joinable
    // thread behind.
    std::atomic<unsigned char> stop{0};
    std::thread watcher;
    try {
        watcher = std::thread(OcrHostCancelWatch, &stop);
    } catch (...) {
        // Without the watcher the run goes on; it can no longer be stopped.
    }
    const std::string folder = program_folder();
    const std::string data = folder + "ocr_data";
    const std::string config = folder + "ScanPen_PC.cfg";
    char* result = static_cast<char*>(std::calloc(1, YMOCR_RESULT_SIZE));
    const char* outputs[format_count] = {};
    int angle = 0;
    int code = exit_failed;
    if (!result) {
        OcrHostPrintf("ERROR: No Memory\n");
    } else if (mode == 1 || mode == 3) {
        OcrHostPrintf("CALL: Ymocr_lumo\n");
        if (call_kit(data, config, inputs, count, outputs, &angle, result) == 1) {
            result[YMOCR_RESULT_SIZE - 1] = '\0';
            std::fprintf(stderr, "\n");
            if (mode == 1)
                std::fprintf(stderr, "RESULT: %s\n", result);
            else
                std::fprintf(stderr, "ANGLE: %d\n", angle);
            code = exit_ok;
        }
    } else if (mode == 2) {
        const char* output = argc > 3 ? argv[3] : "";
        const char* format = argc > 4 ? argv[4] : "";
        OcrHostPrintf("OUT: %s\n", output);
        OcrHostPrintf("CALL: Ymocr_lumo\n");
        // A -1 in the trace tells an unknown format apart from a 0 the kit returned; both end in
        // exit_failed.
        int ret = -1;
        for (int slot = 0; slot < format_count; ++slot)
            if (std::strcmp(format, format_names[slot]) == 0) {
                outputs[slot] = output;
                ret = call_kit(data, config, inputs, count, outputs, &angle, result);
                break;
            }
        OcrHostPrintf("ocrRet=%d\n", ret);
        code = ret == 1 ? exit_ok : exit_failed;
    }
    std::fflush(stderr);
    std::free(result);
    // The join must come before stop is destroyed, and it also lets watch_terminal restore the
    // terminal before the process ends.
    stop = 1;
    if (watcher.joinable()) watcher.join();
    std::free(inputs);
    return code;
}

}  // namespace qarn::ocrhost
