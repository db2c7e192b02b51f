/* Pixel operations on images: flips, mirrors, rotations, grayscale, negative and reading one
 * pixel. Each works on the ROI of its images and leaves the pixels outside the ROI alone.
 *
 * Flip, mirror, rotate 180, grayscale and reverse work in place when dst is null or equal to
 * src; into a distinct dst they need the same type and a ROI of the same size (else
 * LUMO_ERR_MISMATCH). The four 90-degree rotations need a distinct dst of the same type whose
 * ROI is the source ROI turned (H x W). */
#ifndef QARNBASE_IMAGE_OPS_H
#define QARNBASE_IMAGE_OPS_H

#include "types.h"

/* The top row becomes the bottom row. */
LUMOBASE_API LumoUInt LumoBase_ImageFlip(LumoImage src, LumoImage dst);
/* The left column becomes the right column. */
LUMOBASE_API LumoUInt LumoBase_ImageMirror(LumoImage src, LumoImage dst);
LUMOBASE_API LumoUInt LumoBase_ImageRotate180(LumoImage src, LumoImage dst);
/* 90 degrees counter-clockwise. */
LUMOBASE_API LumoUInt LumoBase_ImageRotateLeft(LumoImage src, LumoImage dst);
/* 90 degrees clockwise. */
LUMOBASE_API LumoUInt LumoBase_ImageRotateRight(LumoImage src, LumoImage dst);
/* Counter-clockwise, then mirrored left to right. */
LUMOBASE_API LumoUInt LumoBase_ImageRotateLeftMirror(LumoImage src, LumoImage dst);
/* Clockwise, then mirrored left to right: a transpose. */
LUMOBASE_API LumoUInt LumoBase_ImageRotateRightMirror(LumoImage src, LumoImage dst);
/* Every colour pixel's three colour bytes become its gray value; alpha is not written. Gray
 * and binary images stay as they are (copied unchanged into a distinct dst). */
LUMOBASE_API LumoUInt LumoBase_ImageGrayscale(LumoImage src, LumoImage dst);
/* Every byte of the ROI, alpha included, becomes 255 minus its value; binary bits are
 * inverted. */
LUMOBASE_API LumoUInt LumoBase_ReverseImage(LumoImage src, LumoImage dst);
/* The colour of the pixel at (x, y) (logical, counted from the top; the ROI plays no part) as
 * 4 bytes: red, green, blue, alpha (0 for types without alpha). */
LUMOBASE_API LumoUInt LumoBase_GetImagePixel(LumoImage image, LumoUInt x, LumoUInt y,
                                             unsigned char* rgba);

#endif
