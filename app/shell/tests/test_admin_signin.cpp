// The administrator's sign-in, sign-out and password change in the main window, against the
// bridge's fake source, which records the login the application sends it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>

#include "admin_password.h"
#include "app_config.h"
#include "bridge_fake.h"
#include "main_window.h"
#include "support/dialog_driver.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;
using qarn::twainbridge::test::FakeControl;
using qarn::twainbridge::test::FakeControlFn;

namespace {

constexpr TW_UINT16 kLoginCap = 0x9900;
constexpr TW_UINT16 kLogoutCap = 0x9901;

// The older transposed form of a password (padded with "+", written column by column).
std::string transposed(const std::string& password) {
    std::string padded = password + std::string(4 - password.size() % 4, '+');
    const size_t rows = padded.size() / 4;
    std::string out;
    for (size_t c = 0; c < 4; ++c)
        for (size_t r = 0; r < rows; ++r) out += padded[r * 4 + c];
    return out;
}

class AdminSignIn : public ::testing::Test {
protected:
    void SetUp() override {
        useFreshFolders();
        const std::string fakes = envOrFail("QARN_BRIDGE_FAKES");
        setenv("QARN_TWAIN_DS_PATH", fakes.c_str(), 1);
        ASSERT_TRUE(
            saveCfgValueString("twain", "source", qarn::twainbridge::test::kFakeProductName));
    }
    void openWindow() {
        window_ = std::make_unique<MainWindow>("english");
        window_->show();
        ASSERT_NE(window_->device(), nullptr);
        const std::string module =
            envOrFail("QARN_BRIDGE_FAKES") + "/TervanaBridgeFake/TervanaBridgeFake.ds";
        void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(handle, nullptr);
        auto control = reinterpret_cast<FakeControlFn>(
            dlsym(handle, qarn::twainbridge::test::kFakeControlSymbol));
        dlclose(handle);
        ASSERT_NE(control, nullptr);
        fake_ = control();
    }
    void TearDown() override { window_.reset(); }

    // The MSG_SET requests of the capability the fake received, as their containers' texts.
    std::vector<std::string> loginRequests(TW_UINT16 cap) {
        std::lock_guard<std::mutex> lock(fake_->mutex);
        std::vector<std::string> out;
        for (const auto& t : fake_->triplets)
            if (t.cap == cap && t.msg == MSG_SET && t.container.size() >= 6 + 2 * 34) {
                const char* user = reinterpret_cast<const char*>(t.container.data() + 6);
                const char* password = user + 34;
                out.push_back(std::string(user, strnlen(user, 34)) + ":" +
                              std::string(password, strnlen(password, 34)));
            }
        return out;
    }

    // Types the password into Dialog_Admin and presses Sign In, then cancels a dialog that
    // stayed open; true when it was accepted.
    bool signIn(const QString& password) {
        bool stayedOpen = false;
        DialogDriver driver("Dialog_Admin", [&](QWidget* w) {
            w->findChild<QLineEdit*>("lineEdit")->setText(password);
            w->findChild<QPushButton*>("btn_signIn")->click();
            stayedOpen = w->isVisible();
            if (stayedOpen) w->findChild<QPushButton*>("btn_cancel")->click();
        });
        window_->action("act_signIn")->trigger();
        return driver.acted() && !stayedOpen;
    }

    bool signedIn() const { return window_->action("act_signOut")->isEnabled(); }

    ScriptedPrompts prompts_;
    ScriptedFileChooser chooser_;
    RecordingOpener opener_;
    std::unique_ptr<MainWindow> window_;
    FakeControl* fake_ = nullptr;
};

}  // namespace

TEST_F(AdminSignIn, AWrongPasswordKeepsTheDialogOpenWithItsWarning) {
    openWindow();
    EXPECT_FALSE(signIn("wrongpass"));
    EXPECT_TRUE(prompts_.saw("Password incorrect. Please try again."));
    EXPECT_FALSE(signedIn());
    EXPECT_TRUE(loginRequests(kLoginCap).empty());
}

TEST_F(AdminSignIn, TheRightPasswordUnlocksTheMaintenanceActionsAndLogsTheSourceIn) {
    openWindow();
    const char* const locked[] = {"act_passwordChange", "act_signOut",    "act_log",
                                  "act_clrCache",       "act_device_log", "act_driver_log"};
    for (const char* name : locked) EXPECT_FALSE(window_->action(name)->isEnabled()) << name;
    EXPECT_TRUE(window_->action("act_signIn")->isEnabled());
    ASSERT_TRUE(signIn("plovexan"));
    for (const char* name : locked) EXPECT_TRUE(window_->action(name)->isEnabled()) << name;
    EXPECT_FALSE(window_->action("act_signIn")->isEnabled());
    EXPECT_EQ(loginRequests(kLoginCap), std::vector<std::string>{"user:plovexan"});
}

