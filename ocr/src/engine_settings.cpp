#include "engine_settings.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "QarnBase.h"
#include "library_log.h"
#include "qarnbase_core/registry.h"
#include "qarnbase_core/tessdata_files.h"

namespace qarn::ocr {

namespace {

constexpr const char* registry_section = "Software\\TERVANAScan";

// The value; empty when the key, or a trusted registry file, is missing.
std::string registry_value(const char* key) {
    return base::registry_value(registry_section, key).value_or("");
}

// A program or library the registry names is not used when others may change it or its folder
// (a missing one stays named, and fails to start as before).
std::string trusted_code_path(const std::string& path) {
    if (path.empty()) return path;
    const auto refused = [](const std::string& line) { log_error("registry: %s", line.c_str()); };
    return base::judge_path(path, nullptr, refused) == base::path_verdict::refused ? std::string()
                                                                                   : path;
}

std::string with_slashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// The folder of this library, ending with "/".
std::string library_folder() {
    char module[4096];
    char folder[4096];
    if (LumoBase_GetModuleName(reinterpret_cast<const void*>(&library_folder), module,
                               sizeof module) != LUMO_OK ||
        LumoBase_GetFilePath(module, folder, sizeof folder) != LUMO_OK)
        return "./";
    return folder;
}

}  // namespace

std::string host_program_path() {
    const std::string path = trusted_code_path(with_slashes(registry_value("OcrHostPath")));
    return path.empty() ? library_folder() + "OcrHost/OcrHost" : with_slashes(path);
}

std::string pellam_library_path() {
    const std::string path = trusted_code_path(with_slashes(registry_value("PellamPath")));
    return path.empty() ? library_folder() + "pellanOCRdetect.so" : with_slashes(path);
}

int host_idle_seconds() {
    const std::string text = registry_value("OcrHostIdleSeconds");
    char* end = nullptr;
    const long seconds = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || seconds <= 0 || seconds > 86400)
        return default_host_idle_seconds;
    return int(seconds);
}

std::string tessdata_folder() {
    // The engine obeys the settings its data holds (it writes files where they say): a folder
    // another user may change is never read, as with the programs the registry names.
    std::string why;
    std::string folder = base::tessdata_folder_of(registry_value("TessdataPath"), &why);
    if (!why.empty()) log_error("TessdataPath: %s", why.c_str());
    return folder;
}

std::string text_languages() {
    std::string languages = registry_value("TesseractLanguages");
    if (!languages.empty()) return languages;
    LumoUInt code_page = 65001;
    LumoBase_GetAnsiCodePage(&code_page);
    return default_text_languages(code_page);
}

const char* default_text_languages(unsigned code_page) {
    switch (code_page) {
        case 936:
            return "chi_sim+eng";
        case 950:
            return "chi_tra+eng";
        case 1258:
            return "vie+eng";
        default:
            return "eng";
    }
}

}  // namespace qarn::ocr
