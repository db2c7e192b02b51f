// Turning a single-page file on disk, by a fixed turn or upright by its text direction.
#ifndef QARN_PAGES_PAGE_ROTATE_H
#define QARN_PAGES_PAGE_ROTATE_H

#include "QarnBase.h"
#include "QarnImgProc.h"
#include "pagelist/lumo_thumb_item_info.h"

enum class PageTurn { None, Clockwise, Half, CounterClockwise };

// The rotation ids of the rotation dialog: 0 a quarter turn clockwise, 1 a half turn, 2 a
// quarter turn counter-clockwise; anything else no turn.
PageTurn turnOfRotation(int rotation);
// The OCR engine's text direction: 3 needs a quarter turn clockwise, 4 a half turn, 2 a quarter
// turn counter-clockwise; 1 (upright) and anything else none.
PageTurn turnOfTextDirection(LumoUInt direction);
// The turn that rights the image's text; none without a manager or an answer.
PageTurn detectTextTurn(LumoOCRMgr manager, LumoImage image);

// A new image: the source turned, with the resolution following the turn (a quarter turn
// exchanges horizontal and vertical DPI). Null with *code set on failure.
LumoImage turnedImage(LumoImage source, PageTurn turn, LumoUInt* code);

struct RotateOutcome {
    LumoUInt code = 0;     // 0, or the failing load, turn or write code
    bool written = false;  // the file was replaced by its turned page
};

// Turns the file of a single-page record in place. A record of a multi-page file, and a page
// that needs no turn, are left untouched (not rewritten). The turned page goes to a temporary
// file beside the original that then replaces it, so a failed write leaves the original whole.
// In automatic mode the turn comes from the manager (none without one), else from rotation.
RotateOutcome rotatePageFile(const LumoThumbItemInfo& page, int rotation, bool automatic,
                             LumoOCRMgr manager);

#endif
