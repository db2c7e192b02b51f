// Byte buffers: an owning or wrapping handle over one block of bytes.
#include "qarnbase/buffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

struct LumoBufferRecord {
    void* data;
    LumoUInt64 size;
    LumoUInt ownsData;  // 1: the bytes are freed with the buffer
};

namespace {

LumoUInt make_buffer(void* data, LumoUInt64 size, LumoUInt owns, LumoBuffer* out) {
    LumoBufferRecord* rec = new (std::nothrow) LumoBufferRecord{data, size, owns};
    if (rec == nullptr) return LUMO_ERR_NO_MEMORY;
    *out = rec;
    return LUMO_OK;
}

// Owning buffer holding a copy of `size` bytes (or undefined bytes when `src` is null).
LumoUInt make_owning(const void* src, LumoUInt64 size, LumoBuffer* out) {
    if (size > LumoUInt64(PTRDIFF_MAX))  // no allocator hands out more
        return LUMO_ERR_NO_MEMORY;
    void* bytes = malloc(size_t(size));
    if (bytes == nullptr) return LUMO_ERR_NO_MEMORY;
    if (src != nullptr) memcpy(bytes, src, size_t(size));
    LumoUInt rc = make_buffer(bytes, size, 1, out);
    if (rc != LUMO_OK) free(bytes);
    return rc;
}

}  // namespace

LUMOBASE_API LumoUInt LumoBase_CreateBuffer(LumoUInt64 size, LumoBuffer* buffer) {
    if (size == 0 || buffer == nullptr) return LUMO_ERR_INVALID_ARG;
    return make_owning(nullptr, size, buffer);
}

LUMOBASE_API LumoUInt LumoBase_CreateBufferFromData(const void* data, LumoUInt64 size,
                                                    LumoBuffer* buffer) {
    if (data == nullptr || size == 0 || buffer == nullptr) return LUMO_ERR_INVALID_ARG;
    return make_owning(data, size, buffer);
}

LUMOBASE_API LumoUInt LumoBase_CreateBufferWithData(void* data, LumoUInt64 size,
                                                    LumoBuffer* buffer) {
    if (data == nullptr || size == 0 || buffer == nullptr) return LUMO_ERR_INVALID_ARG;
    return make_buffer(data, size, 0, buffer);
}

LUMOBASE_API LumoUInt LumoBase_CloneBuffer(LumoBuffer source, LumoBuffer* buffer) {
    if (source == nullptr || buffer == nullptr) return LUMO_ERR_INVALID_ARG;
    return make_owning(source->data, source->size, buffer);
}

LUMOBASE_API LumoUInt LumoBase_DestroyBuffer(LumoBuffer buffer) {
    if (buffer == nullptr) return LUMO_ERR_INVALID_ARG;
    if (buffer->ownsData) free(buffer->data);
    delete buffer;
    return LUMO_OK;
}

LUMOBASE_API LumoUInt LumoBase_GetBufferData(LumoBuffer buffer, void** data) {
    if (buffer == nullptr || data == nullptr) return LUMO_ERR_INVALID_ARG;
    *data = buffer->data;
    return LUMO_OK;
}

LUMOBASE_API LumoUInt LumoBase_GetBufferSize(LumoBuffer buffer, LumoUInt64* size) {
    if (buffer == nullptr || size == nullptr) return LUMO_ERR_INVALID_ARG;
    *size = buffer->size;
    return LUMO_OK;
}
