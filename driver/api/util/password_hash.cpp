/*
 * Turns a password into a self-describing text and checks a password against such a text. Creation
 * draws a random salt, derives a key and writes the iteration count, salt and key as fields
 * separated by dollar signs. Checking parses those fields, repeats the derivation with the stored
 * count and salt, and compares the two keys. A failure at any step gives an empty text or false.
 */
#include "api/util/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <vector>

namespace qarn {

namespace {

const char k_prefix[] = "pbkdf2-sha256$";
constexpr size_t k_salt_bytes = 16;
constexpr size_t k_key_bytes = 32;
// Bounds a stored hash must keep: a forged setting cannot make a login take hours.
constexpr uint32_t k_min_iterations = 1000;
constexpr uint32_t k_max_iterations = 10000000;

std::string to_hex(const std::vector<unsigned char>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

bool from_hex(const std::string& text, std::vector<unsigned char>& bytes) {
    // An empty field is rejected too, so a stored hash needs a salt. On a bad digit `bytes` keeps
    // what was decoded so far, so callers must drop it on false.
    if (text.empty() || text.size() % 2 != 0) return false;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = value(text[i]), low = value(text[i + 1]);
        if (high < 0 || low < 0) return false;
        // "a7" gives 10 << 4 | 7 = 167.
        bytes.push_back(static_cast<unsigned char>(high << 4 | low));
    }
    return true;
}

bool derive(const std::string& password, const std::vector<unsigned char>& salt,
            uint32_t iterations, std::vector<unsigned char>& key) {
    key.assign(k_key_bytes, 0);
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), static_cast<int>(iterations),
                             EVP_sha256(), static_cast<int>(key.size()), key.data()) == 1;
}

struct parsed_hash {
    uint32_t iterations = 0;
    std::vector<unsigned char> salt;
    std::vector<unsigned char> key;
};

bool parse(const std::string& stored, parsed_hash& out) {
    if (!is_password_hash(stored)) return false;
    // sizeof counts the closing zero byte, so 1 is taken off: the prefix has 14 characters and the
    // count starts at position 14. With a count of 600000 the next separator is at 20, and after a
    // 16-byte salt in 32 hex digits the last one is at 53.
    const size_t first = sizeof k_prefix - 1;
    const size_t second = stored.find('$', first);
    if (second == std::string::npos) return false;
    const size_t third = stored.find('$', second + 1);
    if (third == std::string::npos) return false;
    const std::string count = stored.substr(first, second - first);
    // Nine digits at most keep the value below 2^32, and the digit test shuts out the signs and
    // spaces that strtoul would accept.
    if (count.empty() || count.size() > 9 ||
        count.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out.iterations = static_cast<uint32_t>(std::strtoul(count.c_str(), nullptr, 10));
    if (out.iterations < k_min_iterations || out.iterations > k_max_iterations) return false;
    // The salt may have another length than k_salt_bytes, but the key length is fixed because the
    // comparison reads exactly k_key_bytes from both keys.
    return from_hex(stored.substr(second + 1, third - second - 1), out.salt) &&
           from_hex(stored.substr(third + 1), out.key) && out.key.size() == k_key_bytes;
}

}  // namespace

// `iterations` must lie within k_min_iterations and k_max_iterations, or parse() will refuse the
// result at login.
std::string password_hash_create(const std::string& password, uint32_t iterations) {
    std::vector<unsigned char> salt(k_salt_bytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return std::string();
    std::vector<unsigned char> key;
    if (!derive(password, salt, iterations, key)) return std::string();
    return k_prefix + std::to_string(iterations) + "$" + to_hex(salt) + "$" + to_hex(key);
}

bool is_password_hash(const std::string& stored) {
    return stored.compare(0, sizeof k_prefix - 1, k_prefix) == 0;
}

bool password_hash_matches(const std::string& stored, const std::string& password) {
    parsed_hash h;
    if (!parse(stored, h)) return false;
    std::vector<unsigned char> key;
    if (!derive(password, h.salt, h.iterations, key)) return false;
    return CRYPTO_memcmp(key.data(), h.key.data(), k_key_bytes) == 0;
}

}  // namespace qarn
