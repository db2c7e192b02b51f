// The hub port query over a scripted hub: connection only, no strings, two languages, a hub on
// the port, and a configuration whose length changes between its two reads.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <tuple>

#include "api/usb/hub_port_query.h"

using namespace qarn;
using namespace qarn::usb;

namespace {

// Copied into each hub: a member initialised from a brace list in the hub's constructor trips the
// optimiser's uninitialised-use warning in classes derived from it.
const std::vector<uint8_t> kConfig = {
    9, 2, 25,   0, 1, 1,    0, 0xC0, 50,  // configuration
    9, 4, 0,    0, 2, 0xFF, 0, 0,    4,   // interface, iInterface 4
    7, 5, 0x81, 2, 0, 2,    0};           // endpoint

// Stands in for the hub during a query: every answer comes from the public fields, which a test
// edits before it calls query_hub_port. The defaults describe a connected device that is not a hub
// and names string indexes 1 to 4, while the strings map starts empty, so a test that wants text
// has to add it for each index and language.
class scripted_hub : public hub_port_access {
public:
    bool connected = true;
    bool is_hub = false;
    // Bytes 14, 15 and 16 are the string indexes for manufacturer, product and serial number (1,
    // 2, 3); a test sets them to 0 to say that the device has no such string.
    uint8_t device[18] = {18, 1, 0, 2, 0, 0, 0, 64, 0x34, 0x12, 0x78, 0x56, 0, 1, 1, 2, 3, 1};
    std::vector<uint8_t> config = kConfig;
    bool change_total_on_second_read = false;
    std::vector<uint16_t> languages = {0x0409};
    std::map<std::pair<uint8_t, uint16_t>, std::u16string> strings;
    int config_reads = 0;

    // Succeeds whatever the port holds and fills in the device descriptor even when nothing is
    // connected. The query therefore has to go by connection_status and device_is_hub, not by a
    // failed call or a blank descriptor.
    bool connection_information(uint32_t, connection& out) override {
        memcpy(out.device_descriptor, device, 18);
        out.connection_status = connected ? 1 : 0;
        out.device_is_hub = is_hub;
        out.device_address = 5;
        return true;
    }

    bool get_descriptor(uint32_t, uint8_t type, uint8_t index, uint16_t language, uint8_t* data,
                        size_t length, size_t& got) override {
        got = 0;
        if (type == 2) {
            std::vector<uint8_t> c = config;
            // Counts reads only while the flag is set, because && stops at a false flag. The first
            // read then gives a total length of 25 and the second 24. Only the local copy is
            // changed, so config itself stays whole.
            if (change_total_on_second_read && ++config_reads == 2) c[2] = 24;
            // Cuts the answer to the caller's buffer, as a device does, so that a caller can read
            // the header first and the whole configuration afterwards.
            got = std::min(length, c.size());
            memcpy(data, c.data(), got);
            return true;
        }
        if (type != 3) return false;
        std::vector<uint8_t> d;
        // String index 0 carries the list of language ids instead of text. With no languages the
        // request fails.
        if (index == 0) {
            if (languages.empty()) return false;
            for (uint16_t l : languages) {
                d.push_back(static_cast<uint8_t>(l));
                d.push_back(static_cast<uint8_t>(l >> 8));
            }
        } else {
            auto it = strings.find({index, language});
            if (it == strings.end()) return false;
            for (char16_t c : it->second) {
                d.push_back(static_cast<uint8_t>(c));
                d.push_back(static_cast<uint8_t>(c >> 8));
            }
        }
        // The two-byte header goes in last because its length byte counts itself and the finished
        // payload: "Scanner" is 14 bytes of text, so the header is 16, 3. One byte can describe at
        // most 126 UTF-16 units.
        d.insert(d.begin(), {static_cast<uint8_t>(d.size() + 2), 3});
        got = std::min(length, d.size());
        memcpy(data, d.data(), got);
        return true;
    }
};

std::vector<std::pair<int, int>> node_keys(const hub_port_info& info) {
    std::vector<std::pair<int, int>> keys;
    for (const auto& n : info.strings) keys.emplace_back(n.index, n.language);
    return keys;
}

TEST(hub_port_query, empty_port_gives_connection_information_only) {
    scripted_hub hub;
    hub.connected = false;
    auto info = query_hub_port(hub, 2);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->connection.connection_status, 0u);
    EXPECT_TRUE(info->config_descriptor.empty());
    EXPECT_TRUE(info->strings.empty());
}

