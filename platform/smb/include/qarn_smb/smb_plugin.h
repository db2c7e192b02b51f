/* The interface of the SMB plug-in (libQarnSmb.so beside the network client's library), which
 * holds the thin layer over Samba's client library. The network client loads it at run time by
 * its full path, so that no other library of the suite links the client library. Plain C calls;
 * texts in UTF-8. */
#ifndef QARN_SMB_SMB_PLUGIN_H
#define QARN_SMB_SMB_PLUGIN_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QarnSmbSession QarnSmbSession;

/* The client library's messages: level 0 is an error, higher levels are detail. */
typedef void (*QarnSmbLogFunc)(void* user, int level, const char* text);

/* A session signed in with these credentials when it first reaches a server (guest non-zero: a
 * guest sign-in, falling back to an anonymous one). Once no byte has moved for stall_ms while a
 * call waits for the server, the session ends and that call and every later one fail. NULL when
 * the client library's context cannot be made. */
typedef QarnSmbSession* (*QarnSmbConnectFunc)(const char* domain, const char* user,
                                              const char* password, int guest, unsigned short port,
                                              int stall_ms, QarnSmbLogFunc log, void* log_user);
/* Creates or truncates smb://server/share/path (path percent-encoded as in URLs): 0, or -1
 * with the reason in QarnSmbError. */
typedef int (*QarnSmbOpenForWriteFunc)(QarnSmbSession* session, const char* server,
                                       const char* share, const char* path);
/* The bytes written (at most size), or -1. */
typedef long long (*QarnSmbWriteFunc)(QarnSmbSession* session, const void* data, size_t size);
/* Closes the open file: 0, or -1 when the server refused the close. */
typedef int (*QarnSmbCloseFileFunc)(QarnSmbSession* session);
/* The reason of the last failure; valid until the next call on the session. */
typedef const char* (*QarnSmbErrorFunc)(QarnSmbSession* session);
/* Closes what is open and ends the session. */
typedef void (*QarnSmbDisconnectFunc)(QarnSmbSession* session);

#define QARN_SMB_PLUGIN_FILE "libQarnSmb.so"

#ifdef __cplusplus
}
#endif

#endif
