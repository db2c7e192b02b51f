// The image object: records, creation, wrapping, cloning, copying, and the plain getters and
// setters. The pixel conversion itself is in image_convert.cpp.
#include "qarnbase/image.h"

#include <cstdlib>
#include <new>

#include "image_internal.h"

namespace qarn::base {

LumoUInt image_bits_per_pixel(LumoUInt type) {
    static const LumoUInt kBits[] = {0, 1, 8, 24, 24, 32, 32};
    return image_type_valid(type) ? kBits[type] : 0;
}

uint64_t image_packed_row_bytes(LumoUInt width, LumoUInt type) {
    return (uint64_t(width) * image_bits_per_pixel(type) + 7) / 8;
}

uint64_t image_padded_row_bytes(LumoUInt width, LumoUInt type) {
    return (uint64_t(width) * image_bits_per_pixel(type) + 31) / 32 * 4;
}

bool image_roi_valid(const LumoImageInfo& info, const LumoImageRoi& roi) {
    return roi.left < roi.right && roi.top < roi.bottom && roi.right <= info.width &&
           roi.bottom <= info.height;
}

LumoUInt image_info_check(const LumoImageInfo& info) {
    if (info.width == 0 || info.height == 0 || !image_origin_valid(info.origin) ||
        !image_type_valid(info.type))
        return LUMO_ERR_INVALID_ARG;
    if (info.widthStep < image_packed_row_bytes(info.width, info.type)) return LUMO_ERR_INVALID_ARG;
    if (uint64_t(info.widthStep) * info.height > kMaxImageBytes) return LUMO_ERR_INVALID_ARG;
    return LUMO_OK;
}

static void record_defaults(LumoImageRecord& rec, const LumoImageInfo& info) {
    rec.bitmap = nullptr;
    rec.info = info;
    rec.dataSize = uint64_t(info.widthStep) * info.height;
    rec.roi = LumoImageRoi{0, 0, info.width, info.height};
    rec.xDpi = rec.yDpi = 96;
    rec.batchId = rec.paperId = rec.properties = 0;
}

LumoUInt image_create(LumoUInt width, LumoUInt height, LumoUInt type, LumoUInt origin,
                      LumoImageRecord** out) {
    if (width == 0 || height == 0 || !image_origin_valid(origin) || !image_type_valid(type))
        return LUMO_ERR_INVALID_ARG;
    // Row length and size in 64 bits: the row must fit the 32-bit widthStep and the whole
    // image the cap, else a wrapped size would be allocated.
    uint64_t step = image_padded_row_bytes(width, type);
    if (step > UINT32_MAX || step * height > kMaxImageBytes) return LUMO_ERR_INVALID_ARG;
    auto* rec = new (std::nothrow) LumoImageRecord;
    if (!rec) return LUMO_ERR_NO_MEMORY;
    rec->data = static_cast<unsigned char*>(std::malloc(size_t(step * height)));
    if (!rec->data) {
        delete rec;
        return LUMO_ERR_NO_MEMORY;
    }
    record_defaults(*rec, LumoImageInfo{width, height, type, LumoUInt(step), origin});
    rec->ownsData = 1;
    *out = rec;
    return LUMO_OK;
}

void image_wrap(LumoImageRecord& rec, unsigned char* data, const LumoImageInfo& info) {
    record_defaults(rec, info);
    rec.data = data;
    rec.ownsData = 0;
}

void image_free(LumoImageRecord* rec) {
    if (!rec) return;
    if (rec->ownsData) std::free(rec->data);
    delete rec;
}

// Clone of the source ROI; the output is written only on success.
static LumoUInt clone_record(const LumoImageRecord& src, LumoUInt type, LumoUInt origin,
                             LumoImageRecord** out) {
    if (type == 0) type = src.info.type;
    if (origin == 0) origin = src.info.origin;
    LumoImageRecord* dst = nullptr;
    LumoUInt rc = image_create(src.roi.right - src.roi.left, src.roi.bottom - src.roi.top, type,
                               origin, &dst);
    if (rc != LUMO_OK) return rc;
    image_region_copy(src, src.roi, *dst, dst->roi);
    dst->xDpi = src.xDpi;
    dst->yDpi = src.yDpi;
    dst->batchId = src.batchId;
    dst->paperId = src.paperId;
    dst->properties = src.properties;
    *out = dst;
    return LUMO_OK;
}

}  // namespace qarn::base

using namespace qarn::base;

LumoUInt LumoBase_CreateImage(LumoUInt width, LumoUInt height, LumoUInt type, LumoUInt origin,
                              LumoImage* image) {
    if (!image) return LUMO_ERR_INVALID_ARG;
    return image_create(width, height, type, origin, image);
}

LumoUInt LumoBase_CreateImageWithData(void* data, const LumoImageInfo* info, LumoImage* image) {
    if (!data || !info || !image) return LUMO_ERR_INVALID_ARG;
    LumoUInt rc = image_info_check(*info);
    if (rc != LUMO_OK) return rc;
    auto* rec = new (std::nothrow) LumoImageRecord;
    if (!rec) return LUMO_ERR_NO_MEMORY;
    image_wrap(*rec, static_cast<unsigned char*>(data), *info);
    *image = rec;
    return LUMO_OK;
}

