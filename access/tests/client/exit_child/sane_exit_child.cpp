// A SANE front end that ends its process in the middle of a scan, as a program that is killed
// by its own exit() or returns from main does: the backend through SANE's dll loader or loaded
// directly, a device opened, a scan started (and its first bytes read), then exit() with no
// cancel, close or sane_exit. Links nothing of the suite; every entry is found by dlsym.
//
//   sane_exit_child dll|direct DEVICE started|reading
//
// Exit status: 0 when the process ended cleanly after the scan had started; 2..5 when the scan
// could not start (the number says where it failed).
#include <dlfcn.h>
#include <sane/sane.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct entries {
    decltype(&sane_init) init = nullptr;
    decltype(&sane_open) open = nullptr;
    decltype(&sane_start) start = nullptr;
    decltype(&sane_read) read = nullptr;
};

template <typename F>
void find(void* library, const std::string& name, F& entry) {
    entry = reinterpret_cast<F>(dlsym(library, name.c_str()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s dll|direct DEVICE started|reading\n", argv[0]);
        return 2;
    }
    const bool through_dll = std::strcmp(argv[1], "dll") == 0;
    // SANE's loader finds the backend by dll.conf and LD_LIBRARY_PATH; the library itself is
    // named by its full path, as a front end that binds it loads it.
    const std::string path =
        through_dll ? "libsane.so.1" : std::string(std::getenv("QARN_SANE_LIBRARY") ?: "");
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
        return 2;
    }
    const std::string prefix = through_dll ? "sane_" : "sane_qarnsane_";
    entries e;
    find(library, prefix + "init", e.init);
    find(library, prefix + "open", e.open);
    find(library, prefix + "start", e.start);
    find(library, prefix + "read", e.read);
    if (!e.init || !e.open || !e.start || !e.read) return 2;
    SANE_Int version = 0;
    SANE_Handle h = nullptr;
    if (e.init(&version, nullptr) != SANE_STATUS_GOOD) return 3;
    if (e.open(argv[2], &h) != SANE_STATUS_GOOD) return 4;
    if (e.start(h) != SANE_STATUS_GOOD) return 5;
    if (std::strcmp(argv[3], "reading") == 0) {
        std::vector<SANE_Byte> chunk(64 * 1024);
        SANE_Int got = 0;
        if (e.read(h, chunk.data(), SANE_Int(chunk.size()), &got) != SANE_STATUS_GOOD) return 5;
    }
    std::exit(0);
}
