// Decoding pages into pictures for the page list, on the base library's thread pools: the task
// record, the conversion of a base-library image to a QImage and the fit-into-a-box scaling.
#ifndef QARN_PAGES_THUMB_DECODE_H
#define QARN_PAGES_THUMB_DECODE_H

#include <QImage>
#include <QMetaType>
#include <QRect>
#include <QString>

#include "QarnBase.h"

// The task handle as it travels in queued signals.
typedef LumoThreadPoolTask LUMOTHREADPOOLTASK;
Q_DECLARE_OPAQUE_POINTER(LUMOTHREADPOOLTASK)
Q_DECLARE_METATYPE(LUMOTHREADPOOLTASK)

// One per task, made by whoever starts the task and freed by whoever destroys it.
struct DecodeTaskData {
    QString fileName;
    int pageIndex = 0;
    int width = 0;  // the box the picture must fit
    int height = 0;
    // The finished picture on its way to the GUI thread (DecodedPictures).
    LumoThreadPoolTask doneTask = nullptr;
    QImage donePicture{};
    bool doneFragment = false;
    DecodeTaskData* nextDone = nullptr;
};

// The image's pixels as a QImage (types 1, 2, 4 and 6; a 1-bit image becomes 8-bit gray with
// set bits white); a null picture for any other type. May share the image's pixels.
QImage lumoImageToQImage(LumoImage image);

// Shrinks the picture to fit w x h, keeping its aspect, smooth; never enlarges. Always a picture
// with pixels of its own; null for a box of 0 or less.
QImage scaledImageToFit(const QImage& image, int w, int h);

// Where a picture of w x h goes inside the rectangle: centred at its own size when it fits,
// else shrunk to the full height or width, centred the other way. Empty for an empty picture.
QRect fitRectInto(int w, int h, const QRect& into);

// Decodes the page of the task's data into a picture fitted to its box: null when the page
// cannot be opened or decoded, or the box is empty. Runs on a pool thread.
QImage decodePagePicture(const DecodeTaskData& data);

#endif
