// Readers of the servers' JSON replies. Each takes the reply text as it arrived and never
// trusts its shape: a reply that does not parse or lacks what is asked for is a failure.
#ifndef QARN_NETCLIENT_REPLIES_H
#define QARN_NETCLIENT_REPLIES_H

#include <cstdint>
#include <string>
#include <vector>

namespace qarn::netclient {

// Report server: success when the top-level object has a number "code" whose value is 1.
bool report_reply_ok(const std::string& reply);

struct ReportSwitches {
    int collapse = 0;
    int report = 0;
    int device_info = 0;
};
// The switches of "data", also when "code" is not 1; the result is the reply rule.
bool read_switches(const std::string& reply, ReportSwitches* switches);
// The "url" string of "data"; the result is the reply rule.
bool read_crash_upload(const std::string& reply, std::string* url);

struct PackageEntry {
    std::string version, desc, bug, url, md5;
    uint64_t size = 0;
};
// Appends every element of the "data" array; the result is the reply rule.
bool read_packages(const std::string& reply, std::vector<PackageEntry>* packages);

struct PartnerReply {
    bool success = false;
    int encryption = 1;
    int force_update = 0;
    int new_version = 0;
    std::string update_text, url;
    bool has_sign = false;
    std::string sign, response_time;
};
// false when the reply is not a JSON object.
bool read_partner_reply(const std::string& reply, PartnerReply* out);

// MES replies.
bool read_mes_login(const std::string& reply);
struct DeviceFw {
    bool has_fw = false, has_fcxlj = false;
    std::string fw, fcxlj;
};
bool read_mes_fw(const std::string& reply, DeviceFw* out);
bool read_mes_defects(const std::string& reply, std::vector<std::string>* names);
// {"Fts": ...} as an object (in_array false) or as the first element of an array.
bool read_mes_fts(const std::string& reply, bool in_array, std::string* fts);

}  // namespace qarn::netclient

#endif
