// The plug-in's exports, each a thin shell over the connection class.
#include "qarn_smb/smb_plugin.h"

#include <memory>
#include <new>
#include <string>

#include "smb_client.h"

// Turns plain C calls into calls on the one connection a session holds, with bool results becoming
// 0 or -1. Each file goes through open, write and close between connect and disconnect. C linkage
// and default visibility let a loader find the exports by name.
#define QARN_SMB_EXPORT extern "C" __attribute__((visibility("default")))

struct QarnSmbSession {
    std::unique_ptr<qarn::smb::Connection> connection;
};

QARN_SMB_EXPORT QarnSmbSession* QarnSmbConnect(const char* domain, const char* user,
                                               const char* password, int guest, unsigned short port,
                                               int stall_ms, QarnSmbLogFunc log, void* log_user) {
    qarn::smb::Credentials credentials;
    credentials.domain = domain ? domain : "";
    credentials.user = user ? user : "";
    credentials.password = password ? password : "";
    credentials.guest = guest != 0;
    qarn::smb::LogSink sink;
    // The sink keeps both pointers, so log_user must stay valid until the disconnect, which can
    // still log.
    if (log) sink = [log, log_user](int level, const char* text) { log(log_user, level, text); };
    auto connection = qarn::smb::Connection::create(credentials, port, stall_ms, std::move(sink));
    if (!connection) return nullptr;
    auto* session = new (std::nothrow) QarnSmbSession;
    if (session) session->connection = std::move(connection);
    return session;
}

QARN_SMB_EXPORT int QarnSmbOpenForWrite(QarnSmbSession* session, const char* server,
                                        const char* share, const char* path) {
    // A null argument fails here without touching the stored error text.
    if (!session || !server || !share || !path) return -1;
    return session->connection->open_for_write(server, share, path) ? 0 : -1;
}

QARN_SMB_EXPORT long long QarnSmbWrite(QarnSmbSession* session, const void* data, size_t size) {
    if (!session || !data) return -1;
    // A short count is normal: a session's first write moves at most 64 KiB, so the caller must
    // continue from there.
    return session->connection->write(data, size);
}

QARN_SMB_EXPORT int QarnSmbCloseFile(QarnSmbSession* session) {
    if (!session) return -1;
    // With no file open this is 0.
    return session->connection->close_file() ? 0 : -1;
}

QARN_SMB_EXPORT const char* QarnSmbError(QarnSmbSession* session) {
    // Successful calls do not clear the text, so it means something only after a failure.
    return session ? session->connection->error().c_str() : "no session";
}

// A refused close goes unreported here; QarnSmbCloseFile beforehand tells.
QARN_SMB_EXPORT void QarnSmbDisconnect(QarnSmbSession* session) { delete session; }
