// Included once by each test program of the threads, pump, pool, path, process and library
// calls. The base library opens its log handle while the program loads; this points the
// local application-data folder at a fresh temporary folder before that happens, so that the
// tests' log files stay out of the user's folders, and removes it when the program ends.
#ifndef QARN_BASE_TEST_THREAD_LOG_SANDBOX_H
#define QARN_BASE_TEST_THREAD_LOG_SANDBOX_H

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace qarn::base::test::log_sandbox {

static char g_folder[4096];

static int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    remove(path);
    return 0;
}

static void remove_folder() {
    if (g_folder[0]) nftw(g_folder, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

// Runs before the C++ initialisers of the program (priority 101); child processes started by a
// test inherit the parent's folder.
__attribute__((constructor(101))) static void make_folder() {
    if (getenv("QARN_TEST_LOG_SANDBOX")) return;
    // In the test's own temp folder: other programs' checks look at /tmp.
    const char* tmp = getenv("TMPDIR");
    if (!tmp || !*tmp) tmp = "/tmp";
    if (snprintf(g_folder, sizeof g_folder, "%s/qarn-test-log-XXXXXX", tmp) >=
            static_cast<int>(sizeof g_folder) ||
        !mkdtemp(g_folder)) {
        g_folder[0] = '\0';
        return;
    }
    setenv("LOCALAPPDATA", g_folder, 1);
    setenv("QARN_TEST_LOG_SANDBOX", g_folder, 1);
    atexit(remove_folder);  // after the base library's log handle is closed
}

}  // namespace qarn::base::test::log_sandbox

#endif
