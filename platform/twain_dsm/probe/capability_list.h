// Every capability a source answers, with its query-support mask and its value, and setting one
// capability from a command-line text.
#ifndef QARN_TWAIN_PROBE_CAPABILITY_LIST_H
#define QARN_TWAIN_PROBE_CAPABILITY_LIST_H

#include <qarn_twain/twain.h>

#include <functional>
#include <string>

namespace qarn::twain::probe {

// One DAT_CAPABILITY triplet to the open source; the condition code of the last one.
struct CapabilityLine {
    std::function<TW_UINT16(TW_UINT16 msg, TW_CAPABILITY& cap)> call;
    std::function<TW_UINT16()> condition;
    const TW_ENTRYPOINT& points;
};

// Asks MSG_QUERYSUPPORT of every standard (0x0001-0x11FF) and custom (0x8000-0x9FFF) id and
// prints "cap 0xID mask N: VALUE" for each with a mask, VALUE being the MSG_GET answer (MSG_GET
// CURRENT when the mask offers only that). False when a triplet failed unexpectedly.
bool list_capabilities(const CapabilityLine& line);

// "ID=VALUE" (ID in hexadecimal, 0x optional): the value in the item type the capability
// answers MSG_GETCURRENT with (a number, a real or a text), sent as a one value; then the
// capability read back. False on a bad text or a refused set.
bool set_capability(const CapabilityLine& line, const std::string& assignment);

// Whether assignment has the form ID=VALUE with a hexadecimal id.
bool valid_assignment(const std::string& assignment);

}  // namespace qarn::twain::probe

#endif
