// The language library's exports: thin calls into the language manager.
#include "QarnYuYanBao.h"
#include "lang_mgr.h"

using qarn::lang::lang_mgr;

// Destroying only detaches the manager. The next export that needs one builds a fresh manager: the
// pack folder is read again, 936 is current and no callbacks are registered.
QARN_LANG_API LumoUInt lang_initialize(uintptr_t control) {
    if (control == LANG_DESTROY_MANAGER) {
        lang_mgr::destroy();
        return 0;
    }
    return lang_mgr::instance().code_page();
}

QARN_LANG_API LumoUInt lang_get_cur_code_page(void) { return lang_mgr::instance().code_page(); }

// A switch to another pack reads its file on the calling thread, and the callbacks run there too
// before this returns.
QARN_LANG_API int lang_set_code_page(LumoUInt code_page) {
    return lang_mgr::instance().set_code_page(code_page);
}

// The array and its names stay valid after LANG_DESTROY_MANAGER, because detached managers are
// never freed.
QARN_LANG_API const lang_pack_info* const* lang_get_supported_languages(void) {
    return lang_mgr::instance().languages();
}

QARN_LANG_API const char* lang_load_string(LumoUInt id, int* err, bool use_default) {
    return lang_mgr::instance().load_string(id, err, use_default);
}

QARN_LANG_API LumoUInt lang_get_string_id(const char* text, bool use_default) {
    return lang_mgr::instance().string_id(text, use_default);
}

QARN_LANG_API const char* from_default_language(const char* text, bool* found) {
    return lang_mgr::instance().from_default(text, found);
}

QARN_LANG_API const char* to_default_language(const char* text, bool* found) {
    return lang_mgr::instance().to_default(text, found);
}

QARN_LANG_API void register_language_changed_notify(lang_changed_callback callback, bool add,
                                                    void* param) {
    lang_mgr::instance().register_callback(callback, add, param);
}

QARN_LANG_API void lang_refresh_language(void) { lang_mgr::instance().refresh(); }

// Answers without touching the manager, so calling this first does not build one.
QARN_LANG_API const char* language_option_descriptor(void) { return nullptr; }
