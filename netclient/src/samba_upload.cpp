// Upload of one local file to an SMB share.
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "QarnVersion.h"
#include "library.h"
#include "qarn_smb/smb_client.h"
#include "settings.h"
#include "smb_url.h"

using namespace qarn::netclient;

namespace {

void log_client_message(int level, const char* text) {
    if (level <= 0)
        ErrorLog(log_handle(), "smb: %s", text);
    else
        DebugLog(log_handle(), "smb: %s", text);
}

struct File {
    FILE* f = nullptr;
    explicit File(FILE* file) : f(file) {}
    ~File() {
        if (f) std::fclose(f);
    }
};

}  // namespace

LumoUInt LumoVersion_SambaUpload(const char* url, const char* localPath) {
    if (!url || !localPath) return 3;
    SmbUrl target;
    if (!parse_smb_url(url, &target)) {
        ErrorLog(log_handle(), "SambaUpload: not an smb:// URL of a file");
        return 1;
    }
    File file(std::fopen(localPath, "rb"));
    if (!file.f) {
        ErrorLog(log_handle(), "SambaUpload: cannot open %s", localPath);
        return 1;
    }
    struct stat st {};
    if (fstat(fileno(file.f), &st) != 0) return 1;
    // An empty file is refused before the remote file is created or truncated.
    if (st.st_size <= 0) {
        ErrorLog(log_handle(), "SambaUpload: %s is empty", localPath);
        return 1;
    }
    std::vector<char> content;
    try {
        content.resize(size_t(st.st_size));
    } catch (const std::bad_alloc&) {
        return 2;
    }
    if (std::fread(content.data(), 1, content.size(), file.f) != content.size()) {
        ErrorLog(log_handle(), "SambaUpload: cannot read %s", localPath);
        return 1;
    }

    qarn::smb::Credentials credentials;
    credentials.domain = target.domain;
    credentials.user = target.has_user ? target.user : "Guest";
    credentials.password = target.has_user ? target.password : "";
    credentials.guest = !target.has_user;
    auto connection = qarn::smb::Connection::create(
        credentials, target.port, load_settings().stall_seconds * 1000, log_client_message);
    if (!connection) return 1;
    if (!connection->open_for_write(target.server, target.share, target.path)) {
        ErrorLog(log_handle(), "SambaUpload: %s", connection->error().c_str());
        return 1;
    }
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = connection->write(content.data() + done, content.size() - done);
        if (n <= 0) {
            ErrorLog(log_handle(), "SambaUpload: write stopped after %zu of %zu bytes: %s", done,
                     content.size(), n < 0 ? connection->error().c_str() : "nothing written");
            return 1;
        }
        done += size_t(n);
    }
    if (!connection->close_file()) {
        ErrorLog(log_handle(), "SambaUpload: %s", connection->error().c_str());
        return 1;
    }
    return 0;
}