LumoUInt LumoBase_CreateImageFromData(const void* data, const LumoImageInfo* info,
                                      const LumoImageRoi* roi, LumoUInt type, LumoUInt origin,
                                      LumoImage* image) {
    if (!data || !info || !image) return LUMO_ERR_INVALID_ARG;
    LumoUInt rc = image_info_check(*info);
    if (rc != LUMO_OK) return rc;
    // The wrapper only reads the caller's memory; it lives on the stack for the call.
    LumoImageRecord wrapper;
    image_wrap(wrapper, static_cast<unsigned char*>(const_cast<void*>(data)), *info);
    if (roi) {
        if (!image_roi_valid(*info, *roi)) return LUMO_ERR_INVALID_ARG;
        wrapper.roi = *roi;
    }
    return clone_record(wrapper, type, origin, image);
}

LumoUInt LumoBase_DestroyImage(LumoImage image) {
    if (!image) return LUMO_ERR_INVALID_ARG;
    image_free(image);
    return LUMO_OK;
}

LumoUInt LumoBase_CloneImage(LumoImage src, LumoUInt type, LumoUInt origin, LumoImage* image) {
    if (!src || !image) return LUMO_ERR_INVALID_ARG;
    return clone_record(*src, type, origin, image);
}

LumoUInt LumoBase_CopyImage(LumoImage src, LumoImage dst) {
    if (!src || !dst || src == dst) return LUMO_ERR_INVALID_ARG;
    if (src->roi.right - src->roi.left != dst->roi.right - dst->roi.left ||
        src->roi.bottom - src->roi.top != dst->roi.bottom - dst->roi.top)
        return LUMO_ERR_MISMATCH;
    image_region_copy(*src, src->roi, *dst, dst->roi);
    return LUMO_OK;
}

LumoUInt LumoBase_GetImageInfo(LumoImage image, LumoImageInfo* info) {
    if (!image || !info) return LUMO_ERR_INVALID_ARG;
    *info = image->info;
    return LUMO_OK;
}

LumoUInt LumoBase_GetImageData(LumoImage image, unsigned char** data) {
    if (!image || !data) return LUMO_ERR_INVALID_ARG;
    *data = image->data;
    return LUMO_OK;
}

LumoUInt LumoBase_GetHBITMAPOfImage(LumoImage image, LumoHBitmap* bitmap) {
    if (!image || !bitmap) return LUMO_ERR_INVALID_ARG;
    *bitmap = image->bitmap;
    return LUMO_OK;
}

LumoUInt LumoBase_GetImageROI(LumoImage image, LumoImageRoi* roi) {
    if (!image || !roi) return LUMO_ERR_INVALID_ARG;
    *roi = image->roi;
    return LUMO_OK;
}

LumoUInt LumoBase_SetImageROI(LumoImage image, const LumoImageRoi* roi) {
    if (!image || !roi || !image_roi_valid(image->info, *roi)) return LUMO_ERR_INVALID_ARG;
    image->roi = *roi;
    return LUMO_OK;
}

LumoUInt LumoBase_ResetImageROI(LumoImage image) {
    if (!image) return LUMO_ERR_INVALID_ARG;
    image->roi = LumoImageRoi{0, 0, image->info.width, image->info.height};
    return LUMO_OK;
}

LumoUInt LumoBase_GetImageDpi(LumoImage image, LumoUInt* xDpi, LumoUInt* yDpi) {
    if (!image || !xDpi || !yDpi) return LUMO_ERR_INVALID_ARG;
    *xDpi = image->xDpi;
    *yDpi = image->yDpi;
    return LUMO_OK;
}

LumoUInt LumoBase_SetImageDpi(LumoImage image, LumoUInt xDpi, LumoUInt yDpi) {
    if (!image) return LUMO_ERR_INVALID_ARG;
    image->xDpi = xDpi;
    image->yDpi = yDpi;
    return LUMO_OK;
}

// The three words no call interprets: read and stored as they are.
#define QARN_IMAGE_WORD_ACCESSORS(Name, field)                           \
    LumoUInt LumoBase_GetImage##Name(LumoImage image, LumoUInt* value) { \
        if (!image || !value) return LUMO_ERR_INVALID_ARG;               \
        *value = image->field;                                           \
        return LUMO_OK;                                                  \
    }                                                                    \
    LumoUInt LumoBase_SetImage##Name(LumoImage image, LumoUInt value) {  \
        if (!image) return LUMO_ERR_INVALID_ARG;                         \
        image->field = value;                                            \
        return LUMO_OK;                                                  \
    }

QARN_IMAGE_WORD_ACCESSORS(BatchId, batchId)
QARN_IMAGE_WORD_ACCESSORS(PaperId, paperId)
QARN_IMAGE_WORD_ACCESSORS(Properties, properties)
