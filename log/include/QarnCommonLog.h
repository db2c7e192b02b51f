/* The log service: one log handle per library per process, printf-style lines at six levels,
 * and the calls that list, delete and export the log files of a module.
 *
 * Calls return 1 for success and 0 for failure; EnableLog and the list calls return null on
 * failure. Texts are plain C strings. Log files lie in
 * <root><application>/log/<program>/<module>.log with one backup <module>.1.log; the settings
 * file is <root><application>/config/log.ini. The root defaults to the user's local
 * application-data folder. */
#ifndef QARNCOMMONLOG_H
#define QARNCOMMONLOG_H

#ifdef __cplusplus
#define QARNLOG_API extern "C" __attribute__((visibility("default")))
#else
#define QARNLOG_API __attribute__((visibility("default")))
#endif

#define QARNLOG_PRINTF(fmt_index) __attribute__((format(printf, fmt_index, fmt_index + 1)))

/* Opaque log handle; null means no handle. */
typedef void* LumoLogHandle;

/* Log levels, as used in log.ini. */
enum {
    LUMO_LOG_TRACE = 0,
    LUMO_LOG_DEBUG = 1,
    LUMO_LOG_INFO = 2,
    LUMO_LOG_WARN = 3,
    LUMO_LOG_ERROR = 4,
    LUMO_LOG_CRITICAL = 5,
    LUMO_LOG_OFF = 6
};

/* Opens a handle on the module's log file. rootDir null or empty: the local application-data
 * folder; appName null or empty: "VeyroScan". Names are ASCII letters and digits only.
 * Returns null on an invalid name or an unknown root. */
QARNLOG_API LumoLogHandle EnableLog(const char* rootDir, const char* appName,
                                    const char* moduleName);
/* 1 when the handle was open and is now closed; 0 for null or an unknown handle. */
QARNLOG_API int DisableLog(LumoLogHandle handle);

/* Formats at most 1023 characters and writes them at the call's level. 1 when the handle is
 * open (whether or not the level filter drops the line); 0 otherwise. */
QARNLOG_API int TraceLog(LumoLogHandle handle, const char* format, ...) QARNLOG_PRINTF(2);
QARNLOG_API int DebugLog(LumoLogHandle handle, const char* format, ...) QARNLOG_PRINTF(2);
QARNLOG_API int InfoLog(LumoLogHandle handle, const char* format, ...) QARNLOG_PRINTF(2);
QARNLOG_API int WarnLog(LumoLogHandle handle, const char* format, ...) QARNLOG_PRINTF(2);
QARNLOG_API int ErrorLog(LumoLogHandle handle, const char* format, ...) QARNLOG_PRINTF(2);
QARNLOG_API int CriticalLog(LumoLogHandle handle, const char* format, ...) QARNLOG_PRINTF(2);

/* Writes the log folder of the running program (ending with "/") into buffer when it fits
 * (size counts the terminator): 1; else 0 and the buffer unchanged. */
QARNLOG_API int GetLogFileDir(const char* rootDir, const char* appName, char* buffer,
                              unsigned int size);
/* Null-terminated list of the modules that have log files, or null; free with
 * ReleaseStringList. */
QARNLOG_API char** GetLogFileModuleList(const char* rootDir, const char* appName);
/* Null-terminated list of the module's existing log files (backup first, then the current
 * file) as full paths, or null; free with ReleaseStringList. */
QARNLOG_API char** GetLogFileNameList(const char* rootDir, const char* appName,
                                      const char* moduleName);
/* Frees a list of GetLogFileModuleList or GetLogFileNameList: 1; 0 for null. */
QARNLOG_API int ReleaseStringList(char** list);
/* Removes the module's log files (open handles go on in a new current file): 1 when both are
 * gone. */
QARNLOG_API int DeleteLogFile(const char* rootDir, const char* appName, const char* moduleName);
/* Copies the backup and then the current file of the module into destFile: 1 on success. */
QARNLOG_API int ExportLogFile(const char* rootDir, const char* appName, const char* moduleName,
                              const char* destFile);

#endif
