#include "scanner/options/schema_resources.h"

#include <iterator>

#include "api/util/resource_table.h"

namespace qarn {

namespace {

// Each schema_<id>.json.inc holds the schema of schemas/schema_<id>.json as one raw string
// literal; the build writes them (schemas.cmake).
const text_resource k_schemas[] = {
    resource(102,
#include "scanner/options/schemas/schema_102.json.inc"
             ),
    resource(103,
#include "scanner/options/schemas/schema_103.json.inc"
             ),
    resource(104,
#include "scanner/options/schemas/schema_104.json.inc"
             ),
    resource(106,
#include "scanner/options/schemas/schema_106.json.inc"
             ),
    resource(107,
#include "scanner/options/schemas/schema_107.json.inc"
             ),
    resource(109,
#include "scanner/options/schemas/schema_109.json.inc"
             ),
    resource(110,
#include "scanner/options/schemas/schema_110.json.inc"
             ),
};

}  // namespace

std::string load_config_resource(uint16_t id) {
    return resource_text(k_schemas, std::size(k_schemas), id);
}

std::vector<uint16_t> config_resource_ids() {
    return resource_ids(k_schemas, std::size(k_schemas));
}

}  // namespace qarn
