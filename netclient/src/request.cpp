#include "request.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "library.h"

namespace qarn::netclient {
namespace {

// Once the peer has taken the last byte of an upload, how many stall times its final reply may
// take: it may still be working through what its own buffers hold.
constexpr long kFinalReplyStalls = 2;
// How long an FTP QUIT waits for its answer: the transfer has been judged by then, and a run of
// uploads must not wait out a stall time per file on a server that never answers it.
constexpr long long kQuitReplyMs = 1000;
// A reply nobody reads: enough for an answer page, far short of what a peer that talks on sends.
// What comes after it is dropped; the server's status still answers for the exchange.
constexpr long long kDiscardedReplyLimit = 1024 * 1024;

size_t reply_hook(char* data, size_t size, size_t count, void* user) {
    return static_cast<Request*>(user)->take_reply(data, size * count) ? size * count : 0;
}

int socket_opened(void* user, curl_socket_t socket, curlsocktype purpose) {
    // An accepted (active FTP) socket is closed by libcurl itself, so it is not watched.
    if (purpose == CURLSOCKTYPE_IPCXN) static_cast<Request*>(user)->on_socket_opened(socket);
    return CURL_SOCKOPT_OK;
}

int socket_closed(void* user, curl_socket_t socket) {
    static_cast<Request*>(user)->on_socket_closed(socket);
    return 0;
}

long long queued_bytes(curl_socket_t socket) {
    int queued = 0;
    return ioctl(socket, SIOCOUTQ, &queued) == 0 && queued > 0 ? queued : 0;
}

// Closes a socket after reading what the peer sent and nobody read (a little of it at most, so
// that a peer still streaming a reply cannot keep this going): closing with unread bytes resets
// the connection, which throws away what the peer has not read yet.
void close_quietly(curl_socket_t socket) {
    char scratch[4096];
    for (int reads = 0; reads < 16 && recv(socket, scratch, sizeof scratch, MSG_DONTWAIT) > 0;
         ++reads) {
    }
    close(socket);
}

// libcurl's trace, on only for FTP: it shows when the closing QUIT goes out.
int trace_hook(CURL* /*handle*/, curl_infotype type, char* data, size_t size, void* user) {
    if (type == CURLINFO_HEADER_OUT && size >= 4 && std::memcmp(data, "QUIT", 4) == 0)
        static_cast<Request*>(user)->on_quit_sent();
    return 0;
}

int progress_hook(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                  curl_off_t ulnow) {
    return static_cast<Request*>(user)->on_progress(dltotal, dlnow, ultotal, ulnow);
}

long long now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Request::Request(const Settings& settings, const char* protocols) : curl_(curl_easy_init()) {
    if (!curl_) return;
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.ca_file.empty())
        curl_easy_setopt(curl_, CURLOPT_CAINFO, settings.ca_file.c_str());
    // No byte for the stall time ends the exchange; a slow transfer that still moves goes on.
    // libcurl's own low-speed check averages over several seconds, so the hook watches.
    stall_seconds_ = settings.stall_seconds;
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, progress_hook);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl_, CURLOPT_SOCKOPTFUNCTION, socket_opened);
    curl_easy_setopt(curl_, CURLOPT_SOCKOPTDATA, this);
    curl_easy_setopt(curl_, CURLOPT_CLOSESOCKETFUNCTION, socket_closed);
    curl_easy_setopt(curl_, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, error_);
    // The handle serves one exchange: its connection closes as the exchange ends, while the
    // watch above still runs. Left open, it would be closed when the handle goes, where an FTP
    // QUIT waits libcurl's two minutes for a peer that answers nothing.
    curl_easy_setopt(curl_, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, reply_hook);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
    if (std::strstr(protocols, "ftp")) {
        curl_easy_setopt(curl_, CURLOPT_DEBUGFUNCTION, trace_hook);
        curl_easy_setopt(curl_, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(curl_, CURLOPT_VERBOSE, 1L);
    }
    discard_reply();
}

Request::~Request() {
    if (curl_) curl_easy_cleanup(curl_);
    close_drained(true);
    if (mime_) curl_mime_free(mime_);
    if (headers_) curl_slist_free_all(headers_);
}

void Request::set_url(const std::string& url) { curl_easy_setopt(curl_, CURLOPT_URL, url.c_str()); }

