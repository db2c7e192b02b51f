/* Named pipes: a one-to-one, full-duplex byte channel between two processes of the same user.
 * The server end is a Unix-domain socket under the user's own runtime folder ($XDG_RUNTIME_DIR,
 * else the per-user temporary folder); a peer of another user is refused. On connection the
 * ends exchange their process ids (the client's first, 4 bytes each) and each end then watches
 * the other process: once it has ended, every read and write fails. Reads and writes block; a
 * stop call releases them. Result codes: 0, 1 failure, 3 invalid argument. */
#ifndef QARNBASE_PIPE_H
#define QARNBASE_PIPE_H

#include "types.h"

typedef struct LumoNamedPipeServerRecord* LumoNamedPipeServer;
typedef struct LumoNamedPipeClientRecord* LumoNamedPipeClient;

/* 1 when another server serves the name or the socket cannot be made; it waits for no client.
 * Names have at most 246 characters and no "/". */
LUMOBASE_API LumoUInt LumoBase_OpenNamedPipeServer(const char* name, LumoNamedPipeServer* server);
/* The first read accepts the client and makes the handshake (a failed one is tried again by the
 * next read); then up to size bytes, count the bytes read. */
LUMOBASE_API LumoUInt LumoBase_NamedPipeServerRead(LumoNamedPipeServer server, void* buffer,
                                                   LumoUInt size, LumoUInt* count);
/* 1 before the first read's handshake. */
LUMOBASE_API LumoUInt LumoBase_NamedPipeServerWrite(LumoNamedPipeServer server, const void* buffer,
                                                    LumoUInt size, LumoUInt* count);
LUMOBASE_API LumoUInt LumoBase_NamedPipeServerStop(LumoNamedPipeServer server);
LUMOBASE_API LumoUInt LumoBase_CloseNamedPipeServer(LumoNamedPipeServer server);

/* Connects to the server of the name (1 at once when there is none) and makes the handshake,
 * waiting for the server's first read. */
LUMOBASE_API LumoUInt LumoBase_OpenNamedPipeClient(const char* name, LumoNamedPipeClient* client);
LUMOBASE_API LumoUInt LumoBase_NamedPipeClientRead(LumoNamedPipeClient client, void* buffer,
                                                   LumoUInt size, LumoUInt* count);
LUMOBASE_API LumoUInt LumoBase_NamedPipeClientWrite(LumoNamedPipeClient client, const void* buffer,
                                                    LumoUInt size, LumoUInt* count);
LUMOBASE_API LumoUInt LumoBase_NamedPipeClientStop(LumoNamedPipeClient client);
LUMOBASE_API LumoUInt LumoBase_CloseNamedPipeClient(LumoNamedPipeClient client);

#endif
