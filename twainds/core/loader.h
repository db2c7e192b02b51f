// The access layer and the log service, loaded by full path from the driver folder at the first
// open and freed at every close, and the source's two log calls.
//
// The driver folder: the host program's own folder when a "local.txt" beside its executable
// has "run-here" = 1 in [config]; else the registry stand-in's "DriverPath64" under
// [Software\TERVANAScan]; else the folder of the data source module (or, when the access layer
// is not there, the folder of the libraries the module was built with). Because these decide
// whose code runs in the host, a local.txt whose file or folder others may write, and a
// registry stand-in others may write, are refused (and logged).
#ifndef QARN_TWAINDS_LOADER_H
#define QARN_TWAINDS_LOADER_H

#include <QarnSaneInvoker.h>

#include <cstdint>
#include <string>

namespace qarn::twain {

// Loads and initialises the access layer (with the user's language) and loads the log service;
// true when the access layer's four entry points are bound. The option tables (tables.h) are
// then put into the language the access layer shows its option values in.
bool load_sane_util_initialize();
bool load_sane_util_is_loaded();
// Ends logging and frees both libraries. The access layer is shared by every source of the
// process: this module's uninitialize gives back the use its initialize counted, and only the
// last user's ends the layer.
void load_sane_util_unload();
// Open instances keep the libraries: every successful open holds them and its close lets go;
// the last to let go unloads. A failed open unloads only when no open instance holds them
// (several applications of one process may have the source open).
void load_sane_util_hold();
void load_sane_util_let_go();
bool load_sane_util_held();

// open_scanner when bound (its result in *error), else null with *error untouched.
sane::ISaneInvoker* sane_open_scanner(std::uint32_t scanner_id, std::int32_t* error,
                                      bool show_message);
bool sane_is_scanner_online(std::uint32_t scanner_id);

// The driver folder by the rules above, ending with "/"; the module's own folders are the last
// rule.
std::string driver_dir_lookup();
// The interface language's code page from config.ini [global] "language"; without one, the
// language of the user's locale (user_locale_code_page).
std::uint32_t interface_code_page();
// The shipped language a locale name ("vi_VN.UTF-8") means: Chinese for Chinese locales (950,
// Traditional, for Taiwan, Hong Kong and Macau, else 936), 1258 for Vietnamese, 20127 (English)
// for every other.
std::uint32_t locale_code_page(const std::string& locale);
// locale_code_page of the first of LC_ALL, LC_MESSAGES and LANG that is set, else of "C".
std::uint32_t user_locale_code_page();

// The folder of the data source module (resolved through links), ending with "/".
std::string module_folder();
// The host program's executable path and its file name.
std::string host_executable();
std::string host_name();

// Through the log service's InfoLog, at most 1023 characters; nothing without the service.
void ds_log_info(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same, prefixed "[TWAIN]-<pid>.<thread> ".
void ds_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A message box of the source over `parent` (an application's window or null) with an OK
// button, which nobody waits for: the triplet that raised it answers at once. Always a log
// line; no box where nothing can be shown (no display).
void ds_message_box(const std::string& caption, const std::string& text, void* parent = nullptr);

}  // namespace qarn::twain

#endif
