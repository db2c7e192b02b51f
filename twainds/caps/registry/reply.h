// Reply helpers: the containers a capability answers with, installed in the application's
// record in place of the container it held, and the fixed ways the constant and the
// value-holding capabilities answer their messages. Each helper exists once, parameterised by
// the capability id and the item type.
#ifndef QARN_TWAINDS_CAPS_REPLY_H
#define QARN_TWAINDS_CAPS_REPLY_H

#include <qarn_twain/kit.h>
#include <qarn_twain/twain.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace qarn::twain {

// Puts `reply` into the application's record: Cap, ConType and the container. The container the
// record held is freed, unless it is the one that came with the triplet (the application's).
void install_reply(TW_CAPABILITY& cap, Capability&& reply);

// The request's container as the kit reads it, bounded by the handle's size when known.
Capability request_of(const TW_CAPABILITY& cap);

// The request value: the item of a one value, the item at CurrentIndex of an enumeration, or
// (when `kinds` allows it) a range's CurrentValue. Capability errors for anything else.
template <class T>
T request_value(const TW_CAPABILITY& cap,
                std::initializer_list<ConType> kinds = {ConType::OneValue, ConType::Enumeration,
                                                        ConType::Range}) {
    return request_of(cap).currentItem<T>(kinds);
}

template <class T>
void reply_one(TW_CAPABILITY& cap, TW_UINT16 id, const T& value);
// An enumeration written as given: NumItems may be 0 and the indexes are not compared with it.
template <class T>
void reply_enumeration(TW_CAPABILITY& cap, TW_UINT16 id, const std::vector<T>& items,
                       TW_UINT32 current_index, TW_UINT32 default_index);
template <class T>
void reply_range(TW_CAPABILITY& cap, TW_UINT16 id, T min, T max, T step, T def, T current);

// The per-option list replies of the option family: MSG_GET an enumeration of the list under
// the option's id, MSG_GETCURRENT the item at the current index, MSG_GETDEFAULT and MSG_RESET
// the item at the default index (an index outside the list: Failure/BadValue); other messages
// Failure/CapBadOperation.
template <class T>
Result reply_enum_cap(TW_UINT16 id, TW_UINT16 msg, TW_CAPABILITY& cap, const std::vector<T>& list,
                      TW_UINT32 current_index, TW_UINT32 default_index);
inline Result reply_enum_int32_cap(TW_UINT16 id, TW_UINT16 msg, TW_CAPABILITY& cap,
                                   const std::vector<Int32>& list, TW_UINT32 current_index,
                                   TW_UINT32 default_index) {
    return reply_enum_cap<Int32>(id, msg, cap, list, current_index, default_index);
}
inline Result reply_enum_fix32_cap(TW_UINT16 id, TW_UINT16 msg, TW_CAPABILITY& cap,
                                   const std::vector<Fix32>& list, TW_UINT32 current_index,
                                   TW_UINT32 default_index) {
    return reply_enum_cap<Fix32>(id, msg, cap, list, current_index, default_index);
}
inline Result reply_enum_str255_cap(TW_UINT16 id, TW_UINT16 msg, TW_CAPABILITY& cap,
                                    const std::vector<Str255>& list, TW_UINT32 current_index,
                                    TW_UINT32 default_index) {
    return reply_enum_cap<Str255>(id, msg, cap, list, current_index, default_index);
}

// Get-only: the three get messages answer a one value of `value` under `id`; others
// Failure/CapBadOperation.
template <class T>
Result reply_get_only(TW_UINT16 id, TW_UINT16 msg, TW_CAPABILITY& cap, const T& value);

// One value with a current variable and a default: GET and GETCURRENT the current value,
// GETDEFAULT the default, RESET stores the default first; others Failure/CapBadOperation.
template <class T>
Result reply_onevalue(TW_UINT16 id, TW_UINT16 msg, TW_CAPABILITY& cap, T& current, T def);

// Enumeration of `list` with the indexes as passed for MSG_GET; the other messages as
// reply_onevalue.
template <class T>
Result reply_enum_values(TW_UINT16 id, TW_UINT16 msg, TW_CAPABILITY& cap,
                         const std::vector<T>& list, T& current, T def, TW_UINT32 current_index,
                         TW_UINT32 default_index);

// A settable Int16 under the request's id: GET and GETCURRENT the current variable, GETDEFAULT
// the default variable, SET stores the request value (one value, enumeration or range, item type
// Int16) and answers without a container, RESET stores the default and answers it; others
// Failure/CapBadOperation.
Result reply_onevalue_get_set_int16(TW_UINT16 msg, TW_CAPABILITY& cap, Int16& current,
                                    const Int16& def);

// A constant as an enumeration of one item (MSG_GET) or a one value (GETCURRENT, GETDEFAULT)
// under the request's id; others Failure/CapBadOperation.
template <class T>
Result reply_enum_const(TW_UINT16 msg, TW_CAPABILITY& cap, const T& value);
// As reply_enum_const, and MSG_RESET answers the one value; MSG_SET succeeds when the request
// value equals the constant, else Failure/BadValue.
Result reply_enum_const_uint16(TW_UINT16 msg, TW_CAPABILITY& cap, UInt16 value);
// A constant as a one value for GET, GETCURRENT, GETDEFAULT and RESET; MSG_SET as above.
Result reply_onevalue_const_uint16(TW_UINT16 msg, TW_CAPABILITY& cap, UInt16 value);

// The list reply of a standard capability: MSG_GET an enumeration of `list` with the two
// indexes (an index that names no item is written as 0), MSG_GETCURRENT a one value of
// `current`, MSG_GETDEFAULT a one value of `def`; others Failure/CapBadOperation. It sets
// nothing, so it answers no MSG_RESET: a caller that serves one applies the default and answers
// the value it applied.
template <class T>
Result reply_list(TW_UINT16 id, TW_UINT16 msg, TW_CAPABILITY& cap, const std::vector<T>& list,
                  const T& current, const T& def, TW_UINT32 current_index, TW_UINT32 default_index);

// The answer of a set the scanner took with a value of its own in place of the one asked (a
// value between steps or beyond a range end): TWRC_CHECKSTATUS, the application reads it back.
inline Result replaced_value() { return Result(ReturnCode::CheckStatus, ConditionCode::Success); }
// Success, or replaced_value() when the scanner kept another value than the one asked; a
// refusal answers `refused`.
inline Result set_outcome(std::int32_t status, bool kept_as_asked,
                          ConditionCode refused = ConditionCode::BadValue) {
    if (status != 0) return Result::failure(refused);
    return kept_as_asked ? Result::success() : replaced_value();
}

// Whether `value` is one of the items offered; an empty list offers nothing to choose from, so
// nothing is in it.
template <class T>
bool offered(const std::vector<T>& list, const T& value) {
    for (const T& item : list)
        if (item == value) return true;
    return false;
}

// Positions in a list of allowed values: the first (or last) item equal to `value`, 0 when no
// item is.
template <class T>
TW_UINT32 first_position(const std::vector<T>& list, const T& value) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == value) return static_cast<TW_UINT32>(i);
    return 0;
}
template <class T>
TW_UINT32 last_position(const std::vector<T>& list, const T& value) {
    TW_UINT32 found = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == value) found = static_cast<TW_UINT32>(i);
    return found;
}
// As first_position, for a value the scanner may not have reported: an unreported current or
// default names no item, so it points at the first (what the option family answers).
template <class T>
TW_UINT32 reported_position(const std::vector<T>& list, const T& value, bool reported) {
    return reported ? first_position(list, value) : 0;
}

}  // namespace qarn::twain

#endif
