/* The ini profile store: settings files read and rewritten whole by the base library's own
 * parser and writer.
 *
 * Section names are passed without brackets (at most 253 characters); keys and values are byte
 * strings compared exactly. Every change reads the whole file, changes it in memory and replaces
 * the file atomically (a temporary file in the same folder, flushed to disk, then renamed over
 * the old one), so a reader or a crash never meets a half-written file. Changes to the files of
 * one folder are serialised by a lock on the folder. A file that exists but cannot be read or
 * may not be written, and a file in a folder that cannot be locked, are never rewritten: the
 * change answers 4 and the file stays as it was. */
#ifndef QARNBASE_PROFILE_H
#define QARNBASE_PROFILE_H

#include "types.h"

/* Reads a decimal integer; a missing section or key gives the default with 0, a missing file
 * the default with 9, an unreadable file the default with 4. */
LUMOBASE_API LumoUInt LumoBase_GetProfileInt(const char* path, const char* section, const char* key,
                                             LumoInt defaultValue, LumoInt* value);

/* Copies the value, or the default, into `buffer` (`size` bytes, terminator included). A text
 * that does not fit answers 1 and leaves an empty text in the buffer. */
LUMOBASE_API LumoUInt LumoBase_GetProfileString(const char* path, const char* section,
                                                const char* key, const char* defaultValue,
                                                char* buffer, LumoUInt size);

LUMOBASE_API LumoUInt LumoBase_SetProfileInt(const char* path, const char* section, const char* key,
                                             LumoInt value);

/* Replaces the value of the first such key in the first such section, or appends the key (and
 * the section). Texts holding a line break, keys holding "=" or starting with "[" or ";", and a
 * key and value longer than 2046 bytes together (the reader's line of 2047) cannot be stored in
 * the format and answer 3. */
LUMOBASE_API LumoUInt LumoBase_SetProfileString(const char* path, const char* section,
                                                const char* key, const char* value);

LUMOBASE_API LumoUInt LumoBase_RemoveProfileConfig(const char* path, const char* section,
                                                   const char* key);

LUMOBASE_API LumoUInt LumoBase_RemoveProfileSection(const char* path, const char* section);

LUMOBASE_API LumoUInt LumoBase_RenameProfileSection(const char* path, const char* oldSection,
                                                    const char* newSection);

/* 0 when the first section of that name holds the key, else 1 (also for a missing file). */
LUMOBASE_API LumoUInt LumoBase_SearchProfileConfig(const char* path, const char* section,
                                                   const char* key);

#endif
