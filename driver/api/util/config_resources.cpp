#include "api/util/config_resources.h"

#include <cstddef>
#include <string_view>

namespace {

struct config_resource {
    uint16_t id;
    std::string_view text;
};

// Keeps the exact length of a literal, so a schema may hold any byte.
template <size_t N>
constexpr config_resource resource(uint16_t id, const char (&text)[N]) {
    return config_resource{id, std::string_view(text, N - 1)};
}

// Each entry of resources/config_resources.inc reads
//     resource(102,
//     #include "api/util/resources/schema_102.json.inc"
//     ),
// where the .json.inc file holds the schema as one raw string literal. The table ends with a
// sentinel of id 0 (not a valid resource id).
const config_resource k_resources[] = {
#include "api/util/resources/config_resources.inc"
    {0, std::string_view()},
};

}  // namespace

std::string load_config_resource(uint16_t id) {
    if (id == 0) return std::string();
    for (const auto& r : k_resources)
        if (r.id == id) return std::string(r.text);
    return std::string();
}

std::vector<uint16_t> config_resource_ids() {
    std::vector<uint16_t> ids;
    for (const auto& r : k_resources)
        if (r.id != 0) ids.push_back(r.id);
    return ids;
}