void Request::set_connect_timeout(long seconds) {
    // libcurl calls no progress hook during a TLS handshake (an FTP AUTH TLS one included), so
    // the watch cannot see a peer fall silent there: the stall time bounds the connection too.
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, std::min(seconds, stall_seconds_));
}

void Request::on_quit_sent() { quit_sent_ms_ = now_ms(); }

void Request::add_header(const char* line) {
    headers_ = curl_slist_append(headers_, line);
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
}

void Request::take_reply_into(ReplyTo to, long long limit) {
    reply_to_ = to;
    reply_limit_ = limit;
    // A kept reply that announces more is refused before its body comes; one nobody reads is
    // read up to its bound whatever it announces.
    curl_easy_setopt(curl_, CURLOPT_MAXFILESIZE_LARGE,
                     curl_off_t(to == ReplyTo::nowhere ? 0 : limit));
}

void Request::collect_reply(size_t limit) {
    take_reply_into(ReplyTo::text, static_cast<long long>(limit));
}

void Request::write_reply(FILE* file, long long limit) {
    reply_file_ = file;
    take_reply_into(ReplyTo::file, limit);
}

void Request::discard_reply() { take_reply_into(ReplyTo::nowhere, kDiscardedReplyLimit); }

bool Request::take_reply(const char* data, size_t size) {
    if (static_cast<long long>(size) > reply_limit_ - reply_bytes_) {
        cut_ = reply_to_ == ReplyTo::nowhere && whole_upload_taken() ? Cut::reply_dropped
                                                                     : Cut::reply_too_long;
        end_exchange();
        return false;
    }
    reply_bytes_ += static_cast<long long>(size);
    switch (reply_to_) {
        case ReplyTo::text:
            reply_.append(data, size);
            return true;
        case ReplyTo::file:
            return std::fwrite(data, 1, size, reply_file_) == size;
        case ReplyTo::nowhere:
            return true;
    }
    return false;
}

void Request::on_socket_opened(curl_socket_t socket) { sockets_.push_back(socket); }

void Request::on_socket_closed(curl_socket_t socket) {
    sockets_.erase(std::remove(sockets_.begin(), sockets_.end(), socket), sockets_.end());
    if (queued_bytes(socket) == 0) {
        close_quietly(socket);
        return;
    }
    // The peer still takes what was sent: it gets the end of the stream, and the socket stays
    // open to the watch until the peer has taken everything.
    shutdown(socket, SHUT_WR);
    draining_.push_back(socket);
}

long long Request::unsent_bytes() {
    long long unsent = 0;
    for (curl_socket_t socket : sockets_) unsent += queued_bytes(socket);
    for (curl_socket_t socket : draining_) unsent += queued_bytes(socket);
    return unsent;
}

bool Request::whole_upload_taken() {
    curl_off_t total = 0;
    curl_off_t sent = 0;
    curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_UPLOAD_T, &total);
    curl_easy_getinfo(curl_, CURLINFO_SIZE_UPLOAD_T, &sent);
    return sent >= total && unsent_bytes() == 0;
}

void Request::close_drained(bool all) {
    auto kept = draining_.begin();
    for (curl_socket_t socket : draining_) {
        if (all || queued_bytes(socket) == 0)
            close_quietly(socket);
        else
            *kept++ = socket;
    }
    draining_.erase(kept, draining_.end());
}

void Request::post_body(const std::string& body) {
    body_ = body;
    curl_easy_setopt(curl_, CURLOPT_POST, 1L);
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body_.c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body_.size()));
}

void Request::report_get_headers() {
    add_header("Accept-Encoding:gzip, deflate, sdch");
    add_header("Accept-Language:zh-CN,zh;q=0.8");
    add_header("Connection:keep-alive");
    // The header above asks for compressed replies; this makes libcurl decode them (the line
    // written above replaces libcurl's own).
    curl_easy_setopt(curl_, CURLOPT_ACCEPT_ENCODING, "");
}

void Request::forward_progress(ProgressTarget* target) { target_ = target; }

void Request::end_exchange() {
    for (curl_socket_t socket : sockets_) shutdown(socket, SHUT_RDWR);
}

