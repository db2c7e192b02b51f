// The settings user interface library (libQarnTwainUI.so): the dialogs the access layer shows
// for a scanner, run on one UI thread. Callers call the exports from any thread; an export that
// shows a window hands the request to the UI thread and, when called from another thread, waits
// while it keeps the calling thread's window messages (and Qt events, on a Qt thread) moving.
//
// The UI thread: when the process has no Qt application object, the first export that starts
// makes one on a UI thread of the library's own; when the host runs one already, the dialogs
// run on the host's GUI thread instead. A process where the platform Qt would start cannot show
// windows (its plug-in missing, its display not answering) gets no UI thread: the exports then
// answer as if the user had dismissed the window (0, or -1 from choose_scanner; abnormal images are
// kept) and the text of a message box goes to the log.
//
// Texts are UTF-8. Windows are the window-message layer's handles (window_handle); a parent
// that is one of this library's own windows becomes the dialog's parent, any other one is
// recorded as the owner of the dialog's window.
#ifndef QARNTWAINUI_H
#define QARNTWAINUI_H

#include <cstdint>

#include "QarnSaneInvoker.h"
#include "qarn_twain/twain.h"

#define QARN_TWAINUI_API extern "C" __attribute__((visibility("default")))

// Starts the UI thread (or finds the host's) and nothing else.
QARN_TWAINUI_API void twainui_init();

// Shows the progress dialog and returns once it is on screen; always 0. The dialog's notify
// function and its context go to *notify and *notify_context (both null when no dialog can be
// shown). The notify function takes 8 working (value 0: "Start scan...", else the data's text),
// 10 image received, 12 finished (value 0: success, else the status with its text in data) and
// ignores every other event; it may be called from any thread, also after the dialog has gone,
// when it does nothing. The dialog raises UI code 2 when the user stops the scan and code 1
// half a second after it closed.
QARN_TWAINUI_API std::int32_t show_progress_ui(qarn::sane::window_handle parent,
                                               qarn::sane::ui_event_callback callback,
                                               void* context,
                                               qarn::sane::progress_notify_func* notify,
                                               void** notify_context);

// Shows the settings dialog of the open device (options read and written through the table's
// get_option_descriptor and control_option with `handle`) and returns once it is on screen;
// always 0. with_scan shows Scan instead of OK. The dialog raises UI code 3 for Scan and, when
// it goes, 4 (OK), 5 (Cancel) or 1 (closed after the scan it started finished). Its notify
// function (8 scanning, 12 finished with the final text when value is not 0) and context go to
// *notify and *notify_context (both null when no dialog can be shown); it may be called from any
// thread while the dialog is open.
QARN_TWAINUI_API std::int32_t show_setting_ui(SANE_Handle handle, qarn::sane::window_handle parent,
                                              const qarn::sane::SaneEntryTable* table,
                                              const char* device_name, bool with_scan,
                                              qarn::sane::ui_event_callback callback, void* context,
                                              qarn::sane::progress_notify_func* notify,
                                              void** notify_context);

// A modal message box. type: 1 information, 2 warning, 3 critical, 4 question, else no icon;
// flags 1: Yes and No, else OK. A null title is the translated "Prompt". 1 Yes, 2 No, 0 else.
QARN_TWAINUI_API std::int32_t show_messagebox_ui(qarn::sane::window_handle parent,
                                                 std::int32_t type, const char* title,
                                                 const char* text, std::int32_t flags);

// The user's choice among several scanners: the chosen record's id, -1 for none.
QARN_TWAINUI_API std::int32_t choose_scanner(const qarn::sane::device_choice_record* records,
                                             std::int32_t count);

// Asks whether an image the driver flagged as abnormal stays in the scan, showing it: 1 keep,
// 0 discard. The record's rows must stay valid until the call returns.
QARN_TWAINUI_API std::int32_t abnormal_image(const ::scanner_image_record* image);

// Closes dialogs without waiting: bit 1 progress, 2 settings, 4 message box (answers 0), 8
// abnormal-image prompt (answers 0). -1 closes all, cuts every stored callback and, when the
// dialogs run on the host's thread, ends the library's manager there. Always 0.
QARN_TWAINUI_API std::int32_t close_ui(std::int32_t mask);

// The window of the open progress dialog (1), settings dialog (2) or message box (4); null for
// any other value or a window that is not open.
QARN_TWAINUI_API qarn::sane::window_handle get_ui_handle(std::int32_t which);

// Runs the pending Qt events of the calling thread; a thread without a Qt event dispatcher is
// left alone. The argument is not read; always 0.
QARN_TWAINUI_API std::int32_t pump_ui_message(void* unused);

// Frees a text the library handed out; null is ignored.
QARN_TWAINUI_API void twain_ui_free(void* text);

// The choice among SANE-style back ends: pair i is (names[i], files[i]) for as long as both are
// non-null. The chosen back end's library is loaded (its file name in this library's folder
// first, else the file as given) and its calls "sane_<name>_*" are bound into *table (the
// select-fd and io-control slots stay null); *library is then the base library's library object,
// which the caller frees with LumoBase_DestroyDll, and the name goes to chosen_name, cut to
// name_size bytes with its terminator (nothing is written there for a size of 0 or less). A
// cancelled choice gives null, an all-null table and an empty name. Always 0.
QARN_TWAINUI_API std::int32_t show_srclist_ui(const char* const* names, const char* const* files,
                                              qarn::sane::window_handle parent, void** library,
                                              qarn::sane::SaneEntryTable* table, char* chosen_name,
                                              std::int32_t name_size);

// The choice among TWAIN data sources: the entry of the preferred product name (the last one of
// that name) starts current, else the first. The chosen identity goes to *chosen, all zero (Id
// 0) when the user cancelled. Always 0.
QARN_TWAINUI_API std::int32_t show_twain_srclist_ui(const TW_IDENTITY* identities,
                                                    std::int32_t count, const char* preferred,
                                                    qarn::sane::window_handle parent,
                                                    TW_IDENTITY* chosen);

// Loads the device's schemes (file "<first word of the name> <product id in hex>.cfg" in
// "<roaming application data>/TervanaScan/Cfg/", converting an older "scanner.schm" there once),
// makes them the library's current store, resets the device through its "restore" option and
// writes the current scheme's values. The applied scheme's name (the default scheme's is
// "默认设置"), freed with twain_ui_free.
QARN_TWAINUI_API char* apply_current_config(const char* device_name, SANE_Handle handle,
                                            const qarn::sane::SaneEntryTable* table);
// Applies the current scheme of a store given as its Base64 text (as get_config_content gives
// it) the same way; the library's current store stays. Always 0.
QARN_TWAINUI_API std::int32_t apply_given_config(const char* text, SANE_Handle handle,
                                                 const qarn::sane::SaneEntryTable* table);
// The current store as Base64 text, "{}" before the first apply_current_config; freed with
// twain_ui_free. The arguments are not read.
QARN_TWAINUI_API char* get_config_content(const char* device_name, std::int32_t flag);

#endif  // QARNTWAINUI_H
