// smb://[domain;][user[:password]@]server[:port]/share/path[?options]
#ifndef QARN_NETCLIENT_SMB_URL_H
#define QARN_NETCLIENT_SMB_URL_H

#include <cstdint>
#include <string>

namespace qarn::netclient {

struct SmbUrl {
    std::string domain, user, password;  // percent-decoded
    bool has_user = false;
    std::string server;
    uint16_t port = 0;  // 0: the client's default
    std::string share;  // percent-decoded
    std::string path;   // as written (percent-encoded), without the leading "/"
};

// false for a text that is not such a URL (no scheme, no server, share or file path).
bool parse_smb_url(const std::string& text, SmbUrl* url);

}  // namespace qarn::netclient

#endif
