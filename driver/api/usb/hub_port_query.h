// What the "hub" knows of the device on one port: connection information with the device
// descriptor and address, the first configuration descriptor, and every string descriptor in
// every language. The still-image transport does not hand out descriptors, so they are asked
// for with standard GET_DESCRIPTOR requests through the port's hub.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qarn {
namespace usb {

// The hub side: the port's connection, and descriptor requests to the device on it.
class hub_port_access {
public:
    virtual ~hub_port_access() = default;
    struct connection {
        uint8_t device_descriptor[18] = {};
        uint8_t current_configuration = 0;
        uint8_t speed = 0;
        bool device_is_hub = false;
        uint16_t device_address = 0;
        uint32_t open_pipes = 0;
        uint32_t connection_status = 0;  // 1 = device connected
    };
    // false when the hub refuses.
    virtual bool connection_information(uint32_t port, connection& out) = 0;
    // One GET_DESCRIPTOR request; `got` receives the bytes returned; false when refused.
    virtual bool get_descriptor(uint32_t port, uint8_t type, uint8_t index, uint16_t language,
                                uint8_t* data, size_t length, size_t& got) = 0;
};

struct string_descriptor_node {
    uint8_t index = 0;
    uint16_t language = 0;
    // The descriptor as returned (bLength, type 3, UTF-16 characters) and four zero bytes.
    std::vector<uint8_t> descriptor;
};

struct hub_port_info {
    uint32_t port = 0;
    hub_port_access::connection connection;
    std::vector<uint8_t> config_descriptor;       // empty when the hub did not return it
    std::vector<string_descriptor_node> strings;  // first node: descriptor 0 (languages)
};

// Null when the connection information is refused or the device on the port is a hub.
std::unique_ptr<hub_port_info> query_hub_port(hub_port_access& hub, uint32_t port);

}  // namespace usb
}  // namespace qarn
