// The client side of the report server's HTTP API. Every request is plain HTTP to the
// configured report host; with no host configured a request fails at once and sends nothing.
#ifndef QARN_NETCLIENT_REPORT_API_H
#define QARN_NETCLIENT_REPORT_API_H

#include <string>

#include "QarnBase.h"
#include "replies.h"
#include "request.h"
#include "settings.h"

namespace qarn::netclient {

// "http://host:port/<path>", or empty when no report host is configured.
std::string report_url(const Settings& settings, const std::string& path_and_query);

// The longest replies taken from the report server: a package list, any other answer.
constexpr size_t kPackageListLimit = 4 * 1024 * 1024;
constexpr size_t kReportReplyLimit = 64 * 1024;

// A GET of the report server with its three header lines; 0 and the reply (logged, at most
// limit bytes once decoded), else 1.
LumoUInt report_get(Request& request, const std::string& url, size_t limit);

LumoUInt fetch_switches(ReportSwitches* switches);

struct DeviceBehaviour {
    std::string name, sn, type, fw;
    int start = 0, close = 0, scan = 0, clean = 0, count = -1, pages = -1, stuck = 0;
};
LumoUInt send_device_behaviour(const DeviceBehaviour& report);

struct UserBehaviour {
    int power_on = 0, power_off = 0, login = 0, logout = 0;
};
LumoUInt send_user_behaviour(const UserBehaviour& report);

struct Record {
    int type = 0;  // 1 installation, 2 uninstallation, 3 crash, 4 feedback
    std::string desc, crash_data, crash_address, content, contact;
};
LumoUInt send_record(const Record& record);

LumoUInt upload_crash_file(const std::string& path, std::string* url);

// The bodies as they are sent (cJSON's formatted print), for the requests above.
std::string device_behaviour_body(const DeviceBehaviour& report);
std::string user_behaviour_body(const UserBehaviour& report, const Settings& settings);
std::string record_body(const Record& record, const Settings& settings);

}  // namespace qarn::netclient

#endif
