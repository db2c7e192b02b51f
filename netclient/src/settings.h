// The library's settings in the registry stand-in. Hosts have no default: an empty host means
// the service is not configured and its calls fail without touching the network.
#ifndef QARN_NETCLIENT_SETTINGS_H
#define QARN_NETCLIENT_SETTINGS_H

#include <string>

namespace qarn::netclient {

struct Settings {
    std::string report_host;
    int report_port = 50080;
    std::string partner_host;  // host[:port]
    std::string partner_key;   // never logged, never sent
    std::string mes_host;
    int mes_port = 70;
    int stall_seconds = 30;
    int download_limit_mb = 1024;
    std::string ca_file;
    std::string sysfs_root = "/sys";
};

// Read anew on every call, so a changed setting takes effect at the next request.
Settings load_settings();

}  // namespace qarn::netclient

#endif
