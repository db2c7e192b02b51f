#include "api/usb/hub_port_query.h"

#include <algorithm>

namespace qarn {
namespace usb {
namespace {

constexpr uint8_t k_type_config = 2;
constexpr uint8_t k_type_string = 3;
constexpr uint8_t k_type_interface = 4;
constexpr uint8_t k_type_other_speed = 7;
constexpr uint8_t k_type_association = 11;
constexpr uint8_t k_class_video = 14;

uint16_t word_at(const std::vector<uint8_t>& d, size_t at) {
    return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}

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

bool has_string_descriptors(const uint8_t* device, const std::vector<uint8_t>& config) {
    if (device[14] || device[15] || device[16]) return true;  // manufacturer, product, serial
    const size_t total = std::min<size_t>(config.size(), word_at(config, 2));
    size_t at = 0;
    while (at + 2 <= total) {
        const uint8_t length = config[at];
        const uint8_t type = config[at + 1];
        if (length == 0 || at + length > total) break;
        if (type == k_type_config || type == k_type_other_speed) {
            if (length != 9) return false;
            if (config[at + 6]) return true;
        } else if (type == k_type_interface) {
            if (length != 9 && length != 11) return false;
            if (config[at + 8]) return true;
        }
        at += length;
    }
    return false;
}

bool fetch_string_descriptor(hub_port_access& hub, uint32_t port, uint8_t index, uint16_t language,
                             string_descriptor_node& node) {
    std::vector<uint8_t> buffer(255, 0);
    size_t got = 0;
    if (!hub.get_descriptor(port, k_type_string, index, language, buffer.data(), buffer.size(),
                            got))
        return false;
    if (got < 2 || buffer[1] != k_type_string || got != buffer[0] || (buffer[0] & 1)) return false;
    node.index = index;
    node.language = language;
    node.descriptor.assign(buffer.begin(), buffer.begin() + static_cast<long>(got));
    node.descriptor.insert(node.descriptor.end(), 4, 0);
    return true;
}

// Every language of one index; nothing when the index is already listed.
bool fetch_string_descriptors(hub_port_access& hub, uint32_t port, uint8_t index,
                              const std::vector<uint16_t>& languages,
                              std::vector<string_descriptor_node>& list) {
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
    std::vector<uint16_t> languages;
    const size_t count = (zero.descriptor[0] - 2u) / 2u;
    for (size_t i = 0; i < count; ++i)
        languages.push_back(
            static_cast<uint16_t>(zero.descriptor[2 + 2 * i] | (zero.descriptor[3 + 2 * i] << 8)));
    list.push_back(std::move(zero));

    for (uint8_t index : {device[14], device[15], device[16]})
        if (index) fetch_string_descriptors(hub, port, index, languages, list);

    bool video = false;
    const size_t total = std::min<size_t>(config.size(), word_at(config, 2));
    size_t at = 0;
    while (at + 2 <= total) {
        const uint8_t length = config[at];
        const uint8_t type = config[at + 1];
        if (length == 0 || at + length > total) break;
        uint8_t index = 0;
        if (type == k_type_config) {
            if (length != 9) break;
            index = config[at + 6];
        } else if (type == k_type_interface) {
            if (length != 9 && length != 11) break;
            index = config[at + 8];
            if (config[at + 5] == k_class_video) video = true;
        } else if (type == k_type_association) {
            if (length < 8) break;
            index = config[at + 7];
        }
        if (index) fetch_string_descriptors(hub, port, index, languages, list);
        at += length;
    }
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
    if (info->connection.connection_status == 1)
        info->config_descriptor = fetch_config_descriptor(hub, port, 0);
    if (!info->config_descriptor.empty() &&
        has_string_descriptors(info->connection.device_descriptor, info->config_descriptor))
        info->strings = gather_string_descriptors(hub, port, info->connection.device_descriptor,
                                                  info->config_descriptor);
    if (info->connection.device_is_hub) return nullptr;
    return info;
}

}  // namespace usb
}  // namespace qarn