TEST_F(AdminSignIn, SignOutLogsTheDeviceOutOnlyAfterYes) {
    openWindow();
    ASSERT_TRUE(signIn("plovexan"));
    prompts_.answer = [](const PromptSeen&) { return 1; };  // No
    window_->action("act_signOut")->trigger();
    EXPECT_TRUE(prompts_.saw("Sure to sign out administrator account?"));
    EXPECT_TRUE(signedIn());
    EXPECT_TRUE(loginRequests(kLogoutCap).empty());
    prompts_.answer = [](const PromptSeen&) { return 0; };  // Yes
    window_->action("act_signOut")->trigger();
    EXPECT_FALSE(signedIn());
    EXPECT_EQ(loginRequests(kLogoutCap).size(), 1u);
}

TEST_F(AdminSignIn, ANewPasswordIsStoredAsAHashAndSignsInAfterARestart) {
    openWindow();
    ASSERT_TRUE(signIn("plovexan"));
    DialogDriver driver("Dialog_PasswordChange", [](QWidget* w) {
        w->findChild<QLineEdit*>("lineEdit_oldPassword")->setText("plovexan");
        w->findChild<QLineEdit*>("lineEdit_newPassword")->setText("Fresh_pw9");
        w->findChild<QLineEdit*>("lineEdit_confirmPassword")->setText("Fresh_pw9");
        w->findChild<QPushButton*>("btn_ok")->click();
    });
    window_->action("act_passwordChange")->trigger();
    ASSERT_TRUE(driver.acted());
    QFile config(configFilePath());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QByteArray text = config.readAll();
    EXPECT_FALSE(text.contains("Fresh_pw9"));
    EXPECT_FALSE(text.contains(transposed("Fresh_pw9").c_str()));
    EXPECT_TRUE(isAdminPasswordRecord(getCfgValueString("login", "password", "").toStdString()));

    window_.reset();
    openWindow();
    EXPECT_FALSE(signIn("plovexan"));
    EXPECT_TRUE(signIn("Fresh_pw9"));
    // The device login keeps the build's password, whatever the administrator's is.
    EXPECT_EQ(loginRequests(kLoginCap).back(), "user:plovexan");
}

TEST_F(AdminSignIn, ALegacyTransposedPasswordSignsInOnceThenIsAHash) {
    const std::string legacy = transposed("abcd1234");
    ASSERT_EQ(legacy, "a1+b2+c3+d4+");
    ASSERT_TRUE(saveCfgValueString("login", "password", QString::fromStdString(legacy)));
    openWindow();
    const std::string stored = getCfgValueString("login", "password", "").toStdString();
    EXPECT_TRUE(isAdminPasswordRecord(stored));
    EXPECT_TRUE(signIn("abcd1234"));
    window_.reset();
    openWindow();
    EXPECT_TRUE(signIn("abcd1234"));
}

TEST_F(AdminSignIn, SignedInTheLogsGoToTheChosenFileAndReachTheOpener) {
    openWindow();
    {
        std::lock_guard<std::mutex> lock(fake_->mutex);
        fake_->values[0x9903] = {};
        fake_->values[0x9904] = {};
    }
    ASSERT_TRUE(signIn("plovexan"));
    const QString folder = QString::fromStdString(makeTempFolder());
    const struct {
        const char* action;
        TW_UINT16 cap;
    } logs[] = {{"act_device_log", 0x9904}, {"act_driver_log", 0x9903}};
    for (const auto& log : logs) {
        SCOPED_TRACE(log.action);
        opener_.opened.clear();
        chooser_.file = folder + "\\logs//" + log.action + ".txt";
        window_->action(log.action)->trigger();
        ASSERT_EQ(opener_.opened.size(), 1);
        EXPECT_EQ(opener_.opened[0].toLocalFile(), chooser_.file);
        std::lock_guard<std::mutex> lock(fake_->mutex);
        const auto& sent = fake_->triplets.back();
        EXPECT_EQ(sent.cap, log.cap);
        EXPECT_EQ(sent.msg, MSG_GETCURRENT);
        ASSERT_GT(sent.container.size(), 2u);
        const char* name = reinterpret_cast<const char*>(sent.container.data() + 2);
        EXPECT_EQ(QString::fromUtf8(name, int(strnlen(name, sent.container.size() - 2))),
                  folder + "/logs/" + log.action + ".txt");
    }
    // A source that refuses: the box, and nothing opened.
    {
        std::lock_guard<std::mutex> lock(fake_->mutex);
        fake_->values.erase(0x9904);
    }
    opener_.opened.clear();
    window_->action("act_device_log")->trigger();
    EXPECT_TRUE(opener_.opened.isEmpty());
    EXPECT_TRUE(prompts_.saw("The device does not support this operation"));
}
