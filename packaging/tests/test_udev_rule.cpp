// The udev rule made at build time names every product id the driver takes, each with the access
// of the user at the seat and of the group "scanner", behind the vendor check.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "qarn_products/product_ids.h"

namespace {

std::string read_rule() {
    std::ifstream in(QARN_UDEV_RULE);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string hex4(unsigned v) {
    char t[8];
    std::snprintf(t, sizeof t, "%04x", v);
    return t;
}

TEST(UdevRule, NamesEveryProductIdOfTheDeviceTable) {
    const std::string rule = read_rule();
    ASSERT_FALSE(rule.empty()) << QARN_UDEV_RULE;
    std::set<std::string> listed;
    const std::regex line(
        "ATTR\\{idProduct\\}==\"([0-9a-f]{4})\", ENV\\{libsane_matched\\}=\"yes\", "
        "MODE=\"0664\", GROUP=\"scanner\", TAG\\+=\"uaccess\"");
    for (std::sregex_iterator it(rule.begin(), rule.end(), line), end; it != end; ++it)
        listed.insert((*it)[1]);
    std::set<std::string> wanted;
    for (const auto& d : qarn::devices::device_table) wanted.insert(hex4(d.product_id));
    for (const auto& l : qarn::devices::product_id_lists)
        for (size_t i = 0; i < l.count; ++i) wanted.insert(hex4(l.ids[i]));
    EXPECT_EQ(listed, wanted);
    // Nothing of another vendor: the product lines come after the vendor check.
    const size_t vendor = rule.find("ATTR{idVendor}!=\"" + hex4(qarn::devices::vendor_id) +
                                    "\", GOTO=\"qarn_scanners_end\"");
    ASSERT_NE(vendor, std::string::npos);
    EXPECT_LT(vendor, rule.find("ATTR{idProduct}"));
    EXPECT_NE(rule.find("LABEL=\"qarn_scanners_end\""), std::string::npos);
}

}  // namespace
