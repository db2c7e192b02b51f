// One run of the OCR host program: started with its arguments (no shell), its standard input a
// pipe for "STOP\n", its standard error a pipe for the lines of host_lines.h, its standard
// output /dev/null (the host's trace lines are not the caller's output).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>

#include "QarnImgProc.h"

namespace qarn::ocr {

struct OcrHostProcess {
    pid_t pid = -1;
    int stdin_write = -1;  // the host's standard input
    int stderr_read = -1;  // the host's standard error
};

// argv [host, mode, list] in modes 1 and 3, [host, 2, list, output, format] in mode 2, in the
// host's own folder, every path made absolute against the caller's working folder first. The
// host's environment is the caller's with its ANSI code page in QARN_ANSI_CODE_PAGE and
// QARN_REGISTRY made absolute. An empty record when the host cannot be started.
OcrHostProcess StartOcrHost(const std::string& host, int mode, const std::string& list,
                            const std::string& output, const std::string& format);

// Follows the running host until it ends and reaps it: its lines go to the progress callback,
// the result text and the angle; a set cancel flag sends "STOP\n" once. A host silent for
// idle_seconds is told to stop too; once told, a host still there a grace period later is
// killed, whether it is silent or not. Gives
// the exit code, or -1 when the host did not exit by itself (signal, killed).
int RunOcrHost(OcrHostProcess& host, LumoOCRProgressFunc progress, void* param, std::string* result,
               int* angle, const std::atomic<int>& cancel, int idle_seconds);

// Closes the pipe ends of the record.
void CloseOcrHost(OcrHostProcess& host);

}  // namespace qarn::ocr
