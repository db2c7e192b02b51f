// Where things live: the user's configuration, cache, local, documents and temporary folders,
// the current folder and the font files. Folders follow the XDG variables; none is ever the
// file-system root.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "path_internal.h"
#include "qarnbase/path.h"

using qarn::base::copy_text_out;

namespace {

constexpr const char* kProductFolder = "TervanaScan";
constexpr const char* kDefaultFont = "MiSans-Normal";

// An absolute folder without its trailing separators, refused when it is the root itself.
std::optional<std::string> usable_folder(const char* text) {
    if (!text || text[0] != '/') return std::nullopt;
    std::string folder(text);
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return std::nullopt;
    return folder;
}

std::optional<std::string> env_folder(const char* name) { return usable_folder(std::getenv(name)); }

std::optional<std::string> home_folder() {
    if (auto home = env_folder("HOME")) return home;
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(bufferSize > 0 ? static_cast<size_t>(bufferSize) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return usable_folder(found->pw_dir);
}

// The first usable variable, else the given folder under the home folder.
std::optional<std::string> user_folder(std::initializer_list<const char*> variables,
                                       const char* underHome) {
    for (const char* variable : variables)
        if (auto folder = env_folder(variable)) return folder;
    if (auto home = home_folder()) return *home + "/" + underHome;
    return std::nullopt;
}

std::optional<std::string> roaming_folder() { return user_folder({"XDG_CONFIG_HOME"}, ".config"); }

std::optional<std::string> local_folder() {
    return user_folder({"LOCALAPPDATA", "XDG_DATA_HOME"}, ".local/share");
}

LumoUInt per_program_folder(const char* leaf, char* out, LumoUInt size) {
    if (!out || !size) return LUMO_ERR_INVALID_ARG;
    auto roaming = roaming_folder();
    std::string base;
    if (!roaming || !qarn::base::program_base_name(&base)) return LUMO_ERR_FAIL;
    return copy_text_out(*roaming + "/" + base + "/" + leaf + "/", out, size);
}

bool ends_with_separator(const std::string& text) {
    return !text.empty() && qarn::base::is_separator(text.back());
}

// The folder of the font files: LUMO_FONT_PATH when set, else the program's own folder.
std::optional<std::string> font_folder() {
    const char* fontPath = std::getenv("LUMO_FONT_PATH");
    if (fontPath && *fontPath) {
        std::string folder(fontPath);
        if (!ends_with_separator(folder)) folder += '/';
        return folder;
    }
    std::string program;
    if (!qarn::base::program_path(&program)) return std::nullopt;
    size_t separator = program.rfind('/');
    if (separator == std::string::npos) return std::nullopt;
    return program.substr(0, separator + 1);
}

// Makes sure the per-user temporary folder exists, is a real folder owned by the user and is
// private to the user, so that no other user can plant or read files in it.
bool make_private_folder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return false;
    if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return false;
    return true;
}

}  // namespace

namespace qarn::base {

bool temp_folder(std::string* folder) {
    auto system = env_folder("TMPDIR");
    std::string root = system ? *system : "/tmp";
    std::string candidate = root + "/qarn-" + std::to_string(getuid());
    if (!make_private_folder(candidate)) return false;
    *folder = candidate + "/";
    return true;
}

}  // namespace qarn::base

LumoUInt LumoBase_GetConfigPath(char* out, LumoUInt size) {
    return per_program_folder("Cfg", out, size);
}

LumoUInt LumoBase_GetCacheFilePath(char* out, LumoUInt size) {
    return per_program_folder("Cache", out, size);
}

LumoUInt LumoBase_GetLocalConfigPath(char* out, LumoUInt size) {
    if (!out || !size) return LUMO_ERR_INVALID_ARG;
    auto local = local_folder();
    if (!local) return LUMO_ERR_FAIL;
    return copy_text_out(*local + "/" + kProductFolder + "/config/", out, size);
}

LumoUInt LumoBase_GetDocumentsPath(char* out, LumoUInt size) {
    if (!out || !size) return LUMO_ERR_INVALID_ARG;
    auto documents = user_folder({"XDG_DOCUMENTS_DIR"}, "Documents");
    if (!documents) return LUMO_ERR_FAIL;
    return copy_text_out(*documents + "/", out, size);
}

LumoUInt LumoBase_GetTmpPath(char* out, LumoUInt size) {
    if (!out || !size) return LUMO_ERR_INVALID_ARG;
    std::string folder;
    if (!qarn::base::temp_folder(&folder)) return LUMO_ERR_FAIL;
    return copy_text_out(folder, out, size);
}

LumoUInt LumoBase_GetCurrentDir(char* out, LumoUInt size) {
    if (!out || !size) return LUMO_ERR_INVALID_ARG;
    std::vector<char> buffer(4096);
    if (!getcwd(buffer.data(), buffer.size())) return LUMO_ERR_FAIL;
    std::string folder(buffer.data());
    if (!ends_with_separator(folder)) folder += '/';
    return copy_text_out(folder, out, size);
}

LumoUInt LumoBase_SetCurrentDir(const char* path) {
    if (!path) return LUMO_ERR_INVALID_ARG;
    return chdir(qarn::base::system_path(path).c_str()) == 0 ? LUMO_OK : LUMO_ERR_FAIL;
}

LumoUInt LumoBase_GetFontFileName(const char* fontName, char* out, LumoUInt size) {
    if (!out || !size) return LUMO_ERR_INVALID_ARG;
    auto folder = font_folder();
    if (!folder) return LUMO_ERR_FAIL;
    const char* name = fontName && *fontName ? fontName : kDefaultFont;
    return copy_text_out(*folder + "font/" + name + ".ttf", out, size);
}
