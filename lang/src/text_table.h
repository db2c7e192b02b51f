// One language's strings by id. A table never changes once built, and the manager never frees
// a table it handed texts out of, so text pointers stay valid for the life of the process.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace qarn::lang {

constexpr uint32_t kNoStringId = 0xFFFFFFFFu;

class text_table {
public:
    text_table() = default;
    // `texts` view zero-terminated strings inside `storage` (or inside static data when
    // `storage` is null).
    text_table(std::shared_ptr<const std::vector<uint8_t>> storage,
               std::map<uint32_t, std::string_view> texts);

    // The text of the id, or null when the table has none (an empty text counts as none).
    const char* find(uint32_t id) const;
    // The lowest id whose text is exactly `text`, or kNoStringId.
    uint32_t id_of(std::string_view text) const;
    size_t size() const { return texts_.size(); }

private:
    std::shared_ptr<const std::vector<uint8_t>> storage_;
    std::map<uint32_t, std::string_view> texts_;
    std::map<std::string_view, uint32_t> ids_;  // text -> lowest id holding it
};

}  // namespace qarn::lang
