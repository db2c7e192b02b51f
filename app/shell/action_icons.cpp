/*
 * Walks a constant table of action names and picture paths, looks each name up in the given window
 * and sets the icon on the action it finds. Nothing is remembered between calls, so the actions
 * must already exist, with their object names set, when the function runs.
 */
#include "action_icons.h"

#include <QAction>
#include <QIcon>
#include <QString>

namespace qarn::app {

// Adjacent literals join at compile time, so the argument has to be a string literal: "open.png"
// becomes ":/images/image_rsc/actions/open.png".
#define QARN_ACTION_ICON(file) ":/images/image_rsc/actions/" file

// Pictures may repeat, as close.png does for three actions, but each name stands once. The help
// row spells out its path because its picture lies under action/, not actions/.
const ActionIcon kActionIcons[] = {
    {"act_open", QARN_ACTION_ICON("open.png")},
    {"act_save", QARN_ACTION_ICON("save.png")},
    {"act_saveAs", QARN_ACTION_ICON("saveAs.png")},
    {"act_Export", QARN_ACTION_ICON("export.png")},
    {"act_closeFile", QARN_ACTION_ICON("close.png")},
    {"act_closeAll", QARN_ACTION_ICON("close.png")},
    {"act_deleteFile", QARN_ACTION_ICON("close.png")},
    {"act_scannerSettings", QARN_ACTION_ICON("settings.png")},
    {"act_acquire", QARN_ACTION_ICON("scan.png")},
    {"act_acquireIntoLocal", QARN_ACTION_ICON("scanInto.png")},
    {"act_acquireIntoTool", QARN_ACTION_ICON("scanInto.png")},
    {"act_insertFromScanner", QARN_ACTION_ICON("scanInsert.png")},
    {"act_fullscreen", QARN_ACTION_ICON("fullscreen.png")},
    {"act_fitWindowSize", QARN_ACTION_ICON("zoom-fitscreen.png")},
    {"act_fitWindowWidth", QARN_ACTION_ICON("zoom-fitwidth.png")},
    {"act_realSize", QARN_ACTION_ICON("zoom-origin.png")},
    {"act_zoomIn", QARN_ACTION_ICON("zoom-in.png")},
    {"act_zoomOut", QARN_ACTION_ICON("zoom-out.png")},
    {"act_previous", QARN_ACTION_ICON("previousfile.png")},
    {"act_next", QARN_ACTION_ICON("nextfile.png")},
    {"act_sortPages", QARN_ACTION_ICON("sortpages.png")},
    {"act_adjust", QARN_ACTION_ICON("contrast.png")},
    {"act_90Left", QARN_ACTION_ICON("rotate-anticlockwise.png")},
    {"act_90Right", QARN_ACTION_ICON("rotate-clockwise.png")},
    {"act_autoRotateSelected", QARN_ACTION_ICON("auto_rotate.png")},
    {"act_autoRotateAll", QARN_ACTION_ICON("auto_rotate.png")},
    {"act_autoCrop", QARN_ACTION_ICON("cut.png")},
    {"act_imageEdit", QARN_ACTION_ICON("imageEdit.png")},
    {"act_discardBlank", QARN_ACTION_ICON("discard_blank.png")},
    {"act_splitImage_h", QARN_ACTION_ICON("split_image_h.png")},
    {"act_splitImage", QARN_ACTION_ICON("split_image.png")},
    {"act_signIn", QARN_ACTION_ICON("admin.png")},
    {"act_help", ":/images/image_rsc/action/btnHelp.png"},
};

#undef QARN_ACTION_ICON

const std::size_t kActionIconCount = sizeof kActionIcons / sizeof kActionIcons[0];

void applyActionIcons(QObject& window) {
    // findChild searches the whole subtree and gives null when no QAction has the name; that row
    // is then skipped, so a window may hold only some of these actions.
    for (const ActionIcon& row : kActionIcons)
        if (auto* act = window.findChild<QAction*>(QString::fromLatin1(row.name)))
            act->setIcon(QIcon(QString::fromLatin1(row.resource)));
}

}  // namespace qarn::app
