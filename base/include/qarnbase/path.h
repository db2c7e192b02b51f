/* Where things live (configuration, cache, documents, temporary and font files), path pieces,
   folders and files, processes and libraries loaded at run time.
   Text outputs are an out buffer and its size in bytes (terminator included), copied only when
   the whole text fits (else 1). Folder texts end with "/"; "\" is accepted on input. */
#ifndef QARNBASE_PATH_H
#define QARNBASE_PATH_H

#include "types.h"

typedef struct LumoDllRecord* LumoDll;

/* Folders (none of these calls creates the folder it names, except that the per-user temporary
   folder is made private to the user when it is first named). */
LUMOBASE_API LumoUInt LumoBase_GetConfigPath(char* out, LumoUInt size);
LUMOBASE_API LumoUInt LumoBase_GetCacheFilePath(char* out, LumoUInt size);
LUMOBASE_API LumoUInt LumoBase_GetLocalConfigPath(char* out, LumoUInt size);
LUMOBASE_API LumoUInt LumoBase_GetDocumentsPath(char* out, LumoUInt size);
LUMOBASE_API LumoUInt LumoBase_GetTmpPath(char* out, LumoUInt size);
LUMOBASE_API LumoUInt LumoBase_GetCurrentDir(char* out, LumoUInt size);
LUMOBASE_API LumoUInt LumoBase_SetCurrentDir(const char* path);
LUMOBASE_API LumoUInt LumoBase_GetFontFileName(const char* fontName, char* out, LumoUInt size);

/* Path pieces. */
LUMOBASE_API LumoUInt LumoBase_GetFileName(const char* path, char* out, LumoUInt size);
LUMOBASE_API LumoUInt LumoBase_GetFilePath(const char* path, char* out, LumoUInt size);
LUMOBASE_API LumoUInt LumoBase_GetFileSuffix(const char* path, char* out, LumoUInt size);
LUMOBASE_API LumoUInt LumoBase_GetFilePrefix(const char* path, char* out, LumoUInt size);
LUMOBASE_API LumoUInt LumoBase_StandardiseFileName(const char* path, char* out, LumoUInt size);

/* Names. */
LUMOBASE_API LumoUInt LumoBase_GetTmpFileName(const char* suffix, char* out, LumoUInt size);
LUMOBASE_API LumoUInt LumoBase_GetUuid(char* out, LumoUInt size);
LUMOBASE_API LumoUInt LumoBase_GetModuleName(const void* address, char* out, LumoUInt size);
LUMOBASE_API LumoUInt LumoBase_GetProcessName(char* out, LumoUInt size);

/* Files and folders. */
LUMOBASE_API LumoUInt LumoBase_CreateDir(const char* path);
LUMOBASE_API LumoUInt LumoBase_DeleteDir(const char* path);
LUMOBASE_API LumoUInt LumoBase_DeleteFile(const char* path);

/* Processes. The command line is split into arguments by the Windows quoting rules and the
   program is started directly (never through a shell); the call does not wait for it. */
LUMOBASE_API LumoUInt LumoBase_RunProcess(const char* commandLine);
LUMOBASE_API LumoUInt LumoBase_GetProcessIsRun(const char* programPath, int* isRunning);

/* Libraries loaded at run time, by full path. */
LUMOBASE_API LumoUInt LumoBase_CreateDll(const char* path, LumoDll* dll);
LUMOBASE_API LumoUInt LumoBase_GetDllProcAddress(LumoDll dll, const char* name, void** proc);
LUMOBASE_API LumoUInt LumoBase_DestroyDll(LumoDll dll);

#endif
