#include "action_table.h"

#include <cstring>

namespace qarn::app {

const ActionRow kActionRows[] = {
    {"act_open", "act_open", "Ctrl+O", 0, true},
    {"act_insert", "act_insert", "Ctrl+I", 0, true},
    {"act_save", "act_save", "Ctrl+S", 0, true},
    {"act_saveAs", "act_saveAs", "Ctrl+Shift+S", 0, true},
    {"act_Export", "act_Export", "Ctrl+E", 0, true},
    {"act_closeFile", "act_closeFile", "Ctrl+W", 0, true},
    {"act_closeAll", "act_closeAll", "Ctrl+Shift+W", 0, true},
    {"act_deleteFile", "act_deleteFile", "Del", 0, true},
    {"act_imageInfo", "act_imageInfo", "Ctrl+D", 0, true},
    {"act_exit", "act_exit", "Ctrl+Q", 0, true},
    {"act_ftpUpload", "act_ftpUpload", "", 0, true},
    {"act_httpUpload", "act_httpUpload", "", 0, true},
    {"act_sambaUpload", "act_sambaUpload", "", 0, true},
    {"act_autoSave", "act_autoSave", "Ctrl+Alt+S", 1, true},
    {"act_selectDevice", "act_selectDevice", "F5", 0, true},
    {"act_scannerSettings", "act_scannerSettings", "F1", 0, true},
    {"act_acquire", "act_acquire", "Space", 0, true},
    {"act_reacquire", "reacquire", "", 0, true},
    {"act_acquireSingle", "act_acquireSingle", "", 0, true},
    {"act_acquireInto", "act_acquireInto", "Shift+Space", 0, true},
    {"act_acquireIntoLocal", "act_acquireIntoLocal", "Ctrl+Space", 0, true},
    {"act_insertFromScanner", "act_insertFromScanner", "Ctrl+Shift+Space", 0, true},
    {"act_fullscreen", "act_fullscreen", "F11", 0, true},
    {"act_fitWindowSize", "act_fitWindowSize", "", 0, true},
    {"act_fitWindowWidth", "act_fitWindowWidth", "", 0, true},
    {"act_realSize", "act_realSize", "Ctrl+0", 0, true},
    {"act_zoomIn", "act_zoomIn", "+", 0, true},
    {"act_zoomOut", "act_zoomOut", "-", 0, true},
    {"act_frag1x1", "act_frag1x1", "", 0, true},
    {"act_frag2x2", "act_frag2x2", "", 0, true},
    {"act_frag4x4", "act_frag4x4", "", 0, true},
    {"act_fragCustom", "act_fragCustom", "", 0, true},
    {"act_toolBar", "act_toolBar", "", 2, true},
    {"act_statusBar", "act_statusBar", "", 2, true},
    {"act_thumbnailBar", "act_thumbnailBar", "", 2, true},
    {"act_colorInfo", "act_colorInfo", "", 1, true},
    {"act_previous", "act_previous", "", 0, true},
    {"act_next", "act_next", "", 0, true},
    {"act_first", "act_first", "", 0, true},
    {"act_last", "act_last", "", 0, true},
    {"act_openPageNum", "act_openPageNum", "", 0, true},
    {"act_sortPages", "act_sortPages", "", 0, true},
    {"act_adjust", "act_adjust", "", 0, true},
    {"act_90Left", "act_90Left", "", 0, true},
    {"act_90Right", "act_90Right", "", 0, true},
    {"act_180", "act_180", "", 0, true},
    {"act_multiRotate", "act_multiRotate", "", 0, true},
    {"act_autoRotateSelected", "act_autoRotateSelected", "", 0, true},
    {"act_autoRotateAll", "act_autoRotateAll", "", 0, true},
    {"act_autoCrop", "act_autoCrop", "", 0, true},
    {"act_imageEdit", "act_imageEdit", "", 0, true},
    {"act_discardBlank", "act_discardBlank", "", 0, true},
    {"act_splitImage_h", "act_splitImage_h", "", 0, true},
    {"act_splitImage", "act_splitImage", "", 0, true},
    {"act_signIn", "act_signIn", "", 0, true},
    {"act_passwordChange", "act_passwordChange", "", 0, true},
    {"act_signOut", "act_signOut", "", 0, true},
    {"act_log", "act_log", "", 0, true},
    {"act_device_log", "act_device_log", "", 0, true},
    {"act_driver_log", "act_driver_log", "", 0, true},
    {"act_clrCache", "act_clrCache", "", 0, true},
    {"act_clearRoller", "act_clearRoller", "", 0, true},
    {"act_feedback", "act_feedback", "", 0, true},
    {"act_help", "act_help", "", 0, true},
    {"act_about", "act_about", "", 0, true},
};
const std::size_t kActionRowCount = sizeof kActionRows / sizeof kActionRows[0];

const char* const kScanShortcutActions[] = {
    "act_open",
    "act_insert",
    "act_save",
    "act_saveAs",
    "act_Export",
    "act_autoSave",
    "act_deleteFile",
    "act_closeFile",
    "act_closeAll",
    "act_imageInfo",
    "act_exit",
    "act_selectDevice",
    "act_scannerSettings",
    "act_acquire",
    "act_acquireInto",
    "act_acquireIntoLocal",
    "act_insertFromScanner",
    "act_fullscreen",
    "act_realSize",
    "act_zoomIn",
    "act_zoomOut",
};
const std::size_t kScanShortcutActionCount =
    sizeof kScanShortcutActions / sizeof kScanShortcutActions[0];

const ActionRow* findActionRow(const char* name) {
    for (const ActionRow& row : kActionRows)
        if (std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

}  // namespace qarn::app
