/*
 * Loads one page, copies two regions of it and saves each as a cache file named by the host. An
 * empty path stands for failure throughout, and splitPageFile() uses it to decide whether the pair
 * is complete.
 */
#include "split/page_split.h"

#include <QFile>

#include "QarnImgFmt.h"
#include "host/pages_log.h"

namespace {

// Writes the region of the image as a new cache file; its path, or empty on failure.
QString writeRegion(LumoImage image, const LumoImageRoi& roi, LumoPageHost& host) {
    // The region is set on the shared image itself, so the call for the second half replaces the
    // region left by the first.
    if (LumoBase_SetImageROI(image, &roi) != 0) return {};
    LumoImage half = nullptr;
    if (LumoBase_CloneImage(image, 0, 0, &half) != 0) return {};
    QString name = host.getCacheFileName(half);
    if (!name.isEmpty() &&
        LumoImgFmt_SaveImage(half, 0, nullptr, toLocal8BitString(name).c_str()) != 0) {
        ErrorLog(pagesLogHandle(), "split: cannot write %s", toLocal8BitString(name).c_str());
        // A failed save may leave a partial file behind; the cleared name then tells the caller of
        // the failure.
        QFile::remove(name);
        name.clear();
    }
    LumoBase_DestroyImage(half);
    return name;
}

// Returns the decoded page, or null on failure. The caller owns the image and must destroy it; the
// reader is closed here either way.
LumoImage loadPage(const LumoThumbItemInfo& page) {
    LumoImageReader reader = nullptr;
    if (LumoImgFmt_OpenImageReader(toLocal8BitString(page.fileName).c_str(), 0, &reader) != 0)
        return nullptr;
    LumoImage image = nullptr;
    if (LumoImgFmt_LoadImageFromReader(reader, LumoUInt(page.pageIndex), nullptr, 0, 0, &image) !=
        0)
        image = nullptr;
    LumoImgFmt_CloseImageReader(reader);
    return image;
}

}  // namespace

bool splitPageFile(const LumoThumbItemInfo& page, bool leftRight, LumoPageHost& host,
                   SplitHalves* halves) {
    *halves = SplitHalves{};
    LumoImage image = loadPage(page);
    if (!image) return false;
    LumoImageInfo info{};
    LumoBase_GetImageInfo(image, &info);
    const LumoUInt w = info.width, h = info.height;
    // A side of 1 pixel would halve to 0 and leave the first region empty.
    const bool cuttable = leftRight ? w >= 2 : h >= 2;
    if (cuttable) {
        // The regions are given by their edges and share the cut: a width of 101 gives 0 to 50 and
        // 50 to 101, so 50 and 51 columns.
        const LumoImageRoi first =
            leftRight ? LumoImageRoi{0, 0, w / 2, h} : LumoImageRoi{0, 0, w, h / 2};
        const LumoImageRoi second =
            leftRight ? LumoImageRoi{w / 2, 0, w, h} : LumoImageRoi{0, h / 2, w, h};
        halves->first = writeRegion(image, first, host);
        // The second half is not tried once the first has failed, since the pair is lost anyway.
        if (!halves->first.isEmpty()) halves->second = writeRegion(image, second, host);
    }
    LumoBase_DestroyImage(image);
    if (halves->first.isEmpty() || halves->second.isEmpty()) {
        // A lone half would be an orphan in the cache that no page refers to.
        if (!halves->first.isEmpty()) QFile::remove(halves->first);
        *halves = SplitHalves{};
        return false;
    }
    return true;
}
