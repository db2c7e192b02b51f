// The optional report of the scanner in use to an MQTT broker: "online" and a properties record
// when a device is opened, "offline" (also the connection's will) when it is closed. Each report
// is one short connection on the calling thread, bounded by [mqtt] connectTimeout seconds.
// Settings, section [mqtt] of config.ini: enable (0: nothing is sent), productId, companyCode,
// host, port, user, password, connectTimeout.
#ifndef QARN_APP_SHELL_MQTT_REPORT_H
#define QARN_APP_SHELL_MQTT_REPORT_H

#include <QByteArray>
#include <QString>

namespace qarn::app {

void mqttLibInit();
void mqttLibCleanup();

// True when the message was handed to the broker.
bool mqttPublish(const QString& topic, const QByteArray& payload, bool asWill);

bool reportDeviceOnline(const QString& serial);
bool reportDeviceOffline(const QString& serial);
bool reportDeviceProperties(const QString& serial, const QString& ip, const QString& driverVersion,
                            const QString& model);

// The reports' payloads: JSON objects, ": " after each key, ", " between members.
QByteArray mqttDevicePayload(const QString& serial);
QByteArray mqttPropertiesPayload(const QString& serial, const QString& ip,
                                 const QString& driverVersion, const QString& model,
                                 const QString& companyCode);
// A JSON string literal: quotes, backslashes and control characters escaped.
QByteArray jsonQuoted(const QString& text);

}  // namespace qarn::app

#endif
