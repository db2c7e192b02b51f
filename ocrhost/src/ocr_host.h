// The OCR host: one run of the kit per process. Its caller's wire: the list file and mode on the
// command line, "STOP" on standard input (or q on a terminal), PROGRESS/RESULT/ANGLE lines on
// standard error, the exit code (0 success, 2 no input, 3 any other failure). Its own trace
// lines go to standard output.
#pragma once

#include <atomic>

namespace qarn::ocrhost {

enum { exit_ok = 0, exit_no_input = 2, exit_failed = 3 };

// The list file's paths, one a line (CR/LF cut, empty lines skipped); each path is echoed as
// "%s\n". Null with count -1 when the file cannot be read.
char** OcrHostReadListFile(const char* path, int* count);
void OcrHostFreeList(char** list, int count);

// Watches standard input until *stop is set, calling ym_cancel for every "STOP" read from a pipe
// and every q or Q typed on a terminal (whose settings it restores before it returns).
void OcrHostCancelWatch(const std::atomic<unsigned char>* stop);

void OcrHostOnProgress(int progress);
void OcrHostPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

int OcrHostMain(int argc, char** argv);

}  // namespace qarn::ocrhost
