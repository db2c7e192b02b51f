/*
 * Sends short JSON reports about a scanner to an MQTT broker, each over a connection of its own. A
 * report function builds the topic and payload; mqttPublish then reads the settings, connects,
 * waits for the broker's answer, publishes and destroys the client before it returns. The client's
 * callbacks leave their results in a Session on that call's stack, and loopUntil drives the
 * network until the awaited flag is set or time runs out. mqttLibInit has to run before the first
 * report and mqttLibCleanup after the last.
 */
#include "mqtt_report.h"

#include <mosquitto.h>

#include <chrono>

#include "QarnYuYanBao.h"
#include "app_config.h"
#include "app_log.h"
#include "shell_build_settings.h"

namespace qarn::app {

namespace {

constexpr char kDefaultProductId[] = "PNQW-TX";
constexpr char kDefaultCompanyCode[] = "Lumo";
constexpr char kDefaultHost[] = "127.0.0.1";
constexpr int kDefaultPort = 31883;
constexpr int kKeepAliveSeconds = 60;
constexpr int kDefaultConnectTimeoutSeconds = 3;

// Shared between mqttPublish and its callbacks through the client's user data pointer. The
// callbacks run inside mosquitto_loop on the same thread, so plain bools are enough. connackSeen
// is separate from connected so that a refused connection ends the wait at once instead of using
// up the timeout.
struct Session {
    bool connackSeen = false;
    bool connected = false;
    bool published = false;
};

using Clock = std::chrono::steady_clock;

// Runs network cycles until done() holds, the connection fails or the deadline passes.
template <typename Done>
void loopUntil(mosquitto* client, Clock::time_point deadline, Done done) {
    while (!done()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return;
        // Waits at most 100 ms per cycle, so done() and the deadline are looked at again
        // regularly: with 250 ms left the cycle gets 100, with 40 left it gets 40.
        if (mosquitto_loop(client, int(std::min<long long>(left, 100)), 1) != MOSQ_ERR_SUCCESS)
            return;
    }
}

// The value must already be JSON, which lets an object be nested as easily as a quoted string.
QByteArray member(const char* key, const QByteArray& value) {
    return jsonQuoted(QString::fromLatin1(key)) + ": " + value;
}

// With the default product and serial "S1", the online report goes to "/PNQW-TX/S1/online".
QString topicFor(const QString& serial, const char* report) {
    return "/" + getCfgValueString("mqtt", "productId", kDefaultProductId) + "/" + serial + "/" +
           report;
}

// The model the device reports, or "" when the driver answered its "not supported" sentence (in
// the default or the current language) instead: a sentence is no model.
QString reportedModel(const QString& model) {
    static const char kNotSupported[] = "设备不支持";
    const QString text = model.trimmed();
    if (text == QString::fromUtf8(kNotSupported)) return QString();
    const LumoUInt id = lang_get_string_id(kNotSupported, true);
    // Without a string id there is no translated sentence to compare with, so the model stands.
    // Trimming serves the comparison only; the model is returned as it came.
    if (id == LANG_NO_STRING_ID) return model;
    int err = 0;
    const char* current = lang_load_string(id, &err, false);
    return current && *current && text == QString::fromUtf8(current) ? QString() : model;
}

}  // namespace

void mqttLibInit() { mosquitto_lib_init(); }

void mqttLibCleanup() { mosquitto_lib_cleanup(); }

QByteArray jsonQuoted(const QString& text) {
    static const char hex[] = "0123456789abcdef";
    QByteArray out = "\"";
    for (const char c : text.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20 || u == 0x7f) {
                    out += "\\u00";
                    out += hex[u >> 4];
                    out += hex[u & 15];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

QByteArray mqttDevicePayload(const QString& serial) {
    return "{" + member("deviceId", jsonQuoted(serial)) + "}";
}

QByteArray mqttPropertiesPayload(const QString& serial, const QString& ip,
                                 const QString& driverVersion, const QString& model,
                                 const QString& companyCode) {
    const QByteArray properties = "{" + member("ip", jsonQuoted(ip)) + ", " +
                                  member("sysVersion", jsonQuoted(driverVersion)) + ", " +
                                  member("deviceModel", jsonQuoted(model)) + ", " +
                                  member("companyCode", jsonQuoted(companyCode)) + "}";
    return "{" + member("deviceId", jsonQuoted(serial)) + ", " + member("properties", properties) +
           "}";
}

bool mqttPublish(const QString& topic, const QByteArray& payload, bool asWill) {
    if (getCfgValueInt("mqtt", "enable", 0) == 0) return false;
    Session session;
    // A null id makes the library generate one, which it allows only together with a clean session
    // (true).
    mosquitto* client = mosquitto_new(nullptr, true, &session);
    if (!client) return false;
    mosquitto_connect_callback_set(client, [](mosquitto*, void* data, int rc) {
        auto* s = static_cast<Session*>(data);
        s->connackSeen = true;
        s->connected = rc == 0;
    });
    mosquitto_publish_callback_set(
        client, [](mosquitto*, void* data, int) { static_cast<Session*>(data)->published = true; });
    const QByteArray user =
        getCfgValueString("mqtt", "user", QString::fromUtf8(kMqttDefaultUser)).toUtf8();
    const QByteArray password =
        getCfgValueString("mqtt", "password", QString::fromUtf8(kMqttDefaultPassword)).toUtf8();
    const QByteArray host = getCfgValueString("mqtt", "host", kDefaultHost).toUtf8();
    const QByteArray topicBytes = topic.toUtf8();
    const int port = getCfgValueInt("mqtt", "port", kDefaultPort);
    int timeout = getCfgValueInt("mqtt", "connectTimeout", kDefaultConnectTimeoutSeconds);
    if (timeout <= 0) timeout = kDefaultConnectTimeoutSeconds;

    bool sent = false;
    // Credentials and will travel in the CONNECT packet, so both must be set before connecting.
    mosquitto_username_pw_set(client, user.constData(), password.constData());
    if (asWill)
        mosquitto_will_set(client, topicBytes.constData(), int(payload.size()), payload.constData(),
                           0, false);
    // One deadline covers both waits: with 3 seconds, a broker that takes 2 to accept the
    // connection leaves 1 for publishing.
    const auto deadline = Clock::now() + std::chrono::seconds(timeout);
    if (mosquitto_connect_async(client, host.constData(), port, kKeepAliveSeconds) ==
        MOSQ_ERR_SUCCESS) {
        loopUntil(client, deadline, [&] { return session.connackSeen; });
        if (session.connected &&
            mosquitto_publish(client, nullptr, topicBytes.constData(), int(payload.size()),
                              payload.constData(), 0, false) == MOSQ_ERR_SUCCESS) {
            // At QoS 0 the publish callback means the message was sent; the broker does not
            // acknowledge it.
            loopUntil(client, deadline, [&] { return session.published; });
            sent = session.published;
        }
    }
    if (!sent)
        WarnLog(g_logHandle, "the MQTT report on %s did not reach the broker at %s:%d",
                topicBytes.constData(), host.constData(), port);
    // An orderly disconnect makes the broker discard the will, so an offline report that was
    // published is not delivered a second time. The will takes effect only when the connection
    // breaks before this.
    mosquitto_disconnect(client);
    mosquitto_destroy(client);
    return sent;
}

bool reportDeviceOnline(const QString& serial) {
    return mqttPublish(topicFor(serial, "online"), mqttDevicePayload(serial), false);
}

bool reportDeviceOffline(const QString& serial) {
    return mqttPublish(topicFor(serial, "offline"), mqttDevicePayload(serial), true);
}

bool reportDeviceProperties(const QString& serial, const QString& ip, const QString& driverVersion,
                            const QString& model) {
    return mqttPublish(
        topicFor(serial, "properties/report"),
        mqttPropertiesPayload(serial, ip, driverVersion, reportedModel(model),
                              getCfgValueString("mqtt", "companyCode", kDefaultCompanyCode)),
        false);
}

}  // namespace qarn::app
