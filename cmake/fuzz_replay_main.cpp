// The main of a libFuzzer target built without the fuzzer: every argument is an input file, or
// a folder whose files (sorted, not below) are each one input, and each is fed to the target
// once. Lets the normal build and ctest replay a target's seeds and saved findings; a finding
// that comes back aborts the program or is reported by the sanitizers.
// QARN_FUZZ_REPLAY_MEMORY_MB bounds the program's peak resident memory: an input that takes it
// past the bound aborts the program (not in sanitizer builds, whose own bookkeeping and
// quarantine of freed blocks dwarf any bound the target has).
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

bool add_inputs(const std::string& path, std::vector<std::string>& files) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        files.push_back(path);
        return true;
    }
    DIR* dir = opendir(path.c_str());
    if (!dir) return false;
    std::vector<std::string> found;
    while (dirent* e = readdir(dir)) {
        const std::string file = path + "/" + e->d_name;
        if (e->d_name[0] != '.' && stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            found.push_back(file);
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
    return true;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The bound in MB; 0 when none is checked.
long memory_bound_mb() {
    const char* text = std::getenv("QARN_FUZZ_REPLAY_MEMORY_MB");
    return text && !kSanitized ? std::strtol(text, nullptr, 10) : 0;
}

long peak_resident_mb() {
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss / 1024 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (!add_inputs(argv[i], files)) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            return 2;
        }
    }
    const long bound_mb = memory_bound_mb();
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        // A buffer of the input's exact size, so that the sanitizers see any read past its end.
        std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), data.get());
        LLVMFuzzerTestOneInput(data.get(), bytes.size());
        if (bound_mb > 0 && peak_resident_mb() > bound_mb) {
            std::fprintf(stderr, "%s: %s took the peak resident memory to %ld MB, past %ld MB\n",
                         argv[0], file.c_str(), peak_resident_mb(), bound_mb);
            std::abort();
        }
    }
    std::printf("%zu inputs replayed\n", files.size());
    return 0;
}
