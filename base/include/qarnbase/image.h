/* The image object: creation, wrapping, cloning and copying with type conversion, and the
 * getters and setters of its region of interest, resolution and identifier words.
 *
 * Every call returns a base result code; outputs come back through the pointers placed last.
 * A null image handle or a null output pointer yields LUMO_ERR_INVALID_ARG and changes nothing.
 * On this platform every image lives in heap memory and has no bitmap handle. */
#ifndef QARNBASE_IMAGE_H
#define QARNBASE_IMAGE_H

#include "types.h"

/* New image of the given size, type (1 to 6) and origin (1 top-left, 2 bottom-left); rows are
 * padded to a multiple of 4 bytes. The pixel memory is not cleared. */
LUMOBASE_API LumoUInt LumoBase_CreateImage(LumoUInt width, LumoUInt height, LumoUInt type,
                                           LumoUInt origin, LumoImage* image);
/* Image that wraps the caller's memory without copying it; the caller keeps the memory alive
 * until the image is destroyed. Any widthStep not below the packed row length is accepted. */
LUMOBASE_API LumoUInt LumoBase_CreateImageWithData(void* data, const LumoImageInfo* info,
                                                   LumoImage* image);
/* New image holding the caller's pixels (the given region, or all of them when roi is null)
 * converted to type and origin (0 keeps the one of the info). */
LUMOBASE_API LumoUInt LumoBase_CreateImageFromData(const void* data, const LumoImageInfo* info,
                                                   const LumoImageRoi* roi, LumoUInt type,
                                                   LumoUInt origin, LumoImage* image);
LUMOBASE_API LumoUInt LumoBase_DestroyImage(LumoImage image);
/* New image of the source ROI's size holding the converted ROI; type and origin 0 keep the
 * source's. Resolution, batch id, paper id and properties are carried over. */
LUMOBASE_API LumoUInt LumoBase_CloneImage(LumoImage src, LumoUInt type, LumoUInt origin,
                                          LumoImage* image);
/* Converts the source ROI into the destination ROI (equal sizes, distinct images). */
LUMOBASE_API LumoUInt LumoBase_CopyImage(LumoImage src, LumoImage dst);

LUMOBASE_API LumoUInt LumoBase_GetImageInfo(LumoImage image, LumoImageInfo* info);
/* Memory row 0: the bottom row of the picture for origin 2. */
LUMOBASE_API LumoUInt LumoBase_GetImageData(LumoImage image, unsigned char** data);
/* Always a null handle on this platform. */
LUMOBASE_API LumoUInt LumoBase_GetHBITMAPOfImage(LumoImage image, LumoHBitmap* bitmap);
LUMOBASE_API LumoUInt LumoBase_GetImageROI(LumoImage image, LumoImageRoi* roi);
LUMOBASE_API LumoUInt LumoBase_SetImageROI(LumoImage image, const LumoImageRoi* roi);
LUMOBASE_API LumoUInt LumoBase_ResetImageROI(LumoImage image);
LUMOBASE_API LumoUInt LumoBase_GetImageDpi(LumoImage image, LumoUInt* xDpi, LumoUInt* yDpi);
LUMOBASE_API LumoUInt LumoBase_SetImageDpi(LumoImage image, LumoUInt xDpi, LumoUInt yDpi);
LUMOBASE_API LumoUInt LumoBase_GetImageBatchId(LumoImage image, LumoUInt* batchId);
LUMOBASE_API LumoUInt LumoBase_SetImageBatchId(LumoImage image, LumoUInt batchId);
LUMOBASE_API LumoUInt LumoBase_GetImagePaperId(LumoImage image, LumoUInt* paperId);
LUMOBASE_API LumoUInt LumoBase_SetImagePaperId(LumoImage image, LumoUInt paperId);
LUMOBASE_API LumoUInt LumoBase_GetImageProperties(LumoImage image, LumoUInt* properties);
LUMOBASE_API LumoUInt LumoBase_SetImageProperties(LumoImage image, LumoUInt properties);

#endif
