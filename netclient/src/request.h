// One libcurl exchange: a fresh easy handle with the options every request shares (no signals,
// TLS always verified against the configured CA file, the stall limit, the connection closed
// when the exchange ends), its header list and multipart form, all released when the request
// goes.
#ifndef QARN_NETCLIENT_REQUEST_H
#define QARN_NETCLIENT_REQUEST_H

#include <curl/curl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "QarnVersion.h"
#include "settings.h"

namespace qarn::netclient {

// What the progress callback hands on to the caller's function.
struct ProgressTarget {
    LumoVersionProgressFunc func = nullptr;
    void* user = nullptr;
    bool upload = true;  // the upload counters, else the download counters
};

class Request {
public:
    // protocols: the schemes the URL may use ("http,https", "ftp,ftps").
    Request(const Settings& settings, const char* protocols);
    ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    bool ok() const { return curl_ != nullptr; }
    CURL* handle() { return curl_; }

    void set_url(const std::string& url);
    void set_connect_timeout(long seconds);
    void add_header(const char* line);
    // The reply body collected into reply(), at most limit bytes as they arrive (decoded when
    // compressed): a longer reply fails the exchange.
    void collect_reply(size_t limit);
    // The reply body written to the file, at most limit bytes, as collect_reply.
    void write_reply(FILE* file, long long limit);
    // The reply body read and dropped (the default): nobody waits for it, so its bytes do not
    // keep the exchange alive. Once its first bytes have come, the exchange ends with the
    // server's answer: what comes past a small bound, or after the stall time, is dropped.
    void discard_reply();
    void post_body(const std::string& body);
    // The GET headers of the report server, which also turn on decoding compressed replies.
    void report_get_headers();
    // Forwards progress to the target, which must outlive perform().
    void forward_progress(ProgressTarget* target);
    curl_mime* mime();

    CURLcode perform();
    long status() const;
    const std::string& reply() const { return reply_; }
    // libcurl's text for the code, with the detail of the error buffer when there is one.
    std::string error_text(CURLcode code) const;

    // libcurl's progress hook: watches for a stall and forwards to the caller's target.
    int on_progress(curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow);
    // libcurl's socket hooks: the exchange's sockets are watched for bytes the peer has not
    // taken yet, also after libcurl is done with one (an FTP data connection).
    void on_socket_opened(curl_socket_t socket);
    void on_socket_closed(curl_socket_t socket);
    // libcurl's trace hook saw the closing QUIT go out.
    void on_quit_sent();
    // libcurl's write hook: false ends the exchange.
    bool take_reply(const char* data, size_t size);

private:
    // Why this side ended the exchange, for its error text. reply_dropped: the rest of a reply
    // nobody reads, once the peer has taken the whole upload (if any): the exchange ends answered.
    enum class Cut {
        none,
        no_progress,
        no_final_reply,
        reply_unending,
        reply_dropped,
        reply_too_long,
        quit_unanswered
    };
    enum class ReplyTo { nowhere, text, file };
    void take_reply_into(ReplyTo to, long long limit);
    // Bytes written to the exchange's sockets that the peer has not acknowledged.
    long long unsent_bytes();
    // Whether the peer has taken every byte of the upload (true without one).
    bool whole_upload_taken();
    void close_drained(bool all);
    // Once this side has ended the exchange nothing more is said or awaited on its sockets: a
    // closing command (an FTP QUIT) to a peer that no longer answers would wait for it.
    void end_exchange();

    CURL* curl_ = nullptr;
    curl_slist* headers_ = nullptr;
    curl_mime* mime_ = nullptr;
    std::string reply_;
    std::string body_;
    char error_[CURL_ERROR_SIZE] = {};
    ProgressTarget* target_ = nullptr;
    long stall_seconds_ = 30;
    long long moved_ = -1;
    long long last_move_ms_ = 0;
    Cut cut_ = Cut::none;
    long long cut_limit_seconds_ = 0;
    bool cancelled_ = false;
    long long quit_sent_ms_ = -1;
    ReplyTo reply_to_ = ReplyTo::nowhere;
    FILE* reply_file_ = nullptr;
    long long reply_limit_ = 0;
    long long reply_bytes_ = 0;
    std::vector<curl_socket_t> sockets_;   // open, libcurl's
    std::vector<curl_socket_t> draining_;  // given back by libcurl, still sending
};

// The JSON exchange shared by the report server, the partner and the MES: 0 and the reply, or
// 1 after logging the failure (when log_failure).
LumoUInt perform_logged(Request& request, bool log_failure);

}  // namespace qarn::netclient

#endif
