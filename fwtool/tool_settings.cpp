/*
 * Turns the text values of the tool's config section into a product list and a timeout, read
 * afresh on each call, and tests device codes against such a list.
 */
#include "tool_settings.h"

#include "qarn_products/product_ids.h"
#include "tool_config.h"

namespace qarn::fwtool {

namespace {
constexpr char kSection[] = "fwtool";
}  // namespace

QString defaultNoCalibrationProducts() {
    // The t72 line's firmware answers neither the flat-field nor the distortion commands.
    const uint32_t ids[] = {PID_T72_A, PID_T72_B};
    QStringList texts;
    for (uint32_t id : ids) texts << QString::number(id, 16);
    return texts.join(',');
}

QStringList noCalibrationProducts() {
    const QString value =
        readConfigValue(kSection, "noCalibrationProducts", defaultNoCalibrationProducts());
    QStringList ids;
    for (const QString& part : value.split(',', Qt::SkipEmptyParts)) {
        // Entries must match QString::number's form, so " A5B" is found as "a5b" but "0a5b"
        // matches no product.
        const QString id = part.trimmed().toLower();
        if (!id.isEmpty()) ids << id;
    }
    return ids;
}

bool calibrationAllowed(uint32_t deviceCode, const QStringList& products) {
    // 0x0A5B0001 gives product 0xa5b, looked up as "a5b".
    const uint32_t product = deviceCode >> 16;
    if (product == 0) return true;
    return !products.contains(QString::number(product, 16));
}

int calibrationTimeoutSeconds() {
    bool ok = false;
    const int seconds = readConfigValue(kSection, "calibrationTimeout").trimmed().toInt(&ok);
    // "0", "-5", "5m" and a missing key all end in the default.
    return ok && seconds > 0 ? seconds : kDefaultCalibrationTimeoutSeconds;
}

}  // namespace qarn::fwtool
