/* Types, result codes and the export marker shared by every area of the base library. */
#ifndef QARNBASE_TYPES_H
#define QARNBASE_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define LUMOBASE_API extern "C" __attribute__((visibility("default")))
#else
#define LUMOBASE_API __attribute__((visibility("default")))
#endif

typedef uint32_t LumoUInt;
typedef int32_t LumoInt;
typedef uint64_t LumoUInt64;
typedef int LumoBool;

/* Base result codes. */
enum {
    LUMO_OK = 0,
    LUMO_ERR_FAIL = 1,
    LUMO_ERR_NO_MEMORY = 2,
    LUMO_ERR_INVALID_ARG = 3,
    LUMO_ERR_FILE_ACCESS = 4,
    LUMO_ERR_MISMATCH = 5,
    LUMO_ERR_NOT_IMPLEMENTED = 6,
    LUMO_ERR_NOT_SUPPORTED = 7,
    LUMO_ERR_TIMEOUT = 8,
    LUMO_ERR_NOT_FOUND = 9,
    LUMO_ERR_LOAD_LIBRARY = 10,
    LUMO_ERR_NOT_THIS_FORMAT = 11,
    LUMO_ERR_FORMAT_LIBRARY = 0x2001,
    LUMO_ERR_OCR_START = 0x3002,
    LUMO_ERR_OCR = 0x3003
};

/* Image types and origins. */
enum {
    LUMO_IMAGE_BINARY = 1,
    LUMO_IMAGE_GRAY = 2,
    LUMO_IMAGE_BGR = 3,
    LUMO_IMAGE_RGB = 4,
    LUMO_IMAGE_BGRA = 5,
    LUMO_IMAGE_RGBA = 6
};
enum { LUMO_ORIGIN_TOP_LEFT = 1, LUMO_ORIGIN_BOTTOM_LEFT = 2 };

typedef struct LumoImageRecord* LumoImage;

typedef struct LumoImageInfo {
    LumoUInt width;
    LumoUInt height;
    LumoUInt type;
    LumoUInt widthStep;
    LumoUInt origin;
} LumoImageInfo;

typedef struct LumoImageRoi {
    LumoUInt left;
    LumoUInt top;
    LumoUInt right;  /* exclusive */
    LumoUInt bottom; /* exclusive */
} LumoImageRoi;

/* Always null on this platform: there are no GDI bitmaps; images live in heap memory. */
typedef void* LumoHBitmap;

#endif
