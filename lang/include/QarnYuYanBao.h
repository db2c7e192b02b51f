/* The language packs: translated texts by string id, the current language by code page, and
 * notification of language changes. Every text crossing this interface is UTF-8.
 *
 * Languages are named by code page: 936 Simplified Chinese (built in, the default language),
 * 950 Traditional Chinese, 20127 English, 932 Japanese, 863 French, 1144 Italian, 1141 German,
 * 855 Russian, 1258 Vietnamese. Languages other than 936 come from "*.pak" files in the folder
 * "lang" beside this library (or in $QARN_LANG_DIR when that is set), read once when the
 * language manager is built by the first call. The build puts English (english.pak, 20127),
 * Traditional Chinese (950) and Vietnamese (1258, partly in English) there, from lang/data.
 *
 * Texts returned by the lookups belong to the library and stay valid for the life of the
 * process, also across language switches; a lookup that returns its own input hands back the
 * caller's pointer. */
#ifndef QARNYUYANBAO_H
#define QARNYUYANBAO_H

#include <stdint.h>

#include "qarnbase/types.h"

#ifdef __cplusplus
#define QARN_LANG_API extern "C" __attribute__((visibility("default")))
#else
#include <stdbool.h>
#define QARN_LANG_API __attribute__((visibility("default")))
#endif

/* lang_initialize's control value that destroys the language manager. */
#define LANG_DESTROY_MANAGER ((uintptr_t)0xDE1E)
/* lang_get_string_id's answer for a text the table does not hold. */
#define LANG_NO_STRING_ID 0xFFFFFFFFu
/* lang_set_code_page's answer for a code page that no pack serves. */
#define LANG_ERR_NO_PACK 2
/* lang_load_string's error code for an id without a (non-empty) text. */
#define LANG_ERR_NO_STRING 2

/* One language of lang_get_supported_languages. */
typedef struct lang_pack_info {
    LumoUInt code_page; /* the language's first code page */
    LumoUInt pack_id;
    const char* name; /* UTF-8, as the pack gives it */
} lang_pack_info;

/* Called with the new current code page and the user pointer given at registration, on the
 * thread that changed the language. */
typedef void (*lang_changed_callback)(LumoUInt code_page, void* param);

/* LANG_DESTROY_MANAGER destroys the manager and returns 0; any other value (callers pass 0)
 * builds it when needed and returns the current code page. */
QARN_LANG_API LumoUInt lang_initialize(uintptr_t control);
QARN_LANG_API LumoUInt lang_get_cur_code_page(void);
/* Switches the language; 0 takes the code page of the user's locale. Returns 0, or
 * LANG_ERR_NO_PACK when no pack serves the code page (the language stays as it was). */
QARN_LANG_API int lang_set_code_page(LumoUInt code_page);
/* Null-terminated array: the built-in language (or the pack that replaced it) first, then the
 * packs in the order they were found. */
QARN_LANG_API const lang_pack_info* const* lang_get_supported_languages(void);
/* The text of the id from the default table (use_default) or the current one; "" with
 * *err = LANG_ERR_NO_STRING when the table has no text for it. Waits (up to about a second)
 * while a language switch reads a pack; on giving up returns "" and leaves *err alone. */
QARN_LANG_API const char* lang_load_string(LumoUInt id, int* err, bool use_default);
/* The lowest id whose text equals `text` after its leading blanks, or LANG_NO_STRING_ID. */
QARN_LANG_API LumoUInt lang_get_string_id(const char* text, bool use_default);
/* Default-language text -> current language, and back. With 936 current, or when the text is
 * unknown, the input pointer comes back (*found says which). `found` may be null. */
QARN_LANG_API const char* from_default_language(const char* text, bool* found);
QARN_LANG_API const char* to_default_language(const char* text, bool* found);
/* add: appends the callback, or replaces its user pointer when it is registered already;
 * !add: removes it (nothing happens when it is not registered). */
QARN_LANG_API void register_language_changed_notify(lang_changed_callback callback, bool add,
                                                    void* param);
/* Calls every registered callback with the current code page, in registration order. */
QARN_LANG_API void lang_refresh_language(void);
/* Always null: no language option is offered. */
QARN_LANG_API const char* language_option_descriptor(void);

#endif
