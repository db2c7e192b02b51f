#include "triple_log.h"

#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "debug_cfg.h"
#include "loader.h"
#include "names.h"
#include "product.h"
#include "qarnbase_core/user_folders.h"

namespace qarn::twain {

namespace {

constexpr int k_max_files = 2;
constexpr off_t k_max_file_size = 0x400000;  // 4 MiB
constexpr std::size_t k_line_bytes = 512;
constexpr const char* k_rule = "======================================================";

unsigned long thread_number() { return static_cast<unsigned long>(syscall(SYS_gettid)); }

// Local time with microseconds: "YYYY-mm-dd HH:MM:SS.uuuuuu".
std::string log_timestamp() {
    auto now = std::chrono::system_clock::now();
    auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%06d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(micros % 1000000));
    return text;
}

std::string local_time_text(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

bool make_folder(const std::string& path) {
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string without_extension(std::string name) {
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The TWAIN managers loaded in the process, for the head of a log.
std::vector<std::string> loaded_managers() {
    std::vector<std::string> found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const char* path = info->dlpi_name;
            if (!path || !*path) return 0;
            const char* base = std::strrchr(path, '/');
            base = base ? base + 1 : path;
            if (std::strncmp(base, "libQarnTwainDsm.so", 18) == 0 ||
                std::strncmp(base, "libtwaindsm.so", 14) == 0)
                static_cast<std::vector<std::string>*>(out)->push_back(path);
            return 0;
        },
        &found);
    return found;
}

// The one log of the process while the log is on.
class file_logger {
public:
    explicit file_logger(bool to_file) : to_file_(to_file) {}
    ~file_logger() {
        if (fd_ >= 0) {
            char line[200];
            std::snprintf(line, sizeof line, "%s Pid: %u unloaded %s\n", k_rule,
                          static_cast<unsigned>(getpid()), k_rule);
            put(line);
            close(fd_);
        }
    }
    file_logger(const file_logger&) = delete;
    file_logger& operator=(const file_logger&) = delete;

    void open(const std::string& folder);
    void write(const std::string& line, bool fold_repeats);
    std::string file_name() const { return base_ + std::to_string(number_) + ".log"; }
    bool to_file() const { return to_file_; }

private:
    void put(const std::string& text) {
        if (!to_file_) {
            // The log service ends its lines itself.
            std::string line = text.substr(0, text.find_last_not_of('\n') + 1);
            if (!line.empty()) ds_log_info("%s", line.c_str());
            return;
        }
        if (fd_ < 0) return;
        const char* p = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }

    const bool to_file_;
    std::mutex mutex_;
    std::string base_;
    int number_ = 1;
    int fd_ = -1;
    std::string previous_key_;
    int repeats_ = 0;
};

void file_logger::open(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ >= 0) close(fd_), fd_ = -1;
    base_ = triple_log_file_name(folder);
    if (base_.empty()) return;
    struct noted {
        int number;
        off_t size;
        struct timespec written;
    };
    std::vector<noted> files;
    for (int n = 1; n <= k_max_files; ++n) {
        struct stat st {};
        if (stat((base_ + std::to_string(n) + ".log").c_str(), &st) == 0)
            files.push_back({n, st.st_size, st.st_mtim});
        else if (n == 1)
            break;
    }
    std::stable_sort(files.begin(), files.end(), [](const noted& a, const noted& b) {
        return a.written.tv_sec != b.written.tv_sec ? a.written.tv_sec > b.written.tv_sec
                                                    : a.written.tv_nsec > b.written.tv_nsec;
    });
    bool continued = false;
    for (const noted& f : files) {
        if (f.size < k_max_file_size) {
            number_ = f.number;
            continued = f.size != 0;
            break;
        }
    }
    if (!to_file_) return;
    fd_ = ::open(file_name().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_DSYNC, 0600);
    if (fd_ < 0) return;
    lseek(fd_, 0, SEEK_END);
    if (continued) put("\n\n\n");
    char line[200];
    std::snprintf(line, sizeof line, "%s Pid: %u loading %s\n", k_rule,
                  static_cast<unsigned>(getpid()), k_rule);
    put(line);
    for (const std::string& manager : loaded_managers()) {
        struct stat st {};
        std::time_t built = stat(manager.c_str(), &st) == 0 ? st.st_mtime : 0;
        char head[64];
        std::snprintf(head, sizeof head, " (0x%lx-%9s): DSM - ", thread_number(), "None");
        put("[" + log_timestamp() + "]" + head + manager + " (" + local_time_text(built) + ")\n");
    }
}

void file_logger::write(const std::string& line, bool fold_repeats) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fold_repeats) {
        std::string key = triple_repeat_key(line);
        if (!previous_key_.empty() && previous_key_ == key) {
            ++repeats_;
            return;
        }
        if (repeats_ != 0) {
            char times[32];
            std::snprintf(times, sizeof times, " (* %d times)\n", repeats_ + 1);
            // In the file the count joins the line it counts.
            if (to_file_ && fd_ >= 0) lseek(fd_, -1, SEEK_END);
            put(times);
            repeats_ = 0;
        }
        previous_key_ = key;
    }
    put(line + "\n");
}

