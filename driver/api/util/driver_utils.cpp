#include "api/util/driver_utils.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "api/util/driver_status.h"
#include "api/util/text_services.h"

namespace qarn {

void fill_paper_size_table(paper_size_table& t) {
    const int32_t type = t.product_type;
    const struct {
        uint16_t id;
        paper_size_table::size_mm mm;
    } rows[] = {
        {11, {297, 420}},
        {1, {210, 297}},
        {5, {148, 210}},
        {13, {105, 148}},
        {6, {250, 353}},
        {2, {176, 250}},
        {7, {125, 176}},
        {54, type == 1024 || type == 1026 ? paper_size_table::size_mm{297, 630}
             : type == 768                ? paper_size_table::size_mm{210, 5500}
                                          : paper_size_table::size_mm{297, 840}},
        {52,
         type == 768 ? paper_size_table::size_mm{210, 445} : paper_size_table::size_mm{297, 630}},
        {3, {216, 279}},
        {132, {279, 432}},
        {4, {216, 356}},
        {9, {297, 432}},
        {0, {297, 420}},
        {129, {270, 390}},
        {130, {190, 270}},
        {131, {270, 560}},
    };
    for (const auto& r : rows) t.sizes.emplace(r.id, r.mm);  // an id already present stays
}

paper_size_table paper_size_table_create(int32_t product_type) {
    paper_size_table t;
    t.product_type = product_type;
    fill_paper_size_table(t);
    return t;
}

paper_pixels paper_size_in_pixels(const paper_size_table& table, uint16_t paper, float dpi,
                                  bool swap) {
    auto it = table.sizes.find(paper);
    if (it == table.sizes.end() || !(dpi > 99) || !(dpi < 1201)) return {2338, 3307};
    const auto px = [dpi](uint32_t mm) {
        const float product = static_cast<float>(mm) * dpi;
        return static_cast<int32_t>(static_cast<double>(product) / 25.4);
    };
    paper_pixels p{px(it->second.width), px(it->second.height)};
    if (swap) std::swap(p.width, p.height);
    return p;
}

bool make_folder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    if (errno != EEXIST) return false;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

struct module_walk {
    walk_callback callback;
    void* user;
    bool stopped;
};

int walk_modules(walk_callback callback, void* user) {
    module_walk w{callback, user, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto* w = static_cast<module_walk*>(data);
            std::string path = info->dlpi_name ? info->dlpi_name : "";
            if (path.empty()) path = executable_path();
            if (path.empty()) return 0;
            if (!w->callback(path.c_str(), w->user)) {
                w->stopped = true;
                return 1;
            }
            return 0;
        },
        &w);
    return 0;
}

}  // namespace

int walk_folder(const char* folder, bool recursive, walk_callback callback, void* user) {
    if (!folder || !*folder) return walk_modules(callback, user);
    DIR* dir = ::opendir(folder);
    if (!dir) return errno;
    std::string base = folder;
    if (base.back() != '/') base += '/';
    int result = 0;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = base + name;
        if (!callback(path.c_str(), user)) {
            result = static_cast<int>(drv_status::walk_stopped);
            break;
        }
        struct stat st;
        // Symbolic links to folders are not followed, so a walk cannot loop.
        if (recursive && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            result = walk_folder(path.c_str(), true, callback, user);
            if (result == static_cast<int>(drv_status::walk_stopped)) break;
        }
    }
    ::closedir(dir);
    return result;
}

bool collect_path(const char* path, void* list) {
    static_cast<std::vector<std::string>*>(list)->emplace_back(path);
    return true;
}

int for_each_file(const char* folder, std::vector<std::string>& paths, bool recursive) {
    return walk_folder(folder, recursive, collect_path, &paths);
}

uint64_t current_thread_id() { return static_cast<uint64_t>(::syscall(SYS_gettid)); }

std::string thread_id_string() { return hex_pointer_string(current_thread_id() & 0xFFFFFFFFu); }

std::string hex_pointer_string(uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%x%08x", static_cast<unsigned>(value >> 32),
                  static_cast<unsigned>(value & 0xFFFFFFFFu));
    return text;
}

std::string folder_of_path(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos) return std::string();
    if (cut == 0) return path.substr(0, 1);
    return path.substr(0, cut);
}

std::string module_path_of(const void* address) {
    Dl_info info{};
    if (!::dladdr(address, &info) || !info.dli_fname) return std::string();
    std::string path = info.dli_fname;
    // The main program is reported by the name it was started with; take its real path.
    if (path.find('/') == std::string::npos) return executable_path();
    char* real = ::realpath(path.c_str(), nullptr);
    if (real) {
        path = real;
        std::free(real);
    }
    return path;
}

std::string driver_folder() {
    static const std::string folder = [] {
        std::string f =
            folder_of_path(module_path_of(reinterpret_cast<const void*>(&driver_folder)));
        if (!f.empty() && f.back() != '/') f += '/';
        return f;
    }();
    return folder;
}

std::string caller_app_version() { return std::string(); }

void* alloc_conversion_buffer(size_t bytes) {
    if (bytes > SIZE_MAX - 7) return nullptr;
    return std::malloc(((bytes + 7) / 8) * 8 + (bytes == 0 ? 8 : 0));
}

void free_conversion_buffer(void* block) { std::free(block); }

}  // namespace qarn
