/*
 * Linear scans over a table the caller owns. Id 0 marks an entry as unused: asking for it gives
 * empty text, and the id list skips it.
 */
#include "api/util/resource_table.h"

namespace qarn {

std::string resource_text(const text_resource* table, size_t count, uint16_t id) {
    if (id == 0) return std::string();
    for (size_t i = 0; i < count; ++i)
        if (table[i].id == id) return std::string(table[i].text);
    return std::string();
}

std::vector<uint16_t> resource_ids(const text_resource* table, size_t count) {
    std::vector<uint16_t> ids;
    for (size_t i = 0; i < count; ++i)
        if (table[i].id != 0) ids.push_back(table[i].id);
    return ids;
}

}  // namespace qarn
