/*
 * Collects what a hub can tell about the device on one of its ports: connection data, the first
 * configuration descriptor and the string descriptors. query_hub_port runs these steps in order,
 * and each depends on the one before: without a configuration no strings are looked for, and
 * without the language list at string index 0 none are fetched. Failures after the connection
 * query leave the affected part empty or shorter instead of failing the whole query.
 */
#include "api/usb/hub_port_query.h"

#include <usbsim/descriptors.h>

#include <algorithm>

namespace qarn {
namespace usb {
namespace {

constexpr uint8_t k_type_config = usbsim::descriptor_config;
constexpr uint8_t k_type_string = usbsim::descriptor_string;
constexpr uint8_t k_type_interface = usbsim::descriptor_interface;
constexpr uint8_t k_type_other_speed = usbsim::descriptor_other_speed_config;
constexpr uint8_t k_type_association = usbsim::descriptor_interface_association;
constexpr uint8_t k_class_video = 14;

// Little-endian: the bytes 0x09 0x04 give 0x0409. The caller makes sure that at + 1 is inside the
// vector.
uint16_t word_at(const std::vector<uint8_t>& d, size_t at) {
    return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}

// Reads the 9-byte header first, because its bytes 2 and 3 hold the length of the whole set, then
// reads that many bytes. The second answer must repeat the same total, so a short read or a
// descriptor that changed in between gives an empty result.
std::vector<uint8_t> fetch_config_descriptor(hub_port_access& hub, uint32_t port, uint8_t index) {
    std::vector<uint8_t> head(9);
    size_t got = 0;
    if (!hub.get_descriptor(port, k_type_config, index, 0, head.data(), head.size(), got) ||
        got != head.size())
        return {};
    const uint16_t total = word_at(head, 2);
    if (total < 9) return {};
    std::vector<uint8_t> whole(total);
    if (!hub.get_descriptor(port, k_type_config, index, 0, whole.data(), whole.size(), got) ||
        got != total || word_at(whole, 2) != total)
        return {};
    return whole;
}

// The string index a configuration, interface or association descriptor names, by the hub's
// length rules: a configuration (or other-speed configuration) descriptor is 9 bytes, an
// interface descriptor 9 or 11, an association descriptor at least 8; false for a descriptor
// that breaks them.
bool named_string(uint8_t type, const uint8_t* d, size_t length, uint8_t& index) {
    index = 0;
    if (type == k_type_config || type == k_type_other_speed) {
        if (length != 9) return false;
        index = d[6];
    } else if (type == k_type_interface) {
        if (length != 9 && length != 11) return false;
        index = d[8];
    } else if (type == k_type_association) {
        if (length < 8) return false;
        index = d[7];
    }
    // Other descriptor types pass with index 0, which in USB means no string.
    return true;
}

bool has_string_descriptors(const uint8_t* device, const std::vector<uint8_t>& config) {
    if (device[14] || device[15] || device[16]) return true;  // manufacturer, product, serial
    bool found = false;
    usbsim::walk_config_descriptor(config.data(), config.size(),
                                   [&](uint8_t type, const uint8_t* d, size_t length) {
                                       // A string named only by an association does not count
                                       // here, although gather_string_descriptors fetches it once
                                       // something else has started the gathering.
                                       if (type == k_type_association) return true;
                                       uint8_t index = 0;
                                       if (!named_string(type, d, length, index)) return false;
                                       found = index != 0;
                                       return !found;
                                   });
    return found;
}

bool fetch_string_descriptor(hub_port_access& hub, uint32_t port, uint8_t index, uint16_t language,
                             string_descriptor_node& node) {
    // A string descriptor's length is a single byte, so 255 bytes hold the longest one. Below,
    // that byte must equal the count received, which rejects a cut-off answer.
    std::vector<uint8_t> buffer(255, 0);
    size_t got = 0;
    if (!hub.get_descriptor(port, k_type_string, index, language, buffer.data(), buffer.size(),
                            got))
        return false;
    std::u16string text;
    if (usbsim::parse_string_descriptor(buffer.data(), got, text) != usbsim::success ||
        got != buffer[0])
        return false;
    node.index = index;
    node.language = language;
    node.descriptor.assign(buffer.begin(), buffer.begin() + static_cast<long>(got));
    // Four zero bytes follow the descriptor, so the stored size is four more than its own length
    // byte says.
    node.descriptor.insert(node.descriptor.end(), 4, 0);
    return true;
}

// Every language of one index; nothing when the index is already listed.
bool fetch_string_descriptors(hub_port_access& hub, uint32_t port, uint8_t index,
                              const std::vector<uint16_t>& languages,
                              std::vector<string_descriptor_node>& list) {
    // One listed language is enough for the index to count as listed. If the first language was
    // stored and the second failed, a later call returns true without asking again.
    for (const auto& n : list)
        if (n.index == index) return true;
    for (uint16_t language : languages) {
        string_descriptor_node node;
        if (!fetch_string_descriptor(hub, port, index, language, node)) return false;
        list.push_back(std::move(node));
    }
    return true;
}

std::vector<string_descriptor_node> gather_string_descriptors(hub_port_access& hub, uint32_t port,
                                                              const uint8_t* device,
                                                              const std::vector<uint8_t>& config) {
    std::vector<string_descriptor_node> list;
    string_descriptor_node zero;
    if (!fetch_string_descriptor(hub, port, 0, 0, zero)) return list;
    std::u16string ids;
    usbsim::parse_string_descriptor(zero.descriptor.data(), zero.descriptor.size(), ids);
    // The descriptor at index 0 carries language ids instead of text, one per 16-bit unit.
    const std::vector<uint16_t> languages(ids.begin(), ids.end());
    list.push_back(std::move(zero));

    // Results are ignored here and in the walk below, so one unreadable string does not keep the
    // others from being fetched.
    for (uint8_t index : {device[14], device[15], device[16]})
        if (index) fetch_string_descriptors(hub, port, index, languages, list);

    bool video = false;
    usbsim::walk_config_descriptor(
        config.data(), config.size(), [&](uint8_t type, const uint8_t* d, size_t length) {
            if (type == k_type_other_speed) return true;
            uint8_t index = 0;
            if (!named_string(type, d, length, index)) return false;
            // d[5] is the interface class; named_string has already made sure that the descriptor
            // is 9 or 11 bytes long.
            if (type == k_type_interface && d[5] == k_class_video) video = true;
            if (index) fetch_string_descriptors(hub, port, index, languages, list);
            return true;
        });
    // The walk misses strings that only other descriptor types name, since named_string gives 0
    // for those. With a video interface, indexes 1 to 31 are therefore tried until one fails;
    // those already listed succeed without a request.
    if (video) {
        for (uint8_t index = 1; index < 32; ++index)
            if (!fetch_string_descriptors(hub, port, index, languages, list)) break;
    }
    return list;
}

}  // namespace

std::unique_ptr<hub_port_info> query_hub_port(hub_port_access& hub, uint32_t port) {
    auto info = std::make_unique<hub_port_info>();
    info->port = port;
    if (!hub.connection_information(port, info->connection)) return nullptr;
    // With another status the descriptor and strings stay empty, but the port is still reported.
    if (info->connection.connection_status == 1)
        info->config_descriptor = fetch_config_descriptor(hub, port, 0);
    if (!info->config_descriptor.empty() &&
        has_string_descriptors(info->connection.device_descriptor, info->config_descriptor))
        info->strings = gather_string_descriptors(hub, port, info->connection.device_descriptor,
                                                  info->config_descriptor);
    // A hub gives null just like a failed connection query, so the caller cannot tell the two
    // apart.
    if (info->connection.device_is_hub) return nullptr;
    return info;
}

}  // namespace usb
}  // namespace qarn
