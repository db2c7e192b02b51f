// The stored form of the administrator password: salted PBKDF2 records, and the older
// reversible form read back.
#include <gtest/gtest.h>

#include "admin_password.h"

using namespace qarn::app;

TEST(AdminPassword, ARecordVerifiesItsPasswordOnly) {
    const std::string record = hashAdminPassword("s3cret!pass", 1000);
    ASSERT_TRUE(isAdminPasswordRecord(record));
    EXPECT_EQ(record.rfind("pbkdf2-sha256$1000$", 0), 0u) << record;
    EXPECT_TRUE(verifyAdminPassword("s3cret!pass", record));
    EXPECT_FALSE(verifyAdminPassword("s3cret!pasS", record));
    EXPECT_FALSE(verifyAdminPassword("", record));
    // A record an older store made from nothing lets nothing sign in.
    EXPECT_FALSE(verifyAdminPassword("", hashAdminPassword("", 1000)));
    EXPECT_EQ(record.find("s3cret"), std::string::npos);
}

TEST(AdminPassword, EveryRecordHasItsOwnSalt) {
    EXPECT_NE(hashAdminPassword("same", 1000), hashAdminPassword("same", 1000));
}

TEST(AdminPassword, MalformedRecordsAreRefused) {
    const std::string good = hashAdminPassword("x", 1000);
    const std::string key = good.substr(good.rfind('$') + 1);
    const std::string cases[] = {
        "",
        "plovexan",
        "pbkdf2-sha256$1000$00ff",
        "pbkdf2-sha256$$00ff$" + key,
        "pbkdf2-sha256$0$00ff$" + key,
        "pbkdf2-sha256$99999999$00ff$" + key,
        "pbkdf2-sha256$1000$0g$" + key,
        "pbkdf2-sha256$1000$00ff$" + key.substr(2),
        "pbkdf2-sha1$1000$00ff$" + key,
        "pbkdf2-sha256$1000$00ff$" + key + "$",
    };
    for (const std::string& c : cases) {
        EXPECT_FALSE(isAdminPasswordRecord(c)) << c;
        EXPECT_FALSE(verifyAdminPassword("x", c)) << c;
    }
}

TEST(AdminPassword, TheOlderFormReadsBackColumnByColumn) {
    const struct {
        const char* stored;
        const char* password;
    } cases[] = {
        {"ae+bf+cg+dh+", "abcdefgh"},  // eight characters in three rows of four
        {"a+++", "a"},
        {"", ""},
        {"ab+", ""},  // shorter than one row: nothing
    };
    for (const auto& c : cases) EXPECT_EQ(decodeLegacyAdminPassword(c.stored), c.password);
}
