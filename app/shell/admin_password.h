// The stored form of the administrator password, shared with the maintenance tool: a salted
// PBKDF2-HMAC-SHA256 record "pbkdf2-sha256$<iterations>$<salt hex>$<key hex>" in [login]
// password of config.ini. The older reversible form (padded with "+" and written column by
// column) is still read, once, and replaced by the record. Plain C++ and OpenSSL only, so that
// another program can compile this file as it is.
#ifndef QARN_APP_SHELL_ADMIN_PASSWORD_H
#define QARN_APP_SHELL_ADMIN_PASSWORD_H

#include <string>

namespace qarn::app {

inline constexpr int kAdminPasswordIterations = 100000;

// A new record for the password with a fresh random salt; empty when no random salt could be had.
std::string hashAdminPassword(const std::string& password,
                              int iterations = kAdminPasswordIterations);

// True when the password is not empty, the record is well formed and was made from it.
bool verifyAdminPassword(const std::string& password, const std::string& record);

// True when the text has the record's shape (and so is not the older form).
bool isAdminPasswordRecord(const std::string& text);

// The password held by a value of the older reversible form.
std::string decodeLegacyAdminPassword(const std::string& stored);

}  // namespace qarn::app

#endif
