/*
 * Turns the network adapters listed in sysfs into two strings that identify the PC: one address
 * and a digest over all of them. Each address is brought to one spelling before the list is
 * sorted, so the result depends neither on directory order nor on letter case. The list handed on
 * is never empty.
 */
#include "machine_id.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "text.h"

namespace qarn::netclient {
namespace {

// "aa:bb:cc:dd:ee:ff" as sysfs writes it, to the reported form; empty when it is not one.
std::string report_form(std::string address) {
    // Trailing whitespace must go first, since the loop below refuses any character that is
    // neither a colon nor a hex digit.
    while (!address.empty() && std::isspace(static_cast<unsigned char>(address.back())))
        address.pop_back();
    if (address.empty()) return {};
    for (char& c : address) {
        if (c == ':')
            c = '-';
        else if (std::isxdigit(static_cast<unsigned char>(c)))
            c = char(std::tolower(static_cast<unsigned char>(c)));
        else
            return {};
    }
    return address;
}

}  // namespace

std::vector<std::string> mac_addresses(const std::string& sysfs_root) {
    std::vector<std::string> list;
    const std::string folder = sysfs_root + "/class/net/";
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            // A physical adapter has a device behind it; virtual ones (lo, bridges) do not.
            struct stat st {};
            if (stat((folder + name + "/device").c_str(), &st) != 0) continue;
            std::ifstream file(folder + name + "/address");
            std::string address;
            std::getline(file, address);
            address = report_form(address);
            if (!address.empty()) list.push_back(address);
        }
        closedir(dir);
    }
    // readdir promises no order; without the sort, the first address and the digest could change
    // between runs on the same hardware.
    std::sort(list.begin(), list.end(), std::greater<std::string>());
    if (list.empty()) list.push_back("00-00-00-00-00-00");
    return list;
}

MachineId machine_id(const std::string& sysfs_root) {
    const std::vector<std::string> list = mac_addresses(sysfs_root);
    std::string joined;
    for (const std::string& mac : list) joined += mac;
    return {list.front(), md5_hex(joined)};
}

}  // namespace qarn::netclient
