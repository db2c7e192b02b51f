// Package lists of the report server: the application packages and a device type's firmware.
#include <curl/curl.h>

#include <cstdlib>
#include <vector>

#include "QarnVersion.h"
#include "report_api.h"
#include "text.h"

using namespace qarn::netclient;

namespace {

LumoUInt fetch_packages(const std::string& query, std::vector<PackageEntry>* packages) {
    const Settings settings = load_settings();
    const std::string url = report_url(settings, "api/ver?" + query);
    if (url.empty()) return 1;
    Request request(settings, "http");
    if (!request.ok() || report_get(request, url, kPackageListLimit) != 0) return 1;
    return read_packages(request.reply(), packages) ? 0 : 1;
}

void free_packages(LumoVersionPackage* list, LumoUInt count) {
    for (LumoUInt i = 0; i < count; ++i) {
        std::free(list[i].version);
        std::free(list[i].desc);
        std::free(list[i].bug);
        std::free(list[i].url);
        std::free(list[i].md5);
    }
    std::free(list);
}

LumoUInt hand_out(const std::vector<PackageEntry>& packages, LumoVersionPackage** list,
                  LumoUInt* count) {
    if (packages.empty()) return 1;
    auto* out =
        static_cast<LumoVersionPackage*>(std::calloc(packages.size(), sizeof(LumoVersionPackage)));
    if (!out) return 2;
    for (size_t i = 0; i < packages.size(); ++i) {
        const PackageEntry& p = packages[i];
        out[i] = {dup_text(p.version), dup_text(p.desc), dup_text(p.bug),
                  dup_text(p.url),     p.size,           dup_text(p.md5)};
        if (!out[i].version || !out[i].desc || !out[i].bug || !out[i].url || !out[i].md5) {
            free_packages(out, LumoUInt(i + 1));
            return 2;
        }
    }
    *list = out;
    *count = LumoUInt(packages.size());
    return 0;
}

// A query value escaped, so that a device type cannot add parameters or break the URL.
std::string escaped(const std::string& value) {
    char* text = curl_easy_escape(nullptr, value.c_str(), int(value.size()));
    std::string out = text ? text : "";
    curl_free(text);
    return out;
}

}  // namespace

LumoUInt LumoVersion_GetAppPackageList(LumoVersionUpgradeMgr mgr, LumoVersionPackage** list,
                                       LumoUInt* count) {
    if (!mgr || !list || !count) return 3;
    std::vector<PackageEntry> packages;
    const std::string query =
        "app=Scanner&oem=Tervana&cpu=" + escaped(cpu_name()) + "&sys=" + escaped(system_name());
    if (fetch_packages(query, &packages) != 0) return 1;
    return hand_out(packages, list, count);
}

LumoUInt LumoVersion_GetFWPackageList(LumoVersionUpgradeMgr mgr, const char* devType,
                                      LumoVersionPackage** list, LumoUInt* count) {
    if (!mgr || !devType || !list || !count) return 3;
    std::vector<PackageEntry> packages;
    if (fetch_packages("app=Driver&dev_type=" + escaped(devType), &packages) != 0) return 1;
    return hand_out(packages, list, count);
}

LumoUInt LumoVersion_ReleasePackageList(LumoVersionPackage* list, LumoUInt count) {
    if (!list || count == 0) return 3;
    free_packages(list, count);
    return 0;
}
