// The identity of this PC in reports: the hardware addresses of its physical network adapters.
#ifndef QARN_NETCLIENT_MACHINE_ID_H
#define QARN_NETCLIENT_MACHINE_ID_H

#include <string>
#include <vector>

namespace qarn::netclient {

// "aa-bb-cc-dd-ee-ff" of every adapter under <sysfs_root>/class/net with a device link, sorted
// in descending byte order; "00-00-00-00-00-00" alone when there is none.
std::vector<std::string> mac_addresses(const std::string& sysfs_root);

struct MachineId {
    std::string mac;      // the first address
    std::string localid;  // MD5 of all addresses joined
};
MachineId machine_id(const std::string& sysfs_root);

}  // namespace qarn::netclient

#endif
