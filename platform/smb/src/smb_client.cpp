#include "smb_client.h"

#include <fcntl.h>
#include <libsmbclient.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "stall_watch.h"

namespace qarn::smb {

struct Connection::Context {
    SMBCCTX* ctx = nullptr;
    SMBCFILE* file = nullptr;
    Credentials credentials;
    LogSink sink;
    std::unique_ptr<StallWatch> watch;
    int stall_ms = 0;
    size_t write_turn = 0;  // what the next write call moves at most
};

namespace {

// The library's log callback is process-wide: it forwards to the sink of the connection that
// is signing in or transferring on this thread.
thread_local Connection::Context* current_context = nullptr;

void forward_log(void* /*private_ptr*/, int level, const char* text) {
    Connection::Context* c = current_context;
    if (c && c->sink && text) c->sink(level, text);
}

void copy_out(const std::string& value, char* out, int size) {
    if (!out || size <= 0) return;
    std::snprintf(out, size_t(size), "%s", value.c_str());
}

void supply_credentials(SMBCCTX* ctx, const char* /*server*/, const char* /*share*/,
                        char* workgroup, int workgroup_size, char* user, int user_size,
                        char* password, int password_size) {
    auto* c = static_cast<Connection::Context*>(smbc_getOptionUserData(ctx));
    if (!c) return;
    if (!c->credentials.domain.empty()) copy_out(c->credentials.domain, workgroup, workgroup_size);
    copy_out(c->credentials.user, user, user_size);
    copy_out(c->credentials.password, password, password_size);
}

// Binds the connection's sink to the library's log for the span of one call.
class LogScope {
public:
    explicit LogScope(Connection::Context* c) : saved_(current_context) { current_context = c; }
    ~LogScope() { current_context = saved_; }

private:
    Connection::Context* saved_;
};

// The client library keeps process-wide state (its configuration, its memory pools) that two
// contexts used from two threads at once corrupt, and this build of it exports no call that
// makes it thread-aware: every call into it, from making a context to freeing it, holds this
// lock. Two uploads from two threads then take turns call by call; they share this loaded
// plug-in, and with it the lock. A mutex has nothing to destroy, so neither an exit nor the
// plug-in's unload frees it under an upload.
std::mutex& library_lock() {
    static std::mutex lock;
    return lock;
}

// One call into the client library, in its turn, watched for a stall. The watch counts only the
// time the call runs, not the time it waits for its turn.
class WatchedCall {
public:
    explicit WatchedCall(Connection::Context* c) : turn_(library_lock()), watch_(c->watch.get()) {
        if (watch_) watch_->call_started();
    }
    ~WatchedCall() {
        if (watch_) watch_->call_ended();
    }

private:
    std::lock_guard<std::mutex> turn_;
    StallWatch* watch_;
};

// A write call moves at most this much, so that an upload beside it gets its turn.
constexpr size_t kWriteTurn = 1 << 20;
// The first write call, before the link's pace is known, and the least one.
constexpr size_t kFirstWriteTurn = 64 << 10;
constexpr size_t kLeastWriteTurn = 4 << 10;

// A write call takes a quarter of the stall time at the pace the last one went. The client
// library bounds each request by twice the stall time, however steadily its bytes move, and a
// buffer on the way (a relay, a VPN) hides them from the watch until the server answers: a
// turn sized to the link keeps a slow link that moves from being cut as stalled.
size_t next_write_turn(size_t moved, std::chrono::steady_clock::duration took, int stall_ms) {
    const double seconds = std::max(1e-6, std::chrono::duration<double>(took).count());
    const double turn = double(moved) / seconds * (stall_ms / 4000.0);
    if (turn >= double(kWriteTurn)) return kWriteTurn;
    return std::max(kLeastWriteTurn, size_t(turn));
}

std::string encode_component(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char ch : text) {
        if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            out += char(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

}  // namespace

std::unique_ptr<Connection> Connection::create(const Credentials& credentials, uint16_t port,
                                               int stall_ms, LogSink sink) {
    std::unique_ptr<Connection> connection(new Connection);
    connection->context_ = std::make_unique<Context>();
    Context* c = connection->context_.get();
    c->credentials = credentials;
    c->sink = std::move(sink);
    LogScope scope(c);
    c->stall_ms = stall_ms;
    c->write_turn = kFirstWriteTurn;
    // Connections that appear while this session's calls run are the session's.
    c->watch = std::make_unique<StallWatch>(port ? port : 445, stall_ms);
    WatchedCall call(c);
    c->ctx = smbc_new_context();
    if (!c->ctx) return nullptr;
    smbc_setDebug(c->ctx, 0);
    smbc_setLogCallback(c->ctx, nullptr, forward_log);
    smbc_setOptionDebugToStderr(c->ctx, 0);
    smbc_setOptionUserData(c->ctx, c);
    smbc_setFunctionAuthDataWithContext(c->ctx, supply_credentials);
    // A refused sign-in must fail, not quietly become an anonymous session.
    smbc_setOptionNoAutoAnonymousLogin(c->ctx, credentials.guest ? 0 : 1);
    smbc_setOptionUseKerberos(c->ctx, 0);
    smbc_setOptionFallbackAfterKerberos(c->ctx, 1);
    // The watch ends a stalled session; the library's own bound on each request stays behind
    // it, in case the watch cannot see the session's connection.
    smbc_setTimeout(c->ctx, 2 * stall_ms);
    if (port) smbc_setPort(c->ctx, port);
    if (!smbc_init_context(c->ctx)) {
        smbc_free_context(c->ctx, 1);
        c->ctx = nullptr;
        return nullptr;
    }
    return connection;
}

Connection::~Connection() {
    if (!context_) return;
    LogScope scope(context_.get());
    close_file();
    if (context_->ctx) {
        WatchedCall call(context_.get());
        smbc_free_context(context_->ctx, 1);
    }
    context_->watch.reset();
}

void Connection::fail(const char* what) {
    if (context_->watch && context_->watch->cut())
        error_ = std::string(what) + ": no byte moved for " +
                 std::to_string(context_->stall_ms / 1000) + " seconds";
    else
        error_ = std::string(what) + ": " + std::strerror(errno);
}

bool Connection::stalled() {
    if (!context_->watch || !context_->watch->cut()) return false;
    errno = ETIMEDOUT;
    return true;
}

bool Connection::open_for_write(const std::string& server, const std::string& share,
                                const std::string& path) {
    Context* c = context_.get();
    LogScope scope(c);
    close_file();
    const std::string url = "smb://" + server + "/" + encode_component(share) + "/" + path;
    smbc_open_fn open = smbc_getFunctionOpen(c->ctx);
    if (!stalled()) {
        WatchedCall call(c);
        c->file = open(c->ctx, url.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (!c->file) {
        fail("open");
        return false;
    }
    return true;
}

ssize_t Connection::write(const void* data, size_t size) {
    Context* c = context_.get();
    LogScope scope(c);
    if (!c->file) return -1;
    smbc_write_fn write_fn = smbc_getFunctionWrite(c->ctx);
    ssize_t n = -1;
    if (!stalled()) {
        WatchedCall call(c);
        const auto started = std::chrono::steady_clock::now();
        n = write_fn(c->ctx, c->file, data, std::min(size, c->write_turn));
        if (n > 0)
            c->write_turn =
                next_write_turn(size_t(n), std::chrono::steady_clock::now() - started, c->stall_ms);
    }
    if (n < 0) fail("write");
    return n;
}

bool Connection::close_file() {
    Context* c = context_.get();
    if (!c || !c->file) return true;
    LogScope scope(c);
    smbc_close_fn close_fn = smbc_getFunctionClose(c->ctx);
    int rc = -1;
    {
        // Also after a stall: the client library releases the file, with nothing left to wait
        // for on a connection that has ended.
        WatchedCall call(c);
        rc = close_fn(c->ctx, c->file);
    }
    c->file = nullptr;
    if (rc < 0) {
        fail("close");
        return false;
    }
    return true;
}

}  // namespace qarn::smb
