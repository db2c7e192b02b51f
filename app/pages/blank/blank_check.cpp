/*
 * Opens the file, loads the one page, runs the blank test on it and then releases image and
 * reader, with failures answered as not blank.
 */
#include "blank/blank_check.h"

#include "QarnImgFmt.h"
#include "QarnScannerQd.h"

bool isBlankPage(const LumoThumbItemInfo& page) {
    LumoImageReader reader = nullptr;
    if (LumoImgFmt_OpenImageReader(toLocal8BitString(page.fileName).c_str(), 0, &reader) != 0)
        return false;
    int blank = 0;
    LumoImage image = nullptr;
    if (LumoImgFmt_LoadImageFromReader(reader, LumoUInt(page.pageIndex), nullptr, 0, 0, &image) ==
            0 &&
        image) {
        // A failed test counts as 0, so the page is kept.
        if (LumoImgProc_ImageBlankCheck(image, nullptr, &blank) != 0) blank = 0;
        LumoBase_DestroyImage(image);
    }
    LumoImgFmt_CloseImageReader(reader);
    return blank != 0;
}
