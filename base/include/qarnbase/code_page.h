/* The process's ANSI code page: the one process-wide setting that stands for the system's ANSI
 * code page wherever text is converted to or from it. 65001 (UTF-8) until it is set; any code
 * page that iconv converts (936, 950, 1252, 1258, ...). Under a double-byte code page the path
 * calls never take the trail byte of a character for a separator or a dot. */
#ifndef QARNBASE_CODE_PAGE_H
#define QARNBASE_CODE_PAGE_H

#include "types.h"

/* 0; 3 for code page 0; 7 for a code page that cannot be converted (the setting stays). */
LUMOBASE_API LumoUInt LumoBase_SetAnsiCodePage(LumoUInt codePage);
/* 0 and the current code page; 3 for a null pointer. */
LUMOBASE_API LumoUInt LumoBase_GetAnsiCodePage(LumoUInt* codePage);

#endif
