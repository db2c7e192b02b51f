// The udev rule made at build time names every product id the driver takes, each with the access
// of the user at the seat and of the group "scanner", behind the vendor check.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "qarn_products/product_ids.h"

namespace {

// When the file cannot be opened nothing is streamed and the result is an empty string, so both
// tests assert that the text is not empty before they use it.
std::string read_rule() {
    std::ifstream in(QARN_UDEV_RULE);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Lowercase and padded with zeros to four digits, as the rule spells its ids: 0x5a becomes "005a".
// The padding never shortens, so a value above 0xFFFF would come out longer and match no id in the
// rule.
std::string hex4(unsigned v) {
    char t[8];
    std::snprintf(t, sizeof t, "%04x", v);
    return t;
}

TEST(UdevRule, NamesEveryProductIdOfTheDeviceTable) {
    const std::string rule = read_rule();
    ASSERT_FALSE(rule.empty()) << QARN_UDEV_RULE;
    std::set<std::string> listed;
    // The pattern takes in the access assignments as well as the id, with their exact order and
    // spacing. An id whose line lacks one of them is therefore not collected, and shows up as
    // missing in the comparison below.
    const std::regex line(
        "ATTR\\{idProduct\\}==\"([0-9a-f]{4})\", ENV\\{libsane_matched\\}=\"yes\", "
        "MODE=\"0664\", GROUP=\"scanner\", TAG\\+=\"uaccess\"");
    for (std::sregex_iterator it(rule.begin(), rule.end(), line), end; it != end; ++it)
        listed.insert((*it)[1]);
    // A set, because an id may stand both in the device table and in a family list.
    std::set<std::string> wanted;
    for (const auto& d : qarn::devices::device_table) wanted.insert(hex4(d.product_id));
    for (const auto& l : qarn::devices::product_id_lists)
        for (size_t i = 0; i < l.count; ++i) wanted.insert(hex4(l.ids[i]));
    // Equality works both ways: an id missing from the rule fails, and so does one the driver does
    // not take.
    EXPECT_EQ(listed, wanted);
    // Nothing of another vendor: the product lines come after the vendor check.
    const size_t vendor = rule.find("ATTR{idVendor}!=\"" + hex4(qarn::devices::vendor_id) +
                                    "\", GOTO=\"qarn_scanners_end\"");
    // find returns the first place, so it is enough that the vendor check precedes the first
    // product line.
    ASSERT_NE(vendor, std::string::npos);
    EXPECT_LT(vendor, rule.find("ATTR{idProduct}"));
    EXPECT_NE(rule.find("LABEL=\"qarn_scanners_end\""), std::string::npos);
}

// A uevent as udev matches it.
struct Event {
    // The rows of the table below fill these by position, so their order matters.
    std::string action, subsystem, devtype, vendor, product;
};

// What the rule gave the device.
struct Outcome {
    // Left at its defaults, an Outcome means that the rule gave the device nothing.
    std::string mode, group;
    std::set<std::string> tags;
    std::string matched;  // ENV{libsane_matched}
    bool operator==(const Outcome& o) const {
        return mode == o.mode && group == o.group && tags == o.tags && matched == o.matched;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    out << "MODE=" << o.mode << " GROUP=" << o.group << " libsane_matched=" << o.matched << " TAG";
    for (const std::string& t : o.tags) out << " " << t;
    return out;
}

// Runs the rule file over an event as udev does: each line's matches all hold, then its
// assignments apply; GOTO jumps to its LABEL. A key this walk does not know fails the test, so
// that the rule cannot grow past it unnoticed.
Outcome walk(const std::string& rule, const Event& e) {
    std::vector<std::string> lines;
    std::istringstream in(rule);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    // Group 1 is the key with its braces, 3 the operator and 4 the value: TAG+="uaccess" gives
    // TAG, += and uaccess.
    const std::regex pair(
        "\\s*([A-Z]+(\\{[a-zA-Z_]+\\})?)\\s*(==|!=|\\+=|=)\\s*\"([^\"]*)\"\\s*(,|$)");
    const std::map<std::string, std::string> fields = {{"ACTION", e.action},
                                                       {"SUBSYSTEM", e.subsystem},
                                                       {"ENV{DEVTYPE}", e.devtype},
                                                       {"ATTR{idVendor}", e.vendor},
                                                       {"ATTR{idProduct}", e.product}};
    Outcome out;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::smatch> parts;
        for (std::sregex_iterator it(lines[i].begin(), lines[i].end(), pair), end; it != end; ++it)
            parts.push_back(*it);
        // A line without match keys, such as a LABEL, keeps this true and applies to every event.
        bool matches = true;
        for (const std::smatch& p : parts) {
            const std::string key = p[1], op = p[3], value = p[4];
            if (op != "==" && op != "!=") continue;
            const auto field = fields.find(key);
            if (field == fields.end()) {
                ADD_FAILURE() << "the walk does not know the match key " << key;
                return {};
            }
            // A match fails when equality and operator disagree. For subsystem "scsi",
            // SUBSYSTEM!="usb" compares false with false, so the line holds and its GOTO is taken.
            if ((field->second == value) != (op == "==")) matches = false;
        }
        if (!matches) continue;
        for (const std::smatch& p : parts) {
            const std::string key = p[1], op = p[3], value = p[4];
            if (op == "==" || op == "!=") continue;
            if (key == "GOTO") {
                // The search only goes forward, so a jump cannot loop. The label must be a line of
                // its own, and the outer loop goes on with the line after it.
                size_t label = i + 1;
                while (label < lines.size() && lines[label] != "LABEL=\"" + value + "\"") ++label;
                if (label == lines.size()) {
                    ADD_FAILURE() << "no label " << value << " after line " << i;
                    return {};
                }
                i = label;
            } else if (key == "MODE") {
                out.mode = value;
            } else if (key == "GROUP") {
                out.group = value;
            } else if (key == "TAG" && op == "+=") {
                // Tags add up, while a later MODE or GROUP replaces the earlier one. A TAG with a
                // plain = falls through to the failure below.
                out.tags.insert(value);
            } else if (key == "ENV{libsane_matched}") {
                out.matched = value;
            } else if (key != "LABEL") {
                ADD_FAILURE() << "the walk does not know the assignment " << key;
                return {};
            }
        }
    }
    return out;
}

TEST(UdevRule, OnlyAnAddOrChangeOfAListedProductGetsTheAccess) {
    const std::string rule = read_rule();
    ASSERT_FALSE(rule.empty()) << QARN_UDEV_RULE;
    const std::string vendor = hex4(qarn::devices::vendor_id);
    // One id stands for all here, since the test above holds every product line to the same
    // assignments.
    const std::string listed = hex4(qarn::devices::device_table[0].product_id);
    const Outcome granted{"0664", "scanner", {"uaccess"}, "yes"};
    // The rule turns away only "remove" by action, so "bind" is granted like "add" and "change".
    // The last row passes the vendor check but fits no product line, which needs "fffe" to stay
    // out of the device table and the lists.
    const struct {
        Event event;
        Outcome outcome;
    } rows[] = {
        {{"add", "usb", "usb_device", vendor, listed}, granted},
        {{"change", "usb", "usb_device", vendor, listed}, granted},
        {{"bind", "usb", "usb_device", vendor, listed}, granted},
        {{"remove", "usb", "usb_device", vendor, listed}, {}},
        {{"add", "usb", "usb_interface", vendor, listed}, {}},
        {{"add", "scsi", "usb_device", vendor, listed}, {}},
        {{"add", "usb", "usb_device", "1d6b", listed}, {}},
        {{"change", "usb", "usb_device", "1d6b", listed}, {}},
        {{"add", "usb", "usb_device", vendor, "fffe"}, {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(walk(rule, r.event), r.outcome)
            << r.event.action << " " << r.event.subsystem << " " << r.event.devtype << " "
            << r.event.vendor << ":" << r.event.product;
}

}  // namespace
