/*
 * Asks the open source about its capabilities and sets one from a text, printing a line for what
 * came of it. A TW_CAPABILITY goes out through line.call, the container that comes back is turned
 * into text or a number, and free_container returns it through the manager's memory entry points.
 * STR255 values are read through the kit, numeric ones by describe_container. Setting needs a
 * fixed order: the current value tells the item type, the request is built in that type and sent,
 * the condition is taken, and the value is read back.
 */
#include "capability_list.h"

#include <qarn_twain/kit.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "capability_values.h"

namespace qarn::twain::probe {
namespace {

// Clearing the handle after the free lets a caller run this on a capability that holds no
// container or was freed already.
void free_container(const CapabilityLine& line, TW_CAPABILITY& cap) {
    if (cap.hContainer) line.points.DSM_MemFree(cap.hContainer);
    cap.hContainer = nullptr;
}

// The kit reads texts; the numeric containers are described as before.
std::string describe(const CapabilityLine& line, const TW_CAPABILITY& cap) {
    if (!cap.hContainer) return "no container";
    EntryPointMemory memory(line.points);
    Capability view = Capability::fromRequest(cap, memory);
    try {
        if (view.itemType() != ItemType::Str255) return describe_container(line.points, cap);
        if (cap.ConType == TWON_ONEVALUE)
            return "one value STR255 \"" + std::string(view.oneValue<Str255>().ansi()) + "\"";
        if (cap.ConType == TWON_ENUMERATION) {
            EnumerationValues<Str255> e = view.enumeration<Str255>();
            std::string text = "enumeration STR255 [";
            // The bar goes before every item but the first, so two items A and B read [A|B].
            for (std::size_t i = 0; i < e.items.size(); ++i)
                text += (i ? "|" : "") + std::string(e.items[i].ansi());
            return text + "] current " + std::to_string(e.currentIndex) + " default " +
                   std::to_string(e.defaultIndex);
        }
    } catch (const CapabilityException& e) {
        // A container the kit refuses becomes the text of its own line, so one bad answer does not
        // end the listing.
        return std::string("unreadable: ") + e.what();
    }
    // Reached by STR255 containers other than one values and enumerations.
    // describe_container_bytes has no size for that type and gives at best its "not shown" text.
    return describe_container(line.points, cap);
}

// Base 16 makes the 0x optional: "1100" and "0x1100" both give 0x1100. An empty text, trailing
// characters, 0 and values above 0xFFFF are refused, and *id is written only on success.
bool parse_id(const std::string& text, TW_UINT16* id) {
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, 16);
    if (text.empty() || *end || v == 0 || v > 0xFFFF) return false;
    *id = static_cast<TW_UINT16>(v);
    return true;
}

// A one value of `type` holding `text`; null for a text the type cannot hold.
TW_HANDLE make_request(const CapabilityLine& line, TW_UINT16 id, TW_UINT16 type,
                       const std::string& text) {
    EntryPointMemory memory(line.points);
    const CapType cap = static_cast<CapType>(id);
    char* end = nullptr;
    if (type == TWTY_STR255) {
        // Checked before the string is built, so a long text is refused rather than shortened.
        if (text.size() > Str255::maxLength) return nullptr;
        // The handle taken from the released capability belongs to the caller, and set_capability
        // frees it after the set.
        return Capability::createOneValue(cap, Str255::fromAnsi(text), memory).release().hContainer;
    }
    if (type == TWTY_FIX32) {
        double v = std::strtod(text.c_str(), &end);
        if (text.empty() || *end) return nullptr;
        return Capability::createOneValue(cap, Fix32(v), memory).release().hContainer;
    }
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end) return nullptr;
    switch (type) {
        case TWTY_BOOL:
            // Any number other than 0 is sent as true, so "5" and "1" make the same request.
            return Capability::createOneValue(cap, Bool(v != 0), memory).release().hContainer;
        case TWTY_INT16:
        case TWTY_UINT16:
        case TWTY_INT32:
        case TWTY_UINT32:
            // A negative number keeps its bit pattern: -1 becomes 0xFFFFFFFF, of which
            // make_one_value takes as many bytes as the type has.
            return make_one_value(line.points, type, static_cast<TW_UINT32>(v));
        default:
            // Also the end for type 0, which set_capability passes when the current container
            // could not be locked.
            return nullptr;
    }
}

}  // namespace

