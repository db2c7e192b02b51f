// FTP and HTTP transfers of one file to or from a server the caller names.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "QarnVersion.h"
#include "library.h"
#include "qarnbase_core/file_mode.h"
#include "request.h"

using namespace qarn::netclient;

namespace {

constexpr const char* kFtp = "ftp,ftps";
constexpr const char* kHttp = "http,https";
constexpr long kTestConnectSeconds = 2;
constexpr long kTransferConnectSeconds = 10;

size_t read_file(char* data, size_t size, size_t count, void* file) {
    const size_t n = std::fread(data, size, count, static_cast<FILE*>(file)) * size;
    // A read error ends the upload as a failure instead of a short file on the server.
    return std::ferror(static_cast<FILE*>(file)) ? CURL_READFUNC_ABORT : n;
}

struct File {
    FILE* f = nullptr;
    explicit File(FILE* file) : f(file) {}
    ~File() {
        if (f) std::fclose(f);
    }
};

// TLS whenever the server offers it (explicit, AUTH TLS), for the login and the data alike; an
// ftps:// URL speaks TLS from its first byte anyway.
void ask_for_tls(Request& request) {
    curl_easy_setopt(request.handle(), CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
}

// Only a 2xx status is the server taking the upload or sending the file. A redirect is not
// followed (to another host or scheme, or round a loop): it stored nothing, and its page is not
// the file; nor is an error page.
LumoUInt judge_status(Request& request, const char* what) {
    const long status = request.status();
    if (status >= 200 && status < 300) return 0;
    ErrorLog(log_handle(), "%s: the server answered %ld", what, status);
    return 1;
}

// The folder of a path, for a temporary file beside it.
std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

}  // namespace

LumoUInt LumoVersion_FtpTest(const char* url) {
    if (!url) return 3;
    Request request(load_settings(), kFtp);
    if (!request.ok()) return 1;
    request.set_url(url);
    request.set_connect_timeout(kTestConnectSeconds);
    ask_for_tls(request);
    curl_easy_setopt(request.handle(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(request.handle(), CURLOPT_FTP_CREATE_MISSING_DIRS,
                     long(CURLFTP_CREATE_DIR_NONE));
    const CURLcode code = request.perform();
    if (code != CURLE_OK) {
        ErrorLog(log_handle(), "FTP connection test failed: %s", request.error_text(code).c_str());
        return 1;
    }
    return 0;
}

LumoUInt LumoVersion_HttpTest(const char* url) {
    if (!url) return 3;
    Request request(load_settings(), kHttp);
    if (!request.ok()) return 1;
    request.set_url(url);
    request.set_connect_timeout(kTestConnectSeconds);
    // Any reply counts, whatever its status: the test asks only whether the server answers.
    // The exchange still has to end, within the bounds of a reply nobody reads.
    request.discard_reply();
    return perform_logged(request, true);
}

LumoUInt LumoVersion_FtpUpload(const char* url, const char* localPath,
                               LumoVersionProgressFunc progress, void* userData) {
    if (!url || !localPath) return 3;
    File file(std::fopen(localPath, "rb"));
    if (!file.f) {
        ErrorLog(log_handle(), "FtpUpload: cannot open %s", localPath);
        return 1;
    }
    struct stat st {};
    if (fstat(fileno(file.f), &st) != 0) return 1;
    Request request(load_settings(), kFtp);
    if (!request.ok()) return 1;
    ProgressTarget target{progress, userData, true};
    CURL* curl = request.handle();
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    request.set_connect_timeout(kTransferConnectSeconds);
    request.set_url(url);
    ask_for_tls(request);
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, read_file);
    curl_easy_setopt(curl, CURLOPT_READDATA, file.f);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(st.st_size));
    request.forward_progress(&target);
    return perform_logged(request, true);
}

LumoUInt LumoVersion_HttpUpload(const char* url, const char* localPath,
                                LumoVersionProgressFunc progress, void* userData) {
    if (!url || !localPath) return 3;
    Request request(load_settings(), kHttp);
    if (!request.ok()) return 1;
    curl_mime* form = request.mime();
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, "filename");
    if (curl_mime_filedata(part, localPath) != CURLE_OK) {
        ErrorLog(log_handle(), "HttpUpload: cannot read %s", localPath);
        return 1;
    }
    part = curl_mime_addpart(form);
    curl_mime_name(part, "submit");
    curl_mime_data(part, "Submit", CURL_ZERO_TERMINATED);
    ProgressTarget target{progress, userData, true};
    request.set_connect_timeout(kTransferConnectSeconds);
    request.set_url(url);
    curl_easy_setopt(request.handle(), CURLOPT_MIMEPOST, form);
    // Nobody reads the reply body, so none of it is kept.
    request.discard_reply();
    request.forward_progress(&target);
    if (perform_logged(request, true) != 0) return 1;
    return judge_status(request, "HttpUpload");
}

LumoUInt LumoVersion_HttpDownload(const char* url, const char* localPath,
                                  LumoVersionProgressFunc progress, void* userData) {
    if (!url || !localPath) return 3;
    const Settings settings = load_settings();
    Request request(settings, kHttp);
    if (!request.ok()) return 1;
    // The body goes to a temporary file beside the target, which replaces the target only
    // when the whole body arrived: a failed download leaves the old file as it was.
    const std::string target_path = localPath;
    std::string temp = folder_of(target_path) + ".download-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        ErrorLog(log_handle(), "HttpDownload: Create File Fail %s", localPath);
        return 4;
    }
    File file(fdopen(fd, "wb"));
    if (!file.f) {
        ::close(fd);
        unlink(temp.c_str());
        ErrorLog(log_handle(), "HttpDownload: Create File Fail %s", localPath);
        return 4;
    }
    ProgressTarget target{progress, userData, false};
    request.set_connect_timeout(kTransferConnectSeconds);
    request.set_url(url);
    request.write_reply(file.f, settings.download_limit_mb * 1024LL * 1024LL);
    request.forward_progress(&target);
    LumoUInt result = perform_logged(request, true);
    if (result == 0) result = judge_status(request, "HttpDownload");
    const bool flushed = std::fflush(file.f) == 0 && fsync(fileno(file.f)) == 0;
    std::fclose(file.f);
    file.f = nullptr;
    if (result == 0 && !flushed) {
        ErrorLog(log_handle(), "HttpDownload: cannot write %s", localPath);
        result = 1;
    }
    // mkstemp makes the file private; a download gets the usual permissions.
    const mode_t mask = qarn::base::current_umask();
    if (result == 0 &&
        (chmod(temp.c_str(), 0666 & ~mask) != 0 || std::rename(temp.c_str(), localPath) != 0)) {
        ErrorLog(log_handle(), "HttpDownload: Create File Fail %s", localPath);
        result = 4;
    }
    if (result != 0) unlink(temp.c_str());
    return result;
}
