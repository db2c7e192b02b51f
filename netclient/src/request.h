// One libcurl exchange: a fresh easy handle with the options every request shares (no signals,
// TLS always verified against the configured CA file, the stall limit), its header list and
// multipart form, all released when the request goes.
#ifndef QARN_NETCLIENT_REQUEST_H
#define QARN_NETCLIENT_REQUEST_H

#include <curl/curl.h>

#include <string>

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
    // The reply body collected into reply(); without this the body goes nowhere.
    void collect_reply();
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

private:
    CURL* curl_ = nullptr;
    curl_slist* headers_ = nullptr;
    curl_mime* mime_ = nullptr;
    std::string reply_;
    std::string body_;
    char error_[CURL_ERROR_SIZE] = {};
    ProgressTarget* target_ = nullptr;
    long stall_seconds_ = 30;
    curl_off_t moved_ = -1;
    long long last_move_ms_ = 0;
    bool stalled_ = false;
};

// The JSON exchange shared by the report server, the partner and the MES: 0 and the reply, or
// 1 after logging the failure (when log_failure).
LumoUInt perform_logged(Request& request, bool log_failure);

}  // namespace qarn::netclient

#endif
