#include "report_api.h"

#include <cjson/cJSON.h>

#include <cstdlib>

#include "library.h"
#include "machine_id.h"
#include "text.h"

namespace qarn::netclient {
namespace {

constexpr long kConnectSeconds = 2;
constexpr const char* kOem = "Tervana";
constexpr const char* kApp = "Scanner";

std::string print(cJSON* object) {
    if (!object) return {};
    char* text = cJSON_Print(object);
    std::string body = text ? text : "";
    std::free(text);
    cJSON_Delete(object);
    return body;
}

void log_reply(const std::string& reply) {
    DebugLog(log_handle(), "str_json=%s", utf8_to_ansi(reply).c_str());
}

// A JSON POST; 0 when the reply follows the reply rule.
LumoUInt post_json(const std::string& path, const std::string& body) {
    const Settings settings = load_settings();
    const std::string url = report_url(settings, path);
    if (url.empty()) return 1;
    Request request(settings, "http");
    if (!request.ok()) return 1;
    request.set_url(url);
    request.set_connect_timeout(kConnectSeconds);
    request.add_header("Content-Type:application/json;charset=UTF-8");
    request.collect_reply(kReportReplyLimit);
    request.post_body(body);
    if (perform_logged(request, true) != 0) return 1;
    log_reply(request.reply());
    return report_reply_ok(request.reply()) ? 0 : 1;
}

void add_identity(cJSON* object, const Settings& settings, bool with_app_name) {
    const MachineId id = machine_id(settings.sysfs_root);
    cJSON_AddStringToObject(object, "mac", id.mac.c_str());
    cJSON_AddStringToObject(object, "localid", id.localid.c_str());
    cJSON_AddStringToObject(object, "v", version_text().c_str());
    if (!with_app_name) return;
    cJSON_AddStringToObject(object, "sys", system_name());
    cJSON_AddStringToObject(object, "cpu", cpu_name().c_str());
    cJSON_AddStringToObject(object, "oem", kOem);
    cJSON_AddStringToObject(object, "app_name", kApp);
}

}  // namespace

std::string report_url(const Settings& settings, const std::string& path_and_query) {
    if (settings.report_host.empty()) return {};
    return "http://" + settings.report_host + ":" + std::to_string(settings.report_port) + "/" +
           path_and_query;
}

LumoUInt report_get(Request& request, const std::string& url, size_t limit) {
    request.set_url(url);
    request.set_connect_timeout(kConnectSeconds);
    request.report_get_headers();
    request.collect_reply(limit);
    if (perform_logged(request, true) != 0) return 1;
    log_reply(request.reply());
    return 0;
}

LumoUInt fetch_switches(ReportSwitches* switches) {
    *switches = ReportSwitches{};
    const Settings settings = load_settings();
    const std::string url = report_url(settings, "api/ver/setting");
    if (url.empty()) return 1;
    Request request(settings, "http");
    if (!request.ok() || report_get(request, url, kReportReplyLimit) != 0) return 1;
    return read_switches(request.reply(), switches) ? 0 : 1;
}

std::string device_behaviour_body(const DeviceBehaviour& r) {
    cJSON* o = cJSON_CreateObject();
    if (!o) return {};
    cJSON_AddStringToObject(o, "name", r.name.c_str());
    cJSON_AddStringToObject(o, "sn", r.sn.c_str());
    cJSON_AddStringToObject(o, "type", r.type.c_str());
    cJSON_AddStringToObject(o, "fw", r.fw.c_str());
    cJSON_AddNumberToObject(o, "start", r.start);
    cJSON_AddNumberToObject(o, "close", r.close);
    cJSON_AddNumberToObject(o, "scan", r.scan);
    cJSON_AddNumberToObject(o, "clean", r.clean);
    cJSON_AddNumberToObject(o, "count", r.count);
    cJSON_AddNumberToObject(o, "pages", r.pages);
    cJSON_AddNumberToObject(o, "stuck", r.stuck);
    return print(o);
}

std::string user_behaviour_body(const UserBehaviour& r, const Settings& settings) {
    cJSON* o = cJSON_CreateObject();
    if (!o) return {};
    add_identity(o, settings, true);
    cJSON_AddNumberToObject(o, "power_on", r.power_on);
    cJSON_AddNumberToObject(o, "power_off", r.power_off);
    cJSON_AddNumberToObject(o, "login", r.login);
    cJSON_AddNumberToObject(o, "logout", r.logout);
    return print(o);
}

std::string record_body(const Record& r, const Settings& settings) {
    cJSON* o = cJSON_CreateObject();
    if (!o) return {};
    cJSON_AddNumberToObject(o, "type", r.type);
    add_identity(o, settings, false);
    cJSON_AddStringToObject(o, "desc", r.desc.c_str());
    cJSON_AddStringToObject(o, "sys", system_name());
    cJSON_AddStringToObject(o, "cpu", cpu_name().c_str());
    cJSON_AddStringToObject(o, "oem", kOem);
    cJSON_AddStringToObject(o, "app", kApp);
    if (r.type == 3) {
        cJSON_AddStringToObject(o, "crashaddress", r.crash_address.c_str());
        cJSON_AddStringToObject(o, "crash_data", r.crash_data.c_str());
    }
    if (r.type == 4) {
        cJSON_AddStringToObject(o, "contact", r.contact.c_str());
        cJSON_AddStringToObject(o, "content", r.content.c_str());
    }
    return print(o);
}

LumoUInt send_device_behaviour(const DeviceBehaviour& report) {
    return post_json("api/bhs", device_behaviour_body(report));
}

LumoUInt send_user_behaviour(const UserBehaviour& report) {
    return post_json("api/behaviors", user_behaviour_body(report, load_settings()));
}

LumoUInt send_record(const Record& record) {
    return post_json("api/recode", record_body(record, load_settings()));
}

LumoUInt upload_crash_file(const std::string& path, std::string* url) {
    url->clear();
    const Settings settings = load_settings();
    const std::string target = report_url(settings, "api/coollapse/upload");
    if (target.empty()) return 1;
    Request request(settings, "http");
    if (!request.ok()) return 1;
    curl_mime* form = request.mime();
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, "file");
    if (curl_mime_filedata(part, path.c_str()) != CURLE_OK) {
        ErrorLog(log_handle(), "crash upload: cannot read %s", path.c_str());
        return 1;
    }
    part = curl_mime_addpart(form);
    curl_mime_name(part, "submit");
    curl_mime_data(part, "Submit", CURL_ZERO_TERMINATED);
    request.set_url(target);
    request.set_connect_timeout(kConnectSeconds);
    curl_easy_setopt(request.handle(), CURLOPT_MIMEPOST, form);
    request.collect_reply(kReportReplyLimit);
    ProgressTarget progress{nullptr, nullptr, true};
    request.forward_progress(&progress);
    if (perform_logged(request, true) != 0) return 1;
    log_reply(request.reply());
    return read_crash_upload(request.reply(), url) ? 0 : 1;
}

}  // namespace qarn::netclient
