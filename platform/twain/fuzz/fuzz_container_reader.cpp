// libFuzzer target: the container reader on any bytes an application could hand over.
// Input: byte 0 the record's ConType (low 3 bits + 2: array, enumeration, one value, range, or
// a kind of none), byte 1 the item type asked for, the rest the container exactly as long as
// the handle. Every read either returns or throws a capability exception; ASan watches the rest.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "qarn_twain/kit.h"

using namespace qarn::twain;

namespace {

template <class T>
void readAll(const Capability& cap) {
    try {
        cap.currentItem<T>();
    } catch (const CapabilityException&) {
    }
    try {
        cap.oneValue<T>();
    } catch (const CapabilityException&) {
    }
    try {
        cap.enumeration<T>();
    } catch (const CapabilityException&) {
    }
    try {
        cap.array<T>();
    } catch (const CapabilityException&) {
    }
    if constexpr (ItemTraits<T>::fitsInWord) {
        try {
            cap.range<T>();
        } catch (const CapabilityException&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    TW_HANDLE h = processHandles().allocate(static_cast<TW_UINT32>(size - 2));
    if (size > 2) std::memcpy(processHandles().lock(h), data + 2, size - 2);
    processHandles().unlock(h);
    TW_CAPABILITY record;
    record.Cap = 0x8801;
    record.ConType = static_cast<TW_UINT16>((data[0] & 7) + 2);
    record.hContainer = h;
    Capability cap = Capability::fromRequest(record, processMemory());
    switch (data[1] % 15) {
        case 0:
            readAll<Int8>(cap);
            break;
        case 1:
            readAll<Int16>(cap);
            break;
        case 2:
            readAll<Int32>(cap);
            break;
        case 3:
            readAll<UInt8>(cap);
            break;
        case 4:
            readAll<UInt16>(cap);
            break;
        case 5:
            readAll<UInt32>(cap);
            break;
        case 6:
            readAll<Bool>(cap);
            break;
        case 7:
            readAll<Fix32>(cap);
            break;
        case 8:
            readAll<Frame>(cap);
            break;
        case 9:
            readAll<Str32>(cap);
            break;
        case 10:
            readAll<Str64>(cap);
            break;
        case 11:
            readAll<Str128>(cap);
            break;
        case 12:
            readAll<Str255>(cap);
            break;
        case 13:
            readAll<Str1024>(cap);
            break;
        default:
            readAll<Handle>(cap);
            break;
    }
    processHandles().free(h);
    return 0;
}
