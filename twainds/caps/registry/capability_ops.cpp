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

// The query-support bit of a message.
TW_INT32 support_bit(TW_UINT16 msg) {
    switch (msg) {
        case MSG_GET:
            return TWQC_GET;
        case MSG_SET:
            return TWQC_SET;
        case MSG_GETDEFAULT:
            return TWQC_GETDEFAULT;
        case MSG_GETCURRENT:
            return TWQC_GETCURRENT;
        case MSG_RESET:
            return TWQC_RESET;
        default:
            return 0;
    }
}

Result capability_common(const cap_registry& caps, TW_UINT16 msg, TW_CAPABILITY& cap) {
    const TW_UINT16 asked = cap.Cap;
    const CapabilityHandler* handler = caps.find(asked);
    if (!handler) return Result::failure(ConditionCode::CapUnsupported);
    // The mask is the promise: a message it leaves out is an operation the capability lacks.
    if (!(caps.mask(asked) & support_bit(msg)))
        return Result::failure(ConditionCode::CapBadOperation);
    Result r = (*handler)(msg, cap);
    // An alias shares its source's handler, but the reply names the id the application asked.
    cap.Cap = asked;
    return r;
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
    // The container of a set is the application's: it comes back as it went, whatever the
    // handler answered into the record.
    const TW_CAPABILITY sent = *data;
    Result r = capability_common(caps, MSG_SET, *data);
    if (data->hContainer != sent.hContainer && data->hContainer) ds_memory().free(data->hContainer);
    *data = sent;
    return r;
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
