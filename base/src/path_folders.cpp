// Where things live: the user's configuration, cache, local, documents and temporary folders
// (worked out by the special-folder rules of the base library's lowest piece), the current
// folder and the font files. None is ever the file-system root.
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "library_log.h"
#include "path_internal.h"
#include "qarnbase/path.h"
#include "qarnbase_core/user_folders.h"

using qarn::base::copy_text_out;

namespace {

constexpr const char* kProductFolder = "TervanaScan";
constexpr const char* kDefaultFont = "MiSans-Normal";
// What stands in for the default font when the font folder has none: the packaged CJK font the
// Debian package depends on, or fontconfig's nearest match.
constexpr const char* kSystemFontPattern = "WenQuanYi Micro Hei:lang=zh-cn";

LumoUInt per_program_folder(const char* leaf, char* out, LumoUInt size) {
    if (!out || !size) return LUMO_ERR_INVALID_ARG;
    auto roaming = qarn::base::roaming_app_data_folder();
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

bool is_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Asked once per process, through a configuration of its own that is freed again.
const std::string& system_default_font() {
    static std::once_flag once;
    static std::string found;
    std::call_once(once, [] {
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (!config) return;
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kSystemFontPattern));
        if (pattern) {
            FcConfigSubstitute(config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            FcPattern* match = FcFontMatch(config, pattern, &result);
            FcChar8* file = nullptr;
            if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file &&
                is_file(reinterpret_cast<const char*>(file)))
                found = reinterpret_cast<const char*>(file);
            if (match) FcPatternDestroy(match);
            FcPatternDestroy(pattern);
        }
        FcConfigDestroy(config);
    });
    return found;
}

}  // namespace

namespace qarn::base {

bool temp_folder(std::string* folder) {
    std::string note;
    auto found = user_temp_folder(&note);
    if (!note.empty()) log_error("%s", note.c_str());
    if (!found) return false;
    *folder = *found + "/";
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
    auto local = qarn::base::local_app_data_folder();
    if (!local) return LUMO_ERR_FAIL;
    return copy_text_out(*local + "/" + kProductFolder + "/config/", out, size);
}

LumoUInt LumoBase_GetDocumentsPath(char* out, LumoUInt size) {
    if (!out || !size) return LUMO_ERR_INVALID_ARG;
    auto documents = qarn::base::documents_folder();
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
    const bool byDefault = !fontName || !*fontName;
    const std::string file = *folder + "font/" + (byDefault ? kDefaultFont : fontName) + ".ttf";
    if (byDefault && !is_file(file) && !system_default_font().empty())
        return copy_text_out(system_default_font(), out, size);
    return copy_text_out(file, out, size);
}
