/*
 * Holds handlers and masks in two maps under the same ids; every change is made to both, so a
 * lookup in either agrees on what is registered.
 */
#include "cap_registry.h"

namespace qarn::twain {

void cap_registry::clear() {
    handlers_.clear();
    masks_.clear();
}

void cap_registry::add(TW_UINT16 id, TW_INT32 mask, CapabilityHandler handler) {
    masks_[id] = mask;
    handlers_[id] = std::move(handler);
}

bool cap_registry::alias(TW_UINT16 alias, TW_UINT16 source) {
    auto mask = masks_.find(source);
    auto handler = handlers_.find(source);
    if (mask == masks_.end() || handler == handlers_.end()) return false;
    // Taken before handlers_[alias], whose insertion may rehash the map and invalidate the
    // iterator.
    CapabilityHandler copy = handler->second;
    masks_[alias] = mask->second;
    handlers_[alias] = std::move(copy);
    return true;
}

void cap_registry::remove(TW_UINT16 id) {
    handlers_.erase(id);
    masks_.erase(id);
}

// The pointer leads into the map: remove or clear leaves it dangling, and add replaces the handler
// behind it.
const CapabilityHandler* cap_registry::find(TW_UINT16 id) const {
    auto it = handlers_.find(id);
    return it == handlers_.end() ? nullptr : &it->second;
}

TW_INT32 cap_registry::mask(TW_UINT16 id) const {
    auto it = masks_.find(id);
    return it == masks_.end() ? 0 : it->second;
}

std::vector<TW_UINT16> cap_registry::ids() const {
    std::vector<TW_UINT16> out;
    out.reserve(masks_.size());
    for (const auto& entry : masks_) out.push_back(entry.first);
    return out;
}

}  // namespace qarn::twain
