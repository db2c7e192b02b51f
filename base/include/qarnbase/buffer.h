/* Byte buffers handed between libraries, and the byte codecs: Base64, MD5 and the DES block
 * cipher.
 *
 * Every call returns a base result code; a null handle or pointer or a zero size gives
 * LUMO_ERR_INVALID_ARG with no effect. */
#ifndef QARNBASE_BUFFER_H
#define QARNBASE_BUFFER_H

#include "types.h"

/* A block of bytes: data, size and whether the buffer owns (and frees) the bytes. */
typedef struct LumoBufferRecord* LumoBuffer;

/* Owning buffer of `size` bytes with undefined contents. */
LUMOBASE_API LumoUInt LumoBase_CreateBuffer(LumoUInt64 size, LumoBuffer* buffer);
/* Owning buffer holding a copy of the bytes. */
LUMOBASE_API LumoUInt LumoBase_CreateBufferFromData(const void* data, LumoUInt64 size,
                                                    LumoBuffer* buffer);
/* Buffer over the caller's bytes, neither copied nor owned: the caller keeps them alive until
 * the buffer is destroyed. */
LUMOBASE_API LumoUInt LumoBase_CreateBufferWithData(void* data, LumoUInt64 size,
                                                    LumoBuffer* buffer);
/* Owning buffer holding a copy of the source's bytes. */
LUMOBASE_API LumoUInt LumoBase_CloneBuffer(LumoBuffer source, LumoBuffer* buffer);
LUMOBASE_API LumoUInt LumoBase_DestroyBuffer(LumoBuffer buffer);
LUMOBASE_API LumoUInt LumoBase_GetBufferData(LumoBuffer buffer, void** data);
LUMOBASE_API LumoUInt LumoBase_GetBufferSize(LumoBuffer buffer, LumoUInt64* size);

/* Standard Base64 with "=" padding, no line breaks and no terminating zero. `text` may be null
 * to ask for the length (4 characters per started group of 3 bytes) first. */
LUMOBASE_API LumoUInt LumoBase_Base64Encode(const void* data, LumoUInt64 length, char* text,
                                            LumoUInt64* textLength);
/* Decodes groups of 4 characters; characters outside the alphabet count as the value 64 and
 * never make the call fail; unpadded text is accepted. `data` may be null to ask for the
 * length; `dataLength` receives the number of bytes written. */
LUMOBASE_API LumoUInt LumoBase_Base64Decode(const char* text, LumoUInt64 length, void* data,
                                            LumoUInt64* dataLength);

/* MD5 digest (RFC 1321) of the bytes into digest[16]. */
LUMOBASE_API LumoUInt LumoBase_MakeMd5(const void* data, LumoUInt length, unsigned char* digest);

/* DES in electronic code book mode, in place, over every 8-byte block; the length must be a
 * non-zero multiple of 8. Bits are numbered from the least significant bit of each byte, for
 * the key and the data alike (the standard cipher on bit-reversed bytes), so the most
 * significant bit of every key byte is the one the key schedule ignores. */
LUMOBASE_API LumoUInt LumoBase_DesEncrypt(void* data, LumoUInt length, const unsigned char* key);
LUMOBASE_API LumoUInt LumoBase_DesDecrypt(void* data, LumoUInt length, const unsigned char* key);

#endif
