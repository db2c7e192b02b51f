#include "family_offer.h"

#include "qarn_products/product_ids.h"

namespace qarn::fwtool {

namespace {

struct FamilyRow {
    devices::family kind;
    FamilyOffer offer;
};

// The t72 line's firmware takes no upgrade through the driver and has no factory settings to
// restore; the other families do both.
constexpr FamilyRow kOffers[] = {
    {devices::family::t72, {false, false}},
    {devices::family::t74, {true, true}},
    {devices::family::t81, {true, true}},
    {devices::family::t86, {true, true}},
};

FamilyOffer offerOf(devices::family kind) {
    for (const FamilyRow& row : kOffers)
        if (row.kind == kind) return row.offer;
    return {};
}

}  // namespace

FamilyOffer familyOffer(const QString& deviceName) {
    for (const devices::supported_device& d : devices::device_table) {
        const QString listed = QString::fromLatin1(d.name);
        if (deviceName == listed || deviceName.startsWith(listed + QStringLiteral(" - ")))
            return offerOf(d.kind);
    }
    return {};
}

}  // namespace qarn::fwtool
