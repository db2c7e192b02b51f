#include "settings.h"

#include <cstdlib>
#include <optional>

#include "qarnbase_core/registry.h"

namespace qarn::netclient {
namespace {

constexpr const char* kSection = "Software\\TERVANAScan\\Network";

// The registry's text, or the fallback when the key, or a trusted registry file, is missing.
std::string text(const char* key, const char* fallback) {
    return base::registry_value(kSection, key).value_or(fallback);
}

// As the profile calls read numbers: the leading digits, 0 without any; out of range, the fallback.
int number(const char* key, int fallback, int low, int high) {
    const std::optional<std::string> text = base::registry_value(kSection, key);
    if (!text) return fallback;
    const long long value = std::strtoll(text->c_str(), nullptr, 10);
    return value < low || value > high ? fallback : int(value);
}

}  // namespace

Settings load_settings() {
    Settings s;
    s.report_host = text("ReportHost", "");
    s.report_port = number("ReportPort", s.report_port, 1, 65535);
    s.partner_host = text("PartnerHost", "");
    s.partner_key = text("PartnerKey", "");
    s.mes_host = text("MesHost", "");
    s.mes_port = number("MesPort", s.mes_port, 1, 65535);
    s.stall_seconds = number("StallSeconds", s.stall_seconds, 1, 3600);
    s.download_limit_mb = number("DownloadLimitMB", s.download_limit_mb, 1, 1024 * 1024);
    s.ca_file = text("CaFile", "");
    s.sysfs_root = text("SysfsRoot", "/sys");
    if (s.sysfs_root.empty()) s.sysfs_root = "/sys";
    return s;
}

}  // namespace qarn::netclient