bool list_capabilities(const CapabilityLine& line) {
    bool ok = true;
    int listed = 0;
    for (TW_UINT32 id = 1; id <= 0x9FFF; ++id) {
        // Jumps from the last standard id, 0x11FF, to the first custom one.
        if (id == 0x1200) id = 0x8000;
        TW_CAPABILITY query{static_cast<TW_UINT16>(id), TWON_DONTCARE16, nullptr};
        if (line.call(MSG_QUERYSUPPORT, query) != TWRC_SUCCESS) {
            std::fprintf(stderr, "twain-probe: MSG_QUERYSUPPORT of 0x%04X refused, condition %u\n",
                         id, line.condition());
            free_container(line, query);
            ok = false;
            continue;
        }
        // The mask stays 0 when the answer cannot be read; the id is then left out of the list and
        // the result turns false.
        TW_INT32 mask = 0;
        try {
            EntryPointMemory memory(line.points);
            mask = Capability::fromRequest(query, memory).oneValue<Int32>();
        } catch (const CapabilityException&) {
            ok = false;
        }
        free_container(line, query);
        if (mask == 0) continue;
        ++listed;
        TW_CAPABILITY value{static_cast<TW_UINT16>(id), TWON_DONTCARE16, nullptr};
        // MSG_GET is asked when the mask offers it, and also when it offers neither read. Only a
        // mask with TWQC_GETCURRENT and without TWQC_GET leads to MSG_GETCURRENT.
        TW_UINT16 msg = (mask & TWQC_GET) || !(mask & TWQC_GETCURRENT) ? MSG_GET : MSG_GETCURRENT;
        std::string text;
        // A refusal here is printed with its condition but leaves the result as it is.
        if (line.call(msg, value) == TWRC_SUCCESS)
            text = describe(line, value);
        else
            text = "not answered (condition " + std::to_string(line.condition()) + ")";
        free_container(line, value);
        std::printf("cap 0x%04X mask %d: %s\n", id, mask, text.c_str());
    }
    std::printf("capabilities: %d\n", listed);
    return ok;
}

// Looks at the id alone: "1100=" passes, and whether the value fits is known only once the source
// has told its item type.
bool valid_assignment(const std::string& assignment) {
    TW_UINT16 id = 0;
    std::size_t eq = assignment.find('=');
    return eq != std::string::npos && parse_id(assignment.substr(0, eq), &id);
}

bool set_capability(const CapabilityLine& line, const std::string& assignment) {
    std::size_t eq = assignment.find('=');
    TW_UINT16 id = 0;
    if (eq == std::string::npos || !parse_id(assignment.substr(0, eq), &id)) return false;
    // The first equals sign splits the text, so the value may itself contain more of them.
    const std::string text = assignment.substr(eq + 1);

    TW_CAPABILITY current{id, TWON_DONTCARE16, nullptr};
    if (line.call(MSG_GETCURRENT, current) != TWRC_SUCCESS || !current.hContainer) {
        std::fprintf(stderr, "twain-probe: 0x%04X has no current value (condition %u)\n", id,
                     line.condition());
        free_container(line, current);
        return false;
    }
    TW_UINT16 type = 0;
    // TWAIN containers all begin with their 16-bit ItemType, so the type can be read without
    // looking at the container's kind.
    if (auto* p = static_cast<const TW_UINT16*>(line.points.DSM_MemLock(current.hContainer))) {
        std::memcpy(&type, p, sizeof type);
        line.points.DSM_MemUnlock(current.hContainer);
    }
    free_container(line, current);

    TW_CAPABILITY request{id, TWON_ONEVALUE, make_request(line, id, type, text)};
    if (!request.hContainer) {
        std::fprintf(stderr, "twain-probe: '%s' does not fit 0x%04X (item type %u)\n", text.c_str(),
                     id, type);
        return false;
    }
    // The source may put another handle into the request during the set. Keeping the first one
    // lets both be freed, and the comparison keeps one handle from being freed twice.
    const TW_HANDLE own = request.hContainer;
    TW_UINT16 rc = line.call(MSG_SET, request);
    // Taken before the read-back, whose own triplet would replace the condition of the set.
    TW_UINT16 condition = line.condition();
    if (request.hContainer != own) free_container(line, request);
    line.points.DSM_MemFree(own);
    if (rc != TWRC_SUCCESS) {
        std::printf("set 0x%04X = %s: refused, condition %u\n", id, text.c_str(), condition);
        return false;
    }
    // The read-back informs the user only: the result is true once the set was accepted, whatever
    // value is now reported.
    TW_CAPABILITY back{id, TWON_DONTCARE16, nullptr};
    std::string now =
        line.call(MSG_GETCURRENT, back) == TWRC_SUCCESS ? describe(line, back) : "not answered";
    free_container(line, back);
    std::printf("set 0x%04X = %s: now %s\n", id, text.c_str(), now.c_str());
    return true;
}

}  // namespace qarn::twain::probe
