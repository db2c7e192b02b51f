// Writes the udev rule that lets the logged-in user (uaccess) and the members of the group
// "scanner" open the product line's scanners, from the driver's device table, so that a new
// product id reaches the rule with the table:
//
//   make_udev_rules OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "qarn_products/product_ids.h"

namespace {

std::string hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value & 0xFFFFu);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_udev_rules OUTPUT\n";
        return 2;
    }
    using namespace qarn::devices;
    // Every product id the driver takes: the table's rows, then the family lists' ids.
    std::vector<std::pair<unsigned, std::string>> ids;
    std::set<unsigned> seen;
    for (const supported_device& d : device_table)
        if (seen.insert(d.product_id).second) ids.push_back({d.product_id, d.name});
    for (const product_id_list& list : product_id_lists)
        for (size_t i = 0; i < list.count; ++i)
            if (seen.insert(list.ids[i]).second)
                ids.push_back({list.ids[i], "product code " + hex4(list.code) + " family"});

    std::ofstream out(argv[1]);
    out << "# Scanners of the product line: the user at the seat (uaccess) and the members of the\n"
           "# group \"scanner\" may open them, as SANE backends' devices. Made at build time from\n"
           "# the driver's device table.\n"
           "ACTION==\"remove\", GOTO=\"qarn_scanners_end\"\n"
           "SUBSYSTEM!=\"usb\", GOTO=\"qarn_scanners_end\"\n"
           "ENV{DEVTYPE}!=\"usb_device\", GOTO=\"qarn_scanners_end\"\n"
           "ATTR{idVendor}!=\""
        << hex4(vendor_id) << "\", GOTO=\"qarn_scanners_end\"\n\n";
    for (const auto& [id, name] : ids)
        out << "# " << name << "\nATTR{idProduct}==\"" << hex4(id)
            << "\", ENV{libsane_matched}=\"yes\", MODE=\"0664\", GROUP=\"scanner\", "
               "TAG+=\"uaccess\"\n";
    out << "\nLABEL=\"qarn_scanners_end\"\n";
    out.close();
    if (!out) {
        std::cerr << "make_udev_rules: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