TEST(hub_port_query, device_naming_no_strings_gives_no_list) {
    scripted_hub hub;
    // With no index named anywhere, even the language list is left out, although the hub would
    // still answer for it.
    hub.device[14] = hub.device[15] = hub.device[16] = 0;
    hub.config[17] = 0;  // iInterface
    auto info = query_hub_port(hub, 1);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->config_descriptor.size(), 25u);
    EXPECT_TRUE(info->strings.empty());
}

TEST(hub_port_query, every_named_index_comes_in_every_language) {
    scripted_hub hub;
    hub.languages = {0x0409, 0x0804};
    for (uint16_t l : hub.languages) {
        hub.strings[{1, l}] = u"Qarn";
        hub.strings[{2, l}] = u"Scanner";
        hub.strings[{3, l}] = u"SN1";
        hub.strings[{4, l}] = u"Image";
    }
    auto info = query_hub_port(hub, 1);
    ASSERT_TRUE(info);
    // Order matters in this comparison: the language list comes first under language 0, then each
    // index with its languages in the order the device lists them, 1 + 4 * 2 = 9 entries.
    const std::vector<std::pair<int, int>> expected = {{0, 0},      {1, 0x0409}, {1, 0x0804},
                                                       {2, 0x0409}, {2, 0x0804}, {3, 0x0409},
                                                       {3, 0x0804}, {4, 0x0409}, {4, 0x0804}};
    EXPECT_EQ(node_keys(*info), expected);
    // The text is terminated after the wide characters.
    const auto& product = info->strings[3].descriptor;
    // Entry 3 is index 2 in language 0x0409, "Scanner": 2 header bytes, 7 characters of 2 bytes,
    // and 4 bytes for the terminator.
    ASSERT_EQ(product.size(), 2u + 14u + 4u);
    EXPECT_EQ(product[2], 'S');
    EXPECT_EQ(product.back(), 0);
}

TEST(hub_port_query, missing_language_ends_that_index) {
    scripted_hub hub;
    hub.languages = {0x0409, 0x0804};
    hub.strings[{1, 0x0409}] = u"Qarn";  // no 0x0804 text
    hub.device[15] = hub.device[16] = 0;
    hub.config[17] = 0;
    auto info = query_hub_port(hub, 1);
    ASSERT_TRUE(info);
    // The text found before the gap is kept; the failed request for 0x0804 does not discard index
    // 1 in 0x0409.
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0x0409}};
    EXPECT_EQ(node_keys(*info), expected);
}

TEST(hub_port_query, hub_on_the_port_gives_nothing) {
    scripted_hub hub;
    hub.is_hub = true;
    // The result itself is empty here, unlike an empty port, which still returns its connection
    // information.
    EXPECT_FALSE(query_hub_port(hub, 1));
}

TEST(hub_port_query, configuration_whose_length_changes_is_dropped) {
    scripted_hub hub;
    hub.change_total_on_second_read = true;
    auto info = query_hub_port(hub, 1);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->config_descriptor.empty());
    // The device still names strings 1 to 3, so an empty list, without even descriptor 0, shows
    // that the strings are not delivered once the configuration is dropped.
    EXPECT_TRUE(info->strings.empty());
}

TEST(hub_port_query, odd_or_mismatched_string_lengths_are_refused) {
    scripted_hub hub;
    hub.device[14] = hub.device[16] = 0;
    hub.config[17] = 0;
    hub.strings[{2, 0x0409}] = u"Scanner";
    auto info = query_hub_port(hub, 1);
    ASSERT_TRUE(info);
    // The honest hub yields the language list and "Scanner". This is the control for the second
    // half, where only the length byte differs.
    EXPECT_EQ(info->strings.size(), 2u);

    class lying_hub : public scripted_hub {
        bool get_descriptor(uint32_t port, uint8_t type, uint8_t index, uint16_t language,
                            uint8_t* data, size_t length, size_t& got) override {
            const bool ok =
                scripted_hub::get_descriptor(port, type, index, language, data, length, got);
            // Turns the length byte of "Scanner" from 16 into 17 while got stays 16, so the length
            // is odd and also disagrees with the bytes delivered. Index 0 is left alone, which is
            // why the language list survives.
            if (type == 3 && index == 2) data[0] = static_cast<uint8_t>(data[0] + 1);  // odd
            return ok;
        }
    } liar;
    liar.device[14] = liar.device[16] = 0;
    liar.config[17] = 0;
    liar.strings[{2, 0x0409}] = u"Scanner";
    info = query_hub_port(liar, 1);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->strings.size(), 1u);  // descriptor 0 only
}

}  // namespace
