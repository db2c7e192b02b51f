// The signature both sides of the partner login compute: MD5 of the Base64 of the text.
#ifndef QARN_NETCLIENT_PARTNER_SIGN_H
#define QARN_NETCLIENT_PARTNER_SIGN_H

#include <string>

#include "text.h"

namespace qarn::netclient {

// Empty for an empty text, else 32 lower-case hexadecimal digits.
inline std::string partner_sign(const std::string& text) {
    return text.empty() ? std::string() : md5_hex(base64(text));
}

}  // namespace qarn::netclient

#endif
