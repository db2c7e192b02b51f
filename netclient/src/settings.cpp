#include "settings.h"

#include <cstdlib>
#include <vector>

#include "QarnBase.h"

namespace qarn::netclient {
namespace {

constexpr const char* kSection = "Software\\TERVANAScan\\Network";

std::string registry_file() {
    const char* path = std::getenv("QARN_REGISTRY");
    return path && *path ? path : "/etc/qarn/registry.ini";
}

std::string text(const std::string& file, const char* key, const char* fallback) {
    std::vector<char> value(4096);
    if (LumoBase_GetProfileString(file.c_str(), kSection, key, fallback, value.data(),
                                  LumoUInt(value.size())) != LUMO_OK)
        return fallback;
    return value.data();
}

int number(const std::string& file, const char* key, int fallback, int low, int high) {
    int value = fallback;
    if (LumoBase_GetProfileInt(file.c_str(), kSection, key, fallback, &value) != LUMO_OK)
        return fallback;
    return value < low || value > high ? fallback : value;
}

}  // namespace

Settings load_settings() {
    const std::string file = registry_file();
    Settings s;
    s.report_host = text(file, "ReportHost", "");
    s.report_port = number(file, "ReportPort", s.report_port, 1, 65535);
    s.partner_host = text(file, "PartnerHost", "");
    s.partner_key = text(file, "PartnerKey", "");
    s.mes_host = text(file, "MesHost", "");
    s.mes_port = number(file, "MesPort", s.mes_port, 1, 65535);
    s.stall_seconds = number(file, "StallSeconds", s.stall_seconds, 1, 3600);
    s.ca_file = text(file, "CaFile", "");
    s.sysfs_root = text(file, "SysfsRoot", "/sys");
    if (s.sysfs_root.empty()) s.sysfs_root = "/sys";
    return s;
}

}  // namespace qarn::netclient
