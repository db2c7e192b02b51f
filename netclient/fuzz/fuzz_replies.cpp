// Feeds one input to every reader of server replies and to the SMB URL reader: none may crash,
// overrun or leak, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "replies.h"
#include "smb_url.h"

using namespace qarn::netclient;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    report_reply_ok(text);
    ReportSwitches switches;
    read_switches(text, &switches);
    std::string url;
    read_crash_upload(text, &url);
    std::vector<PackageEntry> packages;
    read_packages(text, &packages);
    PartnerReply partner;
    read_partner_reply(text, &partner);
    read_mes_login(text);
    DeviceFw fw;
    read_mes_fw(text, &fw);
    std::vector<std::string> names;
    read_mes_defects(text, &names);
    std::string fts;
    read_mes_fts(text, false, &fts);
    read_mes_fts(text, true, &fts);
    SmbUrl smb;
    parse_smb_url(text, &smb);
    return 0;
}
