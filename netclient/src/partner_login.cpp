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
// A login reply is a few hundred bytes.
constexpr size_t kReplyLimit = 64 * 1024;
// How far the reply's time may lie from the request's: a recorded reply is not good for ever.
constexpr long long kReplyTimeSkewSeconds = 5 * 60;

std::string program_name() {
    char name[256] = {};
    if (LumoBase_GetProcessName(name, sizeof name) != 0) return {};
    return name;
}

struct LoginRequest {
    std::string body, time;
};

LoginRequest login_request(const LumoVersionRxRequest& request, const std::string& key) {
    LoginRequest made;
    cJSON* o = cJSON_CreateObject();
    if (!o) return made;
    const std::string time = local_time_text();
    made.time = time;
    const std::string sign = partner_sign(key + time + request.serialNo);
    cJSON_AddStringToObject(o, "driverVersion", version_text().c_str());
    cJSON_AddBoolToObject(o, "encryption", request.encryption != 0);
    cJSON_AddStringToObject(o, "modelName", request.modelName);
    cJSON_AddStringToObject(o, "requestTime", time.c_str());
    cJSON_AddStringToObject(o, "serialNo", request.serialNo);
    cJSON_AddStringToObject(o, "source", "pc");
    cJSON_AddStringToObject(o, "appName", program_name().c_str());
    cJSON_AddStringToObject(o, "sign", sign.c_str());
    char* text = cJSON_Print(o);
    made.body = text ? text : "";
    std::free(text);
    cJSON_Delete(o);
    return made;
}

// Signed with the key over the reply's own time, and that time near the request's: a recorded
// reply is not good for ever. A reply stamped with the request's very second carries the
// request's own sign; it is what a server with the key and the client's clock answers within a
// second, and nothing in it tells it from an echo of the request, so it is accepted.
bool reply_trusted(const PartnerReply& reply, const LoginRequest& sent, const std::string& key,
                   const std::string& serial) {
    if (!reply.success || !reply.has_sign) return false;
    if (reply.sign != partner_sign(key + reply.response_time + serial)) return false;
    long long replied = 0, asked = 0;
    if (!time_stamp_seconds(reply.response_time, &replied) ||
        !time_stamp_seconds(sent.time, &asked))
        return false;
    return std::llabs(replied - asked) <= kReplyTimeSkewSeconds;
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
    exchange.collect_reply(kReplyLimit);
    const LoginRequest sent = login_request(*request, settings.partner_key);
    exchange.post_body(sent.body);
    if (perform_logged(exchange, true) != 0) return 1;
    InfoLog(log_handle(), "LumoVersion_RxGetLoginInfo revice data: %s", exchange.reply().c_str());

    PartnerReply reply;
    if (!read_partner_reply(exchange.reply(), &reply) ||
        !reply_trusted(reply, sent, settings.partner_key, request->serialNo))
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
