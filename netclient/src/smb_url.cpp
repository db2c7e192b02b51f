#include "smb_url.h"

#include <cstdlib>

namespace qarn::netclient {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool percent_decode(const std::string& text, std::string* out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *out += text[i];
            continue;
        }
        const int high = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
        if (high < 0 || low < 0) return false;
        *out += char(high * 16 + low);
        i += 2;
    }
    return true;
}

}  // namespace

bool parse_smb_url(const std::string& text, SmbUrl* url) {
    *url = SmbUrl{};
    const std::string scheme = "smb://";
    if (text.compare(0, scheme.size(), scheme) != 0) return false;
    std::string rest = text.substr(scheme.size());
    const size_t query = rest.find('?');
    if (query != std::string::npos) rest.resize(query);
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) return false;
    std::string authority = rest.substr(0, slash);
    const std::string location = rest.substr(slash + 1);

    const size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        std::string userinfo = authority.substr(0, at);
        authority.erase(0, at + 1);
        const size_t semicolon = userinfo.find(';');
        if (semicolon != std::string::npos) {
            if (!percent_decode(userinfo.substr(0, semicolon), &url->domain)) return false;
            userinfo.erase(0, semicolon + 1);
        }
        const size_t colon = userinfo.find(':');
        if (!percent_decode(userinfo.substr(0, colon), &url->user)) return false;
        if (colon != std::string::npos &&
            !percent_decode(userinfo.substr(colon + 1), &url->password))
            return false;
        url->has_user = !url->user.empty();
    }
    const size_t colon = authority.rfind(':');
    if (colon != std::string::npos && authority.find(']') == std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        char* end = nullptr;
        const long value = std::strtol(port.c_str(), &end, 10);
        if (port.empty() || *end || value <= 0 || value > 65535) return false;
        url->port = uint16_t(value);
        authority.resize(colon);
    }
    url->server = authority;
    const size_t share_end = location.find('/');
    if (url->server.empty() || share_end == std::string::npos || share_end == 0) return false;
    if (!percent_decode(location.substr(0, share_end), &url->share)) return false;
    url->path = location.substr(share_end + 1);
    return !url->path.empty() && url->path.back() != '/';
}

}  // namespace qarn::netclient
