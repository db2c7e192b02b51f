// A stand-in for the Pellam SDK, steered by the environment: FAKE_PELLAM_RECORD (a file that
// gets one line per call), FAKE_PELLAM_FAIL (the name of the one function that fails),
// FAKE_PELLAM_TEXT (the recognised text), FAKE_PELLAM_DIRECTION (what the direction call writes;
// "none" writes nothing). It leaves a file and a folder in every working folder it gets. Built
// once with PLOCR_SDKExit and once (FAKE_PELLAM_NO_EXIT) without.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// C linkage keeps the plain names a loader can look up, and default visibility exports them even
// from a build that hides its symbols.
#define SDK extern "C" __attribute__((visibility("default")))

namespace {

// The variable is read on each call, so a test can change it between two calls. The whole name
// must match: "PLOCR_RecognizeFile" does not fail PLOCR_RecognizeFileBatch too.
bool fails(const char* function) {
    const char* name = std::getenv("FAKE_PELLAM_FAIL");
    return name && std::strcmp(name, function) == 0;
}

// Opening to append and closing again for each line puts it in the file before the call goes on
// and keeps the lines written earlier.
void note(const std::string& line) {
    const char* path = std::getenv("FAKE_PELLAM_RECORD");
    if (!path) return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

// The nested cache/page.tmp matters: a caller that unlinks just the plain files of its working
// folder cannot get rid of the cache folder.
void litter(const char* folder) {
    const std::string inside = std::string(folder) + "/cache";
    mkdir(inside.c_str(), 0700);
    if (FILE* file = std::fopen((inside + "/page.tmp").c_str(), "w")) std::fclose(file);
    if (FILE* file = std::fopen((std::string(folder) + "/left.tmp").c_str(), "w"))
        std::fclose(file);
}

// Its address alone counts: it is the handle given out at initialisation and compared by the later
// calls.
int dummy_handle;

}  // namespace

SDK int PLOCR_SDKInitialize(void** handle) {
    note("SDKInitialize");
    // The call is recorded before it fails, so the record shows failed attempts too; *handle then
    // keeps its old value.
    if (fails("PLOCR_SDKInitialize")) return 1;
    *handle = &dummy_handle;
    return 0;
}

#ifndef FAKE_PELLAM_NO_EXIT
SDK int PLOCR_SDKExit(void* handle) {
    // A wrong handle still returns 0, so the record is the one place where it shows.
    note(handle == &dummy_handle ? "SDKExit" : "SDKExit bad handle");
    return 0;
}
#endif

SDK int PLOCR_RecognizeFile2Str(const char* image, void* handle, char** text, int* length) {
    struct stat info {};
    // The check runs during the call, so the record tells whether the image was on disk at that
    // moment.
    note(std::string("RecognizeFile2Str ") + (stat(image, &info) == 0 ? "file" : "nofile"));
    if (fails("PLOCR_RecognizeFile2Str") || handle != &dummy_handle) return 1;
    // The text is a heap copy, which PLOCR_FreeStrRst can free; an unset variable gives an
    // allocated empty string. The length counts bytes without the terminator.
    const char* value = std::getenv("FAKE_PELLAM_TEXT");
    *text = strdup(value ? value : "");
    *length = int(std::strlen(*text));
    return 0;
}

SDK int PLOCR_FreeStrRst(char** text) {
    note("FreeStrRst");
    std::free(*text);
    *text = nullptr;
    return 0;
}

SDK int PLOCR_RecognizeFile(const char* image, const char* output, int code, void* handle,
                            int reserved, const char* folder) {
    // The extension runs from the last dot, dot included: "a.b.png" is recorded as ".png". The
    // image name must hold a dot.
    note("RecognizeFile out=" + std::string(output) + " code=" + std::to_string(code) +
         " reserved=" + std::to_string(reserved) + " ext=" + strrchr(image, '.'));
    // This comes before the failure check, so a failing call leaves its files behind as well.
    litter(folder);
    if (fails("PLOCR_RecognizeFile") || handle != &dummy_handle) return 1;
    if (FILE* file = std::fopen(output, "w")) std::fclose(file);
    return 0;
}

using callback = int (*)(void*, int, int);

SDK int PLOCR_RecognizeFileBatch(const char** images, const char* output, int code, void* handle,
                                 int reserved, const char* folder, callback first,
                                 callback second) {
    // The list of images ends at the first null pointer.
    int count = 0;
    while (images[count]) ++count;
    // Both callbacks must be set: each is called once, even in a call that fails afterwards, and
    // the sum of their answers is recorded.
    note("RecognizeFileBatch n=" + std::to_string(count) + " out=" + output +
         " code=" + std::to_string(code) + " reserved=" + std::to_string(reserved) +
         " callbacks=" + std::to_string(first(nullptr, 1, 2) + second(nullptr, 3, 4)));
    litter(folder);
    if (fails("PLOCR_RecognizeFileBatch") || handle != &dummy_handle) return 1;
    if (FILE* file = std::fopen(output, "w")) std::fclose(file);
    return 0;
}

SDK int PLOCR_GetFileDirect(const char* image, void* handle, int* direction) {
    note("GetFileDirect");
    if (fails("PLOCR_GetFileDirect")) return 1;
    const char* value = std::getenv("FAKE_PELLAM_DIRECTION");
    // With "none" or no variable the call still succeeds, and the caller's value stays as it was.
    if (value && std::strcmp(value, "none") != 0) *direction = std::atoi(value);
    return 0;
}
