// The process's ANSI code page, kept with the path calls that scan texts by it.
#include "qarnbase/code_page.h"

#include <iconv.h>

#include "path_internal.h"
#include "qarnbase_core/code_pages.h"

namespace {

bool convertible(LumoUInt codePage) {
    iconv_t cd = iconv_open(qarn::base::iconv_charset(codePage).c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(cd);
    return true;
}

}  // namespace

LumoUInt LumoBase_SetAnsiCodePage(LumoUInt codePage) {
    if (codePage == 0) return LUMO_ERR_INVALID_ARG;
    if (!convertible(codePage)) return LUMO_ERR_NOT_SUPPORTED;
    qarn::base::mbcs::set_current_code_page(codePage);
    return LUMO_OK;
}

LumoUInt LumoBase_GetAnsiCodePage(LumoUInt* codePage) {
    if (!codePage) return LUMO_ERR_INVALID_ARG;
    *codePage = qarn::base::mbcs::current_code_page();
    return LUMO_OK;
}
