// The source object's capability operations: every DAT_CAPABILITY message that the routing lets
// through ends here, in the handler registered for the capability id.
#include "cap_registry.h"
#include "entry.h"
#include "registration.h"
#include "reply.h"
#include "source.h"

namespace qarn::twain {

namespace {

// The roller counter and the two logs serve MSG_RESET, but clearing them is a maintenance act of
// its own: a reset of all settings leaves them alone.
bool kept_by_reset_all(TW_UINT16 id) { return id >= 0x9902 && id <= 0x9904; }

Result capability_common(const cap_registry& caps, TW_UINT16 msg, TW_CAPABILITY& cap) {
    const CapabilityHandler* handler = caps.find(cap.Cap);
    if (!handler) return Result::failure(ConditionCode::CapUnsupported);
    return (*handler)(msg, cap);
}

}  // namespace

void veyra_ds::init_caps() { register_capabilities(*this, caps); }

Result veyra_ds::capabilityGet(TW_UINT16 msg, pTW_CAPABILITY data) {
    return capability_common(caps, msg, *data);
}

Result veyra_ds::capabilityQuerySupport(pTW_CAPABILITY data) {
    reply_one<Int32>(*data, data->Cap, caps.mask(data->Cap));
    return Result::success();
}

Result veyra_ds::capabilitySet(pTW_CAPABILITY data) {
    return capability_common(caps, MSG_SET, *data);
}

Result veyra_ds::capabilityReset(pTW_CAPABILITY data) {
    return capability_common(caps, MSG_RESET, *data);
}

Result veyra_ds::capabilityResetAll(pTW_CAPABILITY) {
    for (TW_UINT16 id : caps.ids()) {
        if (!(caps.mask(id) & TWQC_RESET) || kept_by_reset_all(id)) continue;
        const CapabilityHandler* handler = caps.find(id);
        if (!handler) continue;
        TW_CAPABILITY scratch{id, TWON_DONTCARE16, nullptr};
        try {
            (*handler)(MSG_RESET, scratch);
        } catch (const CapabilityException&) {
            // A refusal of one capability does not stop the others.
        }
        if (scratch.hContainer) ds_memory().free(scratch.hContainer);
    }
    return Result::success();
}

}  // namespace qarn::twain
