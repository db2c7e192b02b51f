/*
 * Builds capability containers in blocks obtained through the caller's Memory functions, and reads
 * single values back out of containers an application sends. The builders share one helper that
 * allocates, locks, zeroes, fills and unlocks, and the handle it returns belongs to the caller.
 * Items travel as raw 32-bit values and are narrowed to the size of their type when stored.
 * Reading checks kind, type and index before it touches an item, and undoes its lock on each path
 * that took one.
 */
#include "containers.h"

#include <cstring>

namespace qarn::twain::fake {
namespace {

// Bounds the index, and so the item offset, that request_value accepts from a container it did not
// build.
constexpr TW_UINT32 kMaxRequestItems = 4096;

// Items are stored in their own size, little-endian, as the containers lay them out.
void put_item(uint8_t* p, TW_UINT16 type, TW_UINT32 value) {
    std::memcpy(p, &value, item_size(type));
}

TW_UINT32 get_item(const uint8_t* p, TW_UINT16 type) {
    // Starts at zero because a narrow item fills just the low bytes. An INT16 of -1 comes back as
    // 0x0000FFFF, and the caller narrows it to get the sign back.
    TW_UINT32 value = 0;
    std::memcpy(&value, p, item_size(type));
    return value;
}

template <typename Fill>
TW_HANDLE make(const Memory& memory, size_t size, Fill fill) {
    TW_HANDLE handle = memory.allocate(static_cast<TW_UINT32>(size));
    if (!handle) return nullptr;
    auto* p = static_cast<uint8_t*>(memory.lock(handle));
    if (!p) {
        // The block is given back here, since the caller sees just null and could not free it.
        memory.free(handle);
        return nullptr;
    }
    std::memset(p, 0, size);
    fill(p);
    memory.unlock(handle);
    return handle;
}

}  // namespace

size_t item_size(TW_UINT16 type) {
    switch (type) {
        case TWTY_INT8:
        case TWTY_UINT8:
            return 1;
        case TWTY_INT16:
        case TWTY_UINT16:
        case TWTY_BOOL:
            return 2;
        case TWTY_INT32:
        case TWTY_UINT32:
        case TWTY_FIX32:
            return 4;
        default:
            return 0;
    }
}

TW_HANDLE make_one_value(const Memory& memory, TW_UINT16 type, TW_UINT32 item) {
    // The block has the full record size whatever the type, and the zero fill leaves the bytes
    // behind a narrow item at 0.
    return make(memory, sizeof(TW_ONEVALUE), [&](uint8_t* p) {
        auto* one = reinterpret_cast<TW_ONEVALUE*>(p);
        one->ItemType = type;
        put_item(reinterpret_cast<uint8_t*>(&one->Item), type, item);
    });
}

TW_HANDLE make_enumeration(const Memory& memory, TW_UINT16 type,
                           const std::vector<TW_UINT32>& items, TW_UINT32 current,
                           TW_UINT32 default_index) {
    // The items start inside the record, at ItemList, so sizeof would count too much. With a
    // 14-byte header, two UINT16 items need 18 bytes.
    const size_t header = offsetof(TW_ENUMERATION, ItemList);
    return make(memory, header + items.size() * item_size(type), [&](uint8_t* p) {
        auto* e = reinterpret_cast<TW_ENUMERATION*>(p);
        e->ItemType = type;
        e->NumItems = static_cast<TW_UINT32>(items.size());
        e->CurrentIndex = current;
        e->DefaultIndex = default_index;
        for (size_t i = 0; i < items.size(); ++i)
            put_item(p + header + i * item_size(type), type, items[i]);
    });
}

TW_HANDLE make_range(const Memory& memory, TW_UINT16 type, TW_UINT32 min, TW_UINT32 max,
                     TW_UINT32 step, TW_UINT32 default_value, TW_UINT32 current) {
    return make(memory, sizeof(TW_RANGE), [&](uint8_t* p) {
        auto* r = reinterpret_cast<TW_RANGE*>(p);
        r->ItemType = type;
        r->MinValue = min;
        r->MaxValue = max;
        r->StepSize = step;
        r->DefaultValue = default_value;
        r->CurrentValue = current;
    });
}

TW_HANDLE make_array(const Memory& memory, TW_UINT16 type, const std::vector<TW_UINT32>& items) {
    const size_t header = offsetof(TW_ARRAY, ItemList);
    return make(memory, header + items.size() * item_size(type), [&](uint8_t* p) {
        auto* a = reinterpret_cast<TW_ARRAY*>(p);
        a->ItemType = type;
        a->NumItems = static_cast<TW_UINT32>(items.size());
        for (size_t i = 0; i < items.size(); ++i)
            put_item(p + header + i * item_size(type), type, items[i]);
    });
}

std::optional<TW_UINT32> request_value(const Memory& memory, const TW_CAPABILITY& cap,
                                       TW_UINT16 expected_type) {
    // Tested before the lock, so these returns have nothing to unlock.
    if (!cap.hContainer || item_size(expected_type) == 0) return std::nullopt;
    const auto* p = static_cast<const uint8_t*>(memory.lock(cap.hContainer));
    if (!p) return std::nullopt;
    std::optional<TW_UINT32> value;
    if (cap.ConType == TWON_ONEVALUE) {
        const auto* one = reinterpret_cast<const TW_ONEVALUE*>(p);
        if (one->ItemType == expected_type)
            value = get_item(reinterpret_cast<const uint8_t*>(&one->Item), expected_type);
    } else if (cap.ConType == TWON_ENUMERATION) {
        const auto* e = reinterpret_cast<const TW_ENUMERATION*>(p);
        // The index is checked before it is used. With 2 UINT16 items, index 1 reads at 14 + 2 =
        // 16, and an empty list has no valid index at all.
        if (e->ItemType == expected_type && e->NumItems <= kMaxRequestItems &&
            e->CurrentIndex < e->NumItems) {
            const size_t header = offsetof(TW_ENUMERATION, ItemList);
            value =
                get_item(p + header + e->CurrentIndex * item_size(expected_type), expected_type);
        }
    }
    // Mismatches fall through to this point instead of returning early, so the container is
    // unlocked with or without a value.
    memory.unlock(cap.hContainer);
    return value;
}

}  // namespace qarn::twain::fake
