#include "reply.h"

#include <cstring>

#include "entry.h"

namespace qarn::twain {

namespace {

CapType cap_type(TW_UINT16 id) { return static_cast<CapType>(id); }

Result bad_operation() { return Result::failure(ConditionCode::CapBadOperation); }

// Bools answer 0 or 1 whatever word they hold.
template <class T>
T normal(const T& value) {
    if constexpr (std::is_same_v<T, Bool>)
        return Bool(static_cast<bool>(value));
    else
        return value;
}

template <class T>
bool same(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, Bool>)
        return static_cast<bool>(a) == static_cast<bool>(b);
    else
        return a == b;
}

Result set_equal_constant(const TW_CAPABILITY& cap, UInt16 value) {
    UInt16 asked = request_value<UInt16>(cap, {ConType::OneValue, ConType::Enumeration});
    return asked == value ? Result::success() : Result::failure(ConditionCode::BadValue);
}

}  // namespace

void install_reply(TW_CAPABILITY& cap, Capability&& reply) {
    TW_HANDLE old = cap.hContainer;
    TW_CAPABILITY record = reply.release();
    // ds_memory never frees the handle that came with the triplet.
    if (old && old != record.hContainer) ds_memory().free(old);
    cap = record;
}

Capability request_of(const TW_CAPABILITY& cap) {
    return Capability::fromRequest(cap, ds_memory());
}

template <class T>
void reply_one(TW_CAPABILITY& cap, TW_UINT16 id, const T& value) {
    if constexpr (std::is_same_v<T, Int16>) {
        // An Int16 fills the 32-bit Item sign-extended, as applications read it.
        MemoryOps& memory = ds_memory();
        detail::ContainerBuilder b(memory, sizeof(TW_ONEVALUE));
        b.putWord16(0, TWTY_INT16);
        b.putWord32(detail::kOneValueItem, static_cast<TW_UINT32>(static_cast<TW_INT32>(value)));
        TW_HANDLE handle = b.commit();
        TW_HANDLE old = cap.hContainer;
        if (old && old != handle) memory.free(old);
        cap = TW_CAPABILITY{id, TWON_ONEVALUE, handle};
    } else {
        install_reply(cap, Capability::createOneValue(cap_type(id), normal(value), ds_memory()));
    }
}

template <class T>
void reply_enumeration(TW_CAPABILITY& cap, TW_UINT16 id, const std::vector<T>& items,
                       TW_UINT32 current_index, TW_UINT32 default_index) {
    for (const T& item : items) detail::checkItem(item);
    MemoryOps& memory = ds_memory();
    detail::ContainerBuilder b(memory,
                               detail::itemsLength(detail::kEnumItems, items.size(), sizeof(T)));
    b.putWord16(0, static_cast<TW_UINT16>(ItemTraits<T>::type));
    b.putWord32(detail::kEnumNumItems, static_cast<TW_UINT32>(items.size()));
    b.putWord32(detail::kEnumCurrent, current_index);
    b.putWord32(detail::kEnumDefault, default_index);
    unsigned char* out = b.data() + detail::kEnumItems;
    for (std::size_t i = 0; i < items.size(); ++i) {
        T item = normal(items[i]);
        std::memcpy(out + i * sizeof(T), static_cast<const void*>(&item), sizeof(T));
    }
    TW_HANDLE handle = b.commit();
    TW_HANDLE old = cap.hContainer;
    if (old && old != handle) memory.free(old);
    cap = TW_CAPABILITY{id, TWON_ENUMERATION, handle};
}

template <class T>
void reply_range(TW_CAPABILITY& cap, TW_UINT16 id, T min, T max, T step, T def, T current) {
    install_reply(cap,
                  Capability::createRange(cap_type(id), min, max, step, current, def, ds_memory()));
}

template <class T>
Result reply_enum_cap(TW_UINT16 id, TW_UINT16 msg, TW_CAPABILITY& cap, const std::vector<T>& list,
                      TW_UINT32 current_index, TW_UINT32 default_index) {
    switch (msg) {
        case MSG_GET:
            reply_enumeration(cap, id, list, current_index, default_index);
            return Result::success();
        case MSG_GETCURRENT:
            if (current_index >= list.size()) return Result::failure(ConditionCode::BadValue);
            reply_one(cap, id, list[current_index]);
            return Result::success();
        case MSG_GETDEFAULT:
        case MSG_RESET:
            if (default_index >= list.size()) return Result::failure(ConditionCode::BadValue);
            reply_one(cap, id, list[default_index]);
            return Result::success();
        default:
            return bad_operation();
    }
}

template <class T>
Result reply_get_only(TW_UINT16 id, TW_UINT16 msg, TW_CAPABILITY& cap, const T& value) {
    if (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT) return bad_operation();
    reply_one(cap, id, value);
    return Result::success();
}

template <class T>
Result reply_onevalue(TW_UINT16 id, TW_UINT16 msg, TW_CAPABILITY& cap, T& current, T def) {
    switch (msg) {
        case MSG_GET:
        case MSG_GETCURRENT:
            reply_one(cap, id, current);
            return Result::success();
        case MSG_GETDEFAULT:
            reply_one(cap, id, def);
            return Result::success();
        case MSG_RESET:
            current = def;
            reply_one(cap, id, def);
            return Result::success();
        default:
            return bad_operation();
    }
}

