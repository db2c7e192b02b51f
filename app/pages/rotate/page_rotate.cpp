/*
 * Loads a page file, decides on a turn, builds the turned copy in memory and swaps it in for the
 * file on disk. rotatePageFile drives the steps: the turn comes from the dialog's id or the text
 * direction, turnedImage makes the copy and replaceFile writes it. Codes from the image library
 * are passed through, 0 meaning success. Images are plain handles, so each one created here has to
 * be destroyed by hand.
 */
#include "rotate/page_rotate.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "QarnImgFmt.h"
#include "host/pages_log.h"

PageTurn turnOfRotation(int rotation) {
    switch (rotation) {
        case 0:
            return PageTurn::Clockwise;
        case 1:
            return PageTurn::Half;
        case 2:
            return PageTurn::CounterClockwise;
        default:
            return PageTurn::None;
    }
}

PageTurn turnOfTextDirection(LumoUInt direction) {
    switch (direction) {
        case 3:
            return PageTurn::Clockwise;
        case 4:
            return PageTurn::Half;
        case 2:
            return PageTurn::CounterClockwise;
        default:
            return PageTurn::None;
    }
}

PageTurn detectTextTurn(LumoOCRMgr manager, LumoImage image) {
    if (!manager) return PageTurn::None;
    LumoUInt direction = 0;
    if (LumoImgProc_ImageTextDirectOCR(manager, image, &direction) != 0) return PageTurn::None;
    return turnOfTextDirection(direction);
}

// The source stays the caller's, and the returned image becomes the caller's to destroy as well.
LumoImage turnedImage(LumoImage source, PageTurn turn, LumoUInt* code) {
    LumoImageInfo info{};
    *code = LumoBase_GetImageInfo(source, &info);
    if (*code != 0) return nullptr;
    LumoUInt xDpi = 0, yDpi = 0;
    LumoBase_GetImageDpi(source, &xDpi, &yDpi);
    // The rotate calls write into an image prepared beforehand, so its size has to fit the turn: a
    // 2480 x 3508 page needs a 3508 x 2480 target for a quarter turn and an unchanged size
    // otherwise.
    const bool quarter = turn == PageTurn::Clockwise || turn == PageTurn::CounterClockwise;
    LumoImage turned = nullptr;
    *code = quarter
                ? LumoBase_CreateImage(info.height, info.width, info.type, info.origin, &turned)
                : LumoBase_CreateImage(info.width, info.height, info.type, info.origin, &turned);
    if (*code != 0) return nullptr;
    switch (turn) {
        case PageTurn::Clockwise:
            *code = LumoBase_ImageRotateRight(source, turned);
            break;
        case PageTurn::CounterClockwise:
            *code = LumoBase_ImageRotateLeft(source, turned);
            break;
        case PageTurn::Half:
            *code = LumoBase_ImageRotate180(source, turned);
            break;
        case PageTurn::None:
            *code = LumoBase_CopyImage(source, turned);
            break;
    }
    if (*code != 0) {
        LumoBase_DestroyImage(turned);
        return nullptr;
    }
    // Exchanging the values keeps the printed size right: a page scanned at 300 x 600 DPI becomes
    // 600 x 300 after a quarter turn.
    if (quarter)
        LumoBase_SetImageDpi(turned, yDpi, xDpi);
    else
        LumoBase_SetImageDpi(turned, xDpi, yDpi);
    return turned;
}

namespace {

// Writes the image to a temporary file in the folder of path, then renames it over path,
// keeping the file's permissions. The original stays as it was when anything fails.
LumoUInt replaceFile(LumoImage image, const std::string& path) {
    // The format is taken from the original name, because the temporary name has no extension to
    // tell it.
    LumoUInt type = 0;
    LumoImgFmt_GetImgFmtTypeFromFileName(path.c_str(), &type);
    // The temporary file must share the original's folder, since rename cannot move a file across
    // file systems. For "/scans/a.jpg" the template is "/scans/.rotate-XXXXXX"; a path without a
    // slash uses the current folder.
    const size_t slash = path.find_last_of('/');
    std::string temp =
        (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".rotate-XXXXXX";
    // mkstemp creates the file and replaces the X characters inside temp, so from here on temp
    // holds the real name.
    const int fd = mkstemp(temp.data());
    if (fd < 0) return 4;
    struct stat st {};
    // mkstemp gives access to the owner only, so without this copy other users would lose theirs
    // after the rename. The mask keeps the permission bits and drops the file type.
    const bool haveMode = stat(path.c_str(), &st) == 0;
    if (haveMode) fchmod(fd, st.st_mode & 07777);
    ::close(fd);
    LumoUInt code = LumoImgFmt_SaveImage(image, type, nullptr, temp.c_str());
    // The rename runs only after a complete save and replaces the original in one step. Code 4 is
    // also what a failed mkstemp returns.
    if (code == 0 && std::rename(temp.c_str(), path.c_str()) != 0) code = 4;
    if (code != 0) {
        ErrorLog(pagesLogHandle(), "rotate: cannot write %s: %u", path.c_str(), code);
        unlink(temp.c_str());
    }
    return code;
}

}  // namespace

RotateOutcome rotatePageFile(const LumoThumbItemInfo& page, int rotation, bool automatic,
                             LumoOCRMgr manager) {
    RotateOutcome outcome;
    // The untouched outcome has code 0 and written false, so a caller sees a skipped multi-page
    // file as a success without a rewrite.
    if (page.pageCount != 1) return outcome;
    const std::string path = toLocal8BitString(page.fileName);
    LumoImage image = nullptr;
    outcome.code = LumoImgFmt_LoadImage(path.c_str(), 0, nullptr, 0, 1, &image);
    if (outcome.code != 0) {
        ErrorLog(pagesLogHandle(), "rotate: cannot load %s: %u", path.c_str(), outcome.code);
        return outcome;
    }
    const PageTurn turn = automatic ? detectTextTurn(manager, image) : turnOfRotation(rotation);
    if (turn != PageTurn::None) {
        // On failure turnedImage returns null with the reason already in outcome.code, so the
        // write is skipped and the code reaches the caller.
        LumoImage turned = turnedImage(image, turn, &outcome.code);
        if (turned) {
            outcome.code = replaceFile(turned, path);
            outcome.written = outcome.code == 0;
            LumoBase_DestroyImage(turned);
        }
    }
    LumoBase_DestroyImage(image);
    return outcome;
}
