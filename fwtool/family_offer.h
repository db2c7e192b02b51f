// What the tool offers for a scanner by its device family: not every family takes the firmware
// from the tool or keeps factory settings to restore, and a technician is not asked to confirm
// an operation the device then refuses.
#ifndef QARN_FWTOOL_FAMILY_OFFER_H
#define QARN_FWTOOL_FAMILY_OFFER_H

#include <QString>

namespace qarn::fwtool {

struct FamilyOffer {
    bool firmwareUpgrade = true;
    bool factoryRestore = true;
};

// The offer for a device by its name in the access layer's list (a name of the device table,
// perhaps followed by " - N"); everything for a name the table does not hold.
FamilyOffer familyOffer(const QString& deviceName);

}  // namespace qarn::fwtool

#endif
