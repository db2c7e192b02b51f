// The width and height of an image file as ImageMagick's identify reads it (its first frame).
#pragma once

#include <QSize>
#include <QString>

namespace pages_test {

// An invalid size when identify cannot read the file.
QSize identifySize(const QString& path);
// The number of frames identify finds.
int identifyFrames(const QString& path);

}  // namespace pages_test
