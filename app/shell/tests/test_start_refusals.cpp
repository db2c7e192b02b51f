// Scans whose start the source refuses, against the bridge's fake source: an offline device is
// closed, any other refusal is shown as the failure it is (never as a finished scan to continue),
// and a scan of the fake's pages runs the road to the cache.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <cstdlib>
#include <string>

#include "app_config.h"
#include "bridge_fake.h"
#include "main_window.h"
#include "status_bar.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;
using qarn::twainbridge::test::FakeControl;
using qarn::twainbridge::test::FakeControlFn;

namespace {

class StartRefusals : public ::testing::Test {
protected:
    void SetUp() override {
        useFreshFolders();
        const std::string fakes = envOrFail("QARN_BRIDGE_FAKES");
        setenv("QARN_TWAIN_DS_PATH", fakes.c_str(), 1);
        ASSERT_TRUE(
            saveCfgValueString("twain", "source", qarn::twainbridge::test::kFakeProductName));
        window_ = std::make_unique<MainWindow>("english");
        window_->show();
        ASSERT_NE(window_->device(), nullptr);
        // The manager holds the fake open: reach its control record.
        const std::string module = fakes + "/TervanaBridgeFake/TervanaBridgeFake.ds";
        void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(handle, nullptr);
        auto control = reinterpret_cast<FakeControlFn>(
            dlsym(handle, qarn::twainbridge::test::kFakeControlSymbol));
        dlclose(handle);
        ASSERT_NE(control, nullptr);
        fake_ = control();
    }
    void TearDown() override { window_.reset(); }

    ScriptedPrompts prompts_;
    std::unique_ptr<MainWindow> window_;
    FakeControl* fake_ = nullptr;
};

}  // namespace

// An offline device is closed, and the scan that did nothing says why in a box.
TEST_F(StartRefusals, AnOfflineDeviceIsClosed) {
    const LanguageTable table("english");
    ASSERT_TRUE(table.loaded());
    fake_->enableRefusal = TWCC_CHECKDEVICEONLINE;
    window_->action("act_acquire")->trigger();
    EXPECT_EQ(window_->device(), nullptr);
    EXPECT_EQ(window_->statusBarWidget()->statusText(),
              "Please go to 'Menu bar -> Scan' to select a device");
    ASSERT_EQ(prompts_.seen.size(), 1u);
    EXPECT_EQ(prompts_.seen[0].text,
              "No scanner is attached, so nothing was scanned. Connect the scanner, switch it on, "
              "then choose it in Scan > Select device source.");
    EXPECT_FALSE(window_->isScanning());
    EXPECT_FALSE(window_->action("act_acquire")->isEnabled());
    EXPECT_FALSE(window_->action("act_exit")->shortcut().isEmpty());
}

TEST_F(StartRefusals, AnyOtherRefusalIsShownAsAFailure) {
    fake_->enableRefusal = TWCC_BUMMER;
    window_->action("act_acquire")->trigger();
    runEventsFor(std::chrono::milliseconds(200));
    ASSERT_EQ(prompts_.seen.size(), 1u);
    EXPECT_EQ(prompts_.seen[0].kind, PromptKind::Critical);
    EXPECT_TRUE(prompts_.seen[0].text.contains("could not be started"))
        << prompts_.seen[0].text.toStdString();
    EXPECT_FALSE(prompts_.saw("This scan is complete"));
    EXPECT_TRUE(window_->statusBarWidget()->statusIsError());
    EXPECT_FALSE(window_->isScanning());
    EXPECT_NE(window_->device(), nullptr);
    EXPECT_TRUE(window_->action("act_acquire")->isEnabled());
    EXPECT_FALSE(window_->action("act_acquire")->shortcut().isEmpty());
}

// A refusal whose reason has words says it in them, not as a bare code.
TEST_F(StartRefusals, ARefusalWithAKnownReasonSaysItInWords) {
    const struct {
        TW_UINT16 condition;
        const char* reason;
    } cases[] = {
        {TWCC_NOMEDIA, "the feeder is empty"},
        {TWCC_PAPERJAM, "the paper jammed"},
        {TWCC_MAXCONNECTIONS, "the scanner is in use by another program"},
        {TWCC_PAPERDOUBLEFEED, "a double feed was detected"},
        // The driver's own statuses, as the source passes them on.
        {0xDE06, "the scanner cover is open"},
        {0xDE0B, "a staple was detected"},
        {0xDE0C, "a sheet went in skewed"},
        {0xDE1B, "the scanner's glass is dirty; clean it"},
        {TWCC_CUSTOMBASE + 0x10E, "the scanner did not answer in time"},
    };
    for (const auto& c : cases) {
        prompts_.seen.clear();
        fake_->enableRefusal = c.condition;
        window_->action("act_acquire")->trigger();
        runEventsFor(std::chrono::milliseconds(200));
        ASSERT_EQ(prompts_.seen.size(), 1u) << c.reason;
        const QString expected = QString("The scan could not be started: ") + c.reason + ".";
        EXPECT_EQ(prompts_.seen[0].text, expected) << prompts_.seen[0].text.toStdString();
        EXPECT_EQ(window_->statusBarWidget()->statusText(), expected);
        EXPECT_FALSE(window_->isScanning());
    }
}

TEST_F(StartRefusals, TheFakesPagesReachTheCacheByDepth) {
    fake_->pages = {{24, 64, 48}, {8, 64, 48}, {1, 64, 48}};
    prompts_.answer = [](const PromptSeen& p) { return p.buttons.size() > 1 ? 1 : 0; };
    window_->action("act_acquire")->trigger();
    ASSERT_TRUE(waitFor([&] { return !prompts_.seen.empty() && !window_->isScanning(); }));
    const QStringList files = filesIn(getCachePath() + window_->sessionId());
    ASSERT_EQ(files.size(), 3);
    int bmp = 0;
    for (const QString& f : files) bmp += f.endsWith(".bmp");
    EXPECT_EQ(bmp, 1) << files.join(' ').toStdString();
    EXPECT_EQ(window_->thumbnail()->getItemCount(), 3);
}