using hook_function = void (*)(TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF, TW_UINT16, const Result*,
                               const char*);

struct log_state {
    std::mutex setup_mutex;
    std::unique_ptr<file_logger> logger;
};
// Made at first use, so that it outlives the module's unload work.
log_state& logs() {
    static log_state state;
    return state;
}
std::atomic<hook_function> g_hook{nullptr};

void triple_log(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data, TW_UINT16 state,
                const Result* result, const char* tag) {
    file_logger* logger = logs().logger.get();
    if (!logger) return;
    Result shown = result ? *result : Result();
    std::string stamp = log_timestamp();
    std::string names = group_name(dg) + ", " + dat_name(dat) + ", " + msg_name(msg);
    std::string rc = return_code_name(static_cast<TW_UINT16>(shown.returnCode()));
    std::string cc = condition_name(static_cast<TW_UINT16>(shown.conditionCode()));
    std::string state_text = state_name(state);
    char line[k_line_bytes];
    if (dat == DAT_CAPABILITY && data) {
        std::snprintf(line, sizeof line, "[%s] (0x%lx-%9s): %s(%s, cap.%s) = {%s, %s}",
                      stamp.c_str(), thread_number(), state_text.c_str(), tag, names.c_str(),
                      cap_name(static_cast<pTW_CAPABILITY>(data)->Cap).c_str(), rc.c_str(),
                      cc.c_str());
    } else if (dat == DAT_USERINTERFACE && data) {
        const auto* ui = static_cast<const TW_USERINTERFACE*>(data);
        std::snprintf(line, sizeof line,
                      "[%s] (0x%lx-%9s): %s(%s, (showUi: %d, ModalUi: %d, Parent: %p)) = {%s, %s}",
                      stamp.c_str(), thread_number(), state_text.c_str(), tag, names.c_str(),
                      ui->ShowUI, ui->ModalUI, ui->hParent, rc.c_str(), cc.c_str());
    } else {
        std::snprintf(line, sizeof line, "[%s] (0x%lx-%9s): %s(%s, %p) = {%s, %s}", stamp.c_str(),
                      thread_number(), state_text.c_str(), tag, names.c_str(), data, rc.c_str(),
                      cc.c_str());
    }
    logger->write(line, true);
}

// <local application data>/ (else the host program's folder), then TervanaScan/log, made one
// level at a time.
std::string log_root() {
    std::optional<std::string> local = base::local_app_data_folder();
    std::string root = local ? *local + "/" : std::string();
    if (root.empty()) {
        std::string host = host_executable();
        root = host.substr(0, host.find_last_of('/') + 1);
    }
    return root;
}

}  // namespace

void triple_log_hook(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data, TW_UINT16 state,
                     const Result* result, const char* tag) {
    hook_function hook = g_hook.load();
    if (hook) hook(dg, dat, msg, data, state, result, tag);
}

std::string triple_log_file_name(std::string folder) {
    if (folder.empty()) {
        std::string note;
        folder = base::user_temp_folder(&note).value_or(std::string());
        if (!note.empty()) ds_log_info("%s", note.c_str());
    }
    if (folder.empty()) return {};
    if (folder.back() != '/') folder += '/';
    folder += without_extension(host_name());
    make_folder(folder);
    return folder + "/triples_" + ds_product.module + "_";
}

std::string triple_repeat_key(std::string_view line) {
    std::size_t open = line.find('(');
    if (open == std::string_view::npos) return {};
    std::size_t at = open;
    for (int commas = 0; commas < 3; ++commas) {
        at = line.find(',', at + 1);
        if (at == std::string_view::npos) return {};
    }
    return std::string(line.substr(open, at - open));
}

void triple_log_setup() {
    std::lock_guard<std::mutex> lock(logs().setup_mutex);
    g_hook.store(nullptr);
    logs().logger.reset();
    std::string root = log_root();
    std::string app = root + "TervanaScan";
    make_folder(app);
    std::string folder = app + "/log";
    make_folder(folder);
    std::string cfg = app + "/config/debug.cfg";
    if (cfg_int(cfg, "twain-app", "log-all-triple", 0) != 1) return;
    bool to_file = cfg_int(cfg, "twain-app", "log-triple-method", 0) != 2;
    logs().logger = std::make_unique<file_logger>(to_file);
    logs().logger->open(folder);
    g_hook.store(&triple_log);
    triple_log(0, 0, 0, nullptr, 0, nullptr, "Init");
}

void triple_log_exit() {
    std::lock_guard<std::mutex> lock(logs().setup_mutex);
    triple_log_hook(525, 0, 0, nullptr, 0, nullptr, "Exit");
    g_hook.store(nullptr);
    logs().logger.reset();
}

namespace test {
std::string triple_log_file() {
    std::lock_guard<std::mutex> lock(logs().setup_mutex);
    return logs().logger && logs().logger->to_file() ? logs().logger->file_name() : std::string();
}
}  // namespace test

}  // namespace qarn::twain
