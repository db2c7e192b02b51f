// Bytes of containers for the kit's tests: what a built container holds, and hand-made
// containers (well-formed or not) in the process's handle table.
#ifndef QARN_TWAIN_TESTS_CONTAINER_BYTES_H
#define QARN_TWAIN_TESTS_CONTAINER_BYTES_H

#include <cstring>
#include <vector>

#include "qarn_twain/kit.h"

namespace qarn::twain::test {

using Bytes = std::vector<unsigned char>;

inline Bytes containerBytes(const Capability& cap) {
    auto size = processHandles().size(cap.handle());
    if (!size) return {};
    const auto* p = static_cast<const unsigned char*>(processHandles().lock(cap.handle()));
    Bytes out(p, p + *size);
    processHandles().unlock(cap.handle());
    return out;
}

inline Bytes le16(unsigned v) {
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
}
inline Bytes le32(unsigned v) {
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}
inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A container in the process's table holding exactly these bytes.
inline TW_HANDLE makeContainer(const Bytes& bytes) {
    TW_HANDLE h = processHandles().allocate(static_cast<TW_UINT32>(bytes.size()));
    if (!bytes.empty()) std::memcpy(processHandles().lock(h), bytes.data(), bytes.size());
    processHandles().unlock(h);
    return h;
}

inline TW_CAPABILITY request(TW_UINT16 cap, ConType kind, TW_HANDLE h) {
    TW_CAPABILITY r;
    r.Cap = cap;
    r.ConType = static_cast<TW_UINT16>(kind);
    r.hContainer = h;
    return r;
}

}  // namespace qarn::twain::test

#endif
