// Helpers of the page widgets' tests: the one application object, a temporary folder, and real
// page files written by the image-format library (JPEG, 1-bit BMP, multi-page TIFF).
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "QarnBase.h"

namespace pages_test {

struct ImageDeleter {
    void operator()(LumoImageRecord* image) const { LumoBase_DestroyImage(image); }
};
using ImagePtr = std::unique_ptr<LumoImageRecord, ImageDeleter>;

// A w x h image of the type: colour images are a horizontal red ramp over a vertical green ramp
// with blue 60, gray a ramp, binary vertical stripes 8 pixels wide (set bits first).
ImagePtr makeImage(int w, int h, LumoUInt type, LumoUInt dpi = 200);

// A fresh folder, removed with its files at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    QString path() const { return path_; }
    QString file(const QString& name) const { return path_ + "/" + name; }

private:
    QString path_;
};

// Writes the files; each fails the current test when the library refuses.
QString writeJpeg(const QString& path, int w, int h);
QString writeBmp1(const QString& path, int w, int h);
QString writeTiff(const QString& path, int pages, int w, int h);

// Runs the event loop until the predicate holds or the time is up; whether it held.
template <class Pred>
bool waitFor(Pred pred, int timeoutMs = 10000);
bool waitForImpl(const std::function<bool()>& pred, int timeoutMs);
template <class Pred>
bool waitFor(Pred pred, int timeoutMs) {
    return waitForImpl(std::function<bool()>(pred), timeoutMs);
}

}  // namespace pages_test
