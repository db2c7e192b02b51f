/*
 * Holds the main window's actions as constant rows, a second list naming the actions that lose
 * their shortcuts during a scan, and a lookup from an object name to its row. Both arrays are
 * built from literals, so they are in place before any dynamic initialisation runs and need no
 * set-up call. The object name links them: a name in the scan list has to match a row letter for
 * letter for the lookup to find it. The rows carry only text and flags; no QAction is created or
 * changed here.
 */
#include "action_table.h"

#include <QtGlobal>
#include <cstring>

namespace qarn::app {

// QT_TRANSLATE_NOOP marks the key for lupdate and leaves the plain literal, so whoever shows the
// text still has to translate it at run time. Use the key for that, not the name: act_reacquire
// has the key "reacquire". No two rows share a shortcut, and this must stay so, because Qt treats
// a key sequence held by two active actions as ambiguous and triggers neither. As for the check
// state, act_toolBar has 2 and starts checked, act_colorInfo has 1 and starts unchecked, and
// act_open has 0 and cannot be toggled.
const ActionRow kActionRows[] = {
    {"act_open", QT_TRANSLATE_NOOP("MainWindow", "act_open"), "Ctrl+O", 0, true},
    {"act_insert", QT_TRANSLATE_NOOP("MainWindow", "act_insert"), "Ctrl+I", 0, true},
    {"act_save", QT_TRANSLATE_NOOP("MainWindow", "act_save"), "Ctrl+S", 0, true},
    {"act_saveAs", QT_TRANSLATE_NOOP("MainWindow", "act_saveAs"), "Ctrl+Shift+S", 0, true},
    {"act_Export", QT_TRANSLATE_NOOP("MainWindow", "act_Export"), "Ctrl+E", 0, true},
    {"act_closeFile", QT_TRANSLATE_NOOP("MainWindow", "act_closeFile"), "Ctrl+W", 0, true},
    {"act_closeAll", QT_TRANSLATE_NOOP("MainWindow", "act_closeAll"), "Ctrl+Shift+W", 0, true},
    {"act_deleteFile", QT_TRANSLATE_NOOP("MainWindow", "act_deleteFile"), "Del", 0, true},
    {"act_imageInfo", QT_TRANSLATE_NOOP("MainWindow", "act_imageInfo"), "Ctrl+D", 0, true},
    {"act_exit", QT_TRANSLATE_NOOP("MainWindow", "act_exit"), "Ctrl+Q", 0, true},
    {"act_ftpUpload", QT_TRANSLATE_NOOP("MainWindow", "act_ftpUpload"), "", 0, true},
    {"act_httpUpload", QT_TRANSLATE_NOOP("MainWindow", "act_httpUpload"), "", 0, true},
    {"act_sambaUpload", QT_TRANSLATE_NOOP("MainWindow", "act_sambaUpload"), "", 0, true},
    {"act_autoSave", QT_TRANSLATE_NOOP("MainWindow", "act_autoSave"), "Ctrl+Alt+S", 1, true},
    {"act_selectDevice", QT_TRANSLATE_NOOP("MainWindow", "act_selectDevice"), "F5", 0, true},
    {"act_scannerSettings", QT_TRANSLATE_NOOP("MainWindow", "act_scannerSettings"), "F1", 0, true},
    {"act_acquire", QT_TRANSLATE_NOOP("MainWindow", "act_acquire"), "Space", 0, true},
    {"act_reacquire", QT_TRANSLATE_NOOP("MainWindow", "reacquire"), "", 0, true},
    {"act_acquireSingle", QT_TRANSLATE_NOOP("MainWindow", "act_acquireSingle"), "", 0, true},
    {"act_acquireInto", QT_TRANSLATE_NOOP("MainWindow", "act_acquireInto"), "Shift+Space", 0, true},
    {"act_acquireIntoLocal", QT_TRANSLATE_NOOP("MainWindow", "act_acquireIntoLocal"), "Ctrl+Space",
     0, true},
    {"act_insertFromScanner", QT_TRANSLATE_NOOP("MainWindow", "act_insertFromScanner"),
     "Ctrl+Shift+Space", 0, true},
    {"act_fullscreen", QT_TRANSLATE_NOOP("MainWindow", "act_fullscreen"), "F11", 0, true},
    {"act_fitWindowSize", QT_TRANSLATE_NOOP("MainWindow", "act_fitWindowSize"), "", 0, true},
    {"act_fitWindowWidth", QT_TRANSLATE_NOOP("MainWindow", "act_fitWindowWidth"), "", 0, true},
    {"act_realSize", QT_TRANSLATE_NOOP("MainWindow", "act_realSize"), "Ctrl+0", 0, true},
    {"act_zoomIn", QT_TRANSLATE_NOOP("MainWindow", "act_zoomIn"), "+", 0, true},
    {"act_zoomOut", QT_TRANSLATE_NOOP("MainWindow", "act_zoomOut"), "-", 0, true},
    {"act_frag1x1", QT_TRANSLATE_NOOP("MainWindow", "act_frag1x1"), "", 0, true},
    {"act_frag2x2", QT_TRANSLATE_NOOP("MainWindow", "act_frag2x2"), "", 0, true},
    {"act_frag4x4", QT_TRANSLATE_NOOP("MainWindow", "act_frag4x4"), "", 0, true},
    {"act_fragCustom", QT_TRANSLATE_NOOP("MainWindow", "act_fragCustom"), "", 0, true},
    {"act_toolBar", QT_TRANSLATE_NOOP("MainWindow", "act_toolBar"), "", 2, true},
    {"act_statusBar", QT_TRANSLATE_NOOP("MainWindow", "act_statusBar"), "", 2, true},
    {"act_thumbnailBar", QT_TRANSLATE_NOOP("MainWindow", "act_thumbnailBar"), "", 2, true},
    {"act_colorInfo", QT_TRANSLATE_NOOP("MainWindow", "act_colorInfo"), "", 1, true},
    {"act_previous", QT_TRANSLATE_NOOP("MainWindow", "act_previous"), "", 0, true},
    {"act_next", QT_TRANSLATE_NOOP("MainWindow", "act_next"), "", 0, true},
    {"act_first", QT_TRANSLATE_NOOP("MainWindow", "act_first"), "", 0, true},
    {"act_last", QT_TRANSLATE_NOOP("MainWindow", "act_last"), "", 0, true},
    {"act_openPageNum", QT_TRANSLATE_NOOP("MainWindow", "act_openPageNum"), "", 0, true},
    {"act_sortPages", QT_TRANSLATE_NOOP("MainWindow", "act_sortPages"), "", 0, true},
    {"act_adjust", QT_TRANSLATE_NOOP("MainWindow", "act_adjust"), "", 0, true},
    {"act_90Left", QT_TRANSLATE_NOOP("MainWindow", "act_90Left"), "", 0, true},
    {"act_90Right", QT_TRANSLATE_NOOP("MainWindow", "act_90Right"), "", 0, true},
    {"act_180", QT_TRANSLATE_NOOP("MainWindow", "act_180"), "", 0, true},
    {"act_multiRotate", QT_TRANSLATE_NOOP("MainWindow", "act_multiRotate"), "", 0, true},
    {"act_autoRotateSelected", QT_TRANSLATE_NOOP("MainWindow", "act_autoRotateSelected"), "", 0,
     true},
    {"act_autoRotateAll", QT_TRANSLATE_NOOP("MainWindow", "act_autoRotateAll"), "", 0, true},
    {"act_autoCrop", QT_TRANSLATE_NOOP("MainWindow", "act_autoCrop"), "", 0, true},
    {"act_imageEdit", QT_TRANSLATE_NOOP("MainWindow", "act_imageEdit"), "", 0, true},
    {"act_discardBlank", QT_TRANSLATE_NOOP("MainWindow", "act_discardBlank"), "", 0, true},
    {"act_splitImage_h", QT_TRANSLATE_NOOP("MainWindow", "act_splitImage_h"), "", 0, true},
    {"act_splitImage", QT_TRANSLATE_NOOP("MainWindow", "act_splitImage"), "", 0, true},
    {"act_signIn", QT_TRANSLATE_NOOP("MainWindow", "act_signIn"), "", 0, true},
    {"act_passwordChange", QT_TRANSLATE_NOOP("MainWindow", "act_passwordChange"), "", 0, true},
    {"act_signOut", QT_TRANSLATE_NOOP("MainWindow", "act_signOut"), "", 0, true},
    {"act_log", QT_TRANSLATE_NOOP("MainWindow", "act_log"), "", 0, true},
    {"act_device_log", QT_TRANSLATE_NOOP("MainWindow", "act_device_log"), "", 0, true},
    {"act_driver_log", QT_TRANSLATE_NOOP("MainWindow", "act_driver_log"), "", 0, true},
    {"act_clrCache", QT_TRANSLATE_NOOP("MainWindow", "act_clrCache"), "", 0, true},
    {"act_clearRoller", QT_TRANSLATE_NOOP("MainWindow", "act_clearRoller"), "", 0, true},
    {"act_feedback", QT_TRANSLATE_NOOP("MainWindow", "act_feedback"), "", 0, true},
    {"act_help", QT_TRANSLATE_NOOP("MainWindow", "act_help"), "", 0, true},
    {"act_about", QT_TRANSLATE_NOOP("MainWindow", "act_about"), "", 0, true},
};
// Other files see the array without a bound and need this number to loop over it. It follows the
// rows by itself. A namespace-level const is local to its file by default; the extern declaration
// in the included header is what lets others link to it.
const std::size_t kActionRowCount = sizeof kActionRows / sizeof kActionRows[0];

// These are exactly the 21 rows above whose shortcut is not empty, in a slightly different order.
// A row that gains a shortcut needs an entry here too, or it is left out when shortcuts are taken
// away for a scan. act_acquire is listed, for example, so its Space key is covered.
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

// Compares the names one by one from the top. The name must not be null, since strcmp reads it.
// The result points into the constant table, so it stays valid for the whole run and must not be
// freed.
const ActionRow* findActionRow(const char* name) {
    for (const ActionRow& row : kActionRows)
        if (std::strcmp(row.name, name) == 0) return &row;
    // Callers have to test for this: the comparison minds letter case, so "act_export" ends here
    // although "act_Export" has a row.
    return nullptr;
}

}  // namespace qarn::app
