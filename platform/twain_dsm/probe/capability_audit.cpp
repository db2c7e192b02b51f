/*
 * Walks a source's capabilities through a CapabilityLine and prints what it answers. audited_ids
 * builds the id list that the other two audits take; audit_state4 then sends the get messages and
 * a reset, and audit_sets_refused tries a set on each id while the source is enabled. Reply
 * containers belong to this side once a call returns, so each path frees them, including after a
 * failure. The results say whether the source behaved, and the printed lines say where it did not.
 */
#include "capability_audit.h"

#include <qarn_twain/kit.h>

#include <cstdio>
#include <string>

#include "capability_values.h"

namespace qarn::twain::probe {
namespace {

void free_container(const CapabilityLine& line, TW_CAPABILITY& cap) {
    if (cap.hContainer) line.points.DSM_MemFree(cap.hContainer);
    // Clearing the handle makes a second call on the same capability do nothing instead of freeing
    // twice.
    cap.hContainer = nullptr;
}

// The query support of `id`; -1 when it was refused or unreadable.
TW_INT32 query_support(const CapabilityLine& line, TW_UINT16 id) {
    TW_CAPABILITY query{id, TWON_DONTCARE16, nullptr};
    TW_INT32 mask = -1;
    if (line.call(MSG_QUERYSUPPORT, query) == TWRC_SUCCESS) {
        try {
            EntryPointMemory memory(line.points);
            mask = Capability::fromRequest(query, memory).oneValue<Int32>();
        } catch (const CapabilityException&) {
            // A reply that cannot be decoded counts like a refusal, which keeps it apart from a
            // mask of 0, a readable answer that offers no operations.
            mask = -1;
        }
    }
    // Freed only after the try block, because the container must outlive its reading; this also
    // covers a refused call that still left one.
    free_container(line, query);
    return mask;
}

// "ok" or "failure C"; the reply container is freed.
std::string ask(const CapabilityLine& line, TW_UINT16 id, TW_UINT16 msg) {
    TW_CAPABILITY cap{id, TWON_DONTCARE16, nullptr};
    TW_UINT16 rc = line.call(msg, cap);
    // The condition is fetched before any other triplet goes out, since it describes the latest
    // failure.
    std::string answer = rc == TWRC_SUCCESS ? "ok" : "failure " + std::to_string(line.condition());
    free_container(line, cap);
    return answer;
}

}  // namespace

bool audited_ids(const CapabilityLine& line, std::vector<TW_UINT16>& ids) {
    ids.clear();
    TW_CAPABILITY supported{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
    if (line.call(MSG_GET, supported) == TWRC_SUCCESS) {
        bool ok = true;
        try {
            EntryPointMemory memory(line.points);
            for (UInt16 id : Capability::fromRequest(supported, memory).array<UInt16>())
                ids.push_back(id);
        } catch (const CapabilityException& e) {
            std::printf("audit: CAP_SUPPORTEDCAPS unreadable: %s\n", e.what());
            ok = false;
        }
        free_container(line, supported);
        std::printf("audit: %zu capabilities from CAP_SUPPORTEDCAPS\n", ids.size());
        // Both 0 and -1 count as lacking support. The id stays in the list and the loop goes on,
        // so one run names every such id.
        for (TW_UINT16 id : ids)
            if (query_support(line, id) <= 0) {
                std::printf("audit: 0x%04X listed without query support\n", id);
                ok = false;
            }
        return ok;
    }
    free_container(line, supported);
    for (TW_UINT32 id = 1; id <= 0x9FFF; ++id) {
        // Jumps over 0x1200 to 0x7FFF, so the scan asks 0x0001 to 0x11FF and 0x8000 to 0x9FFF,
        // 12799 ids in all.
        if (id == 0x1200) id = 0x8000;
        if (query_support(line, static_cast<TW_UINT16>(id)) > 0)
            ids.push_back(static_cast<TW_UINT16>(id));
    }
    std::printf("audit: %zu capabilities by query support (no CAP_SUPPORTEDCAPS)\n", ids.size());
    return true;
}

bool audit_state4(const CapabilityLine& line, const std::vector<TW_UINT16>& ids) {
    bool ok = true;
    for (TW_UINT16 id : ids) {
        const TW_INT32 mask = query_support(line, id);
        // Only an unreadable or refused query support fails the audit here; failures of the three
        // gets below are printed but leave the result alone.
        if (mask < 0) ok = false;
        const std::string get = ask(line, id, MSG_GET);
        const std::string current = ask(line, id, MSG_GETCURRENT);
        const std::string def = ask(line, id, MSG_GETDEFAULT);
        std::printf("audit 0x%04X mask %d: get %s current %s default %s\n", id, mask, get.c_str(),
                    current.c_str(), def.c_str());
    }
    TW_CAPABILITY all{0, TWON_DONTCARE16, nullptr};
    TW_UINT16 rc = line.call(MSG_RESETALL, all);
    free_container(line, all);
    if (rc == TWRC_SUCCESS) {
        std::printf("resetall: ok\n");
    } else {
        std::printf("resetall: failure %u\n", line.condition());
        ok = false;
    }
    return ok;
}

bool audit_sets_refused(const CapabilityLine& line, const std::vector<TW_UINT16>& ids) {
    int refused = 0, accepted = 0;
    for (TW_UINT16 id : ids) {
        // The same INT32 zero goes to each id whatever its own type, because the test looks only
        // for a refusal due to the state.
        TW_CAPABILITY request{id, TWON_ONEVALUE, make_one_value(line.points, TWTY_INT32, 0)};
        // The source may put another handle into the request. Remembering ours lets a replacement
        // be freed separately and our own be freed exactly once.
        const TW_HANDLE own = request.hContainer;
        TW_UINT16 rc = line.call(MSG_SET, request);
        TW_UINT16 condition = rc == TWRC_SUCCESS ? TWCC_SUCCESS : line.condition();
        if (request.hContainer != own) free_container(line, request);
        if (own) line.points.DSM_MemFree(own);
        // Both parts must match: a failure with another condition, such as TWCC_BADVALUE, is
        // counted as accepted and listed with its codes.
        if (rc == TWRC_FAILURE && condition == TWCC_SEQERROR) {
            ++refused;
        } else {
            ++accepted;
            std::printf("set while enabled: 0x%04X answered %u, condition %u\n", id, rc, condition);
        }
    }
    std::printf("set while enabled: %d refused, %d accepted\n", refused, accepted);
    // An empty id list also gives true, as nothing was accepted.
    return accepted == 0;
}

}  // namespace qarn::twain::probe
