#include "engine_settings.h"

#include <cstdlib>
#include <vector>

#include "QarnBase.h"

namespace qarn::ocr {

namespace {

constexpr const char* registry_section = "Software\\TERVANAScan";

std::string registry_file() {
    const char* path = std::getenv("QARN_REGISTRY");
    return path && *path ? path : "/etc/qarn/registry.ini";
}

// The value, or empty when the file or the key is missing.
std::string registry_value(const char* key) {
    std::vector<char> value(4096);
    if (LumoBase_GetProfileString(registry_file().c_str(), registry_section, key, "", value.data(),
                                  LumoUInt(value.size())) != LUMO_OK)
        return {};
    return value.data();
}

}  // namespace

std::string tessdata_folder() {
    std::string folder = registry_value("TessdataPath");
    if (folder.empty()) return default_tessdata_folder;
    for (char& c : folder)
        if (c == '\\') c = '/';
    if (folder.back() != '/') folder += '/';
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
