// The education partner's scanner login over HTTPS, accepted only when the reply is signed
// with the shared key.
#include <cjson/cJSON.h>

#include <cstdlib>
#include <string>

#include "QarnBase.h"
#include "QarnVersion.h"
#include "library.h"
#include "partner_sign.h"
#include "replies.h"
#include "request.h"
#include "text.h"

using namespace qarn::netclient;

namespace {

constexpr long kConnectSeconds = 5;

std::string program_name() {
    char name[256] = {};
    if (LumoBase_GetProcessName(name, sizeof name) != 0) return {};
    return name;
}

std::string login_body(const LumoVersionRxRequest& request, const std::string& key) {
    cJSON* o = cJSON_CreateObject();
    if (!o) return {};
    const std::string time = local_time_text();
    cJSON_AddStringToObject(o, "driverVersion", version_text().c_str());
    cJSON_AddBoolToObject(o, "encryption", request.encryption != 0);
    cJSON_AddStringToObject(o, "modelName", request.modelName);
    cJSON_AddStringToObject(o, "requestTime", time.c_str());
    cJSON_AddStringToObject(o, "serialNo", request.serialNo);
    cJSON_AddStringToObject(o, "source", "pc");
    cJSON_AddStringToObject(o, "appName", program_name().c_str());
    cJSON_AddStringToObject(o, "sign", partner_sign(key + time + request.serialNo).c_str());
    char* text = cJSON_Print(o);
    std::string body = text ? text : "";
    std::free(text);
    cJSON_Delete(o);
    return body;
}

}  // namespace

LumoUInt LumoVersion_RxGetLoginInfo(const LumoVersionRxRequest* request,
                                    LumoVersionRxResponse** response) {
    if (!request || !request->serialNo || !request->modelName || !response) return 3;
    *response = nullptr;
    const Settings settings = load_settings();
    if (settings.partner_host.empty() || settings.partner_key.empty()) return 1;
    Request exchange(settings, "https");
    if (!exchange.ok()) return 1;
    exchange.set_url("https://" + settings.partner_host + "/api/veyro/scanner/login");
    exchange.set_connect_timeout(kConnectSeconds);
    exchange.add_header("Content-Type: application/json");
    exchange.collect_reply();
    exchange.post_body(login_body(*request, settings.partner_key));
    if (perform_logged(exchange, true) != 0) return 1;
    InfoLog(log_handle(), "LumoVersion_RxGetLoginInfo revice data: %s", exchange.reply().c_str());

    PartnerReply reply;
    if (!read_partner_reply(exchange.reply(), &reply) || !reply.success || !reply.has_sign)
        return 1;
    if (reply.sign != partner_sign(settings.partner_key + reply.response_time + request->serialNo))
        return 1;
    auto* out = static_cast<LumoVersionRxResponse*>(std::calloc(1, sizeof(LumoVersionRxResponse)));
    if (!out) return 2;
    out->encryption = reply.encryption;
    out->forceUpdate = reply.force_update;
    out->newVersion = reply.new_version;
    out->updateText = dup_text(reply.update_text);
    out->url = dup_text(reply.url);
    if (!out->updateText || !out->url) {
        LumoVersion_RxReleaseResponseParam(out);
        return 2;
    }
    *response = out;
    return 0;
}

LumoUInt LumoVersion_RxReleaseResponseParam(LumoVersionRxResponse* response) {
    if (!response) return 3;
    std::free(response->updateText);
    std::free(response->url);
    std::free(response);
    return 0;
}
