// Base64 (RFC 4648 vectors and the decoder's rules for odd input), MD5 (RFC 1321 vectors) and
// the least-significant-bit-first DES (known blocks, round trips, the ignored key bits).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qarnbase/buffer.h"
#include "temp_folders.h"

namespace {

std::string encode(const std::string& in) {
    LumoUInt64 len = 0;
    EXPECT_EQ(LumoBase_Base64Encode(in.data(), in.size(), nullptr, &len), LUMO_OK);
    std::string out(len, '\0');
    LumoUInt64 len2 = 0;
    EXPECT_EQ(LumoBase_Base64Encode(in.data(), in.size(), &out[0], &len2), LUMO_OK);
    EXPECT_EQ(len, len2);
    return out;
}

std::string decode(const std::string& text) {
    LumoUInt64 len = 0;
    EXPECT_EQ(LumoBase_Base64Decode(text.data(), text.size(), nullptr, &len), LUMO_OK);
    std::string out(len + 8, '#');  // room beyond the reported length shows any overrun
    LumoUInt64 len2 = 0;
    EXPECT_EQ(LumoBase_Base64Decode(text.data(), text.size(), &out[0], &len2), LUMO_OK);
    EXPECT_EQ(len, len2);
    EXPECT_EQ(out.substr(len), std::string(8, '#'));
    return out.substr(0, len);
}

TEST(Base64, Rfc4648Vectors) {
    const char* vectors[][2] = {{"f", "Zg=="},         {"fo", "Zm8="},
                                {"foo", "Zm9v"},       {"foob", "Zm9vYg=="},
                                {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (auto& v : vectors) {
        EXPECT_EQ(encode(v[0]), v[1]);
        EXPECT_EQ(decode(v[1]), v[0]);
    }
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    EXPECT_EQ(decode(encode(all)), all);
}

TEST(Base64, EncoderArgumentsAndLengthOnly) {
    LumoUInt64 len = 0;
    EXPECT_EQ(LumoBase_Base64Encode(nullptr, 3, nullptr, &len), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_Base64Encode("abc", 0, nullptr, &len), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_Base64Encode("abcd", 4, nullptr, &len), LUMO_OK);
    EXPECT_EQ(len, 8u);
    EXPECT_EQ(LumoBase_Base64Encode("abcd", 4, nullptr, nullptr), LUMO_OK);
    EXPECT_EQ(LumoBase_Base64Decode(nullptr, 4, nullptr, &len), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_Base64Decode("Zg==", 0, nullptr, &len), LUMO_ERR_INVALID_ARG);
}

TEST(Base64, DecoderRulesForPaddingAndStrayCharacters) {
    struct Case {
        const char* text;
        size_t length;
    } cases[] = {
        {"Zg", 1},       {"Zm8", 2},      {"Z", 0},     {"Zm9vYg", 4},  // unpadded
        {"Zm9vYg==", 4}, {"Zm9vYmE=", 5}, {"Zm9v=", 3},                 // a lone fifth character
        {"=g==", 0},     {"Z===", 0},     {"Zm=v", 0},                  // "=" in the first three
        {"Zm9=", 2},     {"Zg=", 1},      {"Z=", 0},
    };
    for (const Case& c : cases) {
        LumoUInt64 len = 99;
        EXPECT_EQ(LumoBase_Base64Decode(c.text, strlen(c.text), nullptr, &len), LUMO_OK) << c.text;
        EXPECT_EQ(len, c.length) << c.text;
    }
    EXPECT_EQ(decode("Zm9vYg"), "foob");
    // 4k characters ending in "==" give 3k - 2 bytes.
    EXPECT_EQ(decode("Zm9vYmFyYg==").size(), 3u * 3 - 2);
    // A line break is a character of value 64, not skipped: the bytes differ, the call succeeds.
    std::string plain = decode("Zm9vYmFy"), broken = decode("Zm9v\nYmFy");
    EXPECT_NE(plain, broken.substr(0, plain.size()));
    // "=" inside earlier groups counts as 64 too.
    EXPECT_EQ(decode("Zg==Zm8=").size(), 5u);
}

std::string hex(const unsigned char* p, size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

TEST(Md5, Rfc1321Vectors) {
    const char* vectors[][2] = {
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (auto& v : vectors) {
        unsigned char digest[16];
        ASSERT_EQ(LumoBase_MakeMd5(v[0], LumoUInt(strlen(v[0])), digest), LUMO_OK);
        EXPECT_EQ(hex(digest, 16), v[1]) << v[0];
    }
    // Lengths around the padding boundary of one block (55, 56, 64 bytes).
    const char* boundary[][2] = {
        {"0123456789012345678901234567890123456789012345678901234",
         "6e7a4fc92eb1c3f6e652425bcc8d44b5"},
        {"01234567890123456789012345678901234567890123456789012345",
         "8af270b2847610e742b0791b53648c09"},
        {"0123456789012345678901234567890123456789012345678901234567890123",
         "7f7bfd348709deeaace19e3f535f8c54"},
    };
    for (auto& v : boundary) {
        unsigned char digest[16];
        ASSERT_EQ(LumoBase_MakeMd5(v[0], LumoUInt(strlen(v[0])), digest), LUMO_OK);
        EXPECT_EQ(hex(digest, 16), v[1]) << strlen(v[0]);
    }
    unsigned char digest[16];
    EXPECT_EQ(LumoBase_MakeMd5("a", 0, digest), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_MakeMd5(nullptr, 1, digest), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_MakeMd5("a", 1, nullptr), LUMO_ERR_INVALID_ARG);
}

std::vector<unsigned char> from_hex(const char* h) {
    std::vector<unsigned char> out;
    for (size_t i = 0; h[i] && h[i + 1]; i += 2)
        out.push_back((unsigned char)std::stoi(std::string(h + i, 2), nullptr, 16));
    return out;
}

// Known blocks of the standard cipher with every byte of key, plaintext and ciphertext
// bit-reversed: the cipher numbers bits from the least significant bit of each byte.
TEST(Des, KnownBlocksInLeastSignificantBitFirstOrder) {
    const char* table[][3] = {
        // key, plaintext, ciphertext
        {"133457799BBCDFF1", "0123456789ABCDEF", "FB277DB61F972025"},
        {"0E329232EA6D0D73", "8787878787878787", "02FCE566CD78B871"},
        {"0123456789ABCDEF", "4E6F772069732074", "56CA6BC2AF6F8357"},
        {"0000000000000000", "0000000000000000", "3165B297838DC4E5"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "CE9A4D687C723B1A"},
        {"3132333435363738", "5465727661006E61", "BA6FCB5DD70C0454"},
    };
    for (auto& row : table) {
        auto key = from_hex(row[0]);
        auto data = from_hex(row[1]);
        auto expected = from_hex(row[2]);
        ASSERT_EQ(LumoBase_DesEncrypt(data.data(), 8, key.data()), LUMO_OK);
        EXPECT_EQ(data, expected) << row[0] << " " << row[1];
        ASSERT_EQ(LumoBase_DesDecrypt(data.data(), 8, key.data()), LUMO_OK);
        EXPECT_EQ(data, from_hex(row[1]));
    }
}

TEST(Des, ElectronicCodeBookRoundTripAndIgnoredKeyBits) {
    unsigned char key[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x08};
    std::vector<unsigned char> plain(64);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = (unsigned char)(i * 37 + 5);
    std::memcpy(&plain[16], &plain[0], 8);  // blocks 0 and 2 equal

    auto data = plain;
    ASSERT_EQ(LumoBase_DesEncrypt(data.data(), LumoUInt(data.size()), key), LUMO_OK);
    EXPECT_NE(data, plain);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 8, data.begin() + 16));  // each block alone

    // The most significant bit of every key byte takes no part.
    unsigned char flipped[8];
    for (int i = 0; i < 8; ++i) flipped[i] = key[i] ^ 0x80;
    auto other = plain;
    ASSERT_EQ(LumoBase_DesEncrypt(other.data(), LumoUInt(other.size()), flipped), LUMO_OK);
    EXPECT_EQ(other, data);
    unsigned char lowFlip[8];
    std::memcpy(lowFlip, key, 8);
    lowFlip[0] ^= 0x01;
    other = plain;
    ASSERT_EQ(LumoBase_DesEncrypt(other.data(), LumoUInt(other.size()), lowFlip), LUMO_OK);
    EXPECT_NE(other, data);

    ASSERT_EQ(LumoBase_DesDecrypt(data.data(), LumoUInt(data.size()), key), LUMO_OK);
    EXPECT_EQ(data, plain);
}

TEST(Des, LengthsThatAreNotWholeBlocksChangeNothing) {
    unsigned char key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char data[16];
    for (int i = 0; i < 16; ++i) data[i] = (unsigned char)i;
    unsigned char copy[16];
    std::memcpy(copy, data, 16);
    EXPECT_EQ(LumoBase_DesEncrypt(data, 12, key), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_DesDecrypt(data, 12, key), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_DesEncrypt(data, 0, key), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_DesEncrypt(nullptr, 8, key), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_DesEncrypt(data, 8, nullptr), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(std::memcmp(data, copy, 16), 0);
}

unsigned char reverse_bits(unsigned char b) {
    unsigned char r = 0;
    for (int i = 0; i < 8; ++i) r = (unsigned char)(r | ((b >> i) & 1) << (7 - i));
    return r;
}

// Many random blocks against the standard cipher of the openssl program, bytes bit-reversed on
// the way in and out.
TEST(Des, AgreesWithTheStandardCipherOnRandomBlocks) {
    if (system("openssl enc -des-ecb -K 0000000000000000 -nopad -provider legacy -provider default"
               " -in /dev/null >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no openssl program with the legacy provider";
    const std::string dir = qarn::test::make_temp_folder("qarn-des");
    ASSERT_FALSE(dir.empty());
    std::string in = std::string(dir) + "/in", out = std::string(dir) + "/out";
    unsigned seed = 2024;
    for (int round = 0; round < 8; ++round) {
        unsigned char key[8], reversedKey[8];
        std::vector<unsigned char> data(8 * 256), reversed(data.size());
        for (int i = 0; i < 8; ++i)
            key[i] = (unsigned char)rand_r(&seed), reversedKey[i] = reverse_bits(key[i]);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = (unsigned char)rand_r(&seed), reversed[i] = reverse_bits(data[i]);
        FILE* f = fopen(in.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(reversed.data(), 1, reversed.size(), f);
        fclose(f);
        std::string command = "openssl enc -des-ecb -nopad -provider legacy -provider default -K " +
                              hex(reversedKey, 8) + " -in " + in + " -out " + out;
        ASSERT_EQ(system(command.c_str()), 0);
        std::vector<unsigned char> standard(data.size());
        f = fopen(out.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(fread(standard.data(), 1, standard.size(), f), standard.size());
        fclose(f);
        ASSERT_EQ(LumoBase_DesEncrypt(data.data(), LumoUInt(data.size()), key), LUMO_OK);
        for (size_t i = 0; i < data.size(); ++i)
            ASSERT_EQ(data[i], reverse_bits(standard[i])) << "round " << round << " byte " << i;
    }
    ASSERT_EQ(system(("rm -rf " + std::string(dir)).c_str()), 0);
}

}  // namespace
