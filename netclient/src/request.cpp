#include "request.h"

#include <chrono>

#include "library.h"

namespace qarn::netclient {
namespace {

size_t append_reply(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

size_t sink(char*, size_t size, size_t count, void*) { return size * count; }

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
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, error_);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, sink);
}

Request::~Request() {
    if (curl_) curl_easy_cleanup(curl_);
    if (mime_) curl_mime_free(mime_);
    if (headers_) curl_slist_free_all(headers_);
}

void Request::set_url(const std::string& url) { curl_easy_setopt(curl_, CURLOPT_URL, url.c_str()); }

void Request::set_connect_timeout(long seconds) {
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, seconds);
}

void Request::add_header(const char* line) {
    headers_ = curl_slist_append(headers_, line);
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
}

void Request::collect_reply() {
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, append_reply);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply_);
}

void Request::discard_reply() { curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, sink); }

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

int Request::on_progress(curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                         curl_off_t ulnow) {
    const long long now = now_ms();
    if (dlnow + ulnow != moved_) {
        moved_ = dlnow + ulnow;
        last_move_ms_ = now;
    } else if (now - last_move_ms_ >= stall_seconds_ * 1000LL) {
        stalled_ = true;
        return 1;
    }
    if (!target_) return 0;
    DebugLog(log_handle(), "ulnow=%lld, ultotal=%lld", static_cast<long long>(ulnow),
             static_cast<long long>(ultotal));
    if (!target_->func) return 0;
    return target_->upload ? target_->func(ultotal, ulnow, target_->user)
                           : target_->func(dltotal, dlnow, target_->user);
}

curl_mime* Request::mime() {
    if (!mime_) mime_ = curl_mime_init(curl_);
    return mime_;
}

CURLcode Request::perform() {
    error_[0] = '\0';
    reply_.clear();
    moved_ = -1;
    last_move_ms_ = now_ms();
    stalled_ = false;
    return curl_easy_perform(curl_);
}

long Request::status() const {
    long code = 0;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

std::string Request::error_text(CURLcode code) const {
    if (stalled_) return "no data moved for " + std::to_string(stall_seconds_) + " seconds";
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
