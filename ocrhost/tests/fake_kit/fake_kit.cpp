// A kit for the host's tests, steered by the environment: FAKE_KIT_RECORD (a file that gets the
// call's arguments, one a line), FAKE_KIT_RESULT (the result, default 1), FAKE_KIT_TEXT and
// FAKE_KIT_ANGLE (what a run without output path gives), FAKE_KIT_PROGRESS (values reported, by
// commas) and FAKE_KIT_WAIT_CANCEL (wait up to a minute for ym_cancel, then give 0).
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "PdfOcr.h"

namespace {

std::atomic<int> cancels{0};

int env_int(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

}  // namespace

PDFOCR_API int Ymocr_lumo(const char* dataFolder, const char* configFile, int engine, int layout,
                          int reserved, const char (*inputs)[YMOCR_PATH_SLOT], int count,
                          const char* pdfPath, const char* txtPath, int pageMode, int* pageCount,
                          const char* docPath, const char* xlsPath, const char* ofdPath,
                          const char* xmlPath, const char* htmlPath, const char* csvPath,
                          const char* pptPath, int* angle, char* result,
                          YmocrProgressFunc progress) {
    FILE* record = nullptr;
    if (const char* path = std::getenv("FAKE_KIT_RECORD")) record = std::fopen(path, "w");
    if (record) {
        std::fprintf(record, "data=%s\nconfig=%s\nints=%d,%d,%d,%d,%d,%d\ncount=%d\n", dataFolder,
                     configFile, engine, layout, reserved, pageMode, *pageCount, *angle, count);
        for (int i = 0; i < count; ++i) std::fprintf(record, "in=%s\n", inputs[i]);
        const char* names[] = {"pdf", "txt", "doc", "xls", "ofd", "xml", "html", "csv", "ppt"};
        const char* paths[] = {pdfPath, txtPath,  docPath, xlsPath, ofdPath,
                               xmlPath, htmlPath, csvPath, pptPath};
        for (int i = 0; i < 9; ++i)
            if (paths[i]) std::fprintf(record, "out=%s:%s\n", names[i], paths[i]);
        std::fflush(record);
    }
    if (const char* values = std::getenv("FAKE_KIT_PROGRESS")) {
        for (const char* p = values; *p;) {
            progress(std::atoi(p));
            p = std::strchr(p, ',');
            if (!p) break;
            ++p;
        }
    }
    int rc = env_int("FAKE_KIT_RESULT", 1);
    if (env_int("FAKE_KIT_WAIT_CANCEL", 0)) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!cancels.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (cancels.load()) rc = 0;
        // A second stop may follow; give it time to arrive.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (record) {
        std::fprintf(record, "cancels=%d\n", cancels.load());
        std::fclose(record);
    }
    if (const char* text = std::getenv("FAKE_KIT_TEXT")) std::snprintf(result, 4096, "%s", text);
    *angle = env_int("FAKE_KIT_ANGLE", 0);
    return rc;
}

PDFOCR_API void ym_cancel(void) { ++cancels; }
