// Texts compiled into the driver library, by 16-bit id: the record of one text and the lookups
// over a table of them. The layer that owns a set of texts keeps its own table (the option
// schemas: scanner/options/schema_resources.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qarn {

struct text_resource {
    uint16_t id;  // 0 is never a resource id
    std::string_view text;
};

// Keeps the exact length of a literal, so a text may hold any byte.
template <size_t N>
constexpr text_resource resource(uint16_t id, const char (&text)[N]) {
    return text_resource{id, std::string_view(text, N - 1)};
}

// The text of the table's resource with that id, exactly as stored; empty when the table has
// none.
std::string resource_text(const text_resource* table, size_t count, uint16_t id);
// The table's ids, in table order.
std::vector<uint16_t> resource_ids(const text_resource* table, size_t count);

}  // namespace qarn