template <class T>
Result reply_enum_values(TW_UINT16 id, TW_UINT16 msg, TW_CAPABILITY& cap,
                         const std::vector<T>& list, T& current, T def, TW_UINT32 current_index,
                         TW_UINT32 default_index) {
    if (msg != MSG_GET) return reply_onevalue(id, msg, cap, current, def);
    reply_enumeration(cap, id, list, current_index, default_index);
    return Result::success();
}

template <class T>
Result reply_enum_const(TW_UINT16 msg, TW_CAPABILITY& cap, const T& value) {
    switch (msg) {
        case MSG_GET:
            reply_enumeration(cap, cap.Cap, std::vector<T>{value}, 0, 0);
            return Result::success();
        case MSG_GETCURRENT:
        case MSG_GETDEFAULT:
            reply_one(cap, cap.Cap, value);
            return Result::success();
        default:
            return bad_operation();
    }
}

Result reply_onevalue_get_set_int16(TW_UINT16 msg, TW_CAPABILITY& cap, Int16& current,
                                    const Int16& def) {
    if (msg == MSG_SET) {
        current = request_value<Int16>(cap);
        return Result::success();
    }
    return reply_onevalue<Int16>(cap.Cap, msg, cap, current, def);
}

Result reply_enum_const_uint16(TW_UINT16 msg, TW_CAPABILITY& cap, UInt16 value) {
    if (msg == MSG_SET) return set_equal_constant(cap, value);
    if (msg == MSG_RESET) msg = MSG_GETCURRENT;
    return reply_enum_const(msg, cap, value);
}

Result reply_onevalue_const_uint16(TW_UINT16 msg, TW_CAPABILITY& cap, UInt16 value) {
    switch (msg) {
        case MSG_GET:
        case MSG_GETCURRENT:
        case MSG_GETDEFAULT:
        case MSG_RESET:
            reply_one(cap, cap.Cap, value);
            return Result::success();
        case MSG_SET:
            return set_equal_constant(cap, value);
        default:
            return bad_operation();
    }
}

template <class T>
Result reply_list(TW_UINT16 id, TW_UINT16 msg, TW_CAPABILITY& cap, const std::vector<T>& list,
                  const T& current, const T& def, TW_UINT32 current_index,
                  TW_UINT32 default_index) {
    switch (msg) {
        case MSG_GET:
            reply_enumeration(cap, id, list, current_index < list.size() ? current_index : 0,
                              default_index < list.size() ? default_index : 0);
            return Result::success();
        case MSG_GETCURRENT:
            reply_one(cap, id, current);
            return Result::success();
        case MSG_GETDEFAULT:
            reply_one(cap, id, def);
            return Result::success();
        default:
            // MSG_RESET too: the list sets nothing, and a reset answered here would name a
            // value the scanner never took.
            return bad_operation();
    }
}

#define QARN_REPLY_ITEM(T)                                                                         \
    template void reply_one<T>(TW_CAPABILITY&, TW_UINT16, const T&);                               \
    template void reply_enumeration<T>(TW_CAPABILITY&, TW_UINT16, const std::vector<T>&,           \
                                       TW_UINT32, TW_UINT32);                                      \
    template Result reply_enum_cap<T>(TW_UINT16, TW_UINT16, TW_CAPABILITY&, const std::vector<T>&, \
                                      TW_UINT32, TW_UINT32);                                       \
    template Result reply_get_only<T>(TW_UINT16, TW_UINT16, TW_CAPABILITY&, const T&);             \
    template Result reply_onevalue<T>(TW_UINT16, TW_UINT16, TW_CAPABILITY&, T&, T);                \
    template Result reply_enum_values<T>(TW_UINT16, TW_UINT16, TW_CAPABILITY&,                     \
                                         const std::vector<T>&, T&, T, TW_UINT32, TW_UINT32);      \
    template Result reply_enum_const<T>(TW_UINT16, TW_CAPABILITY&, const T&);                      \
    template Result reply_list<T>(TW_UINT16, TW_UINT16, TW_CAPABILITY&, const std::vector<T>&,     \
                                  const T&, const T&, TW_UINT32, TW_UINT32)
QARN_REPLY_ITEM(Bool);
QARN_REPLY_ITEM(Int16);
QARN_REPLY_ITEM(UInt16);
QARN_REPLY_ITEM(Int32);
QARN_REPLY_ITEM(UInt32);
QARN_REPLY_ITEM(Fix32);
QARN_REPLY_ITEM(Str255);
#undef QARN_REPLY_ITEM

#define QARN_REPLY_RANGE(T) template void reply_range<T>(TW_CAPABILITY&, TW_UINT16, T, T, T, T, T)
QARN_REPLY_RANGE(Int32);
QARN_REPLY_RANGE(UInt32);
QARN_REPLY_RANGE(Fix32);
#undef QARN_REPLY_RANGE

}  // namespace qarn::twain