int Request::on_progress(curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                         curl_off_t ulnow) {
    // libcurl still calls while it closes the connection after the exchange was ended.
    if (cut_ != Cut::none || cancelled_) return 1;
    const long long now = now_ms();
    if (quit_sent_ms_ >= 0) {
        // The exchange is over; its QUIT gets a short answer time, whatever libcurl waits.
        if (now - quit_sent_ms_ < kQuitReplyMs) return 0;
        cut_limit_seconds_ = kQuitReplyMs / 1000;
        cut_ = Cut::quit_unanswered;
        end_exchange();
        return 1;
    }
    // What the peer has taken: bytes handed to libcurl still queued in a socket do not count,
    // nor do the bytes of a reply nobody reads.
    const long long unsent = unsent_bytes();
    close_drained(false);
    const bool reply_read = reply_to_ != ReplyTo::nowhere;
    const long long moved = (reply_read ? dlnow : 0) + ulnow - unsent;
    const bool upload_taken = ultotal > 0 && ulnow >= ultotal && unsent == 0;
    const bool awaiting_reply = upload_taken && (dlnow == 0 || !reply_read);
    const long long limit_ms = stall_seconds_ * 1000LL * (awaiting_reply ? kFinalReplyStalls : 1);
    if (moved != moved_) {
        moved_ = moved;
        last_move_ms_ = now;
    } else if (now - last_move_ms_ >= limit_ms) {
        cut_limit_seconds_ = limit_ms / 1000;
        if (!reply_read && dlnow > 0)
            cut_ = whole_upload_taken() ? Cut::reply_dropped : Cut::reply_unending;
        else
            cut_ = awaiting_reply ? Cut::no_final_reply : Cut::no_progress;
        end_exchange();
        return 1;
    }
    if (!target_) return 0;
    DebugLog(log_handle(), "ulnow=%lld, ultotal=%lld", static_cast<long long>(ulnow),
             static_cast<long long>(ultotal));
    if (!target_->func) return 0;
    const int verdict = target_->upload ? target_->func(ultotal, ulnow, target_->user)
                                        : target_->func(dltotal, dlnow, target_->user);
    if (verdict != 0) {
        cancelled_ = true;
        end_exchange();
    }
    return verdict;
}

curl_mime* Request::mime() {
    if (!mime_) mime_ = curl_mime_init(curl_);
    return mime_;
}

CURLcode Request::perform() {
    error_[0] = '\0';
    reply_.clear();
    reply_bytes_ = 0;
    moved_ = -1;
    last_move_ms_ = now_ms();
    cut_ = Cut::none;
    cancelled_ = false;
    quit_sent_ms_ = -1;
    CURLcode code = curl_easy_perform(curl_);
    close_drained(true);
    // The server has answered when the body of its reply comes: the rest of a reply nobody
    // reads is not waited for, and the exchange ends with that answer.
    if (code != CURLE_OK && cut_ == Cut::reply_dropped) {
        DebugLog(log_handle(), "the rest of the reply (after %lld bytes) was dropped",
                 reply_bytes_);
        code = CURLE_OK;
    }
    return code;
}

long Request::status() const {
    long code = 0;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

std::string Request::error_text(CURLcode code) const {
    switch (cut_) {
        case Cut::no_progress:
            return "no data moved for " + std::to_string(cut_limit_seconds_) + " seconds";
        case Cut::no_final_reply:
            return "no reply " + std::to_string(cut_limit_seconds_) +
                   " seconds after the peer took the whole upload";
        case Cut::reply_unending:
            return "the reply did not end within " + std::to_string(cut_limit_seconds_) +
                   " seconds of the last byte sent";
        case Cut::quit_unanswered:
            return "no answer to QUIT within " + std::to_string(cut_limit_seconds_) + " seconds";
        case Cut::reply_too_long:
            return "the reply is longer than " + std::to_string(reply_limit_) + " bytes";
        case Cut::reply_dropped:  // an exchange that ended answered
        case Cut::none:
            break;
    }
    std::string text = curl_easy_strerror(code);
    if (error_[0]) text += std::string(" (") + error_ + ")";
    return text;
}

LumoUInt perform_logged(Request& request, bool log_failure) {
    const CURLcode code = request.perform();
    if (code == CURLE_OK) return 0;
    if (log_failure)
        ErrorLog(log_handle(), "curl_easy_perform() failed: %s", request.error_text(code).c_str());
    return 1;
}

}  // namespace qarn::netclient
