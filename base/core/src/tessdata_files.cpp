/*
 * Settles which folder Tesseract data is read from and which files a "+"-joined language list
 * needs there. missing_tessdata_languages builds on tessdata_language_files, so both skip the same
 * names.
 */
#include "qarnbase_core/tessdata_files.h"

#include <unistd.h>

#include "qarnbase_core/registry.h"

namespace qarn::base {

std::string tessdata_folder_of(const std::string& setting, std::string* why) {
    if (setting.empty()) return default_tessdata_folder;
    std::string folder = setting;
    for (char& c : folder)
        if (c == '\\') c = '/';
    if (folder.back() != '/') folder += '/';
    // A missing folder stays named: the data is then missing, which its reader says.
    std::string reason;
    // Only a refused folder gives way to the default, with the cause in `why`. The verdict covers
    // the folder, not the files in it.
    if (judge_path(folder, nullptr, nullptr, &reason) == path_verdict::refused) {
        if (why) *why = "data folder " + folder + " ignored: " + reason;
        return default_tessdata_folder;
    }
    return folder;
}

std::vector<std::string> tessdata_language_files(const std::string& languages) {
    std::vector<std::string> files;
    size_t start = 0;
    while (start <= languages.size()) {
        size_t end = languages.find('+', start);
        if (end == std::string::npos) end = languages.size();
        const std::string name = languages.substr(start, end - start);
        // Tesseract reads "~" as a language not to load, so it needs no file: "eng+~osd+deu" gives
        // eng.traineddata and deu.traineddata.
        if (!name.empty() && name[0] != '~') files.push_back(name + ".traineddata");
        start = end + 1;
    }
    return files;
}

std::string missing_tessdata_languages(const std::string& folder, const std::string& languages) {
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    std::string missing;
    for (const std::string& file : tessdata_language_files(languages)) {
        // A file that exists but cannot be read counts as missing too.
        if (::access((base + file).c_str(), R_OK) == 0) continue;
        if (!missing.empty()) missing += '+';
        // The suffix comes off again, so the result has the form of `languages`; it is empty when
        // every file is readable.
        missing += file.substr(0, file.size() - std::string(".traineddata").size());
    }
    return missing;
}

}  // namespace qarn::base
