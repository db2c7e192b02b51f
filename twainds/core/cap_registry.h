// The capability registry of one source object: a handler and a query-support mask per
// capability id, filled at each open by the registration pass (caps/registry/).
#ifndef QARN_TWAINDS_CAPS_CAP_REGISTRY_H
#define QARN_TWAINDS_CAPS_CAP_REGISTRY_H

#include <qarn_twain/kit.h>
#include <qarn_twain/twain.h>

#include <functional>
#include <unordered_map>
#include <vector>

namespace qarn::twain {

// The one handler form of every capability: the message and the application's record, which a
// reply replaces the container of.
using CapabilityHandler = std::function<Result(TW_UINT16 msg, TW_CAPABILITY& cap)>;

// Query-support masks the registrations use (TWQC_* bits).
enum query_mask : TW_INT32 {
    mask_all = TWQC_GET | TWQC_SET | TWQC_GETDEFAULT | TWQC_GETCURRENT | TWQC_RESET,  // 31
    mask_get_only = TWQC_GET | TWQC_GETDEFAULT | TWQC_GETCURRENT,                     // 13
    mask_current = TWQC_GETCURRENT,                                                   // 8
    mask_set = TWQC_SET,                                                              // 2
    mask_current_reset = TWQC_GETCURRENT | TWQC_RESET,                                // 24
};

class cap_registry {
public:
    void clear();
    // Insert or overwrite both the mask and the handler.
    void add(TW_UINT16 id, TW_INT32 mask, CapabilityHandler handler);
    // mask[alias] := mask[source], handler[alias] := a copy of handler[source]; false (and
    // nothing changed) when the source is not registered.
    bool alias(TW_UINT16 alias, TW_UINT16 source);
    // Takes an id out again (nothing happens for one nobody registered).
    void remove(TW_UINT16 id);

    const CapabilityHandler* find(TW_UINT16 id) const;
    // 0 for an id nobody registered.
    TW_INT32 mask(TW_UINT16 id) const;
    bool contains(TW_UINT16 id) const { return masks_.count(id) != 0; }
    // The registered ids in the map's order.
    std::vector<TW_UINT16> ids() const;

private:
    std::unordered_map<TW_UINT16, CapabilityHandler> handlers_;
    std::unordered_map<TW_UINT16, TW_INT32> masks_;
};

}  // namespace qarn::twain

#endif
