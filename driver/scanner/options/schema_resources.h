// The option schemas compiled into the driver library ("CONFIG" resources), by 16-bit id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qarn {

// The resource's UTF-8 JSON text, exactly as stored; empty when the library has no resource
// with that id.
std::string load_config_resource(uint16_t id);
// The ids of every resource the library carries, in table order.
std::vector<uint16_t> config_resource_ids();

}  // namespace qarn
