#include "qarnbase_core/tessdata_files.h"

namespace qarn::base {

std::vector<std::string> tessdata_language_files(const std::string& languages) {
    std::vector<std::string> files;
    size_t start = 0;
    while (start <= languages.size()) {
        size_t end = languages.find('+', start);
        if (end == std::string::npos) end = languages.size();
        const std::string name = languages.substr(start, end - start);
        if (!name.empty() && name[0] != '~') files.push_back(name + ".traineddata");
        start = end + 1;
    }
    return files;
}

}  // namespace qarn::base
