#include "text_table.h"

namespace qarn::lang {

text_table::text_table(std::shared_ptr<const std::vector<uint8_t>> storage,
                       std::map<uint32_t, std::string_view> texts)
    : storage_(std::move(storage)), texts_(std::move(texts)) {
    // Ids ascend, so emplace keeps the lowest id of a text that occurs more than once.
    for (const auto& [id, text] : texts_) ids_.emplace(text, id);
}

const char* text_table::find(uint32_t id) const {
    auto it = texts_.find(id);
    if (it == texts_.end() || it->second.empty()) return nullptr;
    return it->second.data();  // the image holds the zero byte right after the view
}

uint32_t text_table::id_of(std::string_view text) const {
    auto it = ids_.find(text);
    return it == ids_.end() ? kNoStringId : it->second;
}

}  // namespace qarn::lang
