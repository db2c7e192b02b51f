// Signing in and changing the password on Qt's offscreen platform, with a config home of the
// test's own: the default signs in, a wrong or empty password does not, an older stored value is
// replaced, and a password changed in the tool signs in to the scanning application.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>

#include "admin_password.h"
#include "login_dialog.h"
#include "main_window.h"
#include "password_store.h"
#include "support/tool_test_env.h"
#include "tool_config.h"
#include "tool_startup.h"

using namespace qarn::fwtool;

namespace {

// Types `password` into a sign-in dialog for what is stored now and presses Login; true when
// the dialog was accepted.
bool signIn(const QString& password) {
    LoginDialog dialog("admin",
                       PasswordCheck(readConfigValue("login", "password"), defaultPassword()));
    dialog.show();
    dialog.findChild<QLineEdit*>("editPassword")->setText(password);
    test::MessageBoxAnswerer answerer;
    dialog.findChild<QPushButton*>("btnLogin")->click();
    return dialog.result() == QDialog::Accepted;
}

}  // namespace

class SignIn : public ::testing::Test {
protected:
    void SetUp() override { test::useFreshFolders(); }
};

TEST_F(SignIn, TheDefaultSignsInAndAWrongOrEmptyPasswordDoesNot) {
    EXPECT_EQ(defaultPassword(), QString("plovexan"));
    EXPECT_TRUE(signIn("plovexan"));
    EXPECT_FALSE(signIn(""));
    EXPECT_FALSE(signIn("plovexa"));
    EXPECT_FALSE(signIn("PLOVEXAN"));
}

TEST_F(SignIn, AnOlderStoredValueSignsInOnceAndIsReplaced) {
    ASSERT_TRUE(writeConfigValue("login", "password", FwToolScramblePassword("abcde")));
    EXPECT_FALSE(signIn("plovexan"));
    EXPECT_TRUE(signIn("abcde"));
    const QString stored = readConfigValue("login", "password");
    EXPECT_TRUE(qarn::app::isAdminPasswordRecord(stored.toStdString()));
    EXPECT_TRUE(signIn("abcde"));
}

TEST_F(SignIn, AStoredValueHoldingNoPasswordLetsNothingIn) {
    ASSERT_TRUE(writeConfigValue("login", "password", "a+b"));
    EXPECT_FALSE(signIn(""));
    EXPECT_FALSE(signIn("plovexan"));
}

TEST_F(SignIn, APasswordChangedHereSignsInToTheScanningApplication) {
    MainWindow window(936);
    auto set = [&](const char* name, const char* text) {
        window.findChild<QLineEdit*>(name)->setText(text);
    };
    test::MessageBoxAnswerer answerer;
    set("editOldPassword", "plovexan");
    set("editNewPassword", "short");
    set("editNewPassword_2", "short");
    window.findChild<QPushButton*>("btnModifyPassword")->click();
    EXPECT_TRUE(readConfigValue("login", "password").isEmpty());
    set("editNewPassword", "Tech_2024x");
    set("editNewPassword_2", "Tech_2024y");
    window.findChild<QPushButton*>("btnModifyPassword")->click();
    EXPECT_TRUE(readConfigValue("login", "password").isEmpty());
    set("editNewPassword_2", "Tech_2024x");
    window.findChild<QPushButton*>("btnModifyPassword")->click();
    const std::string stored = readConfigValue("login", "password").toStdString();
    EXPECT_TRUE(qarn::app::verifyAdminPassword("Tech_2024x", stored));
    EXPECT_TRUE(window.findChild<QLineEdit*>("editNewPassword")->text().isEmpty());
    EXPECT_TRUE(signIn("Tech_2024x"));
    EXPECT_FALSE(signIn("plovexan"));
    // The old password now is the new one.
    set("editOldPassword", "plovexan");
    set("editNewPassword", "Another_1");
    set("editNewPassword_2", "Another_1");
    window.findChild<QPushButton*>("btnModifyPassword")->click();
    EXPECT_TRUE(qarn::app::verifyAdminPassword("Tech_2024x",
                                               readConfigValue("login", "password").toStdString()));
}

TEST_F(SignIn, TheLanguageGivesTheDriversCodePage) {
    struct Case {
        const char* language;
        uint32_t codePage;
        const char* tool;
    };
    const Case cases[] = {{"english", 20127, ":translation/FWUpgrade_zh_EN.qm"},
                          {"chinese-trad", 950, ":translation/FWUpgrade_zh_TW.qm"},
                          {"chinese", 936, ":translation/FWUpgrade_zh_CN.qm"},
                          {"vietnam", 1258, ":translation/FWUpgrade_zh_VN.qm"},
                          {"English", 936, ":translation/FWUpgrade_zh_CN.qm"},
                          {"", 936, ":translation/FWUpgrade_zh_CN.qm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(languageChoice(c.language).codePage, c.codePage);
        EXPECT_EQ(languageChoice(c.language).toolTranslation, QString(c.tool));
    }
    const auto record = accessStartRecord(reinterpret_cast<void*>(0x1122334455667788), 20127);
    uint32_t codePage = 0;
    std::memcpy(&codePage, record.data() + 12, 4);
    EXPECT_EQ(codePage, 20127u);
    void* param = nullptr;
    std::memcpy(&param, record.data() + 4, 8);
    EXPECT_EQ(param, reinterpret_cast<void*>(0x1122334455667788));
    const Translators english = installTranslators(languageChoice("english"));
    EXPECT_FALSE(english.tool->isEmpty());
    EXPECT_EQ(MainWindow::tr("no device opened"), QString("No device opened"));
}
