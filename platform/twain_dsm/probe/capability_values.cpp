/*
 * Turns numeric capability containers into text and builds one values to send. describe_container
 * finds the size of the handle, locks it and passes the bytes to describe_container_bytes, which
 * checks the size against the container's layout before it reads items. Items are copied out by
 * their type's size, so item_size, type_name and item_text have to agree on the types they know.
 * make_one_value goes the other way and hands its caller an unlocked handle to free.
 */
#include "capability_values.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "memory_count.h"

namespace qarn::twain::probe {
namespace {

// Limits the printed items, not the accepted ones: of 20 items the first 16 are shown, followed by
// " ...".
constexpr TW_UINT32 kMaxShownItems = 16;

// 0 stands for a type that is not shown; describe_container_bytes turns it away before it divides
// by the size.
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

// The position in the table is the TWTY_ code, from INT8 at 0 to FIX32 at 7, so the order must not
// change.
const char* type_name(TW_UINT16 type) {
    static const char* const names[] = {"INT8",   "INT16",  "INT32", "UINT8",
                                        "UINT16", "UINT32", "BOOL",  "FIX32"};
    return type < 8 ? names[type] : "?";
}

// The caller guarantees item_size(type) readable bytes at p. They are copied with memcpy because
// items behind a 2-byte ItemType need not be aligned.
std::string item_text(const uint8_t* p, TW_UINT16 type) {
    char text[32];
    switch (type) {
        case TWTY_INT8:
            std::snprintf(text, sizeof text, "%d", int8_t(p[0]));
            break;
        case TWTY_UINT8:
            std::snprintf(text, sizeof text, "%u", p[0]);
            break;
        case TWTY_INT16: {
            int16_t v;
            std::memcpy(&v, p, 2);
            std::snprintf(text, sizeof text, "%d", v);
            break;
        }
        case TWTY_UINT16:
        case TWTY_BOOL: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            std::snprintf(text, sizeof text, "%u", v);
            break;
        }
        case TWTY_INT32: {
            int32_t v;
            std::memcpy(&v, p, 4);
            std::snprintf(text, sizeof text, "%d", v);
            break;
        }
        case TWTY_UINT32: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            std::snprintf(text, sizeof text, "%u", v);
            break;
        }
        case TWTY_FIX32: {
            TW_FIX32 v;
            std::memcpy(&v, p, 4);
            // The fraction counts 65536ths and is added to a signed whole part: Whole -2 with Frac
            // 32768 gives -1.5.
            std::snprintf(text, sizeof text, "%g", v.Whole + v.Frac / 65536.0);
            break;
        }
        default:
            std::snprintf(text, sizeof text, "?");
    }
    return text;
}

std::string items_text(const uint8_t* p, TW_UINT16 type, TW_UINT32 count) {
    std::string text = "[";
    for (TW_UINT32 i = 0; i < count && i < kMaxShownItems; ++i) {
        if (i) text += ' ';
        text += item_text(p + i * item_size(type), type);
    }
    if (count > kMaxShownItems) text += " ...";
    return text + "]";
}

}  // namespace

std::string describe_container_bytes(const uint8_t* p, size_t size, TW_UINT16 con_type) {
    if (size < 2) return "container too short";
    TW_UINT16 type;
    std::memcpy(&type, p, 2);
    const size_t item = item_size(type);
    if (item == 0) return std::string("item type ") + std::to_string(type) + " not shown";
    std::string kind = std::string(" ") + type_name(type) + " ";
    switch (con_type) {
        case TWON_ONEVALUE:
            // The whole structure must be there even for a 1-byte item.
            if (size < sizeof(TW_ONEVALUE)) return "one value too short";
            return "one value" + kind + item_text(p + 2, type);
        case TWON_RANGE: {
            if (size < sizeof(TW_RANGE)) return "range too short";
            // The five values of a range take 4 bytes each whatever the item type, hence the fixed
            // steps of 4.
            const uint8_t* f = p + 2;
            return "range" + kind + item_text(f, type) + ".." + item_text(f + 4, type) + " step " +
                   item_text(f + 8, type) + " default " + item_text(f + 12, type) + " current " +
                   item_text(f + 16, type);
        }
        case TWON_ENUMERATION: {
            const size_t header = offsetof(TW_ENUMERATION, ItemList);
            if (size < header) return "enumeration too short";
            TW_ENUMERATION e;
            std::memcpy(&e, p, header);
            // Dividing the bytes behind the header avoids a product that could overflow. With 4
            // bytes left and UINT16 items, 2 fit and a NumItems of 3 is refused.
            if (e.NumItems > (size - header) / item) return "enumeration items past its end";
            // This also turns away an empty enumeration, since index 0 is not below a count of 0.
            // It must come before the indexes are used as offsets.
            if (e.CurrentIndex >= e.NumItems || e.DefaultIndex >= e.NumItems)
                return "enumeration index out of range";
            return "enumeration" + kind + items_text(p + header, type, e.NumItems) + " current " +
                   item_text(p + header + e.CurrentIndex * item, type) + " default " +
                   item_text(p + header + e.DefaultIndex * item, type);
        }
        case TWON_ARRAY: {
            const size_t header = offsetof(TW_ARRAY, ItemList);
            if (size < header) return "array too short";
            TW_ARRAY a;
            std::memcpy(&a, p, header);
            // Unlike an enumeration an array may be empty and then reads "[]".
            if (a.NumItems > (size - header) / item) return "array items past its end";
            return "array" + kind + items_text(p + header, type, a.NumItems);
        }
        default:
            return "container type " + std::to_string(con_type) + " not shown";
    }
}

TW_HANDLE make_one_value(const TW_ENTRYPOINT& points, TW_UINT16 type, TW_UINT32 value) {
    TW_HANDLE handle = points.DSM_MemAllocate(sizeof(TW_ONEVALUE));
    if (!handle) return nullptr;
    auto* one = static_cast<TW_ONEVALUE*>(points.DSM_MemLock(handle));
    if (!one) {
        points.DSM_MemFree(handle);
        return nullptr;
    }
    // Clears the bytes of Item that a 1- or 2-byte type does not fill.
    std::memset(one, 0, sizeof *one);
    one->ItemType = type;
    // Copies the first bytes of value, which are its low ones on a little-endian machine:
    // 0xFFFFFFFF as INT16 leaves 0xFFFF, that is -1.
    std::memcpy(&one->Item, &value, item_size(type));
    points.DSM_MemUnlock(handle);
    return handle;
}

std::string describe_container(const TW_ENTRYPOINT& points, const TW_CAPABILITY& cap) {
    if (!cap.hContainer) return "no container";
    size_t size = handle_size(points, cap.hContainer);
    if (size == SIZE_MAX) {
        // Another manager's handle: its size is unknown, so only the fixed layouts are read.
        size = cap.ConType == TWON_ONEVALUE ? sizeof(TW_ONEVALUE)
               : cap.ConType == TWON_RANGE  ? sizeof(TW_RANGE)
                                            : 0;
    }
    const auto* p = static_cast<const uint8_t*>(points.DSM_MemLock(cap.hContainer));
    if (!p) return "container cannot be locked";
    // The text is finished before the unlock, after which p may no longer be used.
    std::string text = describe_container_bytes(p, size, cap.ConType);
    points.DSM_MemUnlock(cap.hContainer);
    return text;
}

}  // namespace qarn::twain::probe
