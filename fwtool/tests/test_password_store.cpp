// The stored sign-in password: the older transposed form, the salted record that replaces it,
// values that hold no password, and the rules of a new one.
#include <gtest/gtest.h>

#include "admin_password.h"
#include "firmware_class.h"
#include "password_store.h"

using namespace qarn::fwtool;

TEST(TransposedForm, RoundTripsAndPadsToAMultipleOfFour) {
    struct Case {
        const char* password;
        const char* stored;
    };
    const Case cases[] = {{"a", "a+++"}, {"abcd", "a+b+c+d+"}, {"abcde", "aeb+c+d+"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        const QString stored = FwToolScramblePassword(c.password);
        EXPECT_EQ(stored, QString(c.stored));
        EXPECT_EQ(FwToolUnscramblePassword(stored), QString(c.password));
    }
}

TEST(StoredPassword, OlderValuesSignInOnceAndAreReplacedByARecord) {
    for (const char* password : {"a", "abcd", "abcde"}) {
        SCOPED_TRACE(password);
        const PasswordCheck check(FwToolScramblePassword(password), "plovexan");
        EXPECT_TRUE(check.matches(password));
        EXPECT_FALSE(check.matches("plovexan"));
        const QString record = check.replacementFor(password);
        ASSERT_FALSE(record.isEmpty());
        EXPECT_TRUE(qarn::app::verifyAdminPassword(password, record.toStdString()));
        EXPECT_TRUE(check.replacementFor("wrong").isEmpty());
        EXPECT_TRUE(PasswordCheck(record, "plovexan").matches(password));
        EXPECT_TRUE(PasswordCheck(record, "plovexan").replacementFor(password).isEmpty());
    }
}

TEST(StoredPassword, ValuesHoldingNoPasswordLetNothingSignIn) {
    for (const char* stored : {"a+b", "abc", "++++", "++++++++"}) {
        SCOPED_TRACE(stored);
        const PasswordCheck check(stored, "plovexan");
        EXPECT_FALSE(check.usable());
        for (const char* typed : {"", "a", "ab", "plovexan", "a+b"})
            EXPECT_FALSE(check.matches(typed));
    }
}

TEST(StoredPassword, NothingStoredMeansTheDefaultAndNeverAnEmptyPassword) {
    const PasswordCheck check("", "plovexan");
    EXPECT_TRUE(check.matches("plovexan"));
    EXPECT_FALSE(check.matches(""));
    EXPECT_FALSE(check.matches("Plovexan"));
    EXPECT_FALSE(check.matches("plovexan "));
    EXPECT_TRUE(check.replacementFor("plovexan").isEmpty());
    // A record of the empty password (the scanning application makes one from a short older
    // value) lets nothing in either.
    const PasswordCheck emptyRecord(QString::fromStdString(qarn::app::hashAdminPassword("")),
                                    "plovexan");
    EXPECT_FALSE(emptyRecord.matches(""));
}

TEST(NewPassword, RecordsHaveFreshSaltsAndKeepTheRules) {
    const QString a = recordForNewPassword("Secret_12");
    const QString b = recordForNewPassword("Secret_12");
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(qarn::app::verifyAdminPassword("Secret_12", a.toStdString()));
    EXPECT_TRUE(qarn::app::verifyAdminPassword("Secret_12", b.toStdString()));
    struct Case {
        const char* password;
        bool allowed;
    };
    const Case cases[] = {{"abcdefgh", true},
                          {"abcdefg", false},
                          {"abcdefghij0123456789", true},
                          {"abcdefghij0123456789x", false},
                          {"pass word1", false},
                          {"pass+word", false},
                          {"!@#%^&*()_", true},
                          {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(passwordFollowsRules(c.password), c.allowed);
        EXPECT_EQ(!recordForNewPassword(c.password).isEmpty(), c.allowed);
    }
}

TEST(FirmwareClass, VersionTextsGiveTheirClass) {
    struct Case {
        const char* version;
        const char* cls;
    };
    const Case cases[] = {{"T840L", "DV"},
                          {"ABCDLxxxxxxxxx", "DV"},
                          {"T840230105", "T8x0/220424-230105"},
                          {"T840220423", ""},
                          {"T850230106", "T8x0/230106-230305"},
                          {"T890240101", "T8x0/230306-"},
                          {"T540230105", ""},
                          {"T6T83B0500", "T6T83/B0429-"},
                          {"T6T83B0400", ""},
                          {"T7T83A1225", "T7T83/A1220-A1230"},
                          {"T7T83B0330", "T7T83/B0326-B0334"},
                          {"T9T83ZZZZZ", "T9T83/"},
                          {"ABCZ123456", "t86"},
                          {"ABCDD12345", "t86"},
                          {"T9T8", ""},
                          {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(FwToolParseFwVersion(c.version), QString(c.cls));
    }
}
