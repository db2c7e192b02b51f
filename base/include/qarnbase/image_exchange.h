/* Images to and from the platform's forms: packed DIBs in global memory, bitmap files and
 * in-memory streams, and the decoding of image files and streams into a LumoImage.
 *
 * The decoder is the base library's own and reads BMP files (and the streams made from packed
 * DIBs); any other file format is refused with LUMO_ERR_FAIL. There are no GDI bitmaps on this
 * platform: bitmap handles are always null. */
#ifndef QARNBASE_IMAGE_EXCHANGE_H
#define QARNBASE_IMAGE_EXCHANGE_H

#include "types.h"

/* A block of movable global memory with its size: the form in which a packed DIB (a bitmap
 * info header, its colour table and its rows) travels from a TWAIN data source to the
 * application. Made, locked, unlocked, measured and freed by the calls below, which take the
 * place of the platform's global memory functions. */
typedef struct LumoGlobalMemRecord* LumoHGlobal;

/* An in-memory stream that owns its bytes (a whole image file). */
typedef struct LumoStreamRecord* LumoStream;

/* A zero-filled block of `size` bytes. 3 for a size of 0 or a null out pointer, 2 when out of
 * memory. */
LUMOBASE_API LumoUInt LumoBase_GlobalAlloc(LumoUInt64 size, LumoHGlobal* memory);
/* The block's bytes; every lock is matched by an unlock. 1 for a handle that is not a live
 * block. */
LUMOBASE_API LumoUInt LumoBase_GlobalLock(LumoHGlobal memory, void** data);
LUMOBASE_API LumoUInt LumoBase_GlobalUnlock(LumoHGlobal memory);
LUMOBASE_API LumoUInt LumoBase_GlobalSize(LumoHGlobal memory, LumoUInt64* size);
LUMOBASE_API LumoUInt LumoBase_GlobalFree(LumoHGlobal memory);

/* Writes a bitmap file: the 14-byte file header, then the whole packed DIB. The header's pixel
 * offset is 14 + the info header's size + the colour entries the DIB holds (biClrUsed when
 * non-zero, else the full table for 8 bits or fewer) + the colour masks that follow a 40-byte
 * header. 1 when the block cannot be locked, is not a complete packed DIB, or the file cannot
 * be written. */
LUMOBASE_API LumoUInt LumoBase_CreateDIBFile(LumoHGlobal dib, const char* fileName);
/* New stream holding the same bitmap file; its position is after the last byte. */
LUMOBASE_API LumoUInt LumoBase_CreateDIBStream(LumoHGlobal dib, LumoStream* stream);
LUMOBASE_API LumoUInt LumoBase_DestroyStream(LumoStream stream);

/* Decodes a bitmap file, or the stream's bytes from the first one, into a new image of the
 * region `roi` (null: the whole image). Type 0 follows from the file's pixel format (1 for a
 * black-and-white palette, 2 for a gray one, 5 for pixels with alpha, else 3); origin 0 is 1.
 * The resolution is the file's, rounded. 1 when the decoder refuses the input (not a BMP,
 * truncated, inconsistent sizes), 3 for a bad region, type or origin. */
LUMOBASE_API LumoUInt LumoBase_CreateImageFromFile(const char* fileName, const LumoImageRoi* roi,
                                                   LumoUInt type, LumoUInt origin,
                                                   LumoImage* image);
LUMOBASE_API LumoUInt LumoBase_CreateImageFromStream(LumoStream stream, const LumoImageRoi* roi,
                                                     LumoUInt type, LumoUInt origin,
                                                     LumoImage* image);

/* 3 for a null handle or out pointer; 5 for any other handle, since no bitmap handle here is a
 * DIB section. */
LUMOBASE_API LumoUInt LumoBase_CreateImageFromHBITMAP(LumoHBitmap bitmap, const LumoImageRoi* roi,
                                                      LumoUInt type, LumoUInt origin,
                                                      LumoImage* image);
/* Not implemented: always 6. */
LUMOBASE_API LumoUInt LumoBase_CreateHBITMAPFromImage(LumoImage image, LumoHBitmap* bitmap);
LUMOBASE_API LumoUInt LumoBase_CreateDIBFromImage(LumoImage image, LumoHGlobal* dib);

#endif
