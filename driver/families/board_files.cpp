#include "families/board_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <fstream>

#include "QarnScannerQd.h"
#include "api/util/config_files.h"
#include "api/util/driver_log.h"
#include "api/util/driver_utils.h"

namespace qarn {

namespace {

constexpr uint64_t max_package_bytes = 256u << 20;

// Creates a new file for the device log in the user's own log folder: never an existing name,
// never through a link. -1 when no file could be made.
int create_device_log_file(std::string& path) {
    const std::string base = local_data_folder();
    if (base.empty()) return -1;
    const std::string folder = base + "/log";
    if (!make_folder(folder)) return -1;
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int k = 0; k < 100; ++k) {
        path = folder + "/device-" + stamp + (k ? "-" + std::to_string(k) : "") + ".log";
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool write_all(int fd, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (n) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

}  // namespace

std::string file_name_of(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string lower_ascii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool read_whole_file(const std::string& path, std::vector<uint8_t>& content, uint64_t limit) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || uint64_t(size) > limit) return false;
    content.resize(size_t(size));
    in.seekg(0);
    return size == 0 || bool(in.read(reinterpret_cast<char*>(content.data()), size));
}

uint32_t save_device_log(const std::vector<uint8_t>& log, std::string& path) {
    std::string file;
    const int fd = create_device_log_file(file);
    if (fd < 0) {
        driver_log(log_level::error, "The device log file could not be created.");
        return SCANNER_ERR_CREATE_FILE_FAILED;
    }
    const bool written = write_all(fd, log.data(), log.size());
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(file.c_str());
        return SCANNER_ERR_WRITE_FILE_FAILED;
    }
    path = file;
    return 0;
}

uint32_t replace_private_file(const std::string& path, const std::vector<uint8_t>& content) {
    std::string name = path + ".XXXXXX";
    const int fd = ::mkostemp(&name[0], O_CLOEXEC);
    if (fd < 0) {
        driver_log(log_level::error, "No file could be made beside '%s'.", path.c_str());
        return SCANNER_ERR_CREATE_FILE_FAILED;
    }
    const bool written = write_all(fd, content.data(), content.size());
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(name.c_str(), path.c_str()) != 0) {
        ::unlink(name.c_str());
        driver_log(log_level::error, "The file '%s' could not be written.", path.c_str());
        return SCANNER_ERR_WRITE_FILE_FAILED;
    }
    return 0;
}

uint32_t check_firmware_package(const std::string& path, const std::string& family,
                                std::vector<uint8_t>& content) {
    if (!read_whole_file(path, content, max_package_bytes) || content.empty()) {
        driver_log(log_level::error, "Firmware package '%s' cannot be read, is empty or too large.",
                   path.c_str());
        return SCANNER_ERR_NO_DATA;
    }
    const std::string prefix = lower_ascii(family);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(content.data(), content.size(), 0, &error);
    zip_t* archive =
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    bool for_family = false;
    if (archive) {
        const zip_int64_t entries = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < entries && !for_family; ++i) {
            const char* name = zip_get_name(archive, zip_uint64_t(i), 0);
            const std::string entry = lower_ascii(name ? file_name_of(name) : std::string());
            for_family = entry.compare(0, prefix.size(), prefix) == 0;
        }
        zip_discard(archive);
    } else if (source) {
        zip_source_free(source);
    }
    zip_error_fini(&error);
    if (!archive) {
        driver_log(log_level::error, "Firmware package '%s' refused: not a zip archive.",
                   path.c_str());
        return SCANNER_ERR_DATA_DAMAGED;
    }
    if (!for_family) {
        driver_log(log_level::error,
                   "Firmware package '%s' refused: it holds nothing for the board family %s.",
                   path.c_str(), family.c_str());
        return SCANNER_ERR_DATA_DAMAGED;
    }
    return 0;
}

}  // namespace qarn
