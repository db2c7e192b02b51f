// Writes the udev rule that lets the logged-in user (uaccess) and the members of the group
// "scanner" open the product line's scanners, from the driver's device table, so that a new
// product id reaches the rule with the table, and the package's AppStream metadata, whose
// hardware list is the same ids:
//
//   make_udev_rules RULES METAINFO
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

std::string upper_hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
    return text;
}

// The application's component, providing for every scanner of the rule.
bool write_metainfo(const char* path, const std::vector<std::pair<unsigned, std::string>>& ids) {
    using namespace qarn::devices;
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<component type=\"desktop-application\">\n"
           "  <id>com.tervana.scan</id>\n"
           "  <metadata_license>CC0-1.0</metadata_license>\n"
           "  <project_license>LicenseRef-proprietary</project_license>\n"
           "  <name>Tervana Scan</name>\n"
           "  <summary>Scan, view, edit and export documents from the USB document "
           "scanners</summary>\n"
           "  <description>\n"
           "    <p>The driver, SANE backend and TWAIN data sources of the USB document scanners, "
           "with the scanning application and the maintenance tool.</p>\n"
           "  </description>\n"
           "  <launchable type=\"desktop-id\">TervanaScan.desktop</launchable>\n"
           "  <provides>\n";
    for (const auto& entry : ids)
        out << "    <modalias>usb:v" << upper_hex4(vendor_id) << "p" << upper_hex4(entry.first)
            << "d*</modalias>\n";
    out << "  </provides>\n"
           "</component>\n";
    out.close();
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_udev_rules RULES METAINFO\n";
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
    if (!write_metainfo(argv[2], ids)) {
        std::cerr << "make_udev_rules: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
