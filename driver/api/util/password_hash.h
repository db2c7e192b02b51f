// Stored passwords as salted hashes: PBKDF2-HMAC-SHA256 in the text form
// "pbkdf2-sha256$<iterations>$<salt, hex>$<derived key, hex>", which a setting can hold and
// `openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt pass:<password> -kdfopt hexsalt:<salt>
// -kdfopt iter:<iterations> PBKDF2` reproduces.
#pragma once

#include <cstdint>
#include <string>

namespace qarn {

constexpr uint32_t password_hash_iterations = 600000;

// A hash of `password` with a fresh random salt; empty when no random salt could be had.
std::string password_hash_create(const std::string& password,
                                 uint32_t iterations = password_hash_iterations);
// True when the text has the form of a stored hash (whether or not it is sound).
bool is_password_hash(const std::string& stored);
// True when `password` is the one the stored hash was made of. The derived keys are compared in
// constant time; a malformed hash matches nothing.
bool password_hash_matches(const std::string& stored, const std::string& password);

}  // namespace qarn
