/*
 * Makes and checks the stored form of the administrator password. Hashing draws a salt, derives a
 * key from password and salt, and writes scheme, iteration count, salt and key as four fields
 * joined by "$". Verifying parses such a record, derives a key again with the record's own salt
 * and count, and compares the two, so older records keep working when the default count changes.
 * The older form is decoded separately and shares nothing with this path.
 */
#include "admin_password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <vector>

namespace qarn::app {

namespace {

constexpr char kScheme[] = "pbkdf2-sha256";
constexpr size_t kSaltBytes = 16;
constexpr size_t kKeyBytes = 32;
// Bounds the work a record read from the settings file can ask for; hashing keeps the same limit,
// so it never writes a count that parse refuses.
constexpr int kMaxIterations = 10000000;

std::string toHex(const std::vector<unsigned char>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Takes lower-case digits only, as toHex writes them, and refuses empty or odd-length text. On a
// bad digit the output may already hold the bytes before it.
bool fromHex(const std::string& text, std::vector<unsigned char>* bytes) {
    if (text.empty() || text.size() % 2) return false;
    bytes->clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int value = 0;
        for (size_t k = 0; k < 2; ++k) {
            const char c = text[i + k];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else
                return false;
            value = value * 16 + digit;
        }
        bytes->push_back(static_cast<unsigned char>(value));
    }
    return true;
}

bool derive(const std::string& password, const std::vector<unsigned char>& salt, int iterations,
            std::vector<unsigned char>* key) {
    key->assign(kKeyBytes, 0);
    return PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt.data(), int(salt.size()),
                             iterations, EVP_sha256(), int(key->size()), key->data()) == 1;
}

struct Record {
    int iterations = 0;
    std::vector<unsigned char> salt;
    std::vector<unsigned char> key;
};

bool parse(const std::string& text, Record* record) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('$', start);
        parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    // At most eight digits, so the largest value, 99999999, still fits an int before the range
    // check below.
    if (parts[1].empty() || parts[1].size() > 8 ||
        parts[1].find_first_not_of("0123456789") != std::string::npos)
        return false;
    record->iterations = std::atoi(parts[1].c_str());
    if (record->iterations < 1 || record->iterations > kMaxIterations) return false;
    return fromHex(parts[2], &record->salt) && fromHex(parts[3], &record->key) &&
           record->key.size() == kKeyBytes;
}

}  // namespace

std::string hashAdminPassword(const std::string& password, int iterations) {
    if (iterations < 1 || iterations > kMaxIterations) return std::string();
    std::vector<unsigned char> salt(kSaltBytes);
    if (RAND_bytes(salt.data(), int(salt.size())) != 1) return std::string();
    std::vector<unsigned char> key;
    if (!derive(password, salt, iterations, &key)) return std::string();
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + toHex(salt) + "$" +
           toHex(key);
}

bool verifyAdminPassword(const std::string& password, const std::string& record) {
    // An empty password never signs in, whatever record an older store left behind.
    if (password.empty()) return false;
    Record parsed;
    if (!parse(record, &parsed)) return false;
    std::vector<unsigned char> key;
    if (!derive(password, parsed.salt, parsed.iterations, &key)) return false;
    // Both keys are 32 bytes, because parse insists on that length and derive produces it.
    // CRYPTO_memcmp takes the same time wherever the first difference lies.
    return CRYPTO_memcmp(key.data(), parsed.key.data(), key.size()) == 0;
}

bool isAdminPasswordRecord(const std::string& text) {
    Record parsed;
    return parse(text, &parsed);
}

// Reads four columns row by row and drops the "+" padding. "sncearn+" has 2 rows: indexes 0, 2, 4,
// 6 give "scan" and 1, 3, 5, 7 give "ner+", so the result is "scanner".
std::string decodeLegacyAdminPassword(const std::string& stored) {
    const size_t rows = stored.size() / 4;
    std::string out;
    for (size_t i = 0; i < rows; ++i)
        for (size_t k = 0; k < 4; ++k) {
            const char c = stored[i + k * rows];
            if (c != '+') out += c;
        }
    return out;
}

}  // namespace qarn::app
